/*
 * Turns a finished CommandFileCheck into a readable report or a JSON object, and lists the
 * registered commands with their keys as plain text or Markdown. The two reports read the same
 * check and change nothing in it; small helpers supply the shared wording, so an unreadable file
 * is described alike in both. The key list needs no check: it walks the command table and looks up
 * the key table of each word, so the tables must be registered before it is called.
 */
#include "core/CommandCheckReport.h"

#include "core/CommandKeys.h"
#include "core/CommandTable.h"
#include "core/CoreTexts.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace telvaran {
namespace {

QString fill(const char16_t* pattern, const QStringList& values) {
    return FillPlaceholders(text(pattern), values);
}

// Gives the Windows code page identifier as digits. The JSON report turns the result into a
// number, so a new case must also return digits only; the empty text after the switch would become
// 0 there.
QString codePageNumber(CodePage page) {
    switch (page) {
    case CodePage::Utf8: return QStringLiteral("65001");
    case CodePage::Utf16LE: return QStringLiteral("1200");
    case CodePage::Cp857: return QStringLiteral("857");
    case CodePage::Cp1254: return QStringLiteral("1254");
    case CodePage::Iso8859_9: return QStringLiteral("28599");
    }
    return {};
}

// Empty for a file that was read. Both reports call this only after finding another state.
QString fileStateText(const CommandFileCheck& check) {
    switch (check.State) {
    case CommandFileCheck::FileState::Read: return {};
    case CommandFileCheck::FileState::Missing: return fill(core_texts::CheckFileMissing, {check.NativeFile});
    case CommandFileCheck::FileState::Unreadable: return fill(core_texts::CheckFileUnreadable, {check.NativeFile});
    case CommandFileCheck::FileState::TooLarge: return fill(core_texts::CommandFileTooLarge, {check.NativeFile});
    }
    return {};
}

// Fixed words for tools reading the JSON, kept apart from the message texts so that rewording a
// message does not change them.
QString fileStateName(CommandFileCheck::FileState state) {
    switch (state) {
    case CommandFileCheck::FileState::Read: return QStringLiteral("read");
    case CommandFileCheck::FileState::Missing: return QStringLiteral("missing");
    case CommandFileCheck::FileState::Unreadable: return QStringLiteral("unreadable");
    case CommandFileCheck::FileState::TooLarge: return QStringLiteral("too-large");
    }
    return {};
}

// Indented by two spaces to stand under a section header. Findings about the whole file have no
// header, and CheckReportText cuts these two characters off again.
QString findingLine(const CheckFinding& finding) {
    const char16_t* label =
        finding.Severity == CheckSeverity::Error ? core_texts::CheckErrorLabel : core_texts::CheckWarningLabel;
    return QStringLiteral("  ") + text(label) + QStringLiteral(": ") + finding.Text;
}

QJsonObject findingJson(const CheckFinding& finding) {
    QJsonObject object{{QStringLiteral("severity"),
                        finding.Severity == CheckSeverity::Error ? QStringLiteral("error") : QStringLiteral("warning")},
                       {QStringLiteral("kind"), finding.Kind},
                       {QStringLiteral("text"), finding.Text}};
    // Key and detail are left out when empty, so a reader of the JSON must treat both as optional.
    if (!finding.Key.isEmpty())
        object.insert(QStringLiteral("key"), finding.Key);
    if (!finding.Detail.isEmpty())
        object.insert(QStringLiteral("detail"), finding.Detail);
    return object;
}

// Completes the sentence "keys read from ..." in the Markdown list. None gives an empty text, and
// the caller writes "reads no keys" in that case instead.
QString sectionRule(const CommandWord& command) {
    switch (command.section) {
    case CommandSection::None: return {};
    case CommandSection::Word: return QStringLiteral("`[") + command.Word() + QStringLiteral("]` always");
    case CommandSection::Matched: return QStringLiteral("the matched section");
    case CommandSection::WordAndMatched:
        return QStringLiteral("the matched section; `Islem` also from `[") + command.Word() + QStringLiteral("]`");
    }
    return {};
}

QString pathRole(KeyPathRole role) {
    switch (role) {
    case KeyPathRole::None: return {};
    case KeyPathRole::Source: return QStringLiteral("source file, must exist");
    case KeyPathRole::Target: return QStringLiteral("file written; its folder must exist");
    case KeyPathRole::TargetMakesFolder: return QStringLiteral("file written; folder made when missing");
    }
    return {};
}

// A bare "|" would end the table cell, so "a|b" becomes "a\|b". The parameter is a copy because
// replace changes the text in place.
QString markdownCell(QString value) {
    return value.replace(u'|', QStringLiteral("\\|"));
}

} // namespace

