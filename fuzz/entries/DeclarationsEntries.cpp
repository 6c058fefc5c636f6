// Declaration files, whose fields name them on the site.
#include "FuzzEntries.h"

#include "declarations/DeclarationFileName.h"

namespace telvaran::fuzz {

void FuzzDeclarationXml(std::string_view bytes) {
    const std::string file = WriteScratchFile("beyanname.xml", bytes);
    const TSiteFileNameResult result = MakeSiteFileName(QString::fromStdString(file));
    Require(result.Name.isEmpty() != result.Error.isEmpty(), "a name or an error, never both or neither");
    if (result.Name.isEmpty())
        return;
    Require(!result.Name.contains(u'/') && !result.Name.contains(u'\\') && !result.Name.contains(QChar(0)),
            "a site file name never reaches into another folder");
    Require(result.Name.endsWith(QStringLiteral(".xml")), "a site file name ends in .xml");
}

} // namespace telvaran::fuzz
