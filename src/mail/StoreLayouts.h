#pragma once

// The record layouts of the three local stores (accountants, mail accounts, firms) in field order,
// and the fixed lookup tables their number fields point into.
#include <QString>
#include <vector>

namespace telvaran {

enum class TFieldType { AutoInc, Boolean, Integer, WideString };

struct TFieldDef {
    QString Name;
    TFieldType Type;
    int Size = 0;          // characters of a WideString; 0 for the other types
    bool Password = false; // a secret of the user: kept protected in the file
};

struct TStoreLayout {
    QString Table; // the table that holds the records inside the store file
    std::vector<TFieldDef> Fields;

    int IndexOf(const QString& field) const; // -1 when the layout has no such field
};

const TStoreLayout& AccountantLayout();
const TStoreLayout& EMailLayout();
const TStoreLayout& FirmLayout();

struct TLookupRow {
    int No;
    QString Text;
};

// KDVDonemi and MuhDonemi (fields No, Donem).
const std::vector<TLookupRow>& Donemler();
// SirketTuru (fields No, Tur).
const std::vector<TLookupRow>& SirketTurleri();
// HesapTuru: the account types of the mail-account editor's list.
const std::vector<TLookupRow>& HesapTurleri();
// BaglantiTuru: the connection (TLS) types.
const std::vector<TLookupRow>& BaglantiTurleri();

// The account type new records get ("Diğer").
inline constexpr int OtherAccountType = 4;

} // namespace telvaran
