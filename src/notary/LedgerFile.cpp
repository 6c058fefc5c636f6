/*
 * Reads and writes the lines of a ledger file as fields separated by ";". GroupLedgerSets() joins
 * only neighbouring lines, so it relies on the sorting of PrepareLedgerLines() to bring a
 * taxpayer's lines together.
 */
#include "notary/LedgerFile.h"

#include <algorithm>
#include <array>

namespace telvaran {

namespace {

// A missing field or one that is not a number gives 0, so a short line yields zeros instead of
// failing.
int number(const QStringList& fields, int index) {
    return fields.value(index).trimmed().toInt();
}

} // namespace

QStringList LedgerFields(const QString& line) {
    QStringList fields = line.split(u';');
    // Only one trailing separator is dropped: "a;b;" gives two fields, and "a;;" gives "a" and an
    // empty one.
    if (fields.size() > 1 && line.endsWith(u';'))
        fields.removeLast();
    return fields;
}

QStringList PrepareLedgerLines(const QStringList& lines) {
    QStringList result;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            result << trimmed;
    }
    // The tax number comes first in the line, so sorting whole lines puts equal numbers side by
    // side. The order is textual: "10" comes before "9". Lines that differ only in case keep their
    // order.
    std::stable_sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return result;
}

QString LedgerBookName(int bookKind) {
    static const std::array<const char16_t*, 15> names{
        u"Diğer",           u"Yevmiye",          u"Envanter",          u"İşletme",
        u"Çiftçi İşletme",  u"İmalat ve İstihsal Vergisi", u"Nakliyat Vergisi", u"Yabancı Nakliyat Hasılat",
        u"Serbest Meslek Kazanç", u"Damga Vergisi", u"İşletme Türü Diğer", u"Bilanço Türü Diğer",
        u"Defter-i Kebir",  u"Karar",            u"Ortaklar Pay"};
    // Kinds count from 1 and the array from 0: kind 2 reads names[1], while 0 and 16 give an empty
    // string.
    if (bookKind < 1 || bookKind > static_cast<int>(names.size()))
        return {};
    return QString::fromUtf16(names[static_cast<std::size_t>(bookKind - 1)]);
}

LedgerBook LedgerBookOfLine(const QString& line) {
    const QStringList fields = LedgerFields(line);
    LedgerBook book;
    book.BookKind = number(fields, ledger_field::BookKind);
    book.ApprovalKind = number(fields, ledger_field::ApprovalKind);
    book.Period = number(fields, ledger_field::Period);
    book.PageCount = number(fields, ledger_field::PageCount);
    book.SingleDouble = number(fields, ledger_field::SingleDouble);
    return book;
}

std::vector<LedgerSet> GroupLedgerSets(const QStringList& lines) {
    std::vector<LedgerSet> sets;
    QString current;
    for (int i = 0; i < lines.size(); ++i) {
        const QString taxNo = LedgerFields(lines[i]).value(ledger_field::TaxNo);
        // Testing for an empty list lets a first line with an empty tax number open a set too.
        // Lines of A, A, B give {0, 2} and {2, 1}.
        if (sets.empty() || taxNo != current) {
            sets.push_back({i, 0});
            current = taxNo;
        }
        ++sets.back().Count;
    }
    return sets;
}

QString WithLedgerStatus(const QString& line, long long listNo, char status) {
    QString base = line;
    // "a;b;" with list number 7 and status '2' becomes "a;b;7;2".
    if (base.endsWith(u';'))
        base.chop(1); // the status fields follow the last field, with no empty one between
    return base + u';' + QString::number(listNo) + u';' + QLatin1Char(status);
}

} // namespace telvaran
