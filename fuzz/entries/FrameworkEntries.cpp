// XML from outside read through the untrusted reader: any document, whatever program wrote it.
#include "FuzzEntries.h"

#include "framework/UntrustedXml.h"

#include <libxml/tree.h>

namespace telvaran::fuzz {

void FuzzUntrustedXml(std::string_view bytes) {
    if (const XmlDocPtr doc = ReadUntrustedXml(bytes))
        Require(doc->intSubset == nullptr && doc->extSubset == nullptr, "a document type is refused");
    if (const auto reader = TXmlReader::FromBytes(bytes)) {
        (void)reader->Value(QStringLiteral("/*"));
        (void)reader->Text(QStringLiteral("//*[1]/@*"));
    }
}

} // namespace telvaran::fuzz
