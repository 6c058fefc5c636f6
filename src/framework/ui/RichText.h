#pragma once

#include <QString>

#include <optional>

class QTextEdit;

namespace telvaran {

// Appends the whole of Source (text, character and paragraph formats, links, lists, images) at the
// end of Target, wherever Target's cursor or selection is. Source's first paragraph continues
// Target's last one. A block limit of Target's document is raised by Source's size, so nothing of
// Target is dropped for it. Works on read-only targets (a history).
// Returns the error text "RTF veri eklenemedi !" when the content could not be appended whole;
// Target then keeps what it had. A caller that may drop a piece (the chat history) ignores it.
std::optional<QString> AppendRichText(const QTextEdit& Source, QTextEdit& Target);

} // namespace telvaran
