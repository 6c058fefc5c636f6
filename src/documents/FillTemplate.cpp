/*
 * Turns a file of cell definitions into a workbook by driving a spreadsheet application.
 * CmdFillTpl gathers the keys and the environment, then has RunFillTemplate do the work on a
 * worker behind the wait window. That function resolves the paths, starts the office, splits and
 * writes the file line by line, applies the page setup, and then saves and possibly shows the
 * result. The environment's callbacks carry reports, progress and cancellation, so the conversion
 * itself touches no window. OpenWorkbookInSpreadsheet is a separate route that just opens an
 * existing workbook.
 */
#include "documents/FillTemplate.h"

#include "core/CommandContext.h"
#include "core/CommandKeys.h"
#include "core/CoreTexts.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/Dispatcher.h"
#include "core/Identity.h"
#include "core/Overrides.h"
#include "documents/CellDefinitionSplitter.h"
#include "documents/DocumentCommandKeys.h"
#include "documents/DocumentsTexts.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/Utils.h"
#include "framework/WaitWindow.h"
#include "platform/PrivateFiles.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace telvaran {
namespace {

QString fill(const char16_t* pattern, const QString& value) {
    return FillPlaceholders(text(pattern), {value});
}

// Paths may arrive in Windows or native form; a leading slash is what tells them apart for rootOf
// and fileNameOf.
bool isNative(const QString& path) {
    return path.startsWith(u'/');
}

// Gives the root with its trailing separator, so that a relative path can be joined to it, or an
// empty text when a Windows path has no root.
QString rootOf(const QString& path) {
    if (isNative(path))
        return QStringLiteral("/");
    const std::string root = WinPath::pathRoot(str(path));
    return root.empty() ? QString() : qstr(WinPath::includeTrailingBackslash(root));
}

QString fileNameOf(const QString& path) {
    return isNative(path) ? QFileInfo(path).fileName() : qstr(WinPath::extractFileName(str(path)));
}

// Items are trimmed before use; a value also loses one pair of enclosing double quotes.
QString unquoted(QString value) {
    value = value.trimmed();
    // Each end is handled separately, so a quote at just one end goes too. The second trim drops
    // blanks that stood inside the quotes.
    if (value.startsWith(u'"'))
        value.remove(0, 1);
    if (value.endsWith(u'"'))
        value.chop(1);
    return value.trimmed();
}

// Empty, non-numeric and out-of-range texts all give nullopt; callers decide whether that ends the
// line or merely leaves a setting out.
std::optional<int> integer(const QString& value) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// "#RRGGBB" to 0xRRGGBB; nullopt (the line ends) when not hexadecimal.
std::optional<int> colour(QString value, bool& given) {
    // The length alone decides whether a colour counts as given. An empty or shorter item returns
    // nullopt with given false, which callers take as no colour, while seven characters that do
    // not parse leave given true and make the caller drop the line.
    given = value.size() == 7;
    if (!given)
        return std::nullopt;
    if (value.startsWith(u'#'))
        value.remove(0, 1);
    bool ok = false;
    const int number = value.toInt(&ok, 16);
    return ok && value.size() == 6 ? std::optional<int>(number) : std::nullopt;
}

// Column letters to a 0-based index ("A" 0, "AA" 26); -1 when not letters.
int columnIndex(const QString& letters) {
    // The limit of three letters keeps the sum small: "ZZZ" gives 18277, far from overflowing an
    // int.
    if (letters.isEmpty() || letters.size() > 3)
        return -1;
    int index = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return -1;
        index = index * 26 + (u - u'A' + 1);
    }
    return index - 1;
}

// Splits at the first colon: "A:C" gives "A" and "C", and a lone "B" gives "B" twice, so single
// cells and ranges take the same path. In "1:2:3" the second half is "2:3", which then fails as a
// number.
std::pair<QString, QString> halves(const QString& item) {
    const qsizetype colon = item.indexOf(u':');
    if (colon < 0)
        return {item, item};
    return {item.left(colon), item.mid(colon + 1)};
}

bool readSwitch(const QString& value) {
    return value == QStringLiteral("On"); // exact, as the sibling programs write it
}

