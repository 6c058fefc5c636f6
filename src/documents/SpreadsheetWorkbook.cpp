/*
 * Reads and changes one office spreadsheet document through UNO, giving callers Qt types and
 * turning UNO exceptions into plain failure values. Typed values are not sent one by one: Write
 * queues neighbours of one row, and the block goes out when the run breaks or when another method
 * needs the cells up to date. That queue, the cached sheet names and sheet references, the formula
 * parser and the number format keys live in the shared Impl. Sheet changes therefore flush the
 * queue first and then drop the caches. Page setup goes through the page style a sheet names, not
 * through the sheet.
 */
#include "documents/SpreadsheetWorkbook.h"

#include "documents/HeaderFooterCodes.h"
#include "documents/OfficeInternal.h"

#include <QRegularExpression>
#include <algorithm>
#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontStrikeout.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/AddressConvention.hpp>
#include <com/sun/star/sheet/FormulaLanguage.hpp>
#include <com/sun/star/sheet/FormulaMapGroup.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XFormulaOpCodeMapper.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XHeaderFooterContent.hpp>
#include <com/sun/star/sheet/XPrintAreas.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/FilenameDisplayFormat.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XNumberFormatTypes.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <utility>

namespace telvaran {

using namespace office;
using css::uno::Any;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

Reference<css::sheet::XSpreadsheets> sheetsOf(const SpreadsheetWorkbook::Impl& d) {
    return d.document->getSheets();
}

// The names are fetched once and kept until sheetsChange drops them, which saves a call to the
// office on each lookup. Sheets added, renamed or removed by someone other than this object are
// not noticed. Callers get their own copy, so it stays usable after the cache is dropped.
Sequence<OUString> sheetNames(SpreadsheetWorkbook::Impl& d) {
    if (!d.namesKnown) {
        d.names = sheetsOf(d)->getElementNames();
        d.namesKnown = true;
    }
    return d.names;
}

// Writes the pending block of values.
void flushPending(SpreadsheetWorkbook::Impl& d);

// Before this workbook changes its sheets: pending values go to the sheets they were meant for.
void sheetsChange(SpreadsheetWorkbook::Impl& d) {
    // Pending values hold a sheet index, not a sheet. With values queued for sheet 2, removing
    // sheet 0 first would send them to the sheet that used to be number 3.
    flushPending(d);
    // Cleared only after the flush, because the flush calls sheetAt and may fill this cache again
    // with the old order.
    d.sheets.clear();
    d.namesKnown = false;
}

// Fetches the references of all sheets on first use and serves later calls from the cache. The
// index is zero-based in sheet order. A bad index throws rather than returning null, so the public
// methods report it through the same catch as an office error.
Reference<css::sheet::XSpreadsheet> sheetAt(SpreadsheetWorkbook::Impl& d, int index) {
    if (d.sheets.empty()) {
        Reference<css::container::XIndexAccess> access(sheetsOf(d), UNO_QUERY_THROW);
        const sal_Int32 count = access->getCount();
        for (sal_Int32 i = 0; i < count; ++i)
            d.sheets.emplace_back(access->getByIndex(i), UNO_QUERY_THROW);
    }
    if (index < 0 || index >= static_cast<int>(d.sheets.size()))
        throw css::uno::RuntimeException(OUString("no such sheet"));
    return d.sheets[static_cast<std::size_t>(index)];
}

// Tries candidate(first), candidate(first + 1) and so on until no existing name matches, ignoring
// case. The names are finite and the callers' candidates differ for each number, so the loop ends.
QString freeName(const Sequence<OUString>& names, const std::function<QString(int)>& candidate, int first) {
    for (int n = first;; ++n) {
        const QString name = candidate(n);
        bool used = false;
        for (const OUString& existing : names)
            used = used || qs(existing).compare(name, Qt::CaseInsensitive) == 0;
        if (!used)
            return name;
    }
}

// Points to the office's unit: 72 points are an inch, which is 2540 hundredths of a millimetre, so
// 36 points give 1270. The product is taken in long long so that it cannot overflow an int, and
// the division cuts off the fraction: 10 points give 352.
sal_Int32 hundredthsOfMm(int points) {
    return static_cast<sal_Int32>(static_cast<long long>(points) * 2540 / 72);
}

// Gives the UNO service that creates a header field. File name and file path share one service and
// are told apart later by the FileFormat property. None has no service and gives null, so a plain
// text run must be handled before calling this.
const char* fieldService(THeaderField field) {
    switch (field) {
    case THeaderField::PageNumber:
        return "com.sun.star.text.TextField.PageNumber";
    case THeaderField::PageCount:
        return "com.sun.star.text.TextField.PageCount";
    case THeaderField::SheetName:
        return "com.sun.star.text.TextField.SheetName";
    case THeaderField::Date:
        return "com.sun.star.text.TextField.Date";
    case THeaderField::Time:
        return "com.sun.star.text.TextField.Time";
    case THeaderField::FileName:
    case THeaderField::FilePath:
        return "com.sun.star.text.TextField.FileName";
    case THeaderField::None:
        break;
    }
    return nullptr;
}

// Only what the codes switched on is set, so the rest keeps the page style's formatting.
void applyHeaderFont(const Reference<css::beans::XPropertySet>& range, const THeaderFont& font) {
    if (font.bold)
        range->setPropertyValue("CharWeight", Any(css::awt::FontWeight::BOLD));
    if (font.italic)
        range->setPropertyValue("CharPosture", Any(css::awt::FontSlant_ITALIC));
    if (font.underline != 0)
        range->setPropertyValue("CharUnderline", Any(font.underline == 2 ? css::awt::FontUnderline::DOUBLE
                                                                         : css::awt::FontUnderline::SINGLE));
    if (font.strikeout)
        range->setPropertyValue("CharStrikeout", Any(css::awt::FontStrikeout::SINGLE));
    if (font.script != 0) {
        // The office's automatic raise or lowering, at its usual reduced height.
        range->setPropertyValue("CharEscapement", Any(static_cast<sal_Int16>(font.script > 0 ? 101 : -101)));
        range->setPropertyValue("CharEscapementHeight", Any(static_cast<sal_Int8>(58)));
    }
    if (!font.name.isEmpty())
        range->setPropertyValue("CharFontName", Any(ou(font.name)));
    if (font.size)
        range->setPropertyValue("CharHeight", Any(static_cast<float>(*font.size)));
    if (font.color)
        range->setPropertyValue("CharColor", Any(static_cast<sal_Int32>(*font.color)));
}

// Excel's header and footer codes as text, fields and character formatting of the office.
void writeHeaderText(const Reference<css::text::XText>& text,
                     const Reference<css::lang::XMultiServiceFactory>& factory, const QString& value) {
    // The old content is cleared first, so a given but empty text empties this part of the header.
    text->setString(OUString());
    const auto cursor = text->createTextCursor();
    for (const THeaderRun& run : ParseHeaderFooterCodes(value)) {
        // After a formatted run the cursor still spans that run. Moving it to the end makes the
        // next run follow the text instead of going in before the selection.
        cursor->gotoEnd(false);
        sal_Int16 length = 0;
        // Both branches record how many characters they added, because the formatting step below
        // finds the run by counting back from the end.
        if (run.field == THeaderField::None) {
            text->insertString(Reference<css::text::XTextRange>(cursor.get()), ou(run.text), false);
            length = static_cast<sal_Int16>(std::min<qsizetype>(run.text.size(), SAL_MAX_INT16));
        } else {
            Reference<css::beans::XPropertySet> field(
                factory->createInstance(OUString::createFromAscii(fieldService(run.field))), UNO_QUERY_THROW);
            // Without this property a path field would come out like a file name field, as both
            // use the same service.
            if (run.field == THeaderField::FilePath)
                field->setPropertyValue("FileFormat", Any(css::text::FilenameDisplayFormat::PATH));
            text->insertTextContent(Reference<css::text::XTextRange>(cursor.get()),
                                    Reference<css::text::XTextContent>(field, UNO_QUERY_THROW), false);
            length = 1; // a field is one character of the text
        }
        // A run with default formatting is left alone and keeps the look of the page style.
        if (run.font == THeaderFont{})
            continue;
        cursor->gotoEnd(false);
        // Steps back over exactly what was just inserted while extending the selection, so the
        // font reaches this run and not the ones before it. The count is a 16-bit value, hence the
        // cap on long runs above.
        cursor->goLeft(length, true);
        applyHeaderFont(Reference<css::beans::XPropertySet>(cursor, UNO_QUERY_THROW), run.font);
    }
}

// A part without a value keeps its present text, while one with an empty value is cleared. When no
// part is given the style is not touched at all. The caller switches the header or footer on
// beforehand through applyVerticalMargins.
void writeHeaderFooter(const Reference<css::beans::XPropertySet>& style,
                       const Reference<css::lang::XMultiServiceFactory>& factory, const char* property,
                       const std::optional<QString>& left, const std::optional<QString>& center,
                       const std::optional<QString>& right) {
    if (!left && !center && !right)
        return;
    const OUString name = OUString::createFromAscii(property);
    Reference<css::sheet::XHeaderFooterContent> content(style->getPropertyValue(name), UNO_QUERY_THROW);
    if (left)
        writeHeaderText(content->getLeftText(), factory, *left);
    if (center)
        writeHeaderText(content->getCenterText(), factory, *center);
    if (right)
        writeHeaderText(content->getRightText(), factory, *right);
    // The content is a copy: it takes effect when written back.
    style->setPropertyValue(name, Any(content));
}

// Excel keeps the header inside the top margin (header margin = distance of the header from
// the paper's edge); the office puts its header between its top margin and the body. The
// office's xls export writes Excel top = TopMargin + HeaderHeight, header margin = TopMargin.
void applyVerticalMargins(const Reference<css::beans::XPropertySet>& style, const char* prefix,
                          const char* marginName, const std::optional<int>& excelMargin,
                          const std::optional<int>& excelEdge, bool textGiven) {
    // Header text alone is enough to go on, since this is also where the header or footer is
    // switched on. With no margin and no text the style keeps its settings.
    if (!excelMargin && !excelEdge && !textGiven)
        return;
    // Builds the property name from the prefix, such as "Header" and "IsOn" to "HeaderIsOn", so
    // one function serves header and footer.
    const auto name = [&](const char* suffix) {
        return OUString::createFromAscii((std::string(prefix) + suffix).c_str());
    };
    const OUString margin = OUString::createFromAscii(marginName);
    bool on = false;
    style->getPropertyValue(name("IsOn")) >>= on;
    sal_Int32 officeMargin = 0;
    sal_Int32 height = 0;
    style->getPropertyValue(margin) >>= officeMargin;
    style->getPropertyValue(name("Height")) >>= height;
    // Both distances start from the present layout, so a value that is not given does not move.
    // With the header off and a top margin of 2000, text alone gives edge 762 and body 2000: the
    // header becomes 1238 high and the body stays where it was. With the header on, a margin of
    // 1000 and a height of 500 put the body at 1500.
    sal_Int32 edge = on ? officeMargin : 762; // Excel's default header margin, 0.3 inch
    sal_Int32 body = on ? officeMargin + height : officeMargin;
    if (excelEdge)
        edge = hundredthsOfMm(*excelEdge);
    if (excelMargin)
        body = hundredthsOfMm(*excelMargin);
    style->setPropertyValue(name("IsOn"), Any(true));
    // One content for left and right pages, which is why writing the right page's content alone
    // covers all pages.
    style->setPropertyValue(name("IsShared"), Any(true));
    // A dynamic height would let the office grow the header with its text and push the body away
    // from the margin asked for.
    style->setPropertyValue(name("IsDynamicHeight"), Any(false));
    style->setPropertyValue(name("BodyDistance"), Any(sal_Int32(0)));
    style->setPropertyValue(margin, Any(edge));
    // The header fills the space between edge and body. Margins of 72 and 36 points give body 2540
    // and edge 1270, so a height of 1270. When the edge lies at or beyond the body the height
    // stops at 10: a top margin of 18 points (635) with the same edge starts the body at 1280.
    style->setPropertyValue(name("Height"), Any(std::max<sal_Int32>(body - edge, 10)));
}

} // namespace

