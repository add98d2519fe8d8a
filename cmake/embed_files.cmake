# cmake -DOUTPUT=file.cpp -DROOT=dir -DFILES=a;b/c -P embed_files.cmake
# Writes a C++ source defining bench::server::embedded_files(): each file of
# FILES (paths relative to ROOT) as a byte array under its relative path, so
# that the executable serves them without reading anything at run time.
set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS FILES)
  file(READ "${ROOT}/${file}" bytes HEX)
  string(LENGTH "${bytes}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(APPEND arrays "const unsigned char file_${index}[] = {${bytes}0};\n")
  string(APPEND entries "      {\"${file}\", {reinterpret_cast<const char*>(file_${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new"
"// Made by cmake/embed_files.cmake from the files it names; not edited by hand.
#include \"embedded_files.h\"

namespace bench::server {
namespace {
${arrays}}  // namespace

std::span<const EmbeddedFile> embedded_files() {
  static const EmbeddedFile files[] = {
${entries}  };
  return files;
}

}  // namespace bench::server
")
# Rewritten only when it changes, so that an unchanged page compiles nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
