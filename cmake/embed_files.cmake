# cmake -DOUTPUT=file.cpp -DROOT=dir -DFILES=a;b/c [-DMODULE_LIST=b/index.html] -P embed_files.cmake
# Writes a C++ source defining bench::server::embedded_files(): each file of
# FILES (paths relative to ROOT) as a byte array under its relative path, so
# that the executable serves them without reading anything at run time.
# MODULE_LIST, one of FILES, has its @page_modules@ filled with the
# JavaScript files of its folder, so that no module can be left out of it.
set(arrays "")
set(entries "")
set(index 0)
set(module_list "")
if(MODULE_LIST)
  get_filename_component(module_folder "${MODULE_LIST}" DIRECTORY)
  # Wrapped as the page's source is: lines of at most 120 characters.
  set(indent "                       ")
  set(line "      const modules = [")
  foreach(file IN LISTS FILES)
    get_filename_component(folder "${file}" DIRECTORY)
    if(folder STREQUAL module_folder AND file MATCHES "\\.js$")
      get_filename_component(name "${file}" NAME)
      set(item "'${name}',")
      string(LENGTH "${line} ${item}" length)
      if(NOT line MATCHES "\\[$" AND length GREATER 120)
        string(APPEND module_list "${line}\n")
        set(line "${indent}${item}")
      elseif(line MATCHES "\\[$")
        string(APPEND line "${item}")
      else()
        string(APPEND line " ${item}")
      endif()
    endif()
  endforeach()
  string(REGEX REPLACE ",$" "" line "${line}")
  string(APPEND module_list "${line}")
  string(REPLACE "      const modules = [" "" module_list "${module_list}")
endif()
foreach(file IN LISTS FILES)
  if(file STREQUAL MODULE_LIST)
    file(READ "${ROOT}/${file}" text)
    string(REPLACE "@page_modules@" "${module_list}" text "${text}")
    string(HEX "${text}" bytes)
  else()
    file(READ "${ROOT}/${file}" bytes HEX)
  endif()
  string(LENGTH "${bytes}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(APPEND arrays "const unsigned char file_${index}[] = {${bytes}0};\n")
  string(APPEND entries "      {\"${file}\", {reinterpret_cast<const char*>(file_${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new"
"// Made by cmake/embed_files.cmake from the files it names; not edited by hand.
#include \"server/embedded_files.h\"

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
