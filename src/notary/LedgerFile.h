#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The ledger file the sibling programs write: one line per book, fields separated by ";".
namespace telvaran {

// Field numbers of a line.
namespace ledger_field {
inline constexpr int TaxNo = 0;
inline constexpr int BookKind = 1;      // DefterNeviTipi 1-15
inline constexpr int ApprovalKind = 2;  // DefterOnayTipi 1-4
inline constexpr int Period = 3;
inline constexpr int PageCount = 4;
inline constexpr int SingleDouble = 7; // TekCift
inline constexpr int Tcsn = 8;
inline constexpr int CommittedCapital = 9;
inline constexpr int PaidCapital = 10;
} // namespace ledger_field

// The fields of a line; a trailing ";" adds no field.
QStringList LedgerFields(const QString& line);

// The lines to submit: sorted without regard to letter case, blank lines dropped, each trimmed.
QStringList PrepareLedgerLines(const QStringList& lines);

// The legal name of a book kind ("Yevmiye" for 2); empty for a number outside 1-15.
QString LedgerBookName(int bookKind);

// One book of a set as the ledger service takes it.
struct LedgerBook {
    int BookKind = 0;
    int ApprovalKind = 0;
    int Period = 0;
    int PageCount = 0;
    int SingleDouble = 0;
};
LedgerBook LedgerBookOfLine(const QString& line);

// Consecutive lines of one taxpayer: [First, First + Count).
struct LedgerSet {
    int First = 0;
    int Count = 0;
};
std::vector<LedgerSet> GroupLedgerSets(const QStringList& lines);

// The line with a status: the ledger-list number and the status after a ";" each.
QString WithLedgerStatus(const QString& line, long long listNo, char status);


} // namespace telvaran
