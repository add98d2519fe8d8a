// The object that carries the suites' precompiled header (see tests/CMakeLists.txt).
