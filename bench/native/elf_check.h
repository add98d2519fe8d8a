// Checks the outline of a Linux module file before the system's loader maps
// it: the ELF header, the program header table and the file bytes of every
// loaded segment must lie within the file. The loader trusts those headers and
// maps a segment past the end of a cut file; the first touch of that memory
// then kills the process (SIGBUS).
#pragma once

#include <filesystem>
#include <string>

namespace bench::native {

// Throws ModuleError naming `module_name`: "truncated: N bytes, the headers
// need M" when the file ends before what its headers describe, or what is
// wrong with a file that is no 64-bit little-endian ELF shared object.
void check_elf_file(const std::filesystem::path& module, const std::string& module_name);

}  // namespace bench::native
