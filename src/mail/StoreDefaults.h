#pragma once

// The default-record rules of the accountant and mail-account stores (field "VarSayilan"): one
// default at most, and a store that loses its default record hands the flag to the first record
// of the grid's order.
#include "mail/ClientDataSet.h"

#include <vector>

namespace telvaran {

// After the record with this key was saved as the default: the first other record that is a
// default is one no more (the scan stops there). The current record stays current.
void ClearOtherDefault(TClientDataSet& set, const QString& keyField, const QString& key);

// The order of texts in the managers' grids (Turkish collation).
bool GridTextLess(const QString& a, const QString& b);

// RecIds in the order of a grid sorted ascending by the field (GridTextLess), the managers'
// default order.
std::vector<int> SortedRecIds(const TClientDataSet& set, const QString& field);

// Deletes the current record. When it was the default and records remain, the first of `order`
// (RecIds; stale ones are skipped) becomes the default; the record that was current after the
// deletion stays current.
void DeleteKeepingDefault(TClientDataSet& set, const std::vector<int>& order);
// The same in the order of the field, ascending.
void DeleteKeepingDefault(TClientDataSet& set, const QString& orderField);

} // namespace telvaran
