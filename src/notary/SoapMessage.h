#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvaran {

// One XML element as the SOAP calls build and read it: a local name, its text and its child
// elements in order. Namespaces are given once per envelope part; reading ignores prefixes.
struct XmlElement {
    std::string Name;
    std::string Text;
    std::vector<XmlElement> Children;

    XmlElement& add(std::string name, std::string text = {});
    // The first child of that name; null when there is none.
    const XmlElement* child(std::string_view name) const;
    // The text at a "/"-separated path of child names; empty when the path is missing.
    std::string value(std::string_view path) const;
};

inline constexpr char kSoap12Namespace[] = "http://www.w3.org/2003/05/soap-envelope";

// A SOAP 1.2 envelope in UTF-8: every header element and the body's operation element in
// `serviceNamespace`. Texts are escaped by libxml2.
std::string BuildEnvelope(const std::string& serviceNamespace, const std::vector<XmlElement>& headers,
                          const XmlElement& operation);

// The parts of a received envelope.
struct SoapEnvelope {
    std::vector<XmlElement> Headers;
    // The body's first element: the operation's response or a soap:Fault.
    XmlElement Body;
    bool isFault() const { return Body.Name == "Fault"; }
};

// Parses a response without touching the network and without expanding entities or reading a
// DTD; nullopt for anything that is not a SOAP 1.2 envelope with a body.
std::optional<SoapEnvelope> ParseEnvelope(std::string_view bytes);

} // namespace telvaran