QString CheckReportText(const CommandFileCheck& check) {
    QStringList out;
    // File is the path as it was asked for and may be empty when only the native path was checked;
    // the native path then takes its place. The line after it appears only when the two differ, so
    // one path is not printed twice.
    out << fill(core_texts::CheckHeaderFile, {check.File.isEmpty() ? check.NativeFile : check.File});
    if (!check.File.isEmpty() && check.File != check.NativeFile)
        out << fill(core_texts::CheckHeaderNative, {check.NativeFile});
    if (!check.TerminalNo.isEmpty())
        out << fill(core_texts::CheckHeaderTerminal, {check.TerminalNo});
    out << fill(core_texts::CheckHeaderCodePage, {codePageNumber(check.AnsiCodePage)});
    // Without a readable file there are no sections to report: the error line ends the report and
    // no summary follows.
    if (check.State != CommandFileCheck::FileState::Read) {
        out << text(core_texts::CheckErrorLabel) + QStringLiteral(": ") + fileStateText(check);
        return out.join(u'\n') + u'\n';
    }
    for (const CheckFinding& finding : check.FileFindings)
        out << findingLine(finding).mid(2);
    if (check.Sections.isEmpty())
        out << text(core_texts::CheckNoSections);
    int running = 0;
    for (const CheckedSection& section : check.Sections) {
        out << QString();
        out << fill(core_texts::CheckSectionHeader, {section.Name, QString::number(section.Line)});
        if (!section.Word.isEmpty())
            out << QStringLiteral("  ") + fill(core_texts::CheckSectionCommand, {section.Word, section.Handler});
        // The line about reading no keys needs an available command. A section whose command is
        // unknown has no key section either, but its finding already explains that.
        if (!section.KeySection.isEmpty())
            out << QStringLiteral("  ") + fill(core_texts::CheckSectionKeysFrom, {section.KeySection});
        else if (section.Available)
            out << QStringLiteral("  ") + text(core_texts::CheckSectionNoKeys);
        for (const CheckedKey& key : section.Keys) {
            // An empty value is spelled out by a text of its own, so that the line does not simply
            // stop after the equals sign.
            QString line = QStringLiteral("    ") + key.Name + QStringLiteral(" = ") +
                           (key.Value.isEmpty() ? text(core_texts::CheckKeyEmpty) : key.Value);
            if (key.FromDefault)
                line += u' ' + text(core_texts::CheckKeyDefault);
            // Shown only when the drive map or path conversion changed something; a path already
            // in native form would just repeat itself.
            if (!key.NativePath.isEmpty() && key.NativePath != key.Value)
                line += QStringLiteral(" → ") + key.NativePath;
            // Some keys come from the command word's section although another section matched.
            // Those lines end with the name of the section they were read from.
            if (key.Section != section.KeySection)
                line += QStringLiteral("  [") + key.Section + u']';
            out << line;
        }
        for (const CheckFinding& finding : section.Findings)
            out << findingLine(finding);
        out << QStringLiteral("  ") + text(section.Runs() ? core_texts::CheckRuns : core_texts::CheckDoesNotRun);
        // Warnings do not count against a section here, only errors do. With five sections of
        // which three run, the summary gets 5, 3 and 2.
        running += section.Runs() ? 1 : 0;
    }
    out << QString();
    out << fill(core_texts::CheckSummary, {QString::number(check.Sections.size()), QString::number(running),
                                          QString::number(check.Sections.size() - running)});
    return out.join(u'\n') + u'\n';
}

