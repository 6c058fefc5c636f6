/*
 * Builds the text of a declaration from a few plain fields, so a test changes only the field it is
 * about and writes the result to a file.
 */
#pragma once

// Declaration files as the accounting programs write them, with the fields a test cares about.

#include <string>

namespace telvaran::test {

// The defaults form a complete declaration that yields a valid site file name.
struct DeclarationXml {
    std::string kodVer = "KDV1_42";
    std::string vdKodu = "034252";
    std::string tcKimlikNo;
    std::string vergiNo = "1234567890";
    std::string adi = "ÖRNEK";
    std::string soyadi = "TİCARET A.Ş.";
    std::string tip = "aylik";
    std::string yil = "2018";
    std::string ay = "10";
    std::string dilim;
    std::string ozel; // inner XML of <ozel>

    // Values go in unescaped, so they must already be valid XML text. An empty ay, dilim or
    // tcKimlikNo leaves its element out, while other empty fields still write an empty element or
    // attribute.
    std::string bytes() const {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<beyanname kodVer=\"" + kodVer +
                          "\" verTip=\"sonDonemli\">\n<genel>\n<idari>\n<vdKodu>" + vdKodu +
                          "</vdKodu>\n<donem>\n<tip>" + tip + "</tip>\n<yil>" + yil + "</yil>\n";
        if (!ay.empty())
            xml += "<ay>" + ay + "</ay>\n";
        if (!dilim.empty())
            xml += "<dilim>" + dilim + "</dilim>\n";
        xml += "</donem>\n</idari>\n<mukellef>\n";
        if (!tcKimlikNo.empty())
            xml += "<tcKimlikNo>" + tcKimlikNo + "</tcKimlikNo>\n";
        xml += "<vergiNo>" + vergiNo + "</vergiNo>\n<soyadi>" + soyadi + "</soyadi>\n<adi>" + adi +
               "</adi>\n</mukellef>\n</genel>\n<ozel>" + ozel + "</ozel>\n</beyanname>\n";
        return xml;
    }
};

} // namespace telvaran::test
