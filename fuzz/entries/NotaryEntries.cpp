// The notary union's SOAP responses.
#include "FuzzEntries.h"

#include "notary/SoapMessage.h"

namespace telvaran::fuzz {

namespace {

void walk(const XmlElement& element, int depth) {
    Require(IsUtf8(element.Name) && IsUtf8(element.Text), "element names and texts are UTF-8");
    // The limit bounds the recursion on deeply nested input. The check above still runs for an
    // element at depth 201, but its children are not visited.
    if (depth > 200)
        return;
    for (const XmlElement& child : element.Children)
        walk(child, depth + 1);
}

} // namespace

void FuzzSoapResponse(std::string_view bytes) {
    const auto envelope = ParseEnvelope(bytes);
    if (!envelope)
        return;
    for (const XmlElement& header : envelope->Headers)
        walk(header, 0);
    // The body starts again at depth 0, so it has the full limit however deep the headers went.
    walk(envelope->Body, 0);
    (void)envelope->isFault();
    (void)envelope->Body.value("Reason/Text");
    (void)envelope->Body.value("Code/Value");
}

} // namespace telvaran::fuzz
