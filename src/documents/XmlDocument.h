#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>

struct _xmlDoc;
struct _xmlNode;

namespace telvaran {

// A small writer over libxml2 for the documents this program produces: elements with attributes,
// saved with an XML declaration in a single-byte encoding, two-space indentation, one element per
// line. Characters the encoding lacks are written as character references.
class XmlDocument {
public:
    using Node = _xmlNode*;

    explicit XmlDocument(const QString& rootName);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    Node root() const { return fRoot; }
    Node addElement(Node parent, const QString& name);
    void setAttribute(Node element, const QString& name, const QString& value);

    // The serialised document; nullopt when the encoding is unknown.
    std::optional<std::string> serialise(const char* encoding) const;
    // Written through a temporary sibling and renamed, so a failed save leaves the old file.
    bool save(const std::string& nativePath, const char* encoding) const;

    // Whether the text can be an element or attribute name.
    static bool isValidName(const QString& name);

private:
    _xmlDoc* fDoc;
    Node fRoot;
};

} // namespace telvaran
