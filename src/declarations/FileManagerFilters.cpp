/*
 * Holds the file manager's filter choices as list indexes and digit strings, and keeps them
 * consistent while they change. Opening arguments arrive as loose text and are checked against the
 * item lists, so a list's order and length decide which values are accepted. User changes come
 * through setters that clear dependent values and recompute which controls may be used. Before a
 * query, the defaults should be filled in first and the store filter built after that, because a
 * month without a year sets no date bound. Index 0 stands for the empty item in the date and
 * declaration lists.
 */
#include "declarations/FileManagerFilters.h"

#include "declarations/DeclarationsTexts.h"
#include "declarations/GibKeys.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"

namespace telvaran {

namespace {

// Declaration codes of the list with their titles, in the list's order.
constexpr struct {
    // Must hold no colon: the item text is built as "code: title" and BeyannameCodeOf cuts it at
    // the first one.
    const char16_t* Code;
    const char16_t* Title;
} kDeclarations[] = {
    {u"ARACMYN", u"Araç Muayene Ücreti Bildirimi"},
    {u"BANKA", u"Banka ve Sigorta Muameleleri Vergisi Beyannamesi"},
    {u"BASIT", u"Basit Usul Gelir Vergisi Beyannamesi"},
    {u"BFORMU", u"B Formu"},
    {u"DAMGA", u"Damga Vergisi Beyannamesi"},
    {u"EHTV", u"Elektrik ve Havagazı Tüketim Vergisi Beyannamesi"},
    {u"FORMBA", u"Form Ba (Mal ve Hizmet Alımları)"},
    {u"FORMBS", u"Form Bs (Mal ve Hizmet Satışları)"},
    {u"GELIR", u"Yıllık Gelir Vergisi Beyannamesi"},
    {u"GELIR67", u"Gelir Vergisi Beyannamesi (67. Madde)"},
    {u"GGECICI", u"Gelir Geçici Vergi Beyannamesi"},
    {u"GMSI", u"Gayrimenkul Sermaye İradı Beyannamesi"},
    {u"KDV1", u"Katma Değer Vergisi Beyannamesi 1"},
    {u"KDV2", u"Katma Değer Vergisi Beyannamesi 2"},
    {u"KDV9015", u"Katma Değer Vergisi Tevkifatı Beyannamesi"},
    {u"KESINMIZAN", u"Kesin Mizan Bildirimi"},
    {u"KESINMIZANK", u"Kesin Mizan Bildirimi (Kurumlar)"},
    {u"KGECICI", u"Kurum Geçici Vergi Beyannamesi"},
    {u"KKDF", u"Kaynak Kullanımını Destekleme Fonu Beyannamesi"},
    {u"KURUMLAR", u"Kurumlar Vergisi Beyannamesi"},
    {u"MAEK1", u"Ek Bildirim 1"},
    {u"MAEK2", u"Ek Bildirim 2"},
    {u"MAEK3", u"Ek Bildirim 3"},
    {u"MAEK71", u"Ek Bildirim 71"},
    {u"MAEK72", u"Ek Bildirim 72"},
    {u"MAEK73", u"Ek Bildirim 73"},
    {u"MAEK74", u"Ek Bildirim 74"},
    {u"MAEK81", u"Ek Bildirim 81"},
    {u"MAEK82", u"Ek Bildirim 82"},
    {u"MAEK83", u"Ek Bildirim 83"},
    {u"MAEK84", u"Ek Bildirim 84"},
    {u"MAEK85", u"Ek Bildirim 85"},
    {u"MAEK86", u"Ek Bildirim 86"},
    {u"MEPKURUM", u"Kurum Bildirimi"},
    {u"MUH", u"Muhtasar Beyanname"},
    {u"MUH24", u"Muhtasar Beyanname (24)"},
    {u"MUH30", u"Muhtasar Beyanname (30)"},
    {u"MUH67", u"Muhtasar Beyanname (67)"},
    {u"MUH67EK", u"Muhtasar Beyanname (67 Ek)"},
    {u"MUH70", u"Muhtasar Beyanname (70)"},
    {u"MUH78", u"Muhtasar Beyanname (78)"},
    {u"NOTER", u"Noter Bildirimi"},
    {u"OIV", u"Özel İletişim Vergisi Beyannamesi"},
    {u"OTV1", u"Özel Tüketim Vergisi Beyannamesi (I)"},
    {u"OTV2A", u"Özel Tüketim Vergisi Beyannamesi (II-A)"},
    {u"OTV2B", u"Özel Tüketim Vergisi Beyannamesi (II-B)"},
    {u"OTV3A", u"Özel Tüketim Vergisi Beyannamesi (III-A)"},
    {u"OTV3B", u"Özel Tüketim Vergisi Beyannamesi (III-B)"},
    {u"OTV3C", u"Özel Tüketim Vergisi Beyannamesi (III-C)"},
    {u"OTV4", u"Özel Tüketim Vergisi Beyannamesi (IV)"},
    {u"SANS", u"Şans Oyunları Vergisi Beyannamesi"},
    {u"SIGORTA", u"Sigorta Bildirimi"},
    {u"STOKBYN10", u"Stok Beyannamesi (2010)"},
    {u"STOKBYN11", u"Stok Beyannamesi (2011)"},
    {u"YRTB5811", u"5811 Sayılı Kanun Bildirimi (B)"},
    {u"YRTD5811", u"5811 Sayılı Kanun Bildirimi (D)"},
    {u"YRTI5811", u"5811 Sayılı Kanun Bildirimi (I)"},
    {u"YRTI5811B", u"5811 Sayılı Kanun Bildirimi (I-B)"},
};

// A list's item index given as text; -1 when it is no index of a list with Count items.
int indexOf(const QString& Value, int Count) {
    // toInt gives 0 for text it cannot read or that overflows, and 0 is a valid index, so ok has
    // to be tested as well.
    bool ok = false;
    const int index = Value.trimmed().toInt(&ok);
    return ok && index >= 0 && index < Count ? index : -1;
}

int indexOr(const QString& Value, int Count, int Default) {
    const int index = indexOf(Value, Count);
    return index < 0 ? Default : index;
}

// A year given as text as the year lists' index (year - 2003); 0 when missing or out of the list.
int yearIndex(const QString& Value, int YearCount) {
    bool ok = false;
    // "2018" becomes 2018 - 2003 = 15. "2003" would become 0, the empty item, which is why the
    // range below starts at 1.
    const int index = Value.trimmed().toInt(&ok) - (kFirstYear - 1);
    return ok && index >= 1 && index <= YearCount ? index : 0;
}

// Month must be 1 to 12. An invalid date has 0 days, which would give std::clamp in StoreFilter an
// upper bound below its lower one.
int daysIn(int Year, int Month) {
    return QDate(Year, Month, 1).daysInMonth();
}

} // namespace

// Copies the texts unchecked; Apply does the trimming, range tests and digit masking.
TFileManagerArgs TFileManagerArgs::FromKeys(const TGibKeys& Keys) {
    const auto v = [&Keys](const char16_t* key) { return Keys.value(QString::fromUtf16(key)); };
    TFileManagerArgs args;
    args.UserCode = v(u"KullaniciKodu");
    args.PassWord1 = v(u"Parola");
    args.PassWord2 = v(u"Sifre");
    args.Beyanname = v(u"Beyanname");
    args.Indir = v(u"Indir");
    args.BitisYil = v(u"BitisYil");
    args.BitisAy = v(u"BitisAy");
    args.BitisGun = v(u"BitisGun");
    args.BaslangicYil = v(u"BaslangicYil");
    args.BaslangicAy = v(u"BaslangicAy");
    args.BaslangicGun = v(u"BaslangicGun");
    args.Tarih = v(u"Tarih");
    args.Durum = v(u"Durum");
    args.Kaynak = v(u"Kaynak");
    args.VergiNo = v(u"VergiNo");
    args.TCKimlikNo = v(u"TCKimlikNo");
    return args;
}

QStringList KaynakItems() {
    using namespace declarations_texts;
    // The position is what a download sends as "Kaynak", so reordering the items changes the
    // query.
    return {text(KaynakNormal), text(KaynakArsiv)};
}

QStringList DurumItems() {
    using namespace declarations_texts;
    // As with Kaynak, the position itself is sent to the worker, as "Durum".
    return {text(DurumHatalilar), text(DurumOnayBekleyenler), text(DurumOnaylananlar), text(DurumIptalEdilenler)};
}

QStringList ListeleIndirItems() {
    using namespace declarations_texts;
    // StoreFilter tests these positions as plain numbers: 1 is accruals, 2 is both kinds, anything
    // else declarations.
    return {text(ListDeclarations), text(ListAccruals), text(ListAll)};
}

QStringList TarihItems() {
    using namespace declarations_texts;
    // The order must match TTarih, since the chosen index is compared with its values.
    return {QString(), text(TarihUpload), text(TarihPeriod)};
}

QStringList DayItems() {
    // The empty item at 0 makes each index equal to its day number; the months below work the same
    // way.
    QStringList items{QString()};
    for (int day = 1; day <= 31; ++day)
        items << QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    return items;
}

QStringList MonthItems() {
    QStringList items{QString()};
    for (int month = 1; month <= 12; ++month)
        items << GetMonthName(month);
    return items;
}

QStringList YearItems(int CurrentYear) {
    // The first year lands at index 1, so an index is the year minus 2003. A current year before
    // kFirstYear leaves just the empty item.
    QStringList items{QString()};
    for (int year = kFirstYear; year <= CurrentYear; ++year)
        items << QString::number(year);
    return items;
}

QStringList BeyannameItems() {
    // The tax plate takes index 1, so the table's first declaration is index 2.
    QStringList items{QString(), text(declarations_texts::TaxPlateItem)};
    for (const auto& d : kDeclarations)
        items << QString::fromUtf16(d.Code) + u": " + QString::fromUtf16(d.Title);
    return items;
}

QString BeyannameCodeOf(const QString& Item) {
    // Text without a colon counts as a code in full, so a bare "KDV1" gives the same result as its
    // list item.
    const qsizetype colon = Item.indexOf(u':');
    return (colon < 0 ? Item : Item.left(colon)).trimmed();
}

QString MaskedDigits(const QString& Text, int Length) {
    QString digits;
    for (const QChar c : Text)
        if (c >= u'0' && c <= u'9' && digits.size() < Length)
            digits += c;
    return digits;
}

void TFileManagerFilters::Apply(const TFileManagerArgs& Args, int CurrentYear) {
    // Has to be set before the years are read, as yearIndex checks against it. With 2024 as the
    // current year it is 21.
    YearCount = CurrentYear - kFirstYear + 1;
    TCKimlikNo = MaskedDigits(Args.TCKimlikNo, 11);
    VergiNo = MaskedDigits(Args.VergiNo, 10);
    // Three cases: an empty argument keeps the present choice, a valid index is taken, and any
    // other text falls back to item 0. Durum and Indir follow the same pattern.
    if (!Args.Kaynak.trimmed().isEmpty())
        Kaynak = indexOr(Args.Kaynak, KaynakItems().size(), 0);
    if (!Args.Durum.trimmed().isEmpty())
        Durum = indexOr(Args.Durum, DurumItems().size(), 0);
    Tarih = indexOr(Args.Tarih, TarihItems().size(), 0);
    // Clears dates left from an earlier call, because the blocks below fill days and months just
    // for some values of Tarih.
    Start = {};
    End = {};
    if (Tarih == int(TTarih::Upload)) {
        // 32 is the item count, the empty item and 31 days; 13 below counts the empty item and 12
        // months.
        Start.Day = indexOr(Args.BaslangicGun, 32, 0);
        End.Day = indexOr(Args.BitisGun, 32, 0);
    }
    if (Tarih != int(TTarih::None)) {
        Start.Month = indexOr(Args.BaslangicAy, 13, 0);
        End.Month = indexOr(Args.BitisAy, 13, 0);
    }
    // The years are taken even when Tarih is empty. They then stay locked, but ApplyQueryDefaults
    // can bring them into use by switching to the period.
    Start.Year = yearIndex(Args.BaslangicYil, YearCount);
    End.Year = yearIndex(Args.BitisYil, YearCount);
    if (!Args.Indir.trimmed().isEmpty())
        ListeleIndir = indexOr(Args.Indir, ListeleIndirItems().size(), 0);
    Beyanname = 0;
    const QString code = Args.Beyanname.trimmed();
    const QStringList items = BeyannameItems();
    // Starts at 1 to pass over the empty item. The comparison is case-sensitive, and an unknown
    // code leaves the index at 0.
    for (int i = 1; i < items.size() && !code.isEmpty(); ++i)
        if (BeyannameCodeOf(items[i]) == code) {
            Beyanname = i;
            break;
        }
    // Comes last, because the enabled states and the choice between the two numbers follow from
    // the values set above.
    ApplyRules();
}

void TFileManagerFilters::SetVergiNo(const QString& Value) {
    VergiNo = MaskedDigits(Value, 10);
    // Filling one number empties and locks the other; emptying it unlocks the other again.
    // SetTCKimlikNo mirrors this.
    if (!VergiNo.isEmpty())
        TCKimlikNo.clear();
    TCKimlikNoEnabled = VergiNo.isEmpty();
}

void TFileManagerFilters::SetTCKimlikNo(const QString& Value) {
    TCKimlikNo = MaskedDigits(Value, 11);
    if (!TCKimlikNo.isEmpty())
        VergiNo.clear();
    VergiNoEnabled = TCKimlikNo.isEmpty();
}

void TFileManagerFilters::SetTarih(int Index) {
    Tarih = Index >= 0 && Index <= 2 ? Index : 0;
    // A switch to the period empties both days but keeps months and years. A switch to the empty
    // item keeps all values and merely locks the lists.
    ApplyRules();
}

void TFileManagerFilters::SetDay(bool IsStart, int Index) {
    Side& side = IsStart ? Start : End;
    side.Day = Index >= 0 && Index <= 31 ? Index : 0;
    // Clearing a day clears the whole side, since SetMonth with 0 in turn clears the year.
    if (side.Day == 0)
        SetMonth(IsStart, 0);
    applySideRules(side);
}

void TFileManagerFilters::SetMonth(bool IsStart, int Index) {
    Side& side = IsStart ? Start : End;
    side.Month = Index >= 0 && Index <= 12 ? Index : 0;
    if (side.Month == 0)
        side.Year = 0;
    applySideRules(side);
}

void TFileManagerFilters::SetYear(bool IsStart, int Index) {
    Side& side = IsStart ? Start : End;
    // YearCount is 0 until Apply or ApplyQueryDefaults has run, and until then any year becomes 0.
    side.Year = Index >= 0 && Index <= YearCount ? Index : 0;
    applySideRules(side);
}

void TFileManagerFilters::applySideRules(Side& S) {
    const bool upload = Tarih == int(TTarih::Upload);
    const bool period = Tarih == int(TTarih::Period);
    // Periods are whole months, so a day left from the upload range must not survive.
    if (period)
        S.Day = 0;
    S.DayEnabled = upload;
    // With the upload range a month follows a chosen day; a year always follows a chosen month.
    S.MonthEnabled = period || (upload && (S.Month > 0 || S.Day > 0));
    // A year that is already set keeps its list usable without a month; otherwise a year given by
    // the arguments alone could not be changed.
    S.YearEnabled = Tarih != int(TTarih::None) && (S.Year > 0 || S.Month > 0);
}

void TFileManagerFilters::ApplyRules() {
    applySideRules(Start);
    applySideRules(End);
    // If both numbers are filled, the tax number wins. The two edits are thus never locked at the
    // same time.
    if (!VergiNo.isEmpty())
        TCKimlikNo.clear();
    VergiNoEnabled = TCKimlikNo.isEmpty() || !VergiNo.isEmpty();
    TCKimlikNoEnabled = VergiNo.isEmpty();
}

void TFileManagerFilters::ApplyQueryDefaults(int CurrentYear) {
    // The year count can grow here but not shrink, so years accepted earlier stay in range.
    YearCount = std::max(YearCount, CurrentYear - kFirstYear + 1);
    // Turning the empty choice into the period also drops any day, through ApplyRules at the end.
    if (Tarih == int(TTarih::None))
        Tarih = int(TTarih::Period);
    // Index 1 is 2004, the earliest year. The end side below takes the last item instead: for 2024
    // that is 2024 - 2003 = 21.
    if (Start.Month > 0 && Start.Year == 0)
        Start.Year = 1;
    if (End.Month > 0 && End.Year == 0)
        End.Year = CurrentYear - (kFirstYear - 1);
    ApplyRules();
}

QString TFileManagerFilters::BeyannameCode() const {
    const QStringList items = BeyannameItems();
    // SetBeyanname stores its index unchecked, so the range has to be tested before the list is
    // read.
    if (Beyanname <= 0 || Beyanname >= items.size())
        return {};
    return BeyannameCodeOf(items[Beyanname]);
}

TStoreFilter TFileManagerFilters::StoreFilter() const {
    TStoreFilter filter;
    filter.Code = BeyannameCode();
    filter.TaxNo = VergiNo;
    filter.IdentityNo = TCKimlikNo;
    // An index outside the list, such as -1, also reads declarations. Kaynak and Durum take no
    // part in the store filter.
    filter.Kind = ListeleIndir == 1   ? TStoreFilter::Kinds::Accruals
                  : ListeleIndir == 2 ? TStoreFilter::Kinds::All
                                      : TStoreFilter::Kinds::Declarations;
    // Reverses yearIndex: 15 + 2004 - 1 = 2018.
    const auto year = [](const Side& s) { return s.Year + kFirstYear - 1; };
    if (Tarih == int(TTarih::Upload)) {
        // An upload bound needs both month and year; without them that side stays open. The day is
        // fitted to the month: 0 becomes 1, and 31 in February 2018 becomes 28.
        if (Start.Month > 0 && Start.Year > 0)
            filter.UploadFrom = QDate(year(Start), Start.Month,
                                      std::clamp(Start.Day, 1, daysIn(year(Start), Start.Month)));
        if (End.Month > 0 && End.Year > 0) {
            // An empty end day means the month's last day, and a day beyond it is cut back, so 31
            // April becomes 30 April.
            const int last = daysIn(year(End), End.Month);
            filter.UploadTo = QDate(year(End), End.Month, End.Day > 0 ? std::min(End.Day, last) : last);
        }
    } else if (Tarih == int(TTarih::Period)) {
        // A bound without a month covers the whole year.
        if (Start.Year > 0)
            filter.PeriodFrom = QStringLiteral("%1%2").arg(year(Start)).arg(std::max(Start.Month, 1), 2, 10, QLatin1Char('0'));
        // For 2018 without months the bounds are "201801" and "201812"; padding the month keeps
        // both six characters long.
        if (End.Year > 0)
            filter.PeriodTo = QStringLiteral("%1%2").arg(year(End)).arg(End.Month > 0 ? End.Month : 12, 2, 10, QLatin1Char('0'));
    }
    return filter;
}

} // namespace telvaran
