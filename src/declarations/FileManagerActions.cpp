/*
 * Describes the file manager's actions in one table and answers questions about them: name,
 * caption, hint and whether they may run now. The names and captions come from kActions by
 * position, while hints and availability are decided by switches that look at the visible tab. The
 * functions keep no changing state; the caller passes the current situation in TFileManagerState.
 */
#include "declarations/FileManagerActions.h"

#include "declarations/DeclarationsTexts.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "declarations/ListExport.h"

namespace telvaran {

namespace {

using A = TFileManagerAction;

struct ActionRow {
    A Action;
    const char* Name;
    const char16_t* Caption;
};

// The rows must stand in the order of TFileManagerAction, because row() uses the enum value as
// index. The array takes its size from the rows, so the compiler does not notice a missing or
// swapped one: a swap gives an action another's name and caption.
const ActionRow kActions[] = {
    {A::GridReQuery, "GridReQuery", declarations_texts::ActionReQuery},
    {A::GridReQuery2, "GridReQuery2", declarations_texts::ActionReQuery2},
    {A::GridSynchronize, "GridSynchronize", declarations_texts::ActionSynchronize},
    {A::GridSynchronize2, "GridSynchronize2", declarations_texts::ActionSynchronize2},
    {A::GridDetails, "GridDetails", declarations_texts::ActionDetails},
    {A::GridOpen, "GridOpen", declarations_texts::ActionOpen},
    {A::GridDelete, "GridDelete", declarations_texts::ActionDelete},
    {A::GridPrint, "GridPrint", declarations_texts::ActionPrint},
    {A::GridZIP, "GridZIP", declarations_texts::ActionZip},
    {A::GridDownLoad, "GridDownLoad", declarations_texts::ActionDownLoad},
    {A::GridSendEMail, "GridSendEMail", declarations_texts::ActionSendEMail},
    {A::GridExportToHTML, "GridExportToHTML", declarations_texts::ExportHtmlItem},
    {A::GridExportToXML, "GridExportToXML", declarations_texts::ExportXml},
    {A::GridExportToExcel, "GridExportToExcel", declarations_texts::ExportExcel},
    {A::GridExportToText, "GridExportToText", declarations_texts::ExportText},
    {A::GridSelectAll, "GridSelectAll", declarations_texts::SelectAll},
    {A::GridUnSelectAll, "GridUnSelectAll", declarations_texts::SelectNone},
};

const ActionRow& row(A Action) {
    return kActions[int(Action)];
}

} // namespace

const std::array<TFileManagerAction, kFileManagerActionCount>& FileManagerActions() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const auto all = [] {
        std::array<TFileManagerAction, kFileManagerActionCount> actions{};
        for (int i = 0; i < kFileManagerActionCount; ++i)
            actions[i] = kActions[i].Action;
        return actions;
    }();
    return all;
}

QString ActionName(TFileManagerAction Action) {
    return QString::fromLatin1(row(Action).Name);
}

QString ActionCaption(TFileManagerAction Action) {
    return text(row(Action).Caption);
}

QString ActionHint(TFileManagerAction Action, TFileManagerTab Tab) {
    using namespace declarations_texts;
    const bool files = Tab == TFileManagerTab::Declarations;
    // One text serves the four formats; only the extension filled into "|" differs.
    const auto exportHint = [files](TListFormat format) {
        return FillPlaceholders(text(files ? HintExportDeclarations : HintExportTaxpayers),
                                {ListExportExtension(format)});
    };
    switch (Action) {
    case A::GridOpen:
        return text(files ? HintOpenDeclarations : HintOpenTaxpayers);
    case A::GridDelete:
        return text(files ? HintDeleteDeclarations : HintDeleteTaxpayers);
    case A::GridZIP:
        return text(files ? HintZipDeclarations : HintZipTaxpayers);
    case A::GridExportToHTML:
        return exportHint(TListFormat::Html);
    case A::GridExportToXML:
        return exportHint(TListFormat::Xml);
    case A::GridExportToExcel:
        return exportHint(TListFormat::Excel);
    case A::GridExportToText:
        return exportHint(TListFormat::Text);
    default:
        return {};
    }
}

bool ActionEnabled(TFileManagerAction Action, const TFileManagerState& State) {
    // Comes before the switch, so busy also blocks the actions that need no rows.
    if (State.Busy)
        return false;
    const bool files = State.Tab == TFileManagerTab::Declarations;
    const int visibleRows = files ? State.DeclarationRows : State.TaxpayerRows;
    switch (Action) {
    // These need no selected row, so they run on either tab even when both lists are empty, for
    // instance at the first query.
    case A::GridReQuery:
    case A::GridSynchronize:
    case A::GridSynchronize2:
    case A::GridDownLoad:
        return true;
    case A::GridReQuery2:
    // Tied to the taxpayers list: with 5 declarations and 3 taxpayers they are off on the
    // declarations tab and on after changing tabs.
    case A::GridDetails:
        return !files && State.TaxpayerRows > 0;
    case A::GridPrint:
    case A::GridSendEMail:
        return files && State.DeclarationRows > 0;
    case A::GridOpen:
    case A::GridDelete:
    case A::GridZIP:
    case A::GridExportToHTML:
    case A::GridExportToXML:
    case A::GridExportToExcel:
    case A::GridExportToText:
    case A::GridSelectAll:
    case A::GridUnSelectAll:
        // Counts only the visible list; rows on the hidden tab do not enable anything.
        return visibleRows > 0;
    }
    // Reached only by a value without a case. The switch has no default, so compilers that warn
    // about unhandled enum values can point out a new action.
    return false;
}

} // namespace telvaran