void report(const TFillTplEnvironment& environment, const QString& message) {
    if (environment.report)
        environment.report(message);
}

// Chooses (and makes) the target sheet of item 0; -1 when there is none.
int targetSheet(SpreadsheetWorkbook& workbook, const QString& item, bool copyFirst) {
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    const bool numbered = decimal.match(item).hasMatch();
    const int count = workbook.SheetCount();
    if (count < 1)
        return -1;
    // A name that is not all digits selects the sheet called so, or makes it at the end on first
    // use; later lines with the same name then find it.
    if (!numbered) {
        const int index = workbook.SheetIndex(item);
        if (index >= 0)
            return index;
        const bool made = copyFirst ? workbook.CopySheetToEnd(0, item) : workbook.AddSheet(item);
        return made ? workbook.SheetCount() - 1 : -1;
    }
    const int number = item.toInt();
    if (copyFirst) {
        // Sheet 1 is the pattern: sheet N+1 holds the data of N, copied once when missing.
        if (count < number + 1 && !workbook.CopySheetToEnd(0))
            return -1;
        // With one sheet and item "1", the copy makes two sheets and index 1 is returned. Item "3"
        // would still lie beyond the two sheets, so the line gets -1: just one copy is made per
        // line.
        return number < workbook.SheetCount() ? number : -1;
    }
    if (number < 1)
        return -1;
    // Without a pattern sheet the number is the 1-based position, and gaps are filled: item "3" in
    // a one-sheet workbook adds two sheets and returns index 2.
    while (workbook.SheetCount() < number)
        if (!workbook.AddSheet())
            return -1;
    return number - 1;
}

// The definition is parsed before the sheet is chosen, so a malformed line does not leave a new,
// empty sheet behind.
bool writeLine(SpreadsheetWorkbook& workbook, const QStringList& items, bool copyFirst) {
    const auto cell = ParseCellDefinition(items);
    if (!cell)
        return false;
    const int sheet = targetSheet(workbook, items.value(0).trimmed(), copyFirst);
    return sheet >= 0 && workbook.Write(sheet, *cell);
}

// Collects the settings that were given and leaves the others as TPageSetup starts them. A margin
// that is not a whole number makes the whole result nullopt; a negative one is merely skipped.
std::optional<TPageSetup> pageSetup(const TFillTplKeys& keys) {
    TPageSetup setup;
    if (keys.Yonlendirme == QStringLiteral("Dikey"))
        setup.landscape = false;
    else if (keys.Yonlendirme == QStringLiteral("Yatay"))
        setup.landscape = true;
    const std::pair<const QString*, std::optional<int>*> margins[] = {
        {&keys.UstBosluk, &setup.top},        {&keys.AltBosluk, &setup.bottom},
        {&keys.SolBosluk, &setup.left},       {&keys.SagBosluk, &setup.right},
        {&keys.BaslikBoslugu, &setup.header}, {&keys.DipNotBoslugu, &setup.footer}};
    for (const auto& [value, target] : margins) {
        if (value->isEmpty())
            continue;
        const auto number = integer(*value);
        if (!number)
            return std::nullopt;
        if (*number >= 0)
            *target = *number;
    }
    // Unlike a bad margin, title rows that do not parse are ignored and the rest of the setup
    // still applies.
    if (const auto rows = ParseTitleRows(keys.BaslikTekrar)) {
        setup.titleRowFirst = rows->first;
        setup.titleRowLast = rows->second;
    }
    const std::pair<const QString*, std::optional<QString>*> texts[] = {
        {&keys.BaslikSol, &setup.headerLeft},    {&keys.BaslikOrta, &setup.headerCenter},
        {&keys.BaslikSag, &setup.headerRight},   {&keys.DipNotSol, &setup.footerLeft},
        {&keys.DipNotOrta, &setup.footerCenter}, {&keys.DipNotSag, &setup.footerRight}};
    for (const auto& [value, target] : texts)
        if (!value->isEmpty())
            *target = *value;
    return setup;
}

