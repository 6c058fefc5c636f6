#include "vendorlink/ui/ReleaseNotesModel.h"

#include "framework/StringConversions.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QStyle>
#include <QTextDocumentFragment>

namespace telvaran {

namespace {

QDate dateOf(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// The text of an RTF document: groups of destinations (font tables, colours, pictures) dropped,
// control words gone, "\'xx" read in the Turkish ANSI page, "\uN" as the character.
QString rtfToPlain(const QString& rtf) {
    QString out;
    std::vector<bool> skip{false};
    QStringDecoder ansi("windows-1254");
    int ignoreNext = 0; // characters standing in for a "\uN" character
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            skip.push_back(skip.back());
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (skip.size() > 1)
                skip.pop_back();
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar next = rtf.at(i + 1);
            if (next == QLatin1Char('\'') && i + 3 < n) {
                const QByteArray byte = QByteArray::fromHex(rtf.mid(i + 2, 2).toLatin1());
                i += 3;
                if (ignoreNext > 0)
                    --ignoreNext;
                else if (!skip.back())
                    out += ansi.decode(byte);
                continue;
            }
            if (!next.isLetter()) {
                ++i;
                if (next == QLatin1Char('*'))
                    skip.back() = true;
                else if (!skip.back() &&
                         (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')))
                    out += next;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && rtf.at(j).isLetter())
                ++j;
            const QString word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            if (k < n && (rtf.at(k) == QLatin1Char('-') || rtf.at(k).isDigit()))
                ++k;
            while (k < n && rtf.at(k).isDigit())
                ++k;
            const QString number = rtf.mid(j, k - j);
            if (k < n && rtf.at(k) == QLatin1Char(' '))
                ++k;
            i = k - 1;
            static const QStringList destinations = {
                QStringLiteral("fonttbl"), QStringLiteral("colortbl"), QStringLiteral("stylesheet"),
                QStringLiteral("info"),    QStringLiteral("pict"),     QStringLiteral("generator")};
            if (destinations.contains(word))
                skip.back() = true;
            else if (skip.back())
                continue;
            else if (word == QLatin1String("par") || word == QLatin1String("line") ||
                     word == QLatin1String("tab"))
                out += QLatin1Char(' ');
            else if (word == QLatin1String("u")) {
                int code = number.toInt();
                if (code < 0)
                    code += 65536;
                out += QChar(char16_t(code));
                ignoreNext = 1;
            }
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (ignoreNext > 0) {
            --ignoreNext;
            continue;
        }
        if (!skip.back())
            out += c;
    }
    return out;
}

} // namespace

std::vector<TUpDateRow> ReadUpDates(QSqlDatabase& db, bool* ok) {
    std::vector<TUpDateRow> rows;
    if (ok)
        *ok = false;
    if (!db.isOpen() && !db.open())
        return rows;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("Select * From oUpDates Order By UpDate_Date Desc")))
        return rows;
    while (query.next()) {
        const QSqlRecord r = query.record();
        TUpDateRow row;
        row.Id = r.value(QStringLiteral("UpDate_Id")).toInt();
        row.Project = r.value(QStringLiteral("UpDate_Project")).toInt();
        row.Kind = r.value(QStringLiteral("UpDate_Kind")).toInt();
        row.Date = dateOf(r.value(QStringLiteral("UpDate_Date")));
        row.Title = r.value(QStringLiteral("UpDate_Title")).toString();
        row.Link = r.value(QStringLiteral("UpDate_Link")).toString();
        rows.push_back(row);
    }
    if (ok)
        *ok = true;
    return rows;
}

QString RichTextToPlain(const QString& text) {
    QString plain;
    if (text.trimmed().startsWith(QLatin1String("{\\rtf")))
        plain = rtfToPlain(text);
    else if (Qt::mightBeRichText(text))
        plain = QTextDocumentFragment::fromHtml(text).toPlainText();
    else
        plain = text;
    return plain.simplified();
}

void TUpDatesModel::SetRows(std::vector<TUpDateRow> rows) {
    beginResetModel();
    fRows = std::move(rows);
    fPlainTitles.clear();
    for (const TUpDateRow& row : fRows)
        fPlainTitles.push_back(RichTextToPlain(row.Title));
    endResetModel();
}

int TUpDatesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fRows.size());
}
int TUpDatesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString TUpDatesModel::ProjectName(int project) {
    switch (project) {
    case 1:
        return text(vendorlink_texts::ProjectAccountant);
    case 2:
        return text(vendorlink_texts::ProjectCommercial);
    default:
        return {};
    }
}

QString TUpDatesModel::KindName(int kind) {
    switch (kind) {
    case 1:
        return text(vendorlink_texts::KindNew);
    case 2:
        return text(vendorlink_texts::KindFix);
    default:
        return {};
    }
}

QVariant TUpDatesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(fRows.size()))
        return {};
    const TUpDateRow& row = fRows[std::size_t(index.row())];
    QStyle* style = QApplication::style();
    switch (index.column()) {
    case ColProject:
        if (role == Qt::ToolTipRole)
            return ProjectName(row.Project);
        if (role == Qt::DecorationRole && style)
            return style->standardIcon(row.Project == 2 ? QStyle::SP_DriveNetIcon : QStyle::SP_ComputerIcon);
        break;
    case ColKind:
        if (role == Qt::ToolTipRole)
            return KindName(row.Kind);
        if (role == Qt::DecorationRole && style)
            return style->standardIcon(row.Kind == 2 ? QStyle::SP_DialogApplyButton
                                                     : QStyle::SP_FileDialogNewFolder);
        break;
    case ColDate:
        if (role == Qt::DisplayRole)
            return row.Date.toString(QStringLiteral("dd.MM.yyyy"));
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    case ColTitle:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return fPlainTitles[std::size_t(index.row())];
        break;
    default:
        break;
    }
    return {};
}

QVariant TUpDatesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == ColDate)
        return text(vendorlink_texts::Date);
    if (section == ColTitle)
        return text(vendorlink_texts::Description);
    return {};
}

} // namespace telvaran
