/*
 * Parses XML from memory into a libxml2 tree and answers XPath queries on it. FromFile reads the
 * bytes and hands them to FromBytes, which builds a reader when ReadUntrustedXml returns a tree.
 * Copies of a reader share that tree, and the last one to go frees it.
 */
#include "framework/UntrustedXml.h"

#include "framework/StringConversions.h"
#include "platform/AtomicFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>

namespace telvaran {

XmlDocPtr ReadUntrustedXml(std::string_view Bytes) {
    // xmlReadMemory takes its length as an int, so a larger size would not survive the cast below.
    if (Bytes.size() > static_cast<std::size_t>(INT_MAX))
        return XmlDocPtr(nullptr, &xmlFreeDoc);
    // No XML_PARSE_NOENT (entities stay unexpanded), no DTD loading, no network.
    const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    XmlDocPtr doc(xmlReadMemory(Bytes.data(), static_cast<int>(Bytes.size()), nullptr, nullptr, options),
                  &xmlFreeDoc);
    // Nothing we read needs a document type; one in outside input is refused outright.
    if (doc && doc->intSubset)
        doc.reset();
    return doc;
}

TXmlReader::TXmlReader(XmlDocPtr Doc) : fDoc(Doc.release(), &xmlFreeDoc) {}

std::optional<TXmlReader> TXmlReader::FromBytes(std::string_view Bytes) {
    XmlDocPtr doc = ReadUntrustedXml(Bytes);
    if (!doc)
        return std::nullopt;
    return TXmlReader(std::move(doc));
}

std::optional<TXmlReader> TXmlReader::FromFile(const QString& NativePath) {
    const auto bytes = readWholeFile(str(NativePath));
    if (!bytes)
        return std::nullopt;
    return FromBytes(*bytes);
}

std::optional<QString> TXmlReader::Value(const QString& XPath) const {
    const std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(fDoc.get()),
                                                                                  &xmlXPathFreeContext);
    if (!context)
        return std::nullopt;
    const std::string expression = str(XPath);
    const std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context.get()),
        &xmlXPathFreeObject);
    // An expression that yields a number, string or boolean, such as count(//a), also ends here as
    // nullopt.
    if (!result || result->type != XPATH_NODESET || !result->nodesetval || result->nodesetval->nodeNr == 0)
        return std::nullopt;
    // libxml2 returns a newly allocated copy, which has to go back through xmlFree once converted.
    // An empty element gives empty text, not nullopt.
    xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[0]);
    const QString text = content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
    xmlFree(content);
    return text;
}

QString TXmlReader::Text(const QString& XPath) const {
    return Value(XPath).value_or(QString()).trimmed();
}

} // namespace telvaran
