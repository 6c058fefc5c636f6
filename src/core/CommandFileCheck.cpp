/*
 * Checks a command file without running anything in it. CheckCommandFile reads the file within a
 * size limit and passes the bytes on to CheckCommandFileBytes, which goes through them twice: the
 * raw lines give the sections with their line numbers, repeats and undecodable text, then each
 * first copy of a section is matched to a command and its keys are checked against that command's
 * table. Problems are collected as findings: an error means that the section would not run, a
 * warning leaves it running. CheckedSection::Runs and CommandFileCheck::ExitCode derive their
 * answers from these.
 */
#include "core/CommandFileCheck.h"

#include "core/CommandKeys.h"
#include "core/CommandTable.h"
#include "core/CoreTexts.h"
#include "core/Dispatcher.h"
#include "core/Identity.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <memory>

namespace telvaran {
namespace {

QString fill(const char16_t* pattern, const QStringList& values) {
    return FillPlaceholders(text(pattern), values);
}

// Edit distance over case-folded text: the checker's idea of "nearly the same name".
int distance(const QString& a, const QString& b) {
    const QString x = a.toCaseFolded(), y = b.toCaseFolded();
    // Only two rows of the edit table are kept. For "ab" against "b" the rows are 0 1, then 1 1,
    // then 2 1, and the last cell gives the distance 1: one letter to remove.
    std::vector<int> previous(y.size() + 1), current(y.size() + 1);
    for (qsizetype j = 0; j <= y.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= y.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    // After the final swap the last finished row is in previous. For an empty first text the loop
    // never runs and the starting row gives the length of the second.
    return previous[y.size()];
}

// One line of the file as the profile functions see it.
struct RawLine {
    int Number = 0;
    QString Text;
    bool Invalid = false; // bytes the code page does not define
    bool Header = false;
    QString Name; // section name of a header
};

QList<RawLine> rawLines(const std::string& bytes, CodePage ansi) {
    const DecodedText decoded = decodeText(bytes, ansi);
    QList<RawLine> lines;
    int number = 0;
    for (const std::string& line : splitLines(decoded.utf8)) {
        RawLine raw;
        // Lines count from 1, as an editor shows them, and blank lines count too if splitLines
        // keeps them.
        raw.Number = ++number;
        raw.Text = qstr(line);
        // The replacement character in the decoded text is the only sign left that some bytes had
        // no meaning in the code page.
        raw.Invalid = raw.Text.contains(QChar(QChar::ReplacementCharacter));
        const QString trimmed = raw.Text.trimmed();
        const qsizetype close = trimmed.indexOf(u']');
        // What follows the first "]" is ignored and the name is trimmed, so "[ Zent ] x" is a
        // header named "Zent". A line with "[" but no "]" is not a header.
        if (trimmed.startsWith(u'[') && close > 0) {
            raw.Header = true;
            raw.Name = trimmed.mid(1, close - 1).trimmed();
        }
        lines << raw;
    }
    return lines;
}

QString codePageName(CodePage page) {
    switch (page) {
    case CodePage::Utf8: return QStringLiteral("UTF-8");
    case CodePage::Utf16LE: return QStringLiteral("UTF-16");
    case CodePage::Cp857: return QStringLiteral("857");
    case CodePage::Cp1254: return QStringLiteral("1254");
    case CodePage::Iso8859_9: return QStringLiteral("28599");
    }
    return {};
}

// The message comes before the key here because most callers have no detail and some no key; the
// finding itself is built in the order kind, key, text, detail.
CheckFinding error(const QString& kind, const QString& message, const QString& key = {}, const QString& detail = {}) {
    return {CheckSeverity::Error, kind, key, message, detail};
}

CheckFinding warning(const QString& kind, const QString& message, const QString& key = {}, const QString& detail = {}) {
    return {CheckSeverity::Warning, kind, key, message, detail};
}

bool isWindowsAbsolute(const QString& path) {
    // The separator after the colon is required: "C:\x" is absolute, while "C:x" depends on the
    // current folder of that drive.
    return (path.size() >= 3 && path[0].isLetter() && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/')) ||
           path.startsWith(QStringLiteral("\\\\"));
}

// The path checks of one key value.
void checkPath(const CommandKey& key, CheckedKey& checked, const NativePathResolver& resolve,
               QList<CheckFinding>& findings) {
    // An empty value has no path to test. If the key is required, the missing-keys test reports
    // it.
    if (key.Path == KeyPathRole::None || checked.Value.isEmpty())
        return;
    const QString& value = checked.Value;
    // A relative path cannot be resolved reliably here, so it gets a warning and the file tests
    // are skipped.
    if (!value.startsWith(u'/') && !isWindowsAbsolute(value)) {
        findings << warning(QStringLiteral("not-absolute"), fill(core_texts::CheckNoDrive, {key.Name, value}), key.Name);
        return;
    }
    const QString native = resolve(value);
    if (native.isEmpty()) {
        findings << error(QStringLiteral("drive-unresolved"), fill(core_texts::CheckDriveUnresolved, {key.Name, value}),
                          key.Name);
        return;
    }
    // Stored before the file is tested, so the report can show where the path led even when
    // nothing was found there.
    checked.NativePath = native;
    const QFileInfo file(native);
    if (key.Path == KeyPathRole::Source) {
        // A folder of that name does not count as a source.
        if (!file.isFile())
            findings << error(QStringLiteral("source-missing"),
                              fill(core_texts::CheckSourceMissing, {key.Name, value, native}), key.Name, native);
        return;
    }
    const QFileInfo folder(file.absolutePath());
    // A folder that does not exist is accepted for this role because the command makes it. One
    // that exists must still pass the test below.
    if (key.Path == KeyPathRole::TargetMakesFolder && !folder.exists())
        return;
    // Three cases share this finding: the folder is not there or is no folder, it is not writable,
    // or the target file already exists and cannot be overwritten.
    if (!folder.isDir() || !folder.isWritable() || (file.exists() && !file.isWritable()))
        findings << error(QStringLiteral("target-folder-missing"),
                          fill(core_texts::CheckTargetFolderMissing, {key.Name, value, folder.absoluteFilePath()}),
                          key.Name, folder.absoluteFilePath());
}

// The keys of one section, read as the command's handler reads them.
void checkKeys(CheckedSection& section, const CommandWord& command, const CommandKeyTable& table,
               const IniFile& file, const NativePathResolver& resolve) {
    // The command reads no keys at all, so each key written in the section gets a warning.
    // KeySection stays empty, which the report uses to tell this case.
    if (table.Keys.isEmpty() && table.WordSectionKeys.isEmpty()) {
        for (const std::string& key : file.sectionKeys(str(section.Name)))
            section.Findings << warning(QStringLiteral("unknown-key"), fill(core_texts::CheckNoKeysRead, {qstr(key)}),
                                        qstr(key));
        return;
    }
    // Both kinds that read the matched section use the section itself; otherwise the keys come
    // from the section named like the command word.
    section.KeySection = command.section == CommandSection::Matched || command.section == CommandSection::WordAndMatched
                             ? section.Name
                             : command.Word();
    if (section.KeySection != section.Name) {
        // Keys written here have no effect on the command, since it reads them from the other
        // section.
        if (!file.sectionKeys(str(section.Name)).empty())
            section.Findings << warning(QStringLiteral("keys-elsewhere"),
                                        fill(core_texts::CheckKeysElsewhere, {section.KeySection}));
    }
    // Only a warning: the defaults may be enough. If a required key is left without a value, the
    // missing-keys error below stops the section.
    if (!file.sectionExists(str(section.KeySection)))
        section.Findings << warning(QStringLiteral("key-section-missing"),
                                    fill(core_texts::CheckKeySectionMissing, {section.KeySection}));

    // These are the values as the handler would get them. The raw text of each key is read
    // separately below, and differences between the two show where a value was cut or replaced.
    const TableKeyValues values = table.read(&file, section.KeySection);
    for (const CommandKey& key : table.Keys) {
        CheckedKey checked;
        checked.Name = key.Name;
        checked.Section = section.KeySection;
        checked.Value = values.value(key.Name);
        const QString written = qstr(file.readString(str(section.KeySection), str(key.Name))).trimmed();
        // True only when the file gives no text and the table has a default to put in its place.
        checked.FromDefault = written.isEmpty() && !key.Default.isEmpty();
        // For "a;b" the handler gets "a". The whole text is kept in Written so that the report can
        // show what was lost.
        if (table.ThroughCommandKey && written.contains(u';')) {
            checked.Written = written;
            section.Findings << warning(QStringLiteral("value-cut"),
                                        fill(core_texts::CheckValueCut, {key.Name, written.section(u';', 0, 0).trimmed()}),
                                        key.Name, written);
        }
        if (table.ThroughCommandKey) {
            // What follows a ";" reads as a piece of its own: "Aciklama=a;Parola=b" sets Parola
            // when Aciklama comes first.
            QString own = written.section(u';', 0, 0).trimmed();
            if (own.isEmpty())
                own = key.Default;
            // A difference means that another key's line supplied the value. With
            // "Aciklama=a;Parola=b" followed by "Parola=c", the first Parola piece wins: the
            // handler gets "b" while the key's own line says "c".
            if (checked.Value != own)
                section.Findings << warning(QStringLiteral("value-taken"),
                                            fill(core_texts::CheckValueTaken, {key.Name, checked.Value}), key.Name,
                                            checked.Value);
        }
        checkPath(key, checked, resolve, section.Findings);
        // A key with neither text nor default is left out of the list; if it is required, it shows
        // up among the missing ones.
        if (!written.isEmpty() || checked.FromDefault)
            section.Keys << checked;
    }
    // Keys the handler takes from the command word's section whatever section matched.
    for (const QString& name : table.WordSectionKeys) {
        // When both are the same section, these keys have no second source to compare with.
        if (command.Word() == section.KeySection)
            continue;
        const QString value = qstr(file.readString(str(command.Word()), str(name))).trimmed();
        if (!value.isEmpty())
            section.Keys << CheckedKey{name, value, false, {}, command.Word(), {}};
        // Warns when the two sections disagree, also when only one of them has a value, because
        // the one in the command word's section is used.
        if (value != values.value(name))
            section.Findings << warning(QStringLiteral("word-section-value"),
                                        fill(core_texts::CheckWordSectionValue,
                                             {name, command.Word(), value, values.value(name)}),
                                        name, value);
    }

    // The table decides from the values what is missing, so defaults already count as given.
    section.Missing = table.missing(values);
    if (!section.Missing.isEmpty()) {
        section.MissingText = table.missingMessage(values);
        // A command that reports its missing keys is quoted with its own message. One that would
        // silently do nothing gets a text naming the keys.
        const QString message = table.ReportsMissing ? section.MissingText
                                                     : fill(core_texts::CheckSilentMissing, {section.Missing.join(QStringLiteral(", "))});
        section.Findings << error(QStringLiteral("missing-keys"), message, section.Missing.join(QStringLiteral(", ")));
    }

    // Keys of the section that no handler reads; a repeated key is read once.
    QStringList known = table.names();
    // In the command word's own section these extra keys are read too, so they must not be
    // reported as unknown.
    if (section.KeySection == command.Word())
        known += table.WordSectionKeys;
    QStringList seen;
    for (const std::string& raw : file.sectionKeys(str(section.KeySection))) {
        const QString key = qstr(raw);
        const bool repeated = std::any_of(seen.cbegin(), seen.cend(),
                                          [&](const QString& s) { return s.compare(key, Qt::CaseInsensitive) == 0; });
        seen << key;
        // Tested before the lookup, so an unknown key written twice gets one unknown-key and one
        // repeated-key warning, not two of the first. Letter case makes no difference.
        if (repeated) {
            section.Findings << warning(QStringLiteral("repeated-key"), fill(core_texts::CheckRepeatedKey, {key}), key);
            continue;
        }
        if (table.find(key) || known.contains(key, Qt::CaseInsensitive))
            continue;
        // An empty result means that no known name is close enough, and the warning then makes no
        // suggestion.
        const QString nearest = NearestName(key, known);
        section.Findings << warning(QStringLiteral("unknown-key"),
                                    nearest.isEmpty() ? fill(core_texts::CheckNoKeysRead, {key})
                                                      : fill(core_texts::CheckUnknownKey, {key, nearest}),
                                    key, nearest);
    }
}

} // namespace

bool CheckedSection::Runs() const {
    // Warnings are ignored; a single error is enough to stop the section.
    return std::none_of(Findings.cbegin(), Findings.cend(),
                        [](const CheckFinding& finding) { return finding.Severity == CheckSeverity::Error; });
}

int CommandFileCheck::ExitCode() const {
    if (State != FileState::Read)
        return 2;
    // A file that was read but has no sections gives 0, because nothing in it fails to run.
    return std::all_of(Sections.cbegin(), Sections.cend(), [](const CheckedSection& s) { return s.Runs(); }) ? 0 : 1;
}

QString NearestName(const QString& name, const QStringList& names) {
    QString best;
    // The limit is exclusive: names up to two edits away are accepted. Of equally near names the
    // first in the list stays, as only a smaller distance replaces it.
    int bestDistance = 3;
    for (const QString& candidate : names) {
        const int d = distance(name, candidate);
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

QString NearestCommandWord(const QString& sectionName) {
    QString best;
    // Stricter than NearestName: only one edit is allowed, since short prefixes would otherwise
    // resemble many words.
    int bestDistance = 2;
    for (const CommandWord& command : CommandTable()) {
        const QString word = command.Word();
        // A section name may go on after the command word, so only its beginning is compared, at
        // one letter less, the same length and one letter more than the word. For a word "Zent"
        // and a section "Zemt 2", the prefix "Zemt" is one edit away and gives the match.
        for (qsizetype length = word.size() - 1; length <= word.size() + 1; ++length) {
            // A prefix longer than the name would just be the whole name again.
            if (length <= 0 || length > sectionName.size())
                continue;
            const int d = distance(sectionName.left(length), word);
            if (d < bestDistance) {
                best = word;
                bestDistance = d;
            }
        }
    }
    return best;
}

CommandFileCheck CheckCommandFileBytes(const std::string& bytes, CodePage ansiCodePage, const NativePathResolver& given) {
    // An empty resolver means the drive map of Identity; a caller can pass its own to check paths
    // without it.
    const NativePathResolver resolve = given ? given : NativePathResolver([](const QString& path) {
        return Identity::nativePath(path);
    });
    CommandFileCheck check;
    check.AnsiCodePage = ansiCodePage;
    const IniFile file(std::string(), bytes, ansiCodePage);
    // The same bytes are parsed a second time because the line numbers and the repeated headers
    // are needed besides the values.
    const QList<RawLine> lines = rawLines(bytes, ansiCodePage);

    // Sections in file order, each with the lines up to the next header.
    QHash<QString, int> firstLine; // case-folded name -> line
    QHash<QString, int> wordSectionUser; // command word -> first line of a section that reads its section
    qsizetype current = -1; // index of the section the line belongs to
    for (const RawLine& line : lines) {
        if (line.Header) {
            // Section names are compared without regard to letter case, so "[ZENT]" after "[Zent]"
            // is a repeat.
            const QString folded = line.Name.toCaseFolded();
            if (firstLine.contains(folded)) {
                // Only the first copy is ever read; this one gets a note of its own and nothing else.
                CheckedSection repeated;
                repeated.Name = line.Name;
                repeated.Line = line.Number;
                repeated.Findings << warning(QStringLiteral("repeated-section"),
                                             fill(core_texts::CheckRepeatedSection, {QString::number(firstLine[folded])}));
                // The command is filled in for the report only; the keys of a repeated section are
                // not checked.
                if (const CommandWord* command = MatchCommand(line.Name)) {
                    repeated.Word = command->Word();
                    repeated.Handler = command->Handler();
                    repeated.Available = FindCommandKeys(command->Word()) != nullptr;
                }
                check.Sections << repeated;
                // Lines below a repeated header belong to no checked section, so their invalid
                // bytes are noted for the file as a whole.
                current = -1;
                continue;
            }
            firstLine.insert(folded, line.Number);
            CheckedSection section;
            section.Name = line.Name;
            section.Line = line.Number;
            check.Sections << section;
            current = check.Sections.size() - 1;
        }
        // Comes after the header handling, so that a bad byte in a new header is noted in the
        // section it opens. Before the first header the note goes to the file.
        if (line.Invalid) {
            const CheckFinding finding = warning(QStringLiteral("invalid-bytes"),
                                                 fill(core_texts::CheckInvalidBytes,
                                                      {QString::number(line.Number), codePageName(ansiCodePage)}),
                                                 {}, QString::number(line.Number));
            if (current >= 0)
                check.Sections[current].Findings << finding;
            else
                check.FileFindings << finding;
        }
    }

    for (CheckedSection& section : check.Sections) {
        // A repeat is recognised by its first finding, so that warning must stay in front.
        if (!section.Findings.isEmpty() && section.Findings.first().Kind == QLatin1String("repeated-section"))
            continue;
        const CommandWord* command = MatchCommand(section.Name);
        if (!command) {
            const QString nearest = NearestCommandWord(section.Name);
            QString message = text(core_texts::UnknownCommand);
            if (!nearest.isEmpty())
                message += u' ' + fill(core_texts::CheckNearestCommand, {nearest});
            // Put in front of any invalid-bytes warnings, so that the reason the section does not
            // run is read first.
            section.Findings.prepend(error(QStringLiteral("unknown-command"), message, {}, nearest));
            continue;
        }
        section.Word = command->Word();
        section.Handler = command->Handler();
        const CommandKeyTable* table = FindCommandKeys(command->Word());
        section.Available = table != nullptr;
        // The word is known but no key table is registered for it, which counts as an error
        // because the command cannot run.
        if (!table) {
            section.Findings.prepend(error(QStringLiteral("not-available"),
                                           CommandMessage(command->Word(), text(core_texts::CommandNotAvailable))));
            continue;
        }
        checkKeys(section, *command, *table, file, resolve);
        // Several sections can match one command word, and with this rule they all read their keys
        // from the same section. The later ones get a warning with the line of the first. Commands
        // without keys are left out, having nothing to share.
        if (command->section == CommandSection::Word && !(table->Keys.isEmpty() && table->WordSectionKeys.isEmpty())) {
            const auto earlier = wordSectionUser.constFind(command->Word());
            if (earlier != wordSectionUser.cend())
                section.Findings << warning(QStringLiteral("same-keys"),
                                            fill(core_texts::CheckSameKeys, {command->Word(), QString::number(*earlier)}));
            else
                wordSectionUser.insert(command->Word(), section.Line);
        }
    }
    return check;
}

CommandFileCheck CheckCommandFile(const QString& nativePath, CodePage ansiCodePage, const NativePathResolver& resolve) {
    const BoundedFile read = readFileBounded(str(nativePath), kCommandFileMaxBytes);
    CommandFileCheck check;
    // The whole result is replaced here, so the path and the code page are set only afterwards,
    // which also covers the files that could not be read.
    if (read.status == BoundedFile::Status::Read)
        check = CheckCommandFileBytes(read.bytes, ansiCodePage, resolve);
    else if (read.status == BoundedFile::Status::TooLarge)
        check.State = CommandFileCheck::FileState::TooLarge;
    else
        check.State = QFileInfo::exists(nativePath) ? CommandFileCheck::FileState::Unreadable
                                                    : CommandFileCheck::FileState::Missing;
    // Too many sections are treated like too many bytes, and the exit code becomes 2. Repeated
    // sections count as well; exactly the maximum is still accepted.
    if (check.State == CommandFileCheck::FileState::Read && check.Sections.size() > static_cast<qsizetype>(kCommandFileMaxSections))
        check.State = CommandFileCheck::FileState::TooLarge;
    check.NativeFile = nativePath;
    check.AnsiCodePage = ansiCodePage;
    return check;
}

} // namespace telvaran
