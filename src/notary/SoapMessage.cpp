/*
 * Translates between plain XmlElement trees and SOAP 1.2 envelopes, using libxml2 for the XML
 * itself. BuildEnvelope() writes headers and one operation in the service's namespace;
 * ParseEnvelope() takes a reply apart into copies that no longer depend on the parsed document.
 * Callers then pick values out of the tree with child() and value(), which go by name alone, as
 * readElement() keeps neither namespaces nor attributes.
 */
#include "notary/SoapMessage.h"

#include "framework/UntrustedXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace telvaran {

namespace {

using DocPtr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

const xmlChar* x(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// Passing no namespace makes libxml2 give the new node its parent's, so a whole subtree takes over
// the namespace of its top element. An element with children is written without its Text.
void appendChildren(xmlNodePtr parent, const XmlElement& element) {
    for (const XmlElement& child : element.Children) {
        // xmlNewTextChild escapes the text; names are ours, never the caller's data.
        xmlNodePtr node = xmlNewTextChild(parent, nullptr, x(child.Name.c_str()),
                                          child.Children.empty() ? x(child.Text.c_str()) : nullptr);
        appendChildren(node, child);
    }
}

xmlNodePtr addElement(xmlNodePtr parent, const XmlElement& element, const std::string& ns) {
    xmlNodePtr node = xmlNewTextChild(parent, nullptr, x(element.Name.c_str()),
                                      element.Children.empty() ? x(element.Text.c_str()) : nullptr);
    // The node has inherited the SOAP namespace from Header or Body and is moved here to the
    // service's, declared without a prefix. This must come before appendChildren(), or the
    // descendants would inherit the SOAP namespace instead.
    xmlSetNs(node, xmlNewNs(node, x(ns.c_str()), nullptr));
    appendChildren(node, element);
    return node;
}

// Compares the namespace address and not the prefix, so a reply may use any prefix for the SOAP
// namespace.
bool isElement(const xmlNode* node, const char* name, const char* ns) {
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, x(name)) && node->ns &&
           xmlStrEqual(node->ns->href, x(ns));
}

// Starts with the given node itself and skips text and comments. Calling it with a node's next
// pointer therefore steps to the following element, and null gives null.
const xmlNode* firstElement(const xmlNode* node) {
    for (; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE)
            return node;
    return nullptr;
}

// Text pieces are joined in order, so "1", a comment and "2" read as "12". White space between
// child elements also ends up in the parent's Text.
XmlElement readElement(const xmlNode* node) {
    XmlElement element;
    element.Name = reinterpret_cast<const char*>(node->name);
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            element.Children.push_back(readElement(child));
        else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            element.Text += reinterpret_cast<const char*>(child->content);
    }
    return element;
}

} // namespace

// The returned reference points into Children, so it is usable only as long as that container
// leaves the element in place.
XmlElement& XmlElement::add(std::string name, std::string text) {
    Children.push_back(XmlElement{std::move(name), std::move(text), {}});
    return Children.back();
}

const XmlElement* XmlElement::child(std::string_view name) const {
    for (const XmlElement& element : Children)
        if (element.Name == name)
            return &element;
    return nullptr;
}

// Walks down one name at a time: "A/B" looks up A, then B in it, and returns B's text. An empty
// path gives the element's own text. A missing step gives an empty string, the same as an empty
// element; use child() to tell them apart.
std::string XmlElement::value(std::string_view path) const {
    const XmlElement* element = this;
    while (element && !path.empty()) {
        const std::size_t slash = path.find('/');
        element = element->child(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return element ? element->Text : std::string();
}

std::string BuildEnvelope(const std::string& serviceNamespace, const std::vector<XmlElement>& headers,
                          const XmlElement& operation) {
    DocPtr doc(xmlNewDoc(x("1.0")), &xmlFreeDoc);
    xmlNodePtr envelope = xmlNewDocNode(doc.get(), nullptr, x("Envelope"), nullptr);
    xmlNsPtr soap = xmlNewNs(envelope, x(kSoap12Namespace), x("soap"));
    xmlSetNs(envelope, soap);
    // From here on the document owns the tree, and freeing doc releases every node added below.
    xmlDocSetRootElement(doc.get(), envelope);
    if (!headers.empty()) {
        xmlNodePtr header = xmlNewChild(envelope, soap, x("Header"), nullptr);
        for (const XmlElement& element : headers)
            addElement(header, element, serviceNamespace);
    }
    xmlNodePtr body = xmlNewChild(envelope, soap, x("Body"), nullptr);
    addElement(body, operation, serviceNamespace);

    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &bytes, &size, "UTF-8");
    std::string result(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    // The buffer was allocated by libxml2 and has to go back through xmlFree(), after its bytes
    // have been copied into the string.
    xmlFree(bytes);
    return result;
}

// Gives nothing when the bytes cannot be read, the root is not a SOAP 1.2 Envelope or there is no
// Body. An empty Body is accepted and leaves result.Body as it was constructed.
std::optional<SoapEnvelope> ParseEnvelope(std::string_view bytes) {
    // SOAP forbids a document type declaration: the shared reader refuses one.
    const XmlDocPtr doc = ReadUntrustedXml(bytes);
    if (!doc)
        return std::nullopt;
    const xmlNode* envelope = xmlDocGetRootElement(doc.get());
    if (!isElement(envelope, "Envelope", kSoap12Namespace))
        return std::nullopt;
    SoapEnvelope result;
    bool hasBody = false;
    for (const xmlNode* part = firstElement(envelope->children); part; part = firstElement(part->next)) {
        if (isElement(part, "Header", kSoap12Namespace)) {
            for (const xmlNode* h = firstElement(part->children); h; h = firstElement(h->next))
                result.Headers.push_back(readElement(h));
        } else if (isElement(part, "Body", kSoap12Namespace)) {
            hasBody = true;
            // Only the first element in the Body is read; further ones are ignored.
            if (const xmlNode* first = firstElement(part->children))
                result.Body = readElement(first);
        }
    }
    if (!hasBody)
        return std::nullopt;
    return result;
}

} // namespace telvaran
