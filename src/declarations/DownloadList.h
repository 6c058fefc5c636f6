#pragma once

// The documents of a result page: which rows are declarations and where their ids, dates, codes,
// numbers, periods and titles stand.
#include "declarations/GibSite.h"
#include "govsites/DeclarationStore.h"

#include <QList>

namespace telvaran {

// The items of the rows that name a declaration file. Archive lists lack the first column. A row
// without enough cells or without the declaration's object id is left out: nothing could be
// fetched for it.
QList<TDownLoadItem> BuildDownloadList(const QList<TResultRow>& Rows, bool Archive);

// The document's address on the site's host: kind "B" the declaration, "T" the accrual.
QString DocumentAddress(const std::string& Host, const QString& Token, const TDownLoadItem& Item, const QString& Kind,
                        bool Archive);

} // namespace telvaran
