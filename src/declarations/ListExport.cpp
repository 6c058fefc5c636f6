/*
 * Turns a table of captions, field names and text rows into the bytes of an HTML page, an XML
 * document, a spreadsheet XML workbook or tab-separated text, and writes them to disk. One private
 * builder per format produces a QString, and RenderList picks the builder and converts its result
 * to bytes. ExportList adds the extension to the base name, removes the older file and writes the
 * new one atomically. Cell texts pass through escaped for the three markup formats and through
 * plain for the text format, so a cell cannot break the structure around it.
 */
#include "declarations/ListExport.h"

#include "framework/FileOps.h"
#include "framework/StringConversions.h"
#include "platform/AtomicFile.h"

#include <QDir>

namespace telvaran {

namespace {

// toHtmlEscaped replaces the ampersand, angle brackets and double quote with references that HTML
// and XML both know, which lets the three markup builders share it. Carriage returns are dropped,
// while line feeds stay in the text.
QString escaped(const QString& text) {
    QString out = text.toHtmlEscaped();
    // Line breaks inside a cell would otherwise vanish in HTML and XML alike.
    out.replace(u'\r', QString());
    return out;
}

// A text field as one line of a tab-separated file.
QString plain(const QString& text) {
    // Tabs separate cells and line breaks separate rows in the text format, so each such character
    // becomes one blank. "a\r\nb" turns into "a", two blanks and "b".
    QString out = text;
    for (QChar& c : out)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return out;
}

QString html(const TListTable& table) {
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n"
                                 "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (const QString& caption : table.Captions)
        out += QStringLiteral("<th>") + escaped(caption) + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n");
    for (const QStringList& row : table.Rows) {
        out += QStringLiteral("<tr>");
        for (const QString& cell : row)
            out += QStringLiteral("<td>") + escaped(cell) + QStringLiteral("</td>");
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out;
}

// Field names become element names and are not escaped, so they must be valid XML names. Captions
// are not used here.
QString xml(const TListTable& table) {
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Liste>\n");
    for (const QStringList& row : table.Rows) {
        out += QStringLiteral("  <Kayit>\n");
        // Cells and field names pair up by position. The loop stops at the shorter list, so a row
        // of 8 cells with 7 field names writes 7 elements.
        for (qsizetype i = 0; i < row.size() && i < table.FieldNames.size(); ++i)
            out += QStringLiteral("    <") + table.FieldNames[i] + u'>' + escaped(row[i]) + QStringLiteral("</") +
                   table.FieldNames[i] + QStringLiteral(">\n");
        out += QStringLiteral("  </Kayit>\n");
    }
    out += QStringLiteral("</Liste>\n");
    return out;
}

// Every cell is typed String, amounts included, so a tax number keeps its leading zeros. Only the
// caption row uses the bold style "h".
QString spreadsheet(const TListTable& table) {
    QString out = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        "<Styles><Style ss:ID=\"h\"><Font ss:Bold=\"1\"/></Style></Styles>\n"
        "<Worksheet ss:Name=\"Liste\">\n<Table>\n<Row>");
    for (const QString& caption : table.Captions)
        out += QStringLiteral("<Cell ss:StyleID=\"h\"><Data ss:Type=\"String\">") + escaped(caption) +
               QStringLiteral("</Data></Cell>");
    out += QStringLiteral("</Row>\n");
    for (const QStringList& row : table.Rows) {
        out += QStringLiteral("<Row>");
        for (const QString& cell : row)
            out += QStringLiteral("<Cell><Data ss:Type=\"String\">") + escaped(cell) + QStringLiteral("</Data></Cell>");
        out += QStringLiteral("</Row>\n");
    }
    out += QStringLiteral("</Table>\n</Worksheet>\n</Workbook>\n");
    return out;
}

QString textList(const TListTable& table) {
    QStringList lines;
    QStringList captions;
    for (const QString& caption : table.Captions)
        captions << plain(caption);
    // The captions form the first line. Each line, the last one too, ends with CR LF.
    lines << captions.join(u'\t');
    for (const QStringList& row : table.Rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << plain(cell);
        lines << cells.join(u'\t');
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

QString ListExportExtension(TListFormat Format) {
    switch (Format) {
    case TListFormat::Html:
        return QStringLiteral(".HTML");
    case TListFormat::Xml:
        return QStringLiteral(".XML");
    case TListFormat::Excel:
        return QStringLiteral(".XLS");
    case TListFormat::Text:
        return QStringLiteral(".Txt");
    }
    return {};
}

std::string RenderList(const TListTable& Table, TListFormat Format) {
    switch (Format) {
    case TListFormat::Html:
        return str(html(Table));
    case TListFormat::Xml:
        return str(xml(Table));
    case TListFormat::Excel:
        return str(spreadsheet(Table));
    case TListFormat::Text:
        return str(textList(Table));
    }
    return {};
}

QString ExportList(const TListTable& Table, TListFormat Format, const QString& NativeFolder,
                   const QString& BaseName) {
    // With an empty folder QDir would resolve the name against the current directory, so nothing
    // is written then.
    if (NativeFolder.isEmpty())
        return {};
    const QString path = QDir(NativeFolder).filePath(BaseName + ListExportExtension(Format));
    ForceDeleteFile(path);
    // Mode 0600 lets only the file's owner read and write the list. A failed write gives an empty
    // path.
    return writeFileAtomically(str(path), RenderList(Table, Format), 0600) ? path : QString();
}

} // namespace telvaran
