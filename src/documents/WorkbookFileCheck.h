#pragma once

#include <string_view>

namespace telvaran {

// Whether the workbook library can be given this file. It takes the compound file's own numbers
// (sector lists, name lengths, stream sizes) and the records' string lengths without checking them
// against its buffers or the file, so a damaged or crafted workbook makes it read past them. This
// walks the compound file and the workbook records the way the library will and refuses anything
// it would read outside of: a sector beyond the file, a directory name longer than a name can be,
// a stream longer than its sector chain or a chain that runs in a loop, a workbook in the
// short-stream area larger than that area, a string longer than its record. Files that are not
// compound files (the library would try its reader of pre-97 workbooks, which no office driver of
// this kind reads) are refused too.
bool IsReadableWorkbookFile(std::string_view bytes);

} // namespace telvaran