QByteArray CheckReportJson(const CommandFileCheck& check) {
    // The exit code is the one the check run returns to its caller, so a tool can rely on either.
    QJsonObject root{{QStringLiteral("file"), check.File},
                     {QStringLiteral("nativeFile"), check.NativeFile},
                     {QStringLiteral("terminalNo"), check.TerminalNo},
                     {QStringLiteral("ansiCodePage"), codePageNumber(check.AnsiCodePage).toInt()},
                     {QStringLiteral("fileState"), fileStateName(check.State)},
                     {QStringLiteral("exitCode"), check.ExitCode()}};
    if (check.State != CommandFileCheck::FileState::Read)
        root.insert(QStringLiteral("error"), fileStateText(check));
    QJsonArray fileFindings;
    for (const CheckFinding& finding : check.FileFindings)
        fileFindings << findingJson(finding);
    root.insert(QStringLiteral("findings"), fileFindings);
    QJsonArray sections;
    for (const CheckedSection& section : check.Sections) {
        // Command, handler and key section are written as null when they do not apply. The names
        // are therefore present in each section object, unlike the optional ones added further
        // down.
        QJsonObject object{{QStringLiteral("name"), section.Name},
                           {QStringLiteral("line"), section.Line},
                           {QStringLiteral("command"), section.Word.isEmpty() ? QJsonValue() : QJsonValue(section.Word)},
                           {QStringLiteral("handler"), section.Handler.isEmpty() ? QJsonValue() : QJsonValue(section.Handler)},
                           {QStringLiteral("available"), section.Available},
                           {QStringLiteral("keySection"),
                            section.KeySection.isEmpty() ? QJsonValue() : QJsonValue(section.KeySection)},
                           {QStringLiteral("runs"), section.Runs()}};
        QJsonArray keys;
        for (const CheckedKey& key : section.Keys) {
            QJsonObject k{{QStringLiteral("name"), key.Name},
                          {QStringLiteral("value"), key.Value},
                          {QStringLiteral("default"), key.FromDefault},
                          {QStringLiteral("section"), key.Section}};
            // Written is filled only when a value was cut at a semicolon; it then holds the whole
            // text from the file, while "value" holds what the handler gets.
            if (!key.Written.isEmpty())
                k.insert(QStringLiteral("written"), key.Written);
            if (!key.NativePath.isEmpty())
                k.insert(QStringLiteral("nativePath"), key.NativePath);
            keys << k;
        }
        object.insert(QStringLiteral("keys"), keys);
        // An empty array when nothing is missing, so the name can be read without testing for it.
        object.insert(QStringLiteral("missing"), QJsonArray::fromStringList(section.Missing));
        if (!section.MissingText.isEmpty())
            object.insert(QStringLiteral("missingText"), section.MissingText);
        QJsonArray findings;
        for (const CheckFinding& finding : section.Findings)
            findings << findingJson(finding);
        object.insert(QStringLiteral("findings"), findings);
        sections << object;
    }
    root.insert(QStringLiteral("sections"), sections);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString CommandKeysList(bool markdown) {
    QStringList out;
    for (const CommandWord& command : CommandTable()) {
        // Null when no key table is registered for the word. Such a command is still listed, with
        // a note that it is not available.
        const CommandKeyTable* table = FindCommandKeys(command.Word());
        if (markdown) {
            out << QStringLiteral("#### `") + command.Word() + u'`';
            out << QString();
            QString about = table ? table->Summary : QStringLiteral("Not in this build.");
            about += QStringLiteral(" Handler `") + command.Handler() + u'`' +
                     (command.section == CommandSection::None
                          ? QStringLiteral("; reads no keys.")
                          : QStringLiteral("; keys read from ") + sectionRule(command) + u'.');
            // The two ways of reading treat a semicolon differently: for "a;b" the first gives
            // "a", the second "a;b". The reader of the list needs this to know which values are
            // possible.
            if (table && !table->Keys.isEmpty())
                about += table->ThroughCommandKey ? QStringLiteral(" Read through `ReadCommandKey`: a value ends at its first `;`.")
                                                  : QStringLiteral(" Read one by one: a `;` stays in the value.");
            // A table with a MissingRule decides by the values which keys it needs, so the
            // Required column alone would mislead.
            if (table && table->MissingRule)
                about += QStringLiteral(" Which keys are required depends on the other values; the always-required ones are marked.");
            if (table && !table->Keys.isEmpty())
                about += table->ReportsMissing
                             ? QStringLiteral(" Missing required keys are reported as \"") + text(core_texts::MissingValues) +
                                   QStringLiteral("\".")
                             : QStringLiteral(" Without its required key the command does nothing, silently.");
            out << about;
            if (table && !table->Keys.isEmpty()) {
                out << QString();
                out << QStringLiteral("| Key | Default | Required | Path |");
                out << QStringLiteral("|---|---|---|---|");
                // One table row per key. Default, Required and Path stay empty cells when they
                // have nothing to say, which keeps the four columns aligned with the header.
                for (const CommandKey& key : table->Keys)
                    out << QStringLiteral("| `") + key.Name + QStringLiteral("` | ") +
                               (key.Default.isEmpty() ? QString() : u'`' + markdownCell(key.Default) + u'`') +
                               QStringLiteral(" | ") + (key.Required ? QStringLiteral("yes") : QString()) +
                               QStringLiteral(" | ") + pathRole(key.Path) + QStringLiteral(" |");
            }
            out << QString();
            // The Markdown section is complete; what follows builds the plain text form.
            continue;
        }
        QString line = command.Word() + QStringLiteral(" (") + command.Handler() + u')';
        if (!table) {
            out << line + QStringLiteral(": ") + text(core_texts::CommandNotAvailable);
            continue;
        }
        out << line + QStringLiteral(": ") + table->Summary;
        for (const CommandKey& key : table->Keys) {
            QString entry = QStringLiteral("    ") + key.Name;
            if (!key.Default.isEmpty())
                entry += QStringLiteral(" = ") + key.Default;
            // The star marks a required key.
            if (key.Required)
                entry += QStringLiteral(" *");
            out << entry;
        }
    }
    // The Markdown form puts a blank line after each command. The ones at the end are dropped so
    // that the text closes with a single line break.
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out.join(u'\n') + u'\n';
}

} // namespace telvaran
