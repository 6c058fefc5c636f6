/*
 * Builds the key tables of the three document commands: each table holds the command word, its
 * keys with default, required mark and path role, and a Turkish summary. A table is made on the
 * first call of its function and stays in a function-local static, so the returned reference
 * remains valid for later calls. RegisterDocumentsCommandKeys passes the same tables to the shared
 * registry, so a command that reads its keys and the registry work from one definition.
 */
#include "documents/DocumentCommandKeys.h"

#include "core/CommandKeys.h"

namespace telvaran {

namespace {

// Both texts go through fromLatin1, so key names and defaults must stay within Latin-1; the
// Turkish summaries use QStringLiteral instead.
CommandKey key(const char* name, const char* defaultValue = "", bool required = false,
               KeyPathRole path = KeyPathRole::None) {
    return {QString::fromLatin1(name), QString::fromLatin1(defaultValue), required, path, {}};
}

} // namespace

const CommandKeyTable& FillTplCommandKeys() {
    static const CommandKeyTable table = [] {
        CommandKeyTable t;
        t.Word = QStringLiteral("SablonDoldur");
        // KaynakDosya is the one required key, and RunFillTemplate hands just that key to
        // missingMessage. TargetMakesFolder on KayitDosya agrees with the mkpath call made there
        // for a chosen destination.
        t.Keys = {key("SablonDosya"),
                  key("KayitDosya", "", false, KeyPathRole::TargetMakesFolder),
                  key("KaynakDosya", "", true, KeyPathRole::Source),
                  key("Goruntule", "On"),
                  key("Yonlendirme"),
                  key("IlkSayfaKopyala", "Off"),
                  key("IlkSayfaSil", "Off"),
                  key("UstBosluk"),
                  key("AltBosluk"),
                  key("SolBosluk"),
                  key("SagBosluk"),
                  key("BaslikBoslugu"),
                  key("DipNotBoslugu"),
                  key("BaslikTekrar"),
                  key("BaslikSol"),
                  key("BaslikOrta"),
                  key("BaslikSag"),
                  key("DipNotSol"),
                  key("DipNotOrta"),
                  key("DipNotSag")};
        t.Summary = QStringLiteral("Hücre tanımları dosyasını bir çalışma kitabına döker.");
        return t;
    }();
    return table;
}

const CommandKeyTable& FillXmlCommandKeys() {
    static const CommandKeyTable table = [] {
        CommandKeyTable t;
        t.Word = QStringLiteral("XMLDoldur");
        // Reported in this order when both are empty.
        t.Keys = {key("KaynakDosya", "", true, KeyPathRole::Source), key("HedefDosya", "", true, KeyPathRole::Target)};
        t.Summary = QStringLiteral("İşe giriş çizelgesi XML dosyasını doldurur.");
        return t;
    }();
    return table;
}

const CommandKeyTable& PUBAktarimCommandKeys() {
    static const CommandKeyTable table = [] {
        CommandKeyTable t;
        t.Word = QStringLiteral("PUBAktarim");
        t.Keys = {key("SablonDosyasi", "", false, KeyPathRole::Source),
                  key("ExcelDosyasi", "", false, KeyPathRole::Source)};
        t.Summary = QStringLiteral("Aktarım şablonu ile çalışma kitabından XML oluşturur.");
        return t;
    }();
    return table;
}

void RegisterDocumentsCommandKeys() {
    RegisterCommandKeys(FillTplCommandKeys());
    RegisterCommandKeys(FillXmlCommandKeys());
    RegisterCommandKeys(PUBAktarimCommandKeys());
}

} // namespace telvaran
