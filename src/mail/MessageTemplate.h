#pragma once

// The bulk message's template: an HTML file beside the program whose lines are walked once.
// Outside the two blocks the first "@Unvan@", "@Kurulus@" and "@AdSoyAd@" of a line take the
// recipient's title and the sending account's organisation and name. A line with
// "@BeyannameDosyalari@" opens or closes the block of the declaration files, "@DigerDosyalar@" the
// block of the other files; these marker lines go. A block whose taxpayer has no file of its kind
// goes with all its lines. A line with "@Yinele@" in a block that has files is written once per
// file (the first "<!-- @Yinele@ -->" taken out), with the first "@Beyanname@", "@Donem@", "@Tur@"
// and "@DosyaAdi@" of the declaration's row, or only "@DosyaAdi@" for other files; anywhere else
// it stays as it is.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace telvaran {

struct TTemplateFile {
    bool Diger = false; // a file the user added, not a declaration of the selection
    QString DosyaAdi;   // full path; its file name goes into the body
    QString Beyanname;
    QString Donem;
    QString Tur;
};

struct TTemplateValues {
    QString Unvan;   // the recipient's title
    QString Kurulus; // the account's organisation
    QString AdSoyAd; // the account's sender name
};

// The template's lines filled for one taxpayer whose files, in row order, are `files`. The values
// go into the HTML escaped, so a title such as "A & B <Ltd>" reads as typed.
QStringList FillMessageTemplate(QStringList lines, const TTemplateValues& values, const QList<TTemplateFile>& files);

// A template text split into lines as a text editor shows them: CR LF, LF or CR end a line, and a
// line end at the very end opens no further line.
QStringList TemplateLines(const QString& text);

// Reads the template, fills it and writes the result to the work file (UTF-8 with a BOM) for the
// preview. The body (lines joined by CR LF) when the filled template has lines; nullopt when the
// template cannot be read or leaves nothing, and then the body stays what it was.
std::optional<QString> BuildMessageBody(const QString& templatePath, const QString& workPath,
                                        const TTemplateValues& values, const QList<TTemplateFile>& files);

} // namespace telvaran
