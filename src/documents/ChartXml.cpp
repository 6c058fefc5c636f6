/*
 * Turns a text file of chart lines into an XML file of persons. CmdFillXML takes the file names
 * from the command and runs FillChartXml on a worker thread behind a wait window. The leading
 * header lines supply attribute names; the lines after them are read in groups of one line per
 * name, each group making one person. The returned text is the error message, and it is empty both
 * on success and on cancelling.
 */
#include "documents/ChartXml.h"

#include "core/CommandContext.h"
#include "core/CommandKeys.h"
#include "core/CoreTexts.h"
#include "core/Dispatcher.h"
#include "core/Identity.h"
#include "documents/CellDefinitionSplitter.h"
#include "documents/DocumentCommandKeys.h"
#include "documents/DocumentsTexts.h"
#include "documents/XmlDocument.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/Utils.h"
#include "framework/WaitWindow.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

namespace telvaran {

namespace {

namespace tt = documents_texts;

// The first "|" of the text replaced by the value.
QString report(const char16_t* t, const QString& value) {
    return FillPlaceholders(text(t), {value});
}

// Items used from each line: the row and the value.
constexpr std::size_t kRowItem = 2;
// Counted from 0, so a line needs at least 11 items to be complete.
constexpr std::size_t kValueItem = 10;

struct ChartLine {
    bool empty = false;
    std::vector<std::string> items;
    bool complete() const { return items.size() > kValueItem; }
    QString value() const { return QString::fromStdString(items[kValueItem]); }
    bool isHeader() const { return items.size() > kRowItem && items[kRowItem] == "1"; }
};

std::vector<ChartLine> splitChart(const std::vector<std::string>& raw) {
    std::vector<ChartLine> lines;
    lines.reserve(raw.size());
    for (std::string line : raw) {
        ChartLine chart;
        if (!line.empty()) {
            // Each line closes with ";". Drop the last character (not byte).
            std::size_t cut = line.size() - 1;
            // UTF-8 continuation bytes have the form 10xxxxxx. Stepping back over them finds the
            // first byte of the last character, so a two-byte letter is removed whole.
            while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
                --cut;
            line.resize(cut);
        }
        // Taken after the cut, so a line holding just ";" counts as empty too.
        chart.empty = line.empty();
        chart.items = SplitAtSemicolons(line);
        lines.push_back(std::move(chart));
    }
    return lines;
}

// Outside a TThreadEx worker there is nothing to cancel and the answer is false.
bool cancelled() {
    TThreadEx* worker = TThreadEx::Current();
    return worker != nullptr && !worker->CheckPoint();
}

} // namespace

// Rewrites day, month and year as an ISO date: 5.3.2024 becomes 2024-03-05. Any single non-digit
// may separate the parts. Other text, and impossible dates such as 31.02.2024, come back
// unchanged.
QString ChartValue(const QString& value) {
    static const QRegularExpression date(QStringLiteral("^(\\d{1,2})\\D(\\d{1,2})\\D(\\d{4})$"));
    const auto match = date.match(value);
    if (!match.hasMatch())
        return value;
    const QDate parsed(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    return parsed.isValid() ? parsed.toString(QStringLiteral("yyyy-MM-dd")) : value;
}

QString FillChartXml(const QString& source, const QString& target, CodePage ansiCodePage) {
    const QString missing = FillXmlCommandKeys().missingMessage(
        TableKeyValues({{QStringLiteral("KaynakDosya"), source}, {QStringLiteral("HedefDosya"), target}}));
    if (!missing.isEmpty())
        return missing;

    const QString sourceNative = Identity::nativePath(source);
    if (sourceNative.isEmpty() || !QFileInfo(sourceNative).isFile())
        return report(core_texts::FileNotFound, source);
    const auto raw = ReadDataFileLines(sourceNative.toStdString(), ansiCodePage);
    if (!raw)
        return report(core_texts::FileNotRead, source);
    const std::vector<ChartLine> lines = splitChart(*raw);

    QStringList names;
    std::size_t i = 0;
    // Headers count only at the start; the first line whose third item is not "1" begins the
    // persons. i carries on into the loop below, and messages show it plus one.
    for (; i < lines.size() && lines[i].isHeader(); ++i) {
        if (!lines[i].complete())
            return report(tt::CellDefinitionIncomplete, QString::number(i + 1));
        const QString name = lines[i].value();
        // The names become XML attribute names, so an invalid one has to stop the run here.
        if (!XmlDocument::isValidName(name))
            return report(tt::InvalidFieldName, name);
        names << name;
    }

    XmlDocument document(QStringLiteral("ISGUCUCIZELGE"));
    document.setAttribute(document.root(), QStringLiteral("XMLVERSION"), QStringLiteral("1"));
    const XmlDocument::Node persons = document.addElement(document.root(), QStringLiteral("KISILER"));
    int count = 0;
    // The first empty line between persons ends the list; later lines are ignored.
    while (i < lines.size() && !lines[i].empty) {
        if (cancelled())
            return {};
        const XmlDocument::Node person = document.addElement(persons, QStringLiteral("KISI"));
        document.setAttribute(person, QStringLiteral("SIRA"), QString::number(++count));
        // Without column titles each line still makes one person, so the list always ends.
        if (names.isEmpty()) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        for (const QString& name : std::as_const(names)) {
            if (i >= lines.size())
                return report(tt::PersonIncomplete, QString::number(first + 1));
            // An empty line inside a person has no items and ends up here as well.
            if (!lines[i].complete())
                return report(tt::CellDefinitionIncomplete, QString::number(i + 1));
            document.setAttribute(person, name, ChartValue(lines[i].value()));
            ++i;
        }
    }
    // Last chance to stop before the target file is written.
    if (cancelled())
        return {};

    const QString targetNative = Identity::nativePath(target);
    if (targetNative.isEmpty() || !document.save(targetNative.toStdString(), "ISO-8859-9"))
        return report(tt::FileNotCreated, target);
    return {};
}

void CmdFillXML(CommandContext& context) {
    const TableKeyValues keys = FillXmlCommandKeys().read(context);
    const QString target = keys.value(QStringLiteral("HedefDosya"));
    const QString source = keys.value(QStringLiteral("KaynakDosya"));
    const CodePage ansi = context.identity().context().ansiCodePage;
    QString result;
    ShowWait(text(core_texts::PleaseWait), text(tt::PreparingFile), true);
    // The lambda works on locals by reference and result is read right afterwards, so RunThread
    // must not return before the work has ended.
    RunThread([&] { result = FillChartXml(source, target, ansi); }, true);
    HideWait();
    if (!result.isEmpty())
        ShowCommandError(result);
}

} // namespace telvaran
