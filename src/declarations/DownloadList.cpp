/*
 * Turns the rows of a result page into download items and builds the address from which each
 * document is fetched. BuildDownloadList takes the ids out of the script calls in the link cell,
 * the date, time and tax number out of the row's title, and the rest out of the other cells.
 * DocumentAddress later puts those ids into the query.
 */
#include "declarations/DownloadList.h"

#include "framework/FormatSettings.h"
#include "govsites/SiteAddress.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

constexpr int kObjectIdLength = 14;

// Cell texts as the browser writes inner HTML: the few character references it uses.
QString CellText(const QString& InnerHtml) {
    QString text = InnerHtml.trimmed();
    text.replace(u"&nbsp;"_s, u" "_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&quot;"_s, u"\""_s);
    // "&amp;" comes last: "&amp;lt;" must end as the text "&lt;", and replacing it first would
    // turn it into "<".
    text.replace(u"&amp;"_s, u"&"_s);
    return text.trimmed();
}

QString After(const QString& Text, const QString& Marker) {
    const qsizetype at = Text.indexOf(Marker);
    return at < 0 ? QString() : Text.mid(at + Marker.size());
}

bool NamesDeclaration(const QString& Title) {
    return Title.toUpper().contains(u".XML"_s) ||
           (Title.contains(u'_') && Title.contains(u'-') && Title.contains(u'.') && Title.contains(u':'));
}

} // namespace

QList<TDownLoadItem> BuildDownloadList(const QList<TResultRow>& Rows, bool Archive) {
    // Archive rows lack the first column, so every index moves down by one: the links are in cell
    // 7 normally and in cell 6 for the archive.
    const int offset = Archive ? -1 : 0;
    QList<TDownLoadItem> items;
    for (const TResultRow& row : Rows) {
        const QString& title = row.Title;
        if (!NamesDeclaration(title) || row.Cells.size() <= offset + 7)
            continue;
        const QString links = row.Cells.at(offset + 7).InnerHtml;
        TDownLoadItem item;
        item.FileId = After(links, u"beyannameGoruntule('"_s).left(kObjectIdLength);
        if (item.FileId.size() != kObjectIdLength)
            continue;
        const QString accrual = After(links, u"tahakkukGoruntule('"_s);
        const qsizetype comma = accrual.indexOf(u',');
        // The accrual id is the second argument; after "id1','id2'" the +2 steps over the comma
        // and the opening quote.
        if (comma >= 0)
            item.FileId2 = accrual.mid(comma + 2, kObjectIdLength);
        const qsizetype blank = title.indexOf(u' ');
        item.FileDate = (blank < 0 ? QString() : title.mid(blank + 1).trimmed().left(10))
                            .replace(u'.', FormatSettings::dateSeparator());
        const qsizetype colon = title.indexOf(u':');
        // Takes hh:mm:ss around the first colon; the check keeps the start from going below zero.
        if (colon >= 2)
            item.FileTime = title.mid(colon - 2, 8);
        item.FileType = CellText(row.Cells.at(offset + 1).InnerHtml);
        const qsizetype first = title.indexOf(u'_');
        const qsizetype second = first < 0 ? -1 : title.indexOf(u'_', first + 1);
        // For "A_123_B" the underscores are at 1 and 5, giving mid(2, 3) = "123".
        item.FileTaxNo = second < 0 ? QString() : title.mid(first + 1, second - first - 1);
        const QString identity = CellText(row.Cells.at(offset + 2).InnerHtml);
        // An 11-character identity number replaces a shorter number from the title.
        if (item.FileTaxNo.size() < 11 && identity.size() == 11)
            item.FileTaxNo = identity;
        item.FilePeriod = CellText(row.Cells.at(offset + 5).InnerHtml).remove(u'/');
        const TResultCell& firm = row.Cells.at(offset + 3);
        item.FileFirmName = firm.Title.trimmed().isEmpty() ? CellText(firm.InnerHtml) : firm.Title.trimmed();
        items << item;
    }
    return items;
}

QString DocumentAddress(const std::string& Host, const QString& Token, const TDownLoadItem& Item, const QString& Kind,
                        bool Archive) {
    // Values from the page go into the query encoded: they cannot add parameters of their own.
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    const QString archive = Archive ? u"&ARSIV=T"_s : QString();
    if (Kind == u"T"_s)
        return SiteAddress(Host, u"/dispatch?cmd=IMAJ&subcmd=TAHAKKUKGORUNTULE&TOKEN=%1&beyannameOid=%2&tahakkukOid=%3%4&inline=true"_s
                                     .arg(encoded(Token), encoded(Item.FileId), encoded(Item.FileId2), archive));
    // Any kind but "T" ends here. Passing all values to one arg() call matters: encoded text may
    // contain "%2F", which chained calls could take for a place marker.
    return SiteAddress(Host, u"/dispatch?cmd=IMAJ&subcmd=BEYANNAMEGORUNTULE&TOKEN=%1&beyannameOid=%2%3&inline=true"_s
                                 .arg(encoded(Token), encoded(Item.FileId), archive));
}

} // namespace telvaran
