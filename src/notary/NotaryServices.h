#pragma once

#include <array>
#include <string>
#include <string_view>

// The notary union's three SOAP 1.2 services: where they are and the names their descriptions
// give. The host comes from "Notary/Host" of Telvaran.Conf (scheme included); the paths are fixed.
namespace telvaran::notary {

struct Service {
    const char* Path;      // the endpoint: the description's address without "?wsdl"
    const char* Namespace; // target namespace of the description: every operation, parameter and header
};

// The target namespaces as the descriptions declare them (a service description that names none
// of its own has the run time's default, "http://tempuri.org/"). This table is the one place where
// they are written; the stand-in server of the tests reads the same values.
inline constexpr Service KDS{"/NPSKimlikDogrulamaServisi/Service.asmx", "http://tempuri.org/"};
inline constexpr Service GBS{"/GIBBilgiServisi/GBS.asmx", "http://tempuri.org/"};
inline constexpr Service DBS{"/DefterBelgeBilgiServisiMM/DBBSMM.asmx", "http://tempuri.org/"};

// The SOAP 1.2 action of an operation: the namespace followed by its name.
inline std::string Action(const Service& service, std::string_view operation) {
    return std::string(service.Namespace) + std::string(operation);
}

// Enumerations as the services name them; the index is the numeric value.
inline constexpr std::array<const char*, 5> KimlikNOTipi{"Belirtilmemis", "TCKN", "VKN", "MTKN", "TCSN"};
inline constexpr std::array<const char*, 5> NPSIslemTipi{"Belirtilmemis", "AracSatisi", "DefterOnayi",
                                                         "SendikaUyelik", "BelgeOnayi"};
inline constexpr std::array<const char*, 3> DisKullaniciTipi{"Belirtilmemis", "NoterlikKullanicisi",
                                                             "MaliMusavir"};
inline constexpr std::array<const char*, 5> DefterOnayTipi{"Belirtilmemis", "Acilis", "Ara", "YeniIseBaslama",
                                                           "EkTasdik"};
inline constexpr std::array<const char*, 16> DefterNeviTipi{
    "Belirtilmemis",        "DigerDefter",           "YevmiyeDefteri",
    "EnvanterDefteri",      "IsletmeDefteri",        "CiftciIsletmeDefteri",
    "ImalatveIstihsalVergisiDefteri", "NakliyatVergisiDefteri", "YabanciNakliyatHasilatDefteri",
    "SerbestMeslekKazancDefteri",     "DamgaVergisiDefteri",    "IsletmeTuruDigerDefter",
    "BilancoTuruDigerDefter",         "DefteriKebir",           "KararDefteri",
    "OrtaklarPayDefteri"};
inline constexpr std::array<const char*, 12> SirketTipleri{
    "Belirtilmemis", "GercekKisi", "AdiOrtaklik", "KollektifSirket", "AdiKomanditSirket", "EshamliKomanditSirket",
    "LTDSirket",     "AnonimSirket", "KooperatifSirket", "DigerSirket", "YabanciKisi", "Secilmemis"};
inline constexpr std::array<const char*, 10> GIBSirketTurleri{
    "Belirtilmemis", "Gercek", "Adi", "Kollektif", "AdiKomandit", "ESHKomandit", "LTD", "Anonim", "Koop", "Diger"};

// The name of value `number`; "Belirtilmemis" (0) for a number outside the enumeration.
template <std::size_t N>
const char* EnumName(const std::array<const char*, N>& names, long long number) {
    return number >= 0 && number < static_cast<long long>(N) ? names[static_cast<std::size_t>(number)] : names[0];
}

// The numeric value of a name; 0 for a name outside the enumeration.
template <std::size_t N>
int EnumValue(const std::array<const char*, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i])
            return static_cast<int>(i);
    return 0;
}

// The unset date-time of the services' run time.
inline constexpr char kUnsetDateTime[] = "0001-01-01T00:00:00";

// Result codes.
inline constexpr int kAccountantFound = 501; // MaliMusavirSorgula
inline constexpr int kTaxpayerFound = 201;   // ...MukellefMerkezBilgiSorgu

} // namespace telvaran::notary
