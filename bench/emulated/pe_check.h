// Checks the outline of a Windows module file before anything parses it: the
// DOS header, the PE headers it points to, the section table and every
// section's bytes must lie within the file, so that a cut file is refused as
// cut, not read past its end or mistaken for a module without exports.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bench::emulated {

// Throws ModuleError naming `module_name`: "truncated: N bytes, the headers
// need M" when the file ends before what its headers describe, or what is
// wrong with a file that is no 32-bit PE file.
void check_pe_file(std::span<const uint8_t> file, const std::string& module_name);

// A copy of a file check_pe_file has accepted, for the PE parser: the bench
// uses only the export, import, resource and base relocation tables, so the
// COFF symbol table and the other data directories are blanked out. Damage in
// a table the bench never looks at must not refuse the module (the Windows
// loader ignores the symbol table and the debug directory too), and the parser
// leaks what it has read whenever it throws.
std::vector<uint8_t> without_unused_tables(std::span<const uint8_t> file);

}  // namespace bench::emulated