// Works through the sheets in order and stops at the first failure with one report, so the sheets
// before it keep their setup. The fill goes on to save the workbook either way.
void applyPageSetup(SpreadsheetWorkbook& workbook, const TFillTplKeys& keys,
                    const TFillTplEnvironment& environment) {
    // The pattern sheet goes before the sheets are counted, because removing it moves the others
    // down by one; the sheet number in a failure report is the position after the removal.
    if (readSwitch(keys.IlkSayfaSil))
        workbook.RemoveSheet(0);
    const auto setup = pageSetup(keys);
    const int count = workbook.SheetCount();
    for (int k = 0; k < count; ++k) {
        // An unusable margin shows on the first pass: sheet 1 gets its orientation if one was
        // named, the report names sheet 1, and the loop ends without touching the other sheets.
        if (!setup) {
            // The paper size comes first; the margin that is not a number stops the setup.
            TPageSetup paper;
            if (keys.Yonlendirme == QStringLiteral("Dikey") || keys.Yonlendirme == QStringLiteral("Yatay"))
                paper.landscape = keys.Yonlendirme == QStringLiteral("Yatay");
            workbook.ApplyPageSetup(k, paper);
        }
        if (!setup || !workbook.ApplyPageSetup(k, *setup)) {
            report(environment, fill(documents_texts::PageSetupFailed, QString::number(k + 1)));
            return;
        }
    }
}

} // namespace

// Copies the values out of the command's table into named fields, so that the rest works without
// the context. Each name passed to read must match its spelling in FillTplCommandKeys().
TFillTplKeys ReadFillTplKeys(const CommandContext& context) {
    const TableKeyValues values = FillTplCommandKeys().read(context);
    TFillTplKeys keys;
    const auto read = [&](const char* key, QString& target) { target = values.value(QLatin1String(key)); };
    read("SablonDosya", keys.SablonDosya);
    read("KayitDosya", keys.KayitDosya);
    read("KaynakDosya", keys.KaynakDosya);
    read("Goruntule", keys.Goruntule);
    read("Yonlendirme", keys.Yonlendirme);
    read("IlkSayfaKopyala", keys.IlkSayfaKopyala);
    read("IlkSayfaSil", keys.IlkSayfaSil);
    read("UstBosluk", keys.UstBosluk);
    read("AltBosluk", keys.AltBosluk);
    read("SolBosluk", keys.SolBosluk);
    read("SagBosluk", keys.SagBosluk);
    read("BaslikBoslugu", keys.BaslikBoslugu);
    read("DipNotBoslugu", keys.DipNotBoslugu);
    read("BaslikTekrar", keys.BaslikTekrar);
    read("BaslikSol", keys.BaslikSol);
    read("BaslikOrta", keys.BaslikOrta);
    read("BaslikSag", keys.BaslikSag);
    read("DipNotSol", keys.DipNotSol);
    read("DipNotOrta", keys.DipNotOrta);
    read("DipNotSag", keys.DipNotSag);
    return keys;
}

// Works out the three paths as text without touching the disk; RunFillTemplate converts them to
// native form and checks them. An empty templateFile means that no template was asked for.
TFillTplPaths ResolveFillTplPaths(const TFillTplKeys& keys, const TFillTplEnvironment& environment) {
    const auto resolve = [&](const QString& path) -> QString {
        // A leading "\" means the root of the suite's drive.
        if (path.startsWith(u'\\'))
            return Identity::joinPath(rootOf(environment.srcPathZent), path.mid(1));
        return path;
    };
    TFillTplPaths paths;
    paths.source = resolve(keys.KaynakDosya);
    // Only the root of templateBase is used: with a base on C: and SablonDosya "fatura" the
    // template is C:\Zent\HTM\fatura.DOS.
    if (!keys.SablonDosya.isEmpty())
        paths.templateFile =
            Identity::joinPath(rootOf(environment.templateBase),
                               QStringLiteral("Zent\\HTM\\") + keys.SablonDosya + QStringLiteral(".DOS"));
    // The destination is the first of these that applies: the given KayitDosya, the template's
    // name in the temporary folder, or the source's name there. RunFillTemplate guards the file
    // more strictly in the latter two cases.
    if (!keys.KayitDosya.isEmpty())
        paths.destination = resolve(keys.KayitDosya);
    else if (!keys.SablonDosya.isEmpty())
        paths.destination =
            Identity::joinPath(environment.tempFolder, keys.SablonDosya + QStringLiteral(".XLS"));
    else {
        // Only the last extension is replaced, so "liste.2.dat" becomes "liste.2.XLS".
        QString name = fileNameOf(paths.source);
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot >= 0)
            name.truncate(dot);
        paths.destination = Identity::joinPath(environment.tempFolder, name + QStringLiteral(".XLS"));
    }
    return paths;
}