SpreadsheetWorkbook::SpreadsheetWorkbook(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
// Defaulted here, where Impl is a complete type, as unique_ptr needs it complete to delete it.
SpreadsheetWorkbook::~SpreadsheetWorkbook() = default;

// Returns -1 when the office cannot be asked, which keeps a failure apart from a real count.
int SpreadsheetWorkbook::SheetCount() const {
    try {
        return sheetNames(*d).getLength();
    } catch (const css::uno::Exception&) {
        return -1;
    }
}

// Returns the zero-based position of the first sheet with that name, or -1 both when there is none
// and when the office call fails.
int SpreadsheetWorkbook::SheetIndex(const QString& name) const {
    try {
        const auto names = sheetNames(*d);
        for (sal_Int32 i = 0; i < names.getLength(); ++i)
            if (qs(names[i]).compare(name, Qt::CaseInsensitive) == 0) // Excel's sheet names ignore case
                return i;
    } catch (const css::uno::Exception&) {
    }
    return -1;
}

// An index out of range and a failed call both give an empty name.
QString SpreadsheetWorkbook::SheetName(int index) const {
    try {
        const auto names = sheetNames(*d);
        if (index >= 0 && index < names.getLength())
            return qs(names[index]);
    } catch (const css::uno::Exception&) {
    }
    return {};
}

// The copy goes behind the last sheet, so its index is the sheet count from before the call and no
// existing index shifts. Values still queued are written first and are part of the copy.
bool SpreadsheetWorkbook::CopySheetToEnd(int index, const QString& newName) {
    try {
        const auto names = sheetNames(*d);
        if (index < 0 || index >= names.getLength())
            return false;
        const QString source = qs(names[index]);
        // Without a given name the copy is numbered from 2: "Data" becomes "Data (2)", or "Data
        // (3)" when that is taken. A given name is passed on without looking for duplicates.
        const QString target =
            !newName.isEmpty()
                ? newName
                : freeName(
                      names, [&](int n) { return QStringLiteral("%1 (%2)").arg(source).arg(n); }, 2);
        sheetsChange(*d);
        sheetsOf(*d)->copyByName(names[index], ou(target), static_cast<sal_Int16>(names.getLength()));
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

// Appends an empty sheet, whose index is the former sheet count. Without a name, numbering starts
// at the new count: in a workbook with three sheets, one of them "sheet4", "Sheet4" counts as
// taken and the new sheet is "Sheet5".
bool SpreadsheetWorkbook::AddSheet(const QString& name) {
    try {
        const auto names = sheetNames(*d);
        const QString target =
            !name.isEmpty()
                ? name
                : freeName(
                      names, [](int n) { return QStringLiteral("Sheet%1").arg(n); }, names.getLength() + 1);
        sheetsChange(*d);
        sheetsOf(*d)->insertNewByName(ou(target), static_cast<sal_Int16>(names.getLength()));
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

// Later sheets move down by one, so indexes a caller holds beyond the removed sheet must be
// adjusted.
bool SpreadsheetWorkbook::RemoveSheet(int index) {
    try {
        const auto names = sheetNames(*d);
        if (index < 0 || index >= names.getLength())
            return false;
        sheetsChange(*d);
        sheetsOf(*d)->removeByName(names[index]);
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

// Works on the document's current view; without a controller the query throws and the result is
// false. Queued values are not flushed, as switching the sheet does not depend on cell contents.
bool SpreadsheetWorkbook::ActivateSheet(int index) {
    try {
        Reference<css::frame::XModel> model(d->document, UNO_QUERY_THROW);
        Reference<css::sheet::XSpreadsheetView> view(model->getCurrentController(), UNO_QUERY_THROW);
        view->setActiveSheet(sheetAt(*d, index));
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

namespace {

// XCell's own setFormula reads the office's syntax, with semicolons between arguments. Excel's
// text is therefore parsed into tokens with Excel's English names and A1 addresses, and the tokens
// are stored in the cell.
void setFormulaInExcelSyntax(SpreadsheetWorkbook::Impl& d, const Reference<css::table::XCell>& cell,
                             const QString& formula, int sheet, int column, int row) {
    // Setting up the parser takes many calls to the office, so it is done once per workbook.
    if (!d.formulaParser.is()) {
        Reference<css::lang::XMultiServiceFactory> factory(d.document, UNO_QUERY_THROW);
        Reference<css::sheet::XFormulaParser> parser(
            factory->createInstance(OUString("com.sun.star.sheet.FormulaParser")), UNO_QUERY_THROW);
        Reference<css::sheet::XFormulaOpCodeMapper> mapper(
            factory->createInstance(OUString("com.sun.star.sheet.FormulaOpCodeMapper")), UNO_QUERY_THROW);
        // The mapper hands out its symbols in groups. The special ones and the rest are fetched
        // separately and joined below, because the parser takes a single map.
        const auto special = mapper->getAvailableMappings(css::sheet::FormulaLanguage::XL_ENGLISH,
                                                          css::sheet::FormulaMapGroup::SPECIAL);
        const auto functions = mapper->getAvailableMappings(css::sheet::FormulaLanguage::XL_ENGLISH,
                                                            css::sheet::FormulaMapGroup::ALL_EXCEPT_SPECIAL);
        Sequence<css::sheet::FormulaOpCodeMapEntry> map(special.getLength() + functions.getLength());
        std::copy(special.begin(), special.end(), map.getArray());
        std::copy(functions.begin(), functions.end(), map.getArray() + special.getLength());
        Reference<css::beans::XPropertySet> properties(parser, UNO_QUERY_THROW);
        properties->setPropertyValue(OUString("CompileEnglish"), Any(true));
        properties->setPropertyValue(OUString("FormulaConvention"),
                                     Any(css::sheet::AddressConvention::XL_A1));
        properties->setPropertyValue(OUString("OpCodeMap"), Any(map));
        // Stored only once fully configured, so a set-up that throws half-way is done anew by the
        // next formula.
        d.formulaParser = parser;
    }
    // The cell's own position is the base for relative references. A wrong address would shift
    // them once the tokens are in the cell.
    const css::table::CellAddress address(static_cast<sal_Int16>(sheet), column, row);
    const auto tokens = d.formulaParser->parseFormula(ou(formula), address);
    Reference<css::sheet::XFormulaTokens>(cell, UNO_QUERY_THROW)->setTokens(tokens);
}

// Looks in the workbook's cache first, then in the document's formats, and adds the format only
// when both miss. A format the office refuses throws before anything is cached.
sal_Int32 numberFormatKey(SpreadsheetWorkbook::Impl& d, const QString& format) {
    const auto known = d.numberFormatKeys.find(format);
    if (known != d.numberFormatKeys.end())
        return known->second;
    if (!d.numberFormats.is())
        d.numberFormats =
            Reference<css::util::XNumberFormatsSupplier>(d.document, UNO_QUERY_THROW)->getNumberFormats();
    // Excel's format strings are written in its English (US) form.
    const css::lang::Locale locale(OUString("en"), OUString("US"), OUString());
    // queryKey gives a negative key when the document has no such format, and only then is one
    // added.
    sal_Int32 key = d.numberFormats->queryKey(ou(format), locale, false);
    if (key < 0)
        key = d.numberFormats->addNew(ou(format), locale);
    d.numberFormatKeys.emplace(format, key);
    return key;
}

// The negative start value of dateFormat means that the office has not been asked yet. The empty
// locale stands for the office's default one.
sal_Int32 dateFormatKey(SpreadsheetWorkbook::Impl& d) {
    if (!d.numberFormats.is())
        d.numberFormats =
            Reference<css::util::XNumberFormatsSupplier>(d.document, UNO_QUERY_THROW)->getNumberFormats();
    // The office's own short date of its locale: what a date typed into a fresh cell gets.
    if (d.dateFormat < 0)
        d.dateFormat = Reference<css::util::XNumberFormatTypes>(d.numberFormats, UNO_QUERY_THROW)
                           ->getStandardFormat(css::util::NumberFormat::DATE, css::lang::Locale());
    return d.dateFormat;
}

} // namespace

namespace {

// Sorts the caller's vector in place, keeping each name with its value. An empty vector costs no
// call to the office.
void setSorted(const Reference<css::beans::XMultiPropertySet>& target,
               std::vector<std::pair<OUString, Any>>& values) {
    if (values.empty())
        return;
    // One round trip for all; the names must be sorted.
    std::sort(values.begin(), values.end(),
              [](const auto& a, const auto& b) { return a.first.compareTo(b.first) < 0; });
    Sequence<OUString> names(static_cast<sal_Int32>(values.size()));
    Sequence<Any> anys(static_cast<sal_Int32>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        names.getArray()[i] = values[i].first;
        anys.getArray()[i] = values[i].second;
    }
    target->setPropertyValues(names, anys);
}

// Collects values that continue one row to the right, so that a run of cells needs one call. A
// block starting at column 2 with three values takes column 5 next. Any other cell, including one
// already in the block, first sends the block and starts a new one, so the later value wins.
void queueValue(SpreadsheetWorkbook::Impl& d, int sheet, int column, int row, const QString& value) {
    if (d.pendingCount > 0 &&
        (sheet != d.pendingSheet || row != d.pendingRow || column != d.pendingColumn + d.pendingCount))
        flushPending(d);
    if (d.pendingCount == 0) {
        d.pendingSheet = sheet;
        d.pendingRow = row;
        d.pendingColumn = column;
    }
    // The sequence length is only the capacity, growing 16, 32, 64; pendingCount tells how many
    // entries are in use. The buffer is kept between blocks.
    if (d.pendingCount == d.pending.getLength())
        d.pending.realloc(std::max<sal_Int32>(16, d.pendingCount * 2));
    d.pending.getArray()[d.pendingCount++] = ou(value);
}

// Checks the shape alone, one or two digits twice and a four-digit year. 1/2/2024 matches and so
// does 99/99/2024, while 1/2/24 and 2024-01-02 do not.
bool looksLikeDate(const QString& value) {
    static const QRegularExpression date(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}$"));
    return date.match(value).hasMatch();
}

void flushPending(SpreadsheetWorkbook::Impl& d) {
    if (d.pendingCount == 0)
        return;
    const sal_Int32 count = d.pendingCount;
    // Reset before anything can throw. A block that fails is dropped instead of failing again in
    // each later call, and the error shows up in the method that flushed, not in the Write that
    // queued the value.
    d.pendingCount = 0;
    // The array must have exactly the size of the range, so the used part is copied out of the
    // larger buffer.
    Sequence<OUString> row(count);
    std::copy(d.pending.begin(), d.pending.begin() + count, row.getArray());
    Sequence<Sequence<OUString>> block(1);
    block.getArray()[0] = row;
    const auto range = sheetAt(d, d.pendingSheet)
                           ->getCellRangeByPosition(d.pendingColumn, d.pendingRow,
                                                    d.pendingColumn + count - 1, d.pendingRow);
    // Read as typed input (English): numbers and dates are recognised.
    Reference<css::sheet::XCellRangeFormula>(range, UNO_QUERY_THROW)->setFormulaArray(block);
}

} // namespace

// Works in a fixed order: merge, attributes, value, then borders and number format. Attributes go
// to the whole range, the value or formula only to its top left cell. A true result for a plain
// value can mean that it is queued, not yet in the sheet.
bool SpreadsheetWorkbook::Write(int sheetIndex, const TCellWrite& cell) {
    try {
        const auto sheet = sheetAt(*d, sheetIndex);
        const bool single = cell.column1 == cell.column2 && cell.row1 == cell.row2;
        Reference<css::table::XCellRange> range;
        Reference<css::table::XCell> first;
        if (single)
            first = sheet->getCellByPosition(cell.column1, cell.row1);
        else
            range = sheet->getCellRangeByPosition(cell.column1, cell.row1, cell.column2, cell.row2);
        const Reference<css::beans::XMultiPropertySet> target(single ? Reference<css::uno::XInterface>(first)
                                                                     : Reference<css::uno::XInterface>(range),
                                                              UNO_QUERY_THROW);
        // Merging needs a real range: for a single cell range is null, the query throws and the
        // write returns false.
        if (cell.merge)
            Reference<css::util::XMergeable>(range, UNO_QUERY_THROW)->merge(true);

        std::vector<std::pair<OUString, Any>> attributes;
        const auto add = [&](const char* name, Any value) {
            attributes.emplace_back(OUString::createFromAscii(name), std::move(value));
        };
        if (cell.align) {
            const auto justify = *cell.align == THorizontalAlign::Left ? css::table::CellHoriJustify_LEFT
                                 : *cell.align == THorizontalAlign::Center
                                     ? css::table::CellHoriJustify_CENTER
                                     : css::table::CellHoriJustify_RIGHT;
            add("HoriJustify", Any(justify));
        }
        if (cell.fontColor)
            add("CharColor", Any(sal_Int32(*cell.fontColor)));
        if (cell.fillColor) {
            add("CellBackColor", Any(sal_Int32(*cell.fillColor)));
            add("IsCellBackgroundTransparent", Any(false));
        }
        if (!cell.fontName.isEmpty())
            add("CharFontName", Any(ou(cell.fontName)));
        // Bit flags: 1 is bold, 2 italic, 4 underline, so 5 gives bold and underlined. A bit that
        // is not set leaves the cell's present style as it is and does not switch it off.
        if (cell.fontStyle) {
            if (*cell.fontStyle & 1)
                add("CharWeight", Any(css::awt::FontWeight::BOLD));
            if (*cell.fontStyle & 2)
                add("CharPosture", Any(css::awt::FontSlant_ITALIC));
            if (*cell.fontStyle & 4)
                add("CharUnderline", Any(sal_Int16(css::awt::FontUnderline::SINGLE)));
        }
        if (cell.fontSize)
            add("CharHeight", Any(float(*cell.fontSize)));
        const bool formula = cell.value.startsWith(u'=');
        // Typed input gives a date its value but, over the API, not a date format: the cell gets
        // the office's short date first, as a date typed into a fresh cell would.
        if (!formula && looksLikeDate(cell.value))
            add("NumberFormat", Any(dateFormatKey(*d)));
        setSorted(target, attributes);

        if (formula) {
            flushPending(*d); // an earlier value of the same cell must not overwrite the formula
            // For a range no cell was fetched above, so the top left one is taken now.
            if (!first.is())
                first = sheet->getCellByPosition(cell.column1, cell.row1);
            setFormulaInExcelSyntax(*d, first, cell.value, sheetIndex, cell.column1, cell.row1);
        } else if (!cell.value.isEmpty()) {
            // Reached only with text in the value; an empty one leaves the cell's present content
            // and applies just the formatting.
            queueValue(*d, sheetIndex, cell.column1, cell.row1, cell.value);
        }

        std::vector<std::pair<OUString, Any>> after;
        if (cell.borders) {
            css::table::BorderLine2 line;
            // Without a colour the border is 0, which is black.
            line.Color = cell.borderColor.value_or(0);
            line.LineStyle = css::table::BorderLineStyle::SOLID;
            line.LineWidth = cell.borderThick ? 88 : 26; // 2.5 pt, 0.75 pt
            line.OuterLineWidth = line.LineWidth;
            for (const char* side : {"BottomBorder", "LeftBorder", "RightBorder", "TopBorder"})
                after.emplace_back(OUString::createFromAscii(side), Any(line));
        }
        if (!cell.numberFormat.isEmpty()) {
            // This also ends the current block, so cells with their own number format are sent
            // singly. Runs of plain values without a format are what the queue speeds up.
            flushPending(*d); // the format follows the value, as the input was read without it
            after.emplace_back(OUString("NumberFormat"), Any(numberFormatKey(*d, cell.numberFormat)));
        }
        setSorted(target, after);
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

// Writes a rectangle in one call, with the given column and row as its top left corner. It sets no
// formats, so a date does not get the date format Write adds. Text starting with "=" is read in
// the office's own syntax, not Excel's as in Write. No rows, or rows without values, count as
// success.
bool SpreadsheetWorkbook::WriteBlock(int sheetIndex, int column, int row,
                                     const std::vector<QStringList>& rows) {
    if (rows.empty())
        return true;
    try {
        // Values queued earlier must reach the sheet before the block; otherwise a later flush
        // could overwrite cells the block has just filled.
        flushPending(*d);
        int width = 0;
        for (const QStringList& values : rows)
            width = std::max(width, static_cast<int>(values.size()));
        if (width == 0)
            return true;
        Sequence<Sequence<OUString>> data(static_cast<sal_Int32>(rows.size()));
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The office wants a full rectangle, so short rows are padded with empty texts. Rows
            // of three and one values give a width of 3, and the second row's last two cells are
            // written as empty.
            Sequence<OUString> line(width);
            for (int c = 0; c < rows[r].size(); ++c)
                line.getArray()[c] = ou(rows[r][c]);
            data.getArray()[r] = line;
        }
        const auto range = sheetAt(*d, sheetIndex)
                               ->getCellRangeByPosition(column, row, column + width - 1,
                                                        row + static_cast<int>(rows.size()) - 1);
        Reference<css::sheet::XCellRangeFormula>(range, UNO_QUERY_THROW)->setFormulaArray(data);
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

// Holds back repainting of the views while many cells change. Locks are counted by the model, so
// each call with true needs one with false before the views update again.
void SpreadsheetWorkbook::LockUpdates(bool locked) {
    try {
        flushPending(*d);
        Reference<css::frame::XModel> model(d->document, UNO_QUERY_THROW);
        if (locked)
            model->lockControllers();
        else
            model->unlockControllers();
    } catch (const css::uno::Exception&) {
    }
}

// The settings land in the page style named by the sheet, so every sheet using the same style
// changes with it. Values that are not given stay as they are, except for the paper size. A
// failure half-way leaves the settings already made.
bool SpreadsheetWorkbook::ApplyPageSetup(int sheetIndex, const TPageSetup& setup) {
    try {
        flushPending(*d);
        const auto sheet = sheetAt(*d, sheetIndex);
        OUString styleName;
        Reference<css::beans::XPropertySet>(sheet, UNO_QUERY_THROW)
            ->getPropertyValue(OUString("PageStyle")) >>= styleName;
        Reference<css::style::XStyleFamiliesSupplier> families(d->document, UNO_QUERY_THROW);
        Reference<css::container::XNameAccess> pageStyles(
            families->getStyleFamilies()->getByName(OUString("PageStyles")), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> style(pageStyles->getByName(styleName), UNO_QUERY_THROW);
        Reference<css::lang::XMultiServiceFactory> factory(d->document, UNO_QUERY_THROW);

        bool landscape = false;
        style->getPropertyValue(OUString("IsLandscape")) >>= landscape;
        if (setup.landscape)
            landscape = *setup.landscape;
        // The office does not swap the paper size with the orientation itself.
        style->setPropertyValue(OUString("IsLandscape"), Any(landscape));
        // The paper is A4 in hundredths of a millimetre, 210 by 297 mm, with the sides swapped for
        // landscape. It is set on each call, even when no orientation is given.
        style->setPropertyValue(OUString("Size"),
                                Any(landscape ? css::awt::Size(29700, 21000) : css::awt::Size(21000, 29700)));

        const bool headerText = setup.headerLeft || setup.headerCenter || setup.headerRight;
        const bool footerText = setup.footerLeft || setup.footerCenter || setup.footerRight;
        // Margins come before the texts, because this step switches the header and footer on.
        applyVerticalMargins(style, "Header", "TopMargin", setup.top, setup.header, headerText);
        applyVerticalMargins(style, "Footer", "BottomMargin", setup.bottom, setup.footer, footerText);
        if (setup.left)
            style->setPropertyValue(OUString("LeftMargin"), Any(hundredthsOfMm(*setup.left)));
        if (setup.right)
            style->setPropertyValue(OUString("RightMargin"), Any(hundredthsOfMm(*setup.right)));
        writeHeaderFooter(style, factory, "RightPageHeaderContent", setup.headerLeft, setup.headerCenter,
                          setup.headerRight);
        writeHeaderFooter(style, factory, "RightPageFooterContent", setup.footerLeft, setup.footerCenter,
                          setup.footerRight);

        // The set-up counts rows from 1 and the office from 0, so title rows 1 to 2 become 0 to 1.
        // A first row of 0, or a last row before the first, leaves the present title rows alone.
        if (setup.titleRowFirst > 0 && setup.titleRowLast >= setup.titleRowFirst) {
            Reference<css::sheet::XPrintAreas> areas(sheet, UNO_QUERY_THROW);
            areas->setTitleRows(css::table::CellRangeAddress(
                static_cast<sal_Int16>(sheetIndex), 0, setup.titleRowFirst - 1, 0, setup.titleRowLast - 1));
            areas->setPrintTitleRows(true);
        }
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

// The format is Excel's binary xls, whatever extension the path has, and an existing file is
// replaced. Queued values are flushed first, or they would be missing from the file. storeAsURL
// also makes this path the document's own location.
bool SpreadsheetWorkbook::SaveAs(const QString& nativePath) {
    try {
        flushPending(*d);
        Reference<css::frame::XStorable> storable(d->document, UNO_QUERY_THROW);
        storable->storeAsURL(FileUrl(nativePath),
                             Args({PV("FilterName", OUString("MS Excel 97")), PV("Overwrite", true)}));
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

// Brings the document to the user at cell A1 of the first sheet. It needs a document with a
// controller; without one the result is false.
bool SpreadsheetWorkbook::Show() {
    try {
        flushPending(*d);
        Reference<css::frame::XModel> model(d->document, UNO_QUERY_THROW);
        const auto controller = model->getCurrentController();
        Reference<css::sheet::XSpreadsheetView> view(controller, UNO_QUERY_THROW);
        const auto first = sheetAt(*d, 0);
        // The sheet is activated before its cell is selected, so that the selection lands in the
        // sheet on view.
        view->setActiveSheet(first);
        Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)
            ->select(Any(first->getCellRangeByPosition(0, 0, 0, 0)));
        const auto frame = controller->getFrame();
        const auto window = frame->getContainerWindow();
        window->setVisible(true);
        Reference<css::awt::XTopWindow2> top(window, UNO_QUERY);
        // Maximising and raising are extras: a window without this interface is still shown and
        // counts as success.
        if (top.is()) {
            top->setIsMaximized(true);
            top->toFront();
        }
        frame->activate();
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

bool SpreadsheetWorkbook::Close() {
    try {
        flushPending(*d);
        // With true, whoever objects to the closing takes over the duty to close the document
        // later. The objection arrives as an exception, so the result is false although the
        // document may still close.
        Reference<css::util::XCloseable>(d->component, UNO_QUERY_THROW)->close(true);
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

} // namespace telvaran

namespace telvaran {

using namespace office;
using css::uno::Any;
using css::uno::UNO_QUERY_THROW;

namespace {

// Reduces a UNO value to what Qt code can compare: whole numbers become qlonglong, floating ones
// double. Border lines become a map of colour and width, sizes a QSize. Other types give an
// invalid QVariant.
QVariant toVariant(const Any& value) {
    switch (value.getValueTypeClass()) {
    case css::uno::TypeClass_BOOLEAN:
        return value.get<bool>();
    case css::uno::TypeClass_BYTE:
    case css::uno::TypeClass_SHORT:
    case css::uno::TypeClass_UNSIGNED_SHORT:
    case css::uno::TypeClass_LONG:
    case css::uno::TypeClass_UNSIGNED_LONG:
    case css::uno::TypeClass_HYPER:
        return static_cast<qlonglong>(value.get<sal_Int64>());
    case css::uno::TypeClass_ENUM:
        // A UNO enum is held as a 32-bit number but cannot be extracted as an integer, so it is
        // read from the value's memory.
        return static_cast<qlonglong>(*static_cast<const sal_Int32*>(value.getValue()));
    case css::uno::TypeClass_FLOAT:
    case css::uno::TypeClass_DOUBLE:
        return value.get<double>();
    case css::uno::TypeClass_STRING:
        return qs(value.get<OUString>());
    default:
        break;
    }
    // Structs share one type class and cannot be told apart in the switch, so each known one is
    // tried by extraction.
    css::table::BorderLine2 line;
    if (value >>= line)
        return QVariantMap{{QStringLiteral("Color"), static_cast<int>(line.Color)},
                           {QStringLiteral("LineWidth"), static_cast<int>(line.LineWidth)}};
    css::awt::Size size;
    if (value >>= size)
        return QSize(size.Width, size.Height);
    return {};
}

// Goes from the sheet to the name of its page style and from there to the style in the document.
// Errors are thrown to the caller, which turns them into its empty result.
Reference<css::beans::XPropertySet> pageStyleOf(SpreadsheetWorkbook::Impl& d, int sheet) {
    OUString styleName;
    Reference<css::beans::XPropertySet>(sheetAt(d, sheet), UNO_QUERY_THROW)
        ->getPropertyValue(OUString("PageStyle")) >>= styleName;
    Reference<css::style::XStyleFamiliesSupplier> families(d.document, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> styles(
        families->getStyleFamilies()->getByName(OUString("PageStyles")), UNO_QUERY_THROW);
    return Reference<css::beans::XPropertySet>(styles->getByName(styleName), UNO_QUERY_THROW);
}

} // namespace

// Gives the text as the cell shows it, with its number format applied. Though const, this and the
// other cell readers may write to the document, because queued values must be in the sheet before
// it is read.
QString SpreadsheetWorkbook::CellText(int sheet, int column, int row) const {
    try {
        flushPending(*d);
        return qs(
            Reference<css::text::XText>(sheetAt(*d, sheet)->getCellByPosition(column, row), UNO_QUERY_THROW)
                ->getString());
    } catch (const css::uno::Exception&) {
        return {};
    }
}

// Gives the number behind the display, for a date its serial number. Text, an empty cell and a
// failed call all give 0, so CellText is needed to tell them apart.
double SpreadsheetWorkbook::CellValue(int sheet, int column, int row) const {
    try {
        flushPending(*d);
        return sheetAt(*d, sheet)->getCellByPosition(column, row)->getValue();
    } catch (const css::uno::Exception&) {
        return 0;
    }
}

// A formula comes back in the office's own English syntax, so it can differ from the Excel text
// given to Write. A cell without a formula gives its content as text.
QString SpreadsheetWorkbook::CellFormula(int sheet, int column, int row) const {
    try {
        flushPending(*d);
        return qs(sheetAt(*d, sheet)->getCellByPosition(column, row)->getFormula());
    } catch (const css::uno::Exception&) {
        return {};
    }
}

// No flush is needed, as Write merges at once and only values wait in the queue.
bool SpreadsheetWorkbook::IsMerged(int sheet, int column1, int row1, int column2, int row2) const {
    try {
        return Reference<css::util::XMergeable>(
                   sheetAt(*d, sheet)->getCellRangeByPosition(column1, row1, column2, row2), UNO_QUERY_THROW)
            ->getIsMerged();
    } catch (const css::uno::Exception&) {
        return false;
    }
}

QString SpreadsheetWorkbook::NumberFormat(int sheet, int column, int row) const {
    try {
        flushPending(*d);
        // The cell stores only a key; the format text is looked up under it in the document's
        // formats.
        sal_Int32 key = 0;
        Reference<css::beans::XPropertySet>(sheetAt(*d, sheet)->getCellByPosition(column, row),
                                            UNO_QUERY_THROW)
            ->getPropertyValue(OUString("NumberFormat")) >>= key;
        const auto formats =
            Reference<css::util::XNumberFormatsSupplier>(d->document, UNO_QUERY_THROW)->getNumberFormats();
        OUString format;
        formats->getByKey(key)->getPropertyValue(OUString("FormatString")) >>= format;
        return qs(format);
    } catch (const css::uno::Exception&) {
        return {};
    }
}

// The name is a UNO property name such as "CharWeight". An unknown name, a failed call and a type
// toVariant does not cover all give an invalid QVariant.
QVariant SpreadsheetWorkbook::CellProperty(int sheet, int column, int row, const QString& name) const {
    try {
        flushPending(*d);
        return toVariant(Reference<css::beans::XPropertySet>(
                             sheetAt(*d, sheet)->getCellByPosition(column, row), UNO_QUERY_THROW)
                             ->getPropertyValue(ou(name)));
    } catch (const css::uno::Exception&) {
        return {};
    }
}

// Reads from the page style, so lengths come in hundredths of a millimetre, not in the points
// ApplyPageSetup takes.
QVariant SpreadsheetWorkbook::PageProperty(int sheet, const QString& name) const {
    try {
        return toVariant(pageStyleOf(*d, sheet)->getPropertyValue(ou(name)));
    } catch (const css::uno::Exception&) {
        return {};
    }
}

// Returns left, centre and right in that order, or an empty list on failure. These are plain texts
// without the formatting, so they need not equal the coded strings that were set.
QStringList SpreadsheetWorkbook::HeaderFooterTexts(int sheet, bool footer) const {
    try {
        Reference<css::sheet::XHeaderFooterContent> content(
            pageStyleOf(*d, sheet)->getPropertyValue(
                OUString(footer ? "RightPageFooterContent" : "RightPageHeaderContent")),
            UNO_QUERY_THROW);
        return {qs(content->getLeftText()->getString()), qs(content->getCenterText()->getString()),
                qs(content->getRightText()->getString())};
    } catch (const css::uno::Exception&) {
        return {};
    }
}

// Reverses the conversion in ApplyPageSetup: office rows 0 to 1 come back as 1 to 2. The pair 0, 0
// means that no title rows are printed or that the call failed.
std::pair<int, int> SpreadsheetWorkbook::TitleRows(int sheet) const {
    try {
        Reference<css::sheet::XPrintAreas> areas(sheetAt(*d, sheet), UNO_QUERY_THROW);
        if (!areas->getPrintTitleRows())
            return {0, 0};
        const auto rows = areas->getTitleRows();
        return {rows.StartRow + 1, rows.EndRow + 1};
    } catch (const css::uno::Exception&) {
        return {0, 0};
    }
}

} // namespace telvaran
