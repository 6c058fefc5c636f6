#pragma once

#include <QString>

#include <optional>

namespace telvaran {

// The fields of a declaration XML that name it on the site.
struct TDeclarationFields {
    QString VdKodu;     // tax office code
    QString TcKimlikNo; // identity number (may be empty)
    QString VergiNo;    // tax number
    QString KodVer;     // declaration code and version
    QString Tip;        // period kind
    QString Yil;
    QString Ay; // as written in the file
    QString Dilim;

    // The identity number, or the tax number when that is empty.
    QString Number() const;
};

// Start and end of a declaration's period, each ddmmyyyy.
struct TDeclarationPeriod {
    QString Start;
    QString End;
};

// The period of a kind ("aylik", "3aylik", "yillik", "gecici", "geciciozel", "12aylikozel"): months
// past December roll into the next year. nullopt for an unknown kind or a year, month or slice that
// the kind needs and that is no number in range.
std::optional<TDeclarationPeriod> DeclarationPeriod(const QString& Tip, const QString& Yil, const QString& Ay,
                                                    const QString& Dilim);

// The site's name: office code "_" number "_" kodVer "_" start "-" end ".xml"; empty when a part is
// missing or the kind is unknown.
QString SiteFileName(const TDeclarationFields& Fields);

// The fields of a declaration file; nullopt when it cannot be read or is no XML. Parsed without the
// network, without expanding entities, and a document with a DTD is refused.
std::optional<TDeclarationFields> ReadDeclarationFields(const QString& NativePath);

// The site file name of a declaration file, or the error balloon's text.
struct TSiteFileNameResult {
    QString Name;  // empty on failure
    QString TaxNo; // the number used in the name
    QString Error; // empty on success
};
TSiteFileNameResult MakeSiteFileName(const QString& NativePath);

} // namespace telvaran
