#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

namespace telvaran {

// A list exported for the user to look at or hand on: HTML, XML, Excel or plain text.
enum class TListFormat { Html, Xml, Excel, Text };

// ".HTML", ".XML", ".XLS", ".Txt".
QString ListExportExtension(TListFormat Format);

// The visible columns of a list: field names (XML element names), captions and rows of texts.
struct TListTable {
    QStringList FieldNames;
    QStringList Captions;
    QList<QStringList> Rows;
};

// The file's bytes: HTML a UTF-8 table, XML one element per row, Excel an XML spreadsheet
// (2003 format, which spreadsheet programs open under ".XLS"), text tab-separated UTF-8 lines.
std::string RenderList(const TListTable& Table, TListFormat Format);

// Writes Folder/BaseName + extension (native), an older file of that name deleted first; the path,
// or empty when it could not be written.
QString ExportList(const TListTable& Table, TListFormat Format, const QString& NativeFolder,
                   const QString& BaseName);

} // namespace telvaran
