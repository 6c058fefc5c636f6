/*
 * Turns an HTML mail template into one message body and stores a copy in a work file.
 * BuildMessageBody reads the template, has it cut into lines and passes them through
 * FillMessageTemplate, which walks them once, editing the list in place. A marker line opens a
 * file section and the same marker closes it; inside, a repeat line is multiplied per matching
 * file, and a section without such files vanishes.
 */
#include "mail/MessageTemplate.h"

#include "framework/MailTemplateFile.h"

#include <QSaveFile>
#include <algorithm>

namespace telvaran {

namespace {

const QString kUnvan = QStringLiteral("@Unvan@");
const QString kKurulus = QStringLiteral("@Kurulus@");
const QString kAdSoyAd = QStringLiteral("@AdSoyAd@");
const QString kDeclarations = QStringLiteral("@BeyannameDosyalari@");
const QString kOthers = QStringLiteral("@DigerDosyalar@");
const QString kRepeat = QStringLiteral("@Yinele@");
const QString kRepeatComment = QStringLiteral("<!-- @Yinele@ -->");
const QString kBeyanname = QStringLiteral("@Beyanname@");
const QString kDonem = QStringLiteral("@Donem@");
const QString kTur = QStringLiteral("@Tur@");
const QString kDosyaAdi = QStringLiteral("@DosyaAdi@");

// Replaces one occurrence per call, so a placeholder written twice on a line is filled only once.
// Escaping keeps a title such as "A & B" from being read as markup.
void replaceFirst(QString& line, const QString& placeholder, const QString& value) {
    const qsizetype at = line.indexOf(placeholder);
    if (at >= 0)
        line.replace(at, placeholder.size(), value.toHtmlEscaped());
}

// The name of the file, whichever separator its path uses.
QString fileNamePart(const QString& path) {
    // Without any separator both searches give -1, so the whole path is returned.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

bool hasFiles(const QList<TTemplateFile>& files, bool diger) {
    return std::any_of(files.begin(), files.end(), [diger](const TTemplateFile& f) { return f.Diger == diger; });
}

// The repeat line once per file of the kind, inserted at `at`; returns how many.
int repeat(QStringList& lines, int at, const QString& pattern, const QList<TTemplateFile>& files, bool diger) {
    int inserted = 0;
    for (const TTemplateFile& file : files) {
        if (file.Diger != diger)
            continue;
        QString line = pattern;
        if (!diger) {
            replaceFirst(line, kBeyanname, file.Beyanname);
            replaceFirst(line, kDonem, file.Donem);
            replaceFirst(line, kTur, file.Tur);
        }
        replaceFirst(line, kDosyaAdi, fileNamePart(file.DosyaAdi));
        lines.insert(at + inserted, line);
        ++inserted;
    }
    return inserted;
}

} // namespace

QStringList FillMessageTemplate(QStringList lines, const TTemplateValues& values, const QList<TTemplateFile>& files) {
    bool inDeclarations = false, declarationsPresent = false;
    bool inOthers = false, othersPresent = false;
    int i = 0;
    while (i < lines.size()) {
        QString& line = lines[i];
        if (!inDeclarations && !inOthers) {
            replaceFirst(line, kUnvan, values.Unvan);
            replaceFirst(line, kKurulus, values.Kurulus);
            replaceFirst(line, kAdSoyAd, values.AdSoyAd);
        }
        if (line.contains(kDeclarations)) {
            lines.removeAt(i);
            inDeclarations = !inDeclarations;
            // Files are looked up only when the marker opens the section; at the closing marker
            // this becomes false again.
            declarationsPresent = inDeclarations && hasFiles(files, false);
            continue;
        }
        if (line.contains(kOthers)) {
            lines.removeAt(i);
            inOthers = !inOthers;
            othersPresent = inOthers && hasFiles(files, true);
            continue;
        }
        if (line.contains(kRepeat) && (declarationsPresent || othersPresent)) {
            // Copied before the removal below, which ends the life of the referenced line.
            QString pattern = line;
            const qsizetype comment = pattern.indexOf(kRepeatComment);
            if (comment >= 0)
                pattern.remove(comment, kRepeatComment.size());
            // With the pattern at index 5 and 3 matching files, the copies land at 5, 6 and 7 and
            // the walk resumes at 8. A bare @Yinele@ survives in the copies, so visiting them
            // again would repeat them without end.
            lines.removeAt(i);
            // The lines a repeat produced are kept as they are.
            i += repeat(lines, i, pattern, files, !declarationsPresent);
            continue;
        }
        if ((inDeclarations && !declarationsPresent) || (inOthers && !othersPresent))
            lines.removeAt(i);
        else
            ++i;
    }
    return lines;
}

QStringList TemplateLines(const QString& text) {
    QString unified = text;
    // Has to come before the lone "\r" replacement, or each "\r\n" would count as two line ends.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    if (unified.isEmpty())
        return {};
    // Drops one final line end only: "a\n\n" gives "a" and an empty line.
    if (unified.endsWith(u'\n'))
        unified.chop(1);
    return unified.split(u'\n');
}

std::optional<QString> BuildMessageBody(const QString& templatePath, const QString& workPath,
                                        const TTemplateValues& values, const QList<TTemplateFile>& files) {
    const std::optional<QString> text = ReadMailTemplate(templatePath);
    if (!text)
        return std::nullopt;
    const QStringList lines = FillMessageTemplate(TemplateLines(*text), values, files);
    if (lines.isEmpty())
        return std::nullopt;
    const QString body = lines.join(QStringLiteral("\r\n"));
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous work
    // file intact. The file gets a UTF-8 mark and a final line end that the returned body lacks.
    QSaveFile work(workPath);
    if (!work.open(QIODevice::WriteOnly))
        return std::nullopt;
    work.write("\xEF\xBB\xBF");
    work.write(QString(body + QStringLiteral("\r\n")).toUtf8());
    if (!work.commit())
        return std::nullopt;
    return body;
}

} // namespace telvaran
