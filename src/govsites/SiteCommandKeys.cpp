/*
 * Turns the pages' key lists into command key tables, so that a command section is judged by the
 * pages' own rules. Build looks for a social-security page first and treats a page without such a
 * row as a tax office one. The finished tables are kept by SiteCommandKeys and handed on by
 * RegisterGovSitesCommandKeys.
 */
#include "govsites/SiteCommandKeys.h"

#include "core/CommandKeys.h"
#include "framework/StringConversions.h"
#include "govsites/InternetTaxOfficeKeys.h"
#include "govsites/SocialSecurityPages.h"

#include <array>

namespace telvaran {

namespace {

// The tables are indexed by enum value, so the values must run from 0 without gaps and
// wsIVDAdresNoBul must stay the last.
constexpr int kPages = static_cast<int>(TWebSite::wsIVDAdresNoBul) + 1;

TSiteKeys SiteKeysOf(const QList<TSiteKey>& Keys, const TableKeyValues& Values) {
    QList<std::pair<QString, QString>> given;
    for (const auto& entry : Values.entries())
        given.append(entry);
    return TSiteKeys::FromValues(Keys, given);
}

KeyPathRole PathRoleOf(const QString& Name) {
    if (Name == QLatin1String("KaynakDosya"))
        return KeyPathRole::Source;
    if (Name == QLatin1String("HedefDosya"))
        return KeyPathRole::Target;
    return KeyPathRole::None;
}

CommandKeyTable Build(TWebSite Page) {
    CommandKeyTable table;
    // Every site command reads its keys as one joined text: a value ends at its first ";".
    table.ThroughCommandKey = true;
    QList<TSiteKey> keys;
    QStringList required;
    if (const TSocialSecurityPage* page = FindSocialSecurityPage(Page)) {
        table.Word = QString::fromLatin1(page->Command);
        table.Summary = text(page->WaitText);
        keys = SocialSecurityKeys(Page);
        required = SocialSecurityRequiredKeys(Page);
        // Captures the page alone and fetches the lists again at each call, because the locals of
        // Build are gone by then.
        table.MissingRule = [Page](const TableKeyValues& Values) {
            return SiteKeysOf(SocialSecurityKeys(Page), Values).Missing(SocialSecurityRequiredKeys(Page));
        };
    } else {
        table.Word = InternetTaxOfficeSection(Page);
        table.Summary = InternetTaxOfficeWaitText(Page);
        keys = InternetTaxOfficeKeys(Page);
        // The keys needed whatever else is given.
        required = MissingInternetTaxOfficeKeys(Page, TSiteKeys::FromValues(keys, {}));
        // Asks again with the section's real values, as they can decide which keys are needed.
        table.MissingRule = [Page](const TableKeyValues& Values) {
            return MissingInternetTaxOfficeKeys(Page, SiteKeysOf(InternetTaxOfficeKeys(Page), Values));
        };
    }
    for (const TSiteKey& key : keys)
        table.Keys.append({key.Name, key.Default, required.contains(key.Name), PathRoleOf(key.Name), {}});
    return table;
}

} // namespace

// The first call builds all tables, once even with several threads; the reference stays valid
// afterwards. Page is not range-checked.
const CommandKeyTable& SiteCommandKeys(TWebSite Page) {
    static const std::array<CommandKeyTable, kPages> tables = [] {
        std::array<CommandKeyTable, kPages> built;
        for (int i = 0; i < kPages; ++i)
            built[i] = Build(static_cast<TWebSite>(i));
        return built;
    }();
    return tables[static_cast<int>(Page)];
}

void RegisterGovSitesCommandKeys() {
    for (int i = 0; i < kPages; ++i)
        RegisterCommandKeys(SiteCommandKeys(static_cast<TWebSite>(i)));
}

} // namespace telvaran