// Reads one split line. Items 0 to 9 are sheet, columns, rows, alignment, font colour, fill
// colour, font name, font style, font size and value type; 10 to 13 are the optional value, border
// colour, border thickness and number format. nullopt means that nothing of the line is written.
std::optional<TCellWrite> ParseCellDefinition(const QStringList& raw) {
    if (raw.size() < 10)
        return std::nullopt;
    QStringList items;
    for (const QString& item : raw)
        items.append(item.trimmed());
    TCellWrite cell;
    const auto [c1, c2] = halves(items[1]);
    const auto [r1, r2] = halves(items[2]);
    const int column1 = columnIndex(c1.trimmed()), column2 = columnIndex(c2.trimmed());
    const auto row1 = integer(r1), row2 = integer(r2);
    if (column1 < 0 || column2 < 0 || !row1 || !row2 || *row1 < 1 || *row2 < 1)
        return std::nullopt;
    // Range ends may come in either order. Columns "C:A" with rows "5:2" give columns 0 to 2 and
    // rows 1 to 4, both 0-based, and merge is set because more than one cell is covered.
    cell.column1 = std::min(column1, column2);
    cell.column2 = std::max(column1, column2);
    cell.row1 = std::min(*row1, *row2) - 1;
    cell.row2 = std::max(*row1, *row2) - 1;
    cell.merge = cell.column1 != cell.column2 || cell.row1 != cell.row2;

    if (items[3] == QStringLiteral("Left"))
        cell.align = THorizontalAlign::Left;
    else if (items[3] == QStringLiteral("Center"))
        cell.align = THorizontalAlign::Center;
    else if (items[3] == QStringLiteral("Right"))
        cell.align = THorizontalAlign::Right;
    bool given = false;
    cell.fontColor = colour(items[4], given);
    if (given && !cell.fontColor)
        return std::nullopt;
    cell.fillColor = colour(items[5], given);
    if (given && !cell.fillColor)
        return std::nullopt;
    cell.fontName = items[6];
    // A font style that is given but is not a number drops the line, whereas an unusable or
    // non-positive font size is just left unset.
    if (!items[7].isEmpty()) {
        cell.fontStyle = integer(items[7]);
        if (!cell.fontStyle)
            return std::nullopt;
    }
    if (const auto size = integer(items[8]); size && *size > 0)
        cell.fontSize = *size;
    // Ten items are enough for formatting alone; cell.value is then never assigned.
    if (items.size() < 11)
        return cell;

    QString value = items[10];
    // Dates come as dd.mm.yyyy and are handed over as mm/dd/yyyy, the order the input expects.
    if (items[9] == QStringLiteral("T") && value.size() == 10)
        value = value.mid(3, 2) + u'/' + value.mid(0, 2) + u'/' + value.mid(6, 4);
    cell.value = unquoted(value);
    if (items.size() > 11) {
        // A valid border colour switches the borders on by itself. A following thickness item
        // switches them on even without a colour, and whatever is not exactly "Ince", an empty
        // item included, makes them thick.
        cell.borderColor = colour(items[11], given);
        if (given && !cell.borderColor)
            return std::nullopt;
        cell.borders = given;
    }
    if (items.size() > 12) {
        cell.borders = true;
        cell.borderThick = items[12] != QStringLiteral("Ince");
    }
    if (items.size() > 13)
        cell.numberFormat = unquoted(items[13]);
    return cell;
}

