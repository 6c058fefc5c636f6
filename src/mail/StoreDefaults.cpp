/*
 * Moves the default flag between the records of an open data set. Flags are written through the
 * set's cursor, so each operation notes the RecId of the current record, moves to the record to
 * change, edits and posts it, and then goes back. RecIds rather than row numbers carry the
 * position and the grid order across these steps, since a deletion shifts the rows.
 */
#include "mail/StoreDefaults.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace telvaran {

namespace {

const QString kDefault = QStringLiteral("VarSayilan");

int currentRecId(const TClientDataSet& set) {
    return set.RecNo() < 0 ? -1 : set.ValueAt(set.RecNo(), QStringLiteral("RecId")).toInt();
}

// A RecId that is no longer in the set leaves the cursor where it is.
void returnTo(TClientDataSet& set, int recId) {
    const int at = set.IndexOfRecId(recId);
    if (at >= 0)
        set.MoveTo(at);
}

} // namespace

void ClearOtherDefault(TClientDataSet& set, const QString& keyField, const QString& key) {
    set.Post();
    const int current = currentRecId(set);
    for (int i = 0; i < set.RecordCount(); ++i) {
        if (set.ValueAt(i, keyField).toString() != key && set.ValueAt(i, kDefault).toBool()) {
            set.MoveTo(i);
            set.Edit();
            set.SetValue(kDefault, false);
            set.Post();
            break;
        }
    }
    returnTo(set, current);
}

bool GridTextLess(const QString& a, const QString& b) {
    static const QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
    return collator.compare(a, b) < 0;
}

std::vector<int> SortedRecIds(const TClientDataSet& set, const QString& field) {
    std::vector<int> rows(static_cast<std::size_t>(set.RecordCount()));
    std::iota(rows.begin(), rows.end(), 0);
    // A stable sort keeps records with equal texts in the order of their rows.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return GridTextLess(set.ValueAt(a, field).toString(), set.ValueAt(b, field).toString());
    });
    std::vector<int> recIds;
    for (const int row : rows)
        recIds.push_back(set.ValueAt(row, QStringLiteral("RecId")).toInt());
    return recIds;
}

void DeleteKeepingDefault(TClientDataSet& set, const std::vector<int>& order) {
    set.Post();
    if (set.RecNo() < 0)
        return;
    // Must be read before the deletion, because afterwards the cursor no longer stands on this
    // record.
    const bool wasDefault = set.AsBoolean(kDefault);
    set.Delete();
    if (!wasDefault || set.IsEmpty())
        return;
    const int current = currentRecId(set);
    for (const int recId : order) {
        const int at = set.IndexOfRecId(recId);
        if (at < 0)
            continue;
        set.MoveTo(at);
        set.Edit();
        set.SetValue(kDefault, true);
        set.Post();
        break;
    }
    returnTo(set, current);
}

void DeleteKeepingDefault(TClientDataSet& set, const QString& orderField) {
    // The order is taken before the deletion and so still holds the deleted RecId, which the
    // lookup then skips.
    DeleteKeepingDefault(set, SortedRecIds(set, orderField));
}

} // namespace telvaran
