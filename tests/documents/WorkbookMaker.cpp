/*
 * Turns in-memory sheets into an .xls workbook for tests. The sheets become one flat OpenDocument
 * XML string, which is written beside the future result and converted by a headless soffice
 * process. A failed write, a failed conversion or an absent result comes back as nullopt, so the
 * caller decides whether to skip or to fail. SuiteWorkbook keeps the resulting path together with
 * the temporary folder that holds it, so the two are made and dropped as a pair.
 */
#include "WorkbookMaker.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace telvaran::test {

namespace {

// Sheet names go into an attribute and cell texts into an element, so a raw ampersand, angle
// bracket or double quote would break the XML; toHtmlEscaped replaces all of these.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The styles cD and cT are declared in the fixed head because date cells refer to them by name
// further down. Rows may differ in length, as no column count is declared.
QByteArray flatSpreadsheet(const std::vector<Sheet>& sheets) {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
        // Date cells carry a date (or date and time) format, as a user's would.
        "<office:automatic-styles>"
        "<number:date-style style:name=\"ND\"><number:day number:style=\"long\"/>"
        "<number:text>.</number:text><number:month number:style=\"long\"/>"
        "<number:text>.</number:text><number:year number:style=\"long\"/></number:date-style>"
        "<number:date-style style:name=\"NT\"><number:day number:style=\"long\"/>"
        "<number:text>.</number:text><number:month number:style=\"long\"/>"
        "<number:text>.</number:text><number:year number:style=\"long\"/>"
        "<number:text> </number:text><number:hours number:style=\"long\"/>"
        "<number:text>:</number:text><number:minutes number:style=\"long\"/>"
        "<number:text>:</number:text><number:seconds number:style=\"long\"/></number:date-style>"
        "<style:style style:name=\"cD\" style:family=\"table-cell\" style:data-style-name=\"ND\"/>"
        "<style:style style:name=\"cT\" style:family=\"table-cell\" style:data-style-name=\"NT\"/>"
        "</office:automatic-styles>\n"
        "<office:body><office:spreadsheet>\n");
    for (const Sheet& sheet : sheets) {
        xml += QStringLiteral("<table:table table:name=\"%1\">\n").arg(escaped(sheet.name));
        for (const auto& row : sheet.rows) {
            xml += QStringLiteral("<table:table-row>");
            for (const SheetCell& cell : row) {
                // An empty text cell would be written as an empty shared string, which FreeXL
                // cannot read; an empty cell is what a user leaves anyway.
                switch (cell.text.isEmpty() && cell.kind == SheetCell::Text ? SheetCell::Empty : cell.kind) {
                case SheetCell::Empty:
                    xml += QStringLiteral("<table:table-cell/>");
                    break;
                case SheetCell::Text:
                    xml += QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p>"
                                          "</table:table-cell>")
                               .arg(escaped(cell.text));
                    break;
                case SheetCell::Number:
                    // Seventeen significant digits bring any double back unchanged, and arg with a
                    // plain %1 uses a decimal point whatever the locale. So 1 is written as 1, and
                    // 0.1 as 0.10000000000000001.
                    xml +=
                        QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\"/>")
                            .arg(cell.number, 0, 'g', 17);
                    break;
                case SheetCell::Date:
                    // Midnight counts as having no time: 1 July 2018 00:00 gets cD and shows as
                    // 01.07.2018, while 13:30 on that day gets cT and shows its time too. The
                    // stored value carries the time part in both cases.
                    xml +=
                        QStringLiteral("<table:table-cell table:style-name=\"%1\" office:value-type=\"date\" "
                                       "office:date-value=\"%2\"/>")
                            .arg(cell.date.time() == QTime(0, 0) ? QStringLiteral("cD")
                                                                 : QStringLiteral("cT"),
                                 cell.date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
                    break;
                }
            }
            xml += QStringLiteral("</table:table-row>\n");
        }
        xml += QStringLiteral("</table:table>\n");
    }
    xml += QStringLiteral("</office:spreadsheet></office:body></office:document>\n");
    return xml.toUtf8();
}

} // namespace

bool CanMakeWorkbooks() {
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

// The folder must exist beforehand, since opening the file does not create it. The .fods source
// and the office profile stay in the folder next to the result.
std::optional<std::filesystem::path> MakeWorkbook(const std::filesystem::path& folder,
                                                  const QString& baseName, const std::vector<Sheet>& sheets) {
    const QString dir = QString::fromStdString(folder.string());
    const QString source = dir + u'/' + baseName + QStringLiteral(".fods");
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(flatSpreadsheet(sheets)) < 0)
        return std::nullopt;
    // Flushes the buffered bytes to disk before another process reads the file.
    file.close();
    // The UserInstallation setting takes a file URL, not a plain path.
    const QString profile = QUrl::fromLocalFile(dir + QStringLiteral("/office-profile")).toString();
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                  QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("xls"),
                  QStringLiteral("--outdir"), dir, source});
    // Waits up to three minutes. waitForFinished also gives false when soffice could not be
    // started, so that case ends here as well.
    if (!office.waitForFinished(180000) || office.exitCode() != 0)
        return std::nullopt;
    // The converter keeps the base name and changes only the extension, so Kayitlar.fods becomes
    // Kayitlar.xls.
    const std::filesystem::path result = folder / QString(baseName + QStringLiteral(".xls")).toStdString();
    // An exit code of 0 alone does not prove that a file was written.
    if (!std::filesystem::exists(result))
        return std::nullopt;
    return result;
}

// Without soffice both members stay empty and made() is false. After a failed conversion made() is
// false too, though the folder exists.
void SuiteWorkbook::Make(const std::vector<Sheet>& sheets) {
    if (!CanMakeWorkbooks())
        return;
    fDir = std::make_unique<TempDir>();
    fPath = MakeWorkbook(fDir->path(), QStringLiteral("Kayitlar"), sheets);
}

void SuiteWorkbook::Release() {
    // From here on path() and folder() must not be called, as they dereference what is cleared.
    fPath.reset();
    fDir.reset();
}

} // namespace telvaran::test