// "1:3" gives rows 1 to 3 and "2" gives row 2 alone. The numbers stay 1-based, and a reversed pair
// such as "3:1" is refused, not swapped as cell ranges are.
std::optional<std::pair<int, int>> ParseTitleRows(const QString& value) {
    const auto [first, last] = halves(value.trimmed());
    const auto from = integer(first), to = integer(last);
    if (!from || !to || *from < 1 || *to < *from)
        return std::nullopt;
    return std::pair{*from, *to};
}

// Runs the whole fill and returns true once the workbook is saved. The checks on keys, template,
// destination and source come before the office is started, so these common mistakes are reported
// without launching it.
bool RunFillTemplate(const TFillTplKeys& keys, const TFillTplEnvironment& environment) {
    const QString missing =
        FillTplCommandKeys().missingMessage(TableKeyValues({{QStringLiteral("KaynakDosya"), keys.KaynakDosya}}));
    if (!missing.isEmpty()) {
        report(environment, missing);
        return false;
    }
    const TFillTplPaths paths = ResolveFillTplPaths(keys, environment);
    QString templateNative;
    if (!paths.templateFile.isEmpty()) {
        templateNative = Identity::nativePath(paths.templateFile);
        if (templateNative.isEmpty() || !QFileInfo(templateNative).isFile()) {
            report(environment, fill(core_texts::FileNotFound, paths.templateFile));
            return false;
        }
    }
    const QString destination = Identity::nativePath(paths.destination);
    if (destination.isEmpty())
        return false;
    // A destination chosen by the caller gets its missing folders made. The temporary folder has
    // to exist already, and the file's place in it is inspected first.
    if (!keys.KayitDosya.isEmpty()) {
        if (!QDir().mkpath(QFileInfo(destination).absolutePath()))
            return false;
    } else if (!QFileInfo(QFileInfo(destination).absolutePath()).isDir()) {
        return false;
    } else if (inspectOutputSlot(str(destination)) == OutputSlot::Foreign) {
        // A link or another user's file where our workbook goes: the workbook would end up theirs.
        report(environment, fill(documents_texts::FileNotCreated, paths.destination));
        return false;
    }
    const QString source = Identity::nativePath(paths.source);
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        report(environment, fill(core_texts::FileNotFound, paths.source));
        return false;
    }

    const bool show = readSwitch(keys.Goruntule);
    OfficeOptions options = environment.office;
    options.visible = show;
    // The application is a local object, so each early return below also ends its lifetime. The
    // workbook comes from it and is declared later, which means it is destroyed first.
    SpreadsheetApplication application(options);
    if (!application.Start()) {
        report(environment, text(documents_texts::OfficeFailed));
        return false;
    }
    // Made hidden in both cases and shown at the end, like a workbook of an invisible Excel.
    auto workbook = application.NewWorkbook(templateNative, true);
    if (!workbook) {
        report(environment, templateNative.isEmpty() ? fill(documents_texts::FileNotCreated, paths.destination)
                                                     : fill(core_texts::FileNotFound, paths.templateFile));
        return false;
    }

    const auto lines = ReadDataFileLines(str(source), environment.ansiCodePage);
    if (!lines) {
        report(environment, fill(core_texts::FileNotRead, paths.source));
        return false;
    }
    if (environment.setMax)
        environment.setMax(static_cast<int>(lines->size()));
    const bool copyFirst = readSwitch(keys.IlkSayfaKopyala);
    // Updates stay locked while the lines are written and are released before the page setup and
    // the save.
    workbook->LockUpdates(true);
    for (std::size_t n = 0; n < lines->size(); ++n) {
        if (environment.cancelled && environment.cancelled())
            return false; // the application closes its workbook and ends the office
        if (environment.setPosition)
            environment.setPosition(static_cast<int>(n + 1));
        const QStringList items = SplitCellDefinition(QString::fromStdString((*lines)[n]));
        // An incomplete line is reported with its 1-based number and skipped; the remaining lines
        // are still written. The limit equals the one in ParseCellDefinition.
        if (items.size() < 10) {
            report(environment, fill(documents_texts::CellDefinitionIncomplete, QString::number(n + 1)));
            continue;
        }
        writeLine(*workbook, items, copyFirst); // a failed line ends silently
    }
    workbook->LockUpdates(false);

    applyPageSetup(*workbook, keys, environment);
    // In the temporary folder the workbook is made as a file of our own that only we can read,
    // never through something put there in the meantime.
    const bool toTemp = keys.KayitDosya.isEmpty();
    // A chosen destination is replaced whatever stands there. In the temporary folder only a file
    // of our own is removed, such as the result of an earlier run with the same template name; the
    // place is inspected again because the fill took time.
    if (!toTemp || inspectOutputSlot(str(destination)) == OutputSlot::OwnFile)
        QFile::remove(destination);
    if (toTemp && !createPrivateFile(str(destination))) {
        report(environment, fill(documents_texts::FileNotCreated, paths.destination));
        return false;
    }
    // The access restriction is applied again after the save, to the file that SaveAs left at this
    // path. It runs only for the temporary folder and only when the save succeeded.
    if (!workbook->SaveAs(destination) || (toTemp && !restrictToOwner(str(destination)))) {
        if (toTemp && inspectOutputSlot(str(destination)) == OutputSlot::OwnFile)
            QFile::remove(destination); // no empty or half-written workbook is left for the caller
        report(environment, fill(core_texts::FileNotRead, paths.source));
        return false;
    }
    // The workbook is handed over only if showing it worked. A failed Show does not change the
    // result, since the file is already saved.
    if (show && workbook->Show())
        application.HandOver(*workbook);
    application.Finish();
    return true;
}

