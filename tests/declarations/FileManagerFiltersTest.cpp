// The file manager's filter controls as values: what the arguments put in them, which may be used,
// the exclusive numbers; and how the lists show their values.
#include "declarations/FileManagerActions.h"
#include "declarations/FileManagerDisplay.h"
#include "declarations/FileManagerFilters.h"
#include "declarations/GibKeys.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

TEST(FileManagerFiltersTest, ArgumentsFillTheListsByTheirKind) {
    // Start and End are list positions followed by the three enabled flags, in the order day,
    // month, year. Days and months stand at their own number and 0 is the blank item. Years count
    // from 2004 at position 1, so 2018 is 2018 - 2004 + 1 = 15.
    struct Case {
        const char* Label;
        TFileManagerArgs Args;
        int Tarih;
        TFileManagerFilters::Side Start, End;
    };
    // The date kind decides what is taken. Kind 1 opens the day lists, and a month or year opens
    // once the item before it is chosen; kind 2 opens months and years at once. In "upload months"
    // the start has month 2 and no day, so its month and year are usable, while the untouched end
    // side offers just its day. In the last case 2003 and 2099 lie outside 2004 to 2026, 13 and
    // "x" are no months and 7 is no date kind, so each falls back to 0.
    const Case cases[] = {
        {"nothing", {}, 0, {0, 0, 0, false, false, false}, {0, 0, 0, false, false, false}},
        {"upload range",
         {.BitisYil = u"2018"_s, .BitisAy = u"4"_s, .BitisGun = u"20"_s, .BaslangicYil = u"2018"_s,
          .BaslangicAy = u"3"_s, .BaslangicGun = u"15"_s, .Tarih = u"1"_s},
         1, {15, 3, 15, true, true, true}, {20, 4, 15, true, true, true}},
        // Days only count for the upload range.
        {"period",
         {.BitisYil = u"2018"_s, .BitisAy = u"3"_s, .BitisGun = u"20"_s, .BaslangicYil = u"2018"_s,
          .BaslangicAy = u"1"_s, .BaslangicGun = u"15"_s, .Tarih = u"2"_s},
         2, {0, 1, 15, false, true, true}, {0, 3, 15, false, true, true}},
        // Without "Tarih" months are ignored, years kept but not usable.
        {"no date kind",
         {.BitisYil = u"2018"_s, .BitisAy = u"3"_s, .BaslangicYil = u"2004"_s, .BaslangicAy = u"1"_s},
         0, {0, 0, 1, false, false, false}, {0, 0, 15, false, false, false}},
        // An upload range without days: the months stay usable because they are chosen.
        {"upload months", {.BaslangicAy = u"2"_s, .Tarih = u"1"_s}, 1, {0, 2, 0, true, true, true},
         {0, 0, 0, true, false, false}},
        {"out of the lists",
         {.BitisYil = u"2003"_s, .BitisAy = u"13"_s, .BaslangicYil = u"2099"_s, .BaslangicAy = u"x"_s, .Tarih = u"7"_s},
         0, {0, 0, 0, false, false, false}, {0, 0, 0, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TFileManagerFilters f;
        // The second argument is the last year of the year list. A fixed 2026 keeps the positions
        // independent of the day the test runs.
        f.Apply(c.Args, 2026);
        EXPECT_EQ(f.Tarih, c.Tarih);
        // The same six checks run for the start and the end side.
        for (const auto& [got, want] : {std::pair{f.Start, c.Start}, std::pair{f.End, c.End}}) {
            EXPECT_EQ(got.Day, want.Day);
            EXPECT_EQ(got.Month, want.Month);
            EXPECT_EQ(got.Year, want.Year);
            EXPECT_EQ(got.DayEnabled, want.DayEnabled);
            EXPECT_EQ(got.MonthEnabled, want.MonthEnabled);
            EXPECT_EQ(got.YearEnabled, want.YearEnabled);
        }
    }
}

TEST(FileManagerFiltersTest, OtherArgumentsSelectTheirItems) {
    TFileManagerFilters f;
    // The number's blank and "x" are skipped and the digits stop at ten, so the final 1 is lost.
    f.Apply({.Beyanname = u"MUH"_s, .Indir = u"2"_s, .Durum = u"2"_s, .Kaynak = u"1"_s, .VergiNo = u"12345 67890x1"_s}, 2026);
    EXPECT_EQ(BeyannameItems().at(f.Beyanname), u"MUH: Muhtasar Beyanname");
    EXPECT_EQ(f.BeyannameCode(), u"MUH");
    EXPECT_EQ(f.ListeleIndir, 2);
    EXPECT_EQ(f.Durum, 2);
    EXPECT_EQ(f.Kaynak, 1);
    EXPECT_EQ(f.VergiNo, u"1234567890"); // what a ten-digit mask lets through
    f.Apply({.Beyanname = u"VL"_s}, 2026);
    EXPECT_EQ(BeyannameItems().at(f.Beyanname), u"VL: Vergi Levhası");
    // The whole code has to match: "KDV" is merely the beginning of KDV1 and so selects nothing.
    // The position returns to 0 although the call before had chosen VL, so a new Apply does not
    // keep the old choice.
    f.Apply({.Beyanname = u"KDV"_s}, 2026);
    EXPECT_EQ(f.Beyanname, 0);
    EXPECT_EQ(f.BeyannameCode(), QString());
    // The position of an item is part of what is checked here; moving items in the list changes
    // what a stored position means.
    EXPECT_EQ(BeyannameItems().value(14), u"KDV1: Katma Değer Vergisi Beyannamesi 1");
    // The first item is blank and stands for no year. Then come 2004 up to the year handed in,
    // which makes position 1 the year 2004.
    EXPECT_EQ(YearItems(2026).first(), QString());
    EXPECT_EQ(YearItems(2026).at(1), u"2004");
    EXPECT_EQ(YearItems(2026).last(), u"2026");
}

TEST(FileManagerFiltersTest, ArgumentsComeFromTheCommandKeys) {
    // The two passwords have crossed names: "Parola" goes to PassWord1 and "Sifre" to PassWord2.
    // The semicolon in "p;1" has to arrive unchanged. "Tarih" is left out on purpose to show the
    // default.
    const TGibKeys keys = TGibKeys::FromValues({{u"Islem"_s, u"8"_s},
                                                {u"KullaniciKodu"_s, u"kod"_s},
                                                {u"Parola"_s, u"p;1"_s},
                                                {u"Sifre"_s, u"s"_s},
                                                {u"TCKimlikNo"_s, u"11111111111"_s},
                                                {u"BaslangicAy"_s, u"2"_s},
                                                {u"Beyanname"_s, u"KDV1"_s}});
    const TFileManagerArgs args = TFileManagerArgs::FromKeys(keys);
    EXPECT_EQ(args.UserCode, u"kod");
    EXPECT_EQ(args.PassWord1, u"p;1");
    EXPECT_EQ(args.PassWord2, u"s");
    EXPECT_EQ(args.TCKimlikNo, u"11111111111");
    EXPECT_EQ(args.BaslangicAy, u"2");
    EXPECT_EQ(args.Beyanname, u"KDV1");
    EXPECT_EQ(args.Tarih, u"2"); // the keys' default
}

TEST(FileManagerFiltersTest, TaxAndIdentityNumbersExcludeEachOther) {
    TFileManagerFilters f;
    // Filling one number locks the other's field and leaves its own open; emptying it opens the
    // other again. Both directions are checked.
    f.SetTCKimlikNo(u"12345678901"_s);
    EXPECT_FALSE(f.VergiNoEnabled);
    EXPECT_TRUE(f.TCKimlikNoEnabled);
    f.SetTCKimlikNo(QString());
    EXPECT_TRUE(f.VergiNoEnabled);
    f.SetVergiNo(u"1234567890"_s);
    EXPECT_FALSE(f.TCKimlikNoEnabled);
    f.SetVergiNo(QString());
    EXPECT_TRUE(f.TCKimlikNoEnabled);

    // A value in one clears a typed value in the other.
    f.SetTCKimlikNo(u"12345678901"_s);
    // The tax number is locked at this point, yet the setter still accepts it: the lock describes
    // the control and does not guard the value. Setting it empties the identity number, so the two
    // are not filled together.
    f.SetVergiNo(u"1234567890"_s);
    EXPECT_EQ(f.TCKimlikNo, QString());
    EXPECT_EQ(f.VergiNo, u"1234567890");
    f.SetTCKimlikNo(u"12345678901"_s);
    EXPECT_EQ(f.VergiNo, QString());
    EXPECT_EQ(f.TCKimlikNo, u"12345678901");

    // Both handed in: the tax number wins, and only one filter reads.
    f.Apply({.VergiNo = u"1234567890"_s, .TCKimlikNo = u"12345678901"_s}, 2026);
    EXPECT_EQ(f.VergiNo, u"1234567890");
    EXPECT_EQ(f.TCKimlikNo, QString());
    EXPECT_FALSE(f.TCKimlikNoEnabled);
    // The store filter has to show the same winner. With both numbers in it, a search would ask
    // for documents matching two different owners' numbers.
    const TStoreFilter filter = f.StoreFilter();
    EXPECT_EQ(filter.TaxNo, u"1234567890");
    EXPECT_EQ(filter.IdentityNo, QString());
}

TEST(FileManagerFiltersTest, EmptyingADayOrMonthClearsAndLocksTheNextOfItsSide) {
    TFileManagerFilters f;
    // The start is now 15 March 2018 and the end 20 April 2018, all lists usable. The steps below
    // build on each other, so their order matters.
    f.Apply({.BitisYil = u"2018"_s, .BitisAy = u"4"_s, .BitisGun = u"20"_s, .BaslangicYil = u"2018"_s,
             .BaslangicAy = u"3"_s, .BaslangicGun = u"15"_s, .Tarih = u"1"_s},
            2026);
    // The first argument true means the start side, false the end side. Emptying the day runs down
    // the chain from day to month to year: month 3 and year position 15 are both cleared and
    // locked.
    f.SetDay(true, 0);
    EXPECT_EQ(f.Start.Month, 0);
    EXPECT_EQ(f.Start.Year, 0);
    EXPECT_FALSE(f.Start.MonthEnabled);
    EXPECT_FALSE(f.Start.YearEnabled);
    EXPECT_EQ(f.End.Month, 4); // the other side stays
    // A month emptied in the middle of the chain clears the year below it and leaves the day above
    // it alone.
    f.SetMonth(false, 0);
    EXPECT_EQ(f.End.Year, 0);
    EXPECT_FALSE(f.End.YearEnabled);
    EXPECT_TRUE(f.End.MonthEnabled); // its day is still chosen
    // Choosing opens the next one again.
    f.SetDay(true, 3);
    // A chosen day opens the month but brings back no earlier value; the month has to be chosen
    // again before the year opens.
    EXPECT_TRUE(f.Start.MonthEnabled);
    f.SetMonth(true, 5);
    EXPECT_TRUE(f.Start.YearEnabled);

    // The period has no days: they are emptied and locked, months open.
    f.SetTarih(2);
    EXPECT_EQ(f.Start.Day, 0);
    EXPECT_EQ(f.End.Day, 0);
    EXPECT_FALSE(f.Start.DayEnabled);
    EXPECT_TRUE(f.Start.MonthEnabled);
    EXPECT_TRUE(f.End.MonthEnabled);
    // No date kind: every date list is locked.
    f.SetTarih(0);
    for (const auto& side : {f.Start, f.End}) {
        EXPECT_FALSE(side.DayEnabled);
        EXPECT_FALSE(side.MonthEnabled);
        EXPECT_FALSE(side.YearEnabled);
    }
}

TEST(FileManagerFiltersTest, StoreFilterBounds) {
    // The positions are turned back into dates: 15 is 2004 + 15 - 1 = 2018 and 17 is 2020. An
    // upload bound that is not set is nullopt, a period bound that is not set is an empty string.
    struct Case {
        const char* Label;
        int Tarih;
        TFileManagerFilters::Side Start, End;
        std::optional<QDate> UploadFrom, UploadTo;
        const char* PeriodFrom;
        const char* PeriodTo;
    };
    // A missing day widens the range to the whole month, so February 2020 runs from the 1st to the
    // 29th, a leap year. Day 31 in February 2018 is drawn back to the 28th on both sides instead
    // of giving an invalid date. Without a year there is no bound, even with day and month chosen.
    // Periods are year and month as text; a blank month becomes 01 at the start and 12 at the end.
    // Kind 0 sets no bound although positions are filled.
    const Case cases[] = {
        {"upload with days", 1, {15, 3, 15}, {20, 4, 15}, QDate(2018, 3, 15), QDate(2018, 4, 20), "", ""},
        {"upload without days", 1, {0, 2, 17}, {0, 2, 17}, QDate(2020, 2, 1), QDate(2020, 2, 29), "", ""},
        {"a day past the month's end", 1, {31, 2, 15}, {31, 2, 15}, QDate(2018, 2, 28), QDate(2018, 2, 28), "", ""},
        {"upload start only", 1, {1, 1, 15}, {}, QDate(2018, 1, 1), std::nullopt, "", ""},
        {"upload month without year", 1, {1, 1, 0}, {}, std::nullopt, std::nullopt, "", ""},
        {"period", 2, {0, 1, 15}, {0, 3, 15}, std::nullopt, std::nullopt, "201801", "201803"},
        {"period years only", 2, {0, 0, 15}, {0, 0, 15}, std::nullopt, std::nullopt, "201801", "201812"},
        {"no date kind", 0, {1, 1, 15}, {1, 3, 15}, std::nullopt, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TFileManagerFilters f;
        // The positions are written directly, past Apply and the setters, so that combinations
        // these would clear or lock can be tried on StoreFilter as well.
        f.Tarih = c.Tarih;
        f.Start = c.Start;
        f.End = c.End;
        const TStoreFilter filter = f.StoreFilter();
        EXPECT_EQ(filter.UploadFrom, c.UploadFrom);
        EXPECT_EQ(filter.UploadTo, c.UploadTo);
        // Qt treats a null and an empty string as equal, so "" in the table matches either form of
        // an unset bound.
        EXPECT_EQ(filter.PeriodFrom, QString::fromUtf8(c.PeriodFrom));
        EXPECT_EQ(filter.PeriodTo, QString::fromUtf8(c.PeriodTo));
    }
}

TEST(FileManagerDisplayTest, PeriodsKindsAndNumbersAsTheListsShowThem) {
    // The four display rules share one signature, so one table with a function pointer can hold
    // the cases of all of them.
    struct Case {
        QString (*Rule)(const QString&);
        const char* Value;
        const char* Shown;
    };
    // A month without a name, such as 13, is shown as its number, and text that is no period
    // passes unchanged. B1 and T2 differ between the two kind rules: no picture text, but a hint
    // as a correction. Telephone digits are grouped 3-3-2 and the last group takes whatever is
    // left, so eleven digits end in "567" and three digits give just the bracketed part.
    const Case cases[] = {
        {DonemText, "2018/01-2018/03", "Ocak/2018 - Mart/2018"},
        {DonemText, "2017/12-2018/02", "Aralık/2017 - Şubat/2018"},
        {DonemText, "2018/13-2018/03", "13/2018 - Mart/2018"},
        {DonemText, "başka", "başka"},
        {KindPictureText, "B", "Beyanname"},
        {KindPictureText, "BD", "Beyanname (Düzeltme)"},
        {KindPictureText, "T", "Tahakkuk"},
        {KindPictureText, "TD", "Tahakkuk (Düzeltme)"},
        {KindPictureText, "VG", "Vergi Levhası (Gri)"},
        {KindPictureText, "VK", "Vergi Levhası (Kırmızı)"},
        {KindPictureText, "VM", "Vergi Levhası (Mavi)"},
        {KindPictureText, "VY", "Vergi Levhası (Yeşil)"},
        {KindPictureText, "B1", ""},
        {KindPictureText, "T2", ""},
        {KindHint, "B", "Beyanname"},
        {KindHint, "T", "Tahakkuk"},
        {KindHint, "B1", "Beyanname (Düzeltme)"},
        {KindHint, "BD", "Beyanname (Düzeltme)"},
        {KindHint, "T2", "Tahakkuk (Düzeltme)"},
        {KindHint, "VG", "Vergi Levhası (Gri)"},
        {KindHint, "VK", "Vergi Levhası (Kırmızı)"},
        {KindHint, "VM", "Vergi Levhası (Mavi)"},
        {KindHint, "VY", "Vergi Levhası (Yeşil)"},
        {KindHint, "VX", ""},
        {KindHint, "", ""},
        {TelephoneText, "2122223344", "(212) 222 33 44"},
        {TelephoneText, "", ""},
        {TelephoneText, "212222334", "(212) 222 33 4"},
        {TelephoneText, "212", "(212)"},
        {TelephoneText, "05321234567", "(053) 212 34 567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(c.Rule(QString::fromUtf8(c.Value)), QString::fromUtf8(c.Shown));
    }
    // One address among the four arguments is enough for "Var"; here it is the last one.
    EXPECT_EQ(EMailText(HasEMail({}, {}, {}, u"a@b.c"_s)), u"Var");
    EXPECT_EQ(EMailText(HasEMail({}, {}, {}, {})), u"Yok");
}

TEST(FileManagerActionsTest, EnabledRulesAndHintsFollowTheVisibleList) {
    using A = TFileManagerAction;
    using T = TFileManagerTab;
    // The expected result for the four situations of one action, in the order of the four calls in
    // the loop below.
    struct Case {
        A Action;
        bool FilesEmpty, FilesFull, FirmsEmpty, FirmsFull;
    };
    // Declarations tab empty/with rows, taxpayers tab empty/with rows (the other list has rows).
    const Case cases[] = {
        {A::GridReQuery, true, true, true, true},       {A::GridReQuery2, false, false, false, true},
        {A::GridSynchronize, true, true, true, true},   {A::GridSynchronize2, true, true, true, true},
        {A::GridDetails, false, false, false, true},    {A::GridOpen, false, true, false, true},
        {A::GridDelete, false, true, false, true},      {A::GridPrint, false, true, false, false},
        {A::GridZIP, false, true, false, true},         {A::GridDownLoad, true, true, true, true},
        {A::GridSendEMail, false, true, false, false},  {A::GridExportToHTML, false, true, false, true},
        {A::GridExportToXML, false, true, false, true}, {A::GridExportToExcel, false, true, false, true},
        {A::GridExportToText, false, true, false, true}, {A::GridSelectAll, false, true, false, true},
        {A::GridUnSelectAll, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ActionName(c.Action).toStdString());
        // The state holds a blocking flag, the visible tab and the row counts of declarations and
        // taxpayers. When the visible list is empty the other one has three rows, so a rule that
        // looks at the wrong count is caught. Requery, both synchronize actions and download need
        // no rows; printing and e-mail need rows on the declarations tab, GridReQuery2 and details
        // on the taxpayers tab.
        EXPECT_EQ(ActionEnabled(c.Action, {false, T::Declarations, 0, 3}), c.FilesEmpty);
        EXPECT_EQ(ActionEnabled(c.Action, {false, T::Declarations, 3, 3}), c.FilesFull);
        EXPECT_EQ(ActionEnabled(c.Action, {false, T::Taxpayers, 3, 0}), c.FirmsEmpty);
        EXPECT_EQ(ActionEnabled(c.Action, {false, T::Taxpayers, 3, 3}), c.FirmsFull);
        // With the first member true each listed action is off on both tabs, even though both
        // lists have rows.
        EXPECT_FALSE(ActionEnabled(c.Action, {true, T::Declarations, 3, 3}));
        EXPECT_FALSE(ActionEnabled(c.Action, {true, T::Taxpayers, 3, 3}));
    }
    EXPECT_EQ(ActionCaption(A::GridReQuery), u"Alt.F2: Araştır");
    EXPECT_EQ(ActionCaption(A::GridSynchronize2), u"Mükellef (Firma) Bilgilerini Zent - WinBrimsel'ten Güncelle");
    EXPECT_EQ(ActionHint(A::GridOpen, T::Declarations), u"Seçili e-beyanname dosyasını açar.");
    // The same action has a different hint on each tab, because it works on whichever list is
    // visible.
    EXPECT_EQ(ActionHint(A::GridOpen, T::Taxpayers), u"Seçili mükellefin e-beyanname dizinini açar.");
    EXPECT_EQ(ActionHint(A::GridExportToExcel, T::Declarations),
              u"E-Beyanname dosyalarının listesini .XLS dosya biçiminde hazırlar.");
    EXPECT_EQ(ActionHint(A::GridExportToText, T::Taxpayers), u"Mükelleflerin listesini .Txt dosya biçiminde hazırlar.");
    EXPECT_EQ(ActionHint(A::GridDelete, T::Taxpayers),
              u"Seçili mükellefleri ve (istenirse) e-beyanname dosyalarını siler.");
    // An action can be usable and still have no hint: printing is enabled on this tab when it has
    // rows.
    EXPECT_EQ(ActionHint(A::GridPrint, T::Declarations), QString());
}

} // namespace
} // namespace telvaran
