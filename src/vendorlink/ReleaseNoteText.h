#pragma once

#include <QString>

namespace telvaran {

// The plain text of a release note's title as the vendor's table holds it (RTF or HTML; plain
// text unchanged), on one line.
QString RichTextToPlain(const QString& text);

} // namespace telvaran
