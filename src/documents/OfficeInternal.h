#pragma once

// The private parts of the spreadsheet layer, shared by its .cpp files.

#include "documents/OfficeUno.h"
#include "documents/SpreadsheetApplication.h"
#include "documents/SpreadsheetWorkbook.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XFormulaParser.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <map>

namespace telvaran {

struct SpreadsheetWorkbook::Impl {
    office::Reference<office::css::lang::XComponent> component;
    office::Reference<office::css::sheet::XSpreadsheetDocument> document;
    office::Reference<office::css::sheet::XFormulaParser> formulaParser; // made on first formula
    office::Reference<office::css::util::XNumberFormats> numberFormats;
    std::map<QString, sal_Int32> numberFormatKeys;
    // Known sheets, by index, and their names; dropped when this workbook changes the sheets.
    std::vector<office::Reference<office::css::sheet::XSpreadsheet>> sheets;
    office::Sequence<rtl::OUString> names;
    bool namesKnown = false;
    // Plain values of neighbouring cells of one row, written as one block (one round trip).
    int pendingSheet = -1, pendingRow = -1, pendingColumn = -1;
    office::Sequence<rtl::OUString> pending;
    sal_Int32 pendingCount = 0;
    sal_Int32 dateFormat = -1;
};

struct SpreadsheetApplication::Impl {
    OfficeOptions options;
    QString pipeName; // of the office spoken to
    office::Reference<office::css::uno::XComponentContext> remote;
    office::Reference<office::css::frame::XDesktop2> desktop;
    pid_t started = 0;
    bool attached = false;
    bool finished = false;
    bool locked = false; // holds the profile's session mutex
    // Documents made here and not handed to the user.
    std::vector<office::Reference<office::css::lang::XComponent>> own;
};

} // namespace telvaran