// The result of RunFillTemplate is not passed on; the user learns of failures through the report
// callback, which shows them as command errors.
void CmdFillTpl(CommandContext& context) {
    const TFillTplKeys keys = ReadFillTplKeys(context);
    const Identity& identity = context.identity();
    TFillTplEnvironment environment;
    environment.srcPathZent = identity.GetSrcPathZent();
    // The program file serves as well as a folder here, because ResolveFillTplPaths takes nothing
    // but the root from templateBase.
    environment.templateBase = Overrides::siblingFolder();
    if (environment.templateBase.isEmpty())
        environment.templateBase = identity.context().programFile;
    environment.tempFolder = identity.GetFolderZentTemp();
    environment.ansiCodePage = identity.context().ansiCodePage;
    environment.report = [](const QString& message) { ShowCommandError(message); };
    environment.setMax = [](int value) { SetWaitMax(value); };
    environment.setPosition = [](int value) { SetWaitPosition(value); };
    // Outside a TThreadEx worker Current() gives null and the run counts as not cancelled. On a
    // worker, CheckPoint() returning false is what stops the line loop.
    environment.cancelled = [] {
        TThreadEx* worker = TThreadEx::Current();
        return worker && !worker->CheckPoint();
    };
    ShowWait(text(core_texts::PleaseWait), text(documents_texts::PreparingFile), true);
    // The lambda holds keys and environment by reference, so both must outlive the worker; a start
    // that returned before the worker ended would leave it with dangling references.
    RunThread([&] { RunFillTemplate(keys, environment); }, true);
    HideWait();
}

// Opens an existing workbook visibly and returns true only when that worked. A missing file is
// reported before any office is started, and failures appear as error messages, not through a
// command's report.
bool OpenWorkbookInSpreadsheet(const QString& path) {
    const QString native = Identity::nativePath(path);
    if (native.isEmpty() || !QFileInfo(native).isFile()) {
        ShowError(fill(core_texts::FileNotFound, path), QString());
        return false;
    }
    switch (OpenWorkbookVisible(native, DefaultOfficeOptions(true))) {
    case OpenWorkbookResult::Opened:
        return true;
    case OpenWorkbookResult::OfficeFailed:
        ShowError(text(documents_texts::OfficeFailed), QString());
        return false;
    case OpenWorkbookResult::OpenFailed:
        ShowError(fill(core_texts::FileNotFound, path), QString());
        return false;
    }
    return false;
}

// Makes the key tables of all three document commands known, but adds a handler for the template
// filling alone.
void InstallSpreadsheetFill(TDataModuleCommonTelvaran& module) {
    (void)module;
    RegisterDocumentsCommandKeys();
    RegisterCommandHandler(QStringLiteral("CmdFillTpl"),
                           [](CommandContext& context) { CmdFillTpl(context); });
}

} // namespace telvaran
