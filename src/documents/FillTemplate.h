#pragma once

#include "documents/SpreadsheetApplication.h"
#include "documents/SpreadsheetWorkbook.h"
#include "platform/CodePage.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace telvaran {

class CommandContext;
class TDataModuleCommonTelvaran;

// The keys of "SablonDoldur", trimmed, defaults applied.
struct TFillTplKeys {
    QString SablonDosya, KayitDosya, KaynakDosya;
    QString Goruntule = QStringLiteral("On");
    QString Yonlendirme;
    QString IlkSayfaKopyala = QStringLiteral("Off");
    QString IlkSayfaSil = QStringLiteral("Off");
    QString UstBosluk, AltBosluk, SolBosluk, SagBosluk, BaslikBoslugu, DipNotBoslugu;
    QString BaslikTekrar;
    QString BaslikSol, BaslikOrta, BaslikSag, DipNotSol, DipNotOrta, DipNotSag;
};
TFillTplKeys ReadFillTplKeys(const CommandContext& context);

// Where a run finds its files and how it reports; paths in Windows form (native ones pass).
struct TFillTplEnvironment {
    QString srcPathZent;  // the suite's folder: root of "\..." paths
    QString templateBase; // start-up source path, else the program's own path: root of the templates
    QString tempFolder;   // the suite's temporary folder
    CodePage ansiCodePage = CodePage::Cp1254;
    OfficeOptions office = DefaultOfficeOptions(false); // visible is set from "Goruntule"
    std::function<void(const QString&)> report;         // error balloons
    std::function<void(int)> setMax, setPosition;       // progress
    std::function<bool()> cancelled;                    // the worker was cancelled
};

// Where the workbook comes from and goes to (Windows form), by the run variants.
struct TFillTplPaths {
    QString templateFile; // empty: blank workbook
    QString destination;
    QString source;
};
TFillTplPaths ResolveFillTplPaths(const TFillTplKeys& keys, const TFillTplEnvironment& environment);

// One line's items as a cell definition; nullopt when the range cannot be read. `sheet` is left
// to the caller (item 0).
std::optional<TCellWrite> ParseCellDefinition(const QStringList& items);
// "n" or "n:m" to the first and last row; nullopt when not rows.
std::optional<std::pair<int, int>> ParseTitleRows(const QString& value);

// The whole fill; true when the workbook was saved (or handed to the user).
bool RunFillTemplate(const TFillTplKeys& keys, const TFillTplEnvironment& environment);

// "SablonDoldur": the wait window at the bottom, the fill on a worker.
void CmdFillTpl(CommandContext& context);
// Registers the command and the workbook opener of the transfer builder.
void InstallSpreadsheetFill(TDataModuleCommonTelvaran& module);

// The transfer builder's "..." / F2: the workbook in a visible, maximised office window; errors
// as dialogs ("MicroSoft Office Excel açılamadı !", "Dosya bulunamadı (|) !").
bool OpenWorkbookInSpreadsheet(const QString& path);

} // namespace telvaran
