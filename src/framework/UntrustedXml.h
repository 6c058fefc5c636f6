#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string_view>

struct _xmlDoc;

namespace telvaran {

// XML that came from outside (a peer's response, a file another program wrote), parsed without
// touching the network and without expanding entities or loading a DTD; a document that carries a
// document type declaration at all is refused. Blank-only text between elements is dropped.
using XmlDocPtr = std::unique_ptr<_xmlDoc, void (*)(_xmlDoc*)>;
XmlDocPtr ReadUntrustedXml(std::string_view Bytes);

// Reading values of such a document by XPath 1.0.
class TXmlReader {
public:
    // nullopt when the bytes are no XML (or carry a DTD).
    static std::optional<TXmlReader> FromBytes(std::string_view Bytes);
    // nullopt also when the file cannot be read.
    static std::optional<TXmlReader> FromFile(const QString& NativePath);

    // The text of the first node the expression selects (an element's text, an attribute's value);
    // nullopt when it selects nothing or is no valid expression.
    std::optional<QString> Value(const QString& XPath) const;
    // Value() trimmed, empty when missing.
    QString Text(const QString& XPath) const;

private:
    explicit TXmlReader(XmlDocPtr Doc);
    std::shared_ptr<_xmlDoc> fDoc;
};

} // namespace telvaran
