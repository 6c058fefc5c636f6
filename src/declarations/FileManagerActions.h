#pragma once

// The file manager's actions: their names, captions, the hints that follow the visible list and
// when each may run.
#include <QString>

#include <array>

namespace telvaran {

enum class TFileManagerTab { Declarations, Taxpayers };

enum class TFileManagerAction {
    GridReQuery,
    GridReQuery2,
    GridSynchronize,
    GridSynchronize2,
    GridDetails,
    GridOpen,
    GridDelete,
    GridPrint,
    GridZIP,
    GridDownLoad,
    GridSendEMail,
    GridExportToHTML,
    GridExportToXML,
    GridExportToExcel,
    GridExportToText,
    GridSelectAll,
    GridUnSelectAll,
};
inline constexpr int kFileManagerActionCount = int(TFileManagerAction::GridUnSelectAll) + 1;
const std::array<TFileManagerAction, kFileManagerActionCount>& FileManagerActions();

// "GridReQuery", ...
QString ActionName(TFileManagerAction Action);
QString ActionCaption(TFileManagerAction Action);
// Open, delete, back-up and the exports describe what they do on the visible list; the others
// have no hint of their own (empty).
QString ActionHint(TFileManagerAction Action, TFileManagerTab Tab);

struct TFileManagerState {
    bool Busy = false;
    TFileManagerTab Tab = TFileManagerTab::Declarations;
    int DeclarationRows = 0;
    int TaxpayerRows = 0; // records of the firm store; 0 while it is closed
};
// While busy nothing runs; otherwise each action by its own rule.
bool ActionEnabled(TFileManagerAction Action, const TFileManagerState& State);

} // namespace telvaran
