/*
 * Builds a libxml2 tree of elements and attributes from Qt strings and dumps it to bytes or to a
 * file; the document owns its nodes, so a Node is usable only while its XmlDocument lives.
 */
#include "documents/XmlDocument.h"

#include "platform/AtomicFile.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

namespace telvaran {

namespace {

// Points into the byte array without copying it. A temporary lasts until the end of the calling
// statement, which is enough because libxml2 copies names and values.
const xmlChar* xml(const QByteArray& utf8) {
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

} // namespace

XmlDocument::XmlDocument(const QString& rootName) {
    xmlInitParser();
    fDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    fRoot = xmlNewDocNode(fDoc, nullptr, xml(rootName.toUtf8()), nullptr);
    xmlDocSetRootElement(fDoc, fRoot);
}

XmlDocument::~XmlDocument() {
    xmlFreeDoc(fDoc);
}

XmlDocument::Node XmlDocument::addElement(Node parent, const QString& name) {
    return xmlNewChild(parent, nullptr, xml(name.toUtf8()), nullptr);
}

void XmlDocument::setAttribute(Node element, const QString& name, const QString& value) {
    // xmlSetProp escapes the value itself; xmlNewProp with raw text would keep "&" unescaped.
    xmlSetProp(element, xml(name.toUtf8()), xml(value.toUtf8()));
}

std::optional<std::string> XmlDocument::serialise(const char* encoding) const {
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(fDoc, &buffer, &size, encoding, 1);
    if (buffer == nullptr)
        return std::nullopt;
    std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    xmlFree(buffer);
    return bytes;
}

bool XmlDocument::save(const std::string& nativePath, const char* encoding) const {
    const auto bytes = serialise(encoding);
    return bytes && writeFileAtomically(nativePath, *bytes, 0644);
}

bool XmlDocument::isValidName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    // xmlValidateName answers 0 for a valid name, and its second argument 0 refuses surrounding
    // blanks: "AdSoyad" passes, "Ad Soyad" does not.
    return !utf8.isEmpty() && xmlValidateName(xml(utf8), 0) == 0;
}

} // namespace telvaran
