/*
 * Holds the fixed list of command words and finds an entry by section name or by handler name.
 * Both searches go through the array from the top and stop at the first hit. Section names are
 * matched by prefix, so the order of the entries decides which command a section reaches. Results
 * point into constant static data and stay valid for the whole run.
 */
#include "core/CommandTable.h"

#include <array>

namespace telvaran {
namespace {

using enum CommandSection;

// The order is the matching order and must not change: "EPostaGonder2" before "EPostaGonder",
// "ArsivleZentBriSQL" before "ArsivleZentBri" before "ArsivleZent".
constexpr std::array<CommandWord, 34> table{{
    {"Kur", "CmdRegister", None},
    {"Kaldir", "CmdUnRegister", None},
    {"EPostaGonder2", "CmdSendEMail2", Word},
    {"EPostaGonder", "CmdSendEMail", Word},
    {"Haberler", "CmdUpDates", None},
    {"Guncelle", "CmdDownLoads", Word},
    {"UzaktanYardim", "CmdRemoteAssistance", None},
    {"ArsivleZentBriSQL", "CmdZIPZentBriSQL", None, true},
    {"ArsivleZentBri", "CmdZIPZentBri", None, true},
    {"ArsivleZent", "CmdZIPZent", None, true},
    {"IESurumu", "CmdIEVersion", Word},
    {"PUBAktarim", "CmdPUBAktarim", Word},
    {"SablonDoldur", "CmdFillTpl", Matched},
    {"XMLDoldur", "CmdFillXML", Matched},
    {"TNBDefterTasdik", "CmdTNBDefterTasdik", Matched},
    {"GIBEBeyanname", "CmdGIBEBeyanname", WordAndMatched},
    {"SSKSitesi", "CmdSSKSitesi", Matched},
    {"SSKHizmetBildirimi", "CmdSSKHizmetBildirimi", Matched},
    {"SGKSitesi", "CmdSGKSitesi", Matched},
    {"SGKEBorcuYoktur", "CmdSGKEBorcuYoktur", Matched},
    {"SGKYenidenYapilandirma", "CmdSGKYenidenYapilandirma", Matched},
    {"SGKVizite", "CmdSGKVizite", Matched},
    {"SGKCalisamazlik", "CmdSGKCalisamazlik", Matched},
    {"SGKIsKazasiBildir", "CmdSGKIsKazasiBildir", Matched},
    {"SGKIseGiris", "CmdSGKIseGiris", Matched},
    {"SGKIstenAyrilma", "CmdSGKIstenAyrilma", Matched},
    {"IsKurSitesi", "CmdIsKurSitesi", Matched},
    {"IVDSitesi", "CmdIVDSitesi", Matched},
    {"IVDYeniSitesi", "CmdIVDYeniSitesi", Matched},
    {"IVDSozlesme", "CmdIVDSozlesme", Matched},
    {"IVDPOSSorgulama", "CmdIVDPOSSorgulama", Matched},
    {"IVDVLSorgulama", "CmdIVDVLSorgulama", Matched},
    {"IVDMukellefBildir", "CmdIVDMukellefBildir", Matched},
    {"IVDAdresNoBul", "CmdIVDAdresNoBul", Matched},
}};

} // namespace

std::span<const CommandWord> CommandTable() {
    return table;
}

// Anything may follow the word: "ArsivleZentBri2" fails on "ArsivleZentBriSQL" and then matches
// "ArsivleZentBri". If "ArsivleZent" stood first, it would take all three backup sections. A new
// word therefore has to stand before any shorter word that begins it. "kur" matches nothing, as
// letter case counts.
const CommandWord* MatchCommand(const QString& sectionName) {
    for (const CommandWord& command : table)
        if (sectionName.startsWith(QLatin1String(command.word), Qt::CaseSensitive))
            return &command;
    return nullptr;
}

// Compares the whole name, and no handler name occurs twice in the table, so the order does not
// matter for this search.
const CommandWord* FindCommandByHandler(const QString& handlerName) {
    for (const CommandWord& command : table)
        if (handlerName == QLatin1String(command.handler))
            return &command;
    return nullptr;
}

} // namespace telvaran
