/*
 * Drives the template designer and the values dialog by calling their handlers directly, then
 * checks the trees, the row model, the written files and the logged messages. Each designer test
 * gets a new four-row template on disk and a designer loaded from it, while one workbook is shared
 * by the whole suite. Data runs from the template file through FormShow into Model.Rows and the
 * source tree, and on ButtonOkExecute back to the file. File names have to be set before FormShow,
 * which loads from them. An environment variable answers the questions, so a run does not wait for
 * a user.
 */
#include "documents/ui/TemplateDialogs.h"

#include "WorkbookMaker.h"
#include "support/ProgramFolder.h"
#include "support/TempDir.h"
#include "support/qt/NotifyLog.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

// The designer over a template and a workbook of the office suite, offscreen; questions answer
// themselves through TELVARAN_DIALOGS.
class TemplateDesignerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // "Ana" and "Alt" have two columns each and become tree nodes; "Tek" has one and is there
        // to be left out. The tree shows the names with a "$" added.
        const std::vector<test::Sheet> sheets{{QStringLiteral("Ana"), {{"Id", "Ad"}, {1, "a"}}},
                                              {QStringLiteral("Alt"), {{"Id", "Cocuk"}, {1, "b"}}},
                                              {QStringLiteral("Tek"), {{"Yalniz"}, {"c"}}}};
        workbook.Make(sheets);
    }
    static void TearDownTestSuite() {
        workbook.Release();
    }
    void SetUp() override {
        REQUIRE_SUITE_WORKBOOK(workbook);
        // The template has to be on disk before FormShow runs, because the designer fills its rows
        // from the file.
        ASSERT_TRUE(SaveTemplate(templateFile, rows(), CodePage::Cp1254));
        // The designer is a member of the fixture, not a heap object, so Qt must not delete it
        // when a test closes the window.
        designer.setAttribute(Qt::WA_DeleteOnClose, false);
        designer.TemplateFileName = templateFile;
        designer.ExcelFileName = workbook.pathText();
        designer.FormShow();
    }

    // One section and three fields below it: the fields carry 1 as parent, the section -1. Rows 1
    // and 2 share the column Ana$.Id on purpose, and row 3 has no mapping, so tests have a shared,
    // a used and a free case to work with.
    static std::vector<TemplateRow> rows() {
        return {{1, QStringLiteral("Kisi"), {}, {}, true, -1, 0},
                {2, {}, QStringLiteral("Id"), QStringLiteral("Ana$.Id"), false, 1, 0},
                {3, {}, QStringLiteral("No"), QStringLiteral("Ana$.Id"), false, 1, 0},
                {4, {}, QStringLiteral("Ad"), {}, false, 1, 0}};
    }

    // Finds a column by its sheet's text and its own. Top-level nodes are passed over because they
    // have no parent, so a sheet is not taken for a column; nullptr means no match.
    QTreeWidgetItem* column(const char* sheet, const char* name) const {
        for (QTreeWidgetItemIterator it(designer.cxTreeListDstFields); *it; ++it)
            if ((*it)->parent() && (*it)->parent()->text(0) == QLatin1String(sheet) &&
                (*it)->text(0) == QLatin1String(name))
                return *it;
        return nullptr;
    }
    // A column that some row maps to is drawn in light grey, and that colour is the only sign read
    // here. The column must exist, as the result of the search is used directly.
    bool marked(const char* sheet, const char* name) const {
        return column(sheet, name)->foreground(0).color() == QColor(0xC0, 0xC0, 0xC0);
    }

    // Static because building a workbook per test is not needed: the suite makes it once and
    // releases it at the end.
    static test::SuiteWorkbook workbook;
    test::TempDir local;
    QString templateFile = QString::fromStdString((local / "Sablon.Tpl").string());
    // Declared before the designer, as is the program folder, so both are in force while the
    // designer is constructed and still there when it is destroyed.
    test::EnvGuard answers{"TELVARAN_DIALOGS", "yes"};
    test::ProgramFolder program; // the windows keep their places beside the program
    TDialogTelvaranPUBAktarimTemplate designer;
};

test::SuiteWorkbook TemplateDesignerTest::workbook;

TEST_F(TemplateDesignerTest, TreesFromTheTemplateAndTheWorkbook) {
    EXPECT_EQ(designer.windowTitle(), QStringLiteral("Şablon Düzenleyici (") + templateFile + u')');
    ASSERT_EQ(designer.cxDBTreeListSrcFields->topLevelItemCount(), 1);
    // The three fields hang under the single section, since their parent number is the section's
    // 1.
    EXPECT_EQ(designer.cxDBTreeListSrcFields->topLevelItem(0)->childCount(), 3);
    // Sheets with a single column are not offered.
    ASSERT_EQ(designer.cxTreeListDstFields->topLevelItemCount(), 2);
    EXPECT_EQ(designer.cxTreeListDstFields->topLevelItem(0)->text(0), QStringLiteral("Ana$"));
    EXPECT_EQ(designer.cxTreeListDstFields->topLevelItem(1)->text(0), QStringLiteral("Alt$"));
    // Id is the target of two template rows and Ad of none, which gives one marked and one
    // unmarked column.
    EXPECT_TRUE(marked("Ana$", "Id"));
    EXPECT_FALSE(marked("Ana$", "Ad"));
}

TEST_F(TemplateDesignerTest, DropsRefusedOnSectionsAndForSheetNodes) {
    // Row 0 is the section, which takes no mapping even when the dropped item is a proper column.
    EXPECT_FALSE(designer.DropOnto(0, column("Ana$", "Ad")));
    // Row 3 could take a mapping, but a sheet node names no column.
    EXPECT_FALSE(designer.DropOnto(3, designer.cxTreeListDstFields->topLevelItem(0)));
    EXPECT_FALSE(designer.Model.Modified);
    EXPECT_TRUE(designer.DropOnto(3, column("Alt$", "Cocuk")));
    // The mapping is stored as sheet text, a dot and column text: "Alt$" and "Cocuk" give
    // "Alt$.Cocuk".
    EXPECT_EQ(designer.Model.Rows[3].DstFieldName, QStringLiteral("Alt$.Cocuk"));
    EXPECT_TRUE(marked("Alt$", "Cocuk"));
}

TEST_F(TemplateDesignerTest, ClearingASharedMappingKeepsTheColumnMarked) {
    // The clear command works on the current item, so the row is selected first. Row 2 still maps
    // to Ana$.Id after this, and the grey may go only with the last row that uses the column.
    designer.cxDBTreeListSrcFields->setCurrentItem(designer.ItemOfRow(1));
    designer.SourceFieldsClearExecute();
    EXPECT_TRUE(designer.Model.Rows[1].DstFieldName.isEmpty());
    EXPECT_TRUE(marked("Ana$", "Id"));
    designer.cxDBTreeListSrcFields->setCurrentItem(designer.ItemOfRow(2));
    designer.SourceFieldsClearExecute();
    EXPECT_FALSE(marked("Ana$", "Id"));
}

TEST_F(TemplateDesignerTest, InPlaceEditsReachTheRowsAndTheMappingStaysReadOnly) {
    // Text column 3 shows the mapping. A text set there is put back from the row and does not
    // count as a change.
    designer.ItemOfRow(1)->setText(3, QStringLiteral("Alt$.Cocuk"));
    EXPECT_EQ(designer.ItemOfRow(1)->text(3), QStringLiteral("Ana$.Id"));
    EXPECT_FALSE(designer.Model.Modified);
    // The name is edited before the number. Changing the number from 4 to 0 moves the row from
    // index 3 to index 0, after which ItemOfRow(3) would be a different row.
    designer.ItemOfRow(3)->setText(2, QStringLiteral("AdSoyad"));
    designer.ItemOfRow(3)->setText(0, QStringLiteral("0"));
    EXPECT_TRUE(designer.Model.Modified);
    EXPECT_EQ(designer.Model.Rows[0].SrcFieldName, QStringLiteral("AdSoyad"));
    // Work the edits left to the event loop has to run before the tree is looked at. The edited
    // row now stands before its own section in Model.Rows, and yet must be that section's first
    // child.
    QCoreApplication::processEvents();
    // Order 0 with parent 1 still hangs under the section.
    EXPECT_EQ(designer.RowOf(designer.cxDBTreeListSrcFields->topLevelItem(0)->child(0)), 0);
}

TEST_F(TemplateDesignerTest, ThePlaceIsKeptInTheProgramFolderOfTheTest) {
    // The place is written in the course of showing and closing the window, under a section named
    // after the dialog's class.
    designer.show();
    designer.close();
    EXPECT_NE(test::readFileBytes(program.path() / "Telvaran.Ini").find("[TDialogTelvaranPUBAktarimTemplate]"),
              std::string::npos);
}

TEST_F(TemplateDesignerTest, RenamingASheetThroughTheDialog) {
    // Has to be queued before the call below, which blocks in the modal dialog; the timer then
    // fires inside the dialog's own event loop and can fill it in and accept it.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TDialogTelvaranPageReName*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Both mapped rows use Ana$, so the list of old names holds that sheet once.
        EXPECT_EQ(dialog->cxComboBoxOld->count(), 1);
        dialog->cxComboBoxNew->setCurrentText(QStringLiteral("Alt$"));
        dialog->accept();
    });
    designer.TemplatePageReNameExecute();
    // Only the part before the dot is replaced, and in each row that used the sheet: "Ana$.Id"
    // becomes "Alt$.Id" twice.
    EXPECT_EQ(designer.Model.Rows[1].DstFieldName, QStringLiteral("Alt$.Id"));
    EXPECT_EQ(designer.Model.Rows[2].DstFieldName, QStringLiteral("Alt$.Id"));
    EXPECT_TRUE(designer.Model.Modified);
}

TEST_F(TemplateDesignerTest, SavingWritesTheTemplateAndCancellingAsksFirst) {
    // The added row makes the model differ from the file, which is what makes cancelling ask.
    designer.SourceFieldsAddExecute();
    {
        // Answers "no" inside this block, so cancelling must leave the window open with its work;
        // the save below runs outside it.
        test::EnvGuard no{"TELVARAN_DIALOGS", "no"};
        designer.show();
        designer.ButtonCancelExecute();
        EXPECT_TRUE(designer.isVisible());
    }
    designer.ButtonOkExecute();
    const auto saved = LoadTemplate(templateFile, CodePage::Cp1254);
    ASSERT_TRUE(saved.has_value());
    // Four rows from the fixture and the added one, which carries the order 9999 and so comes
    // last.
    ASSERT_EQ(saved->size(), 5u);
    EXPECT_EQ(saved->back().Order, 9999);
}

TEST_F(TemplateDesignerTest, RowsWhoseParentsPointAtEachOtherAreShownAtTheTop) {
    // Following the parents from either row would go round without end. The two rows of the ring
    // are therefore expected at the top, while rows 2 and 3 keep parent 1 and stay below "Kisi";
    // no row may vanish from the tree.
    designer.Model.Rows[0].ParentId = 2; // "Kisi" under "Id", which is under "Kisi"
    designer.Refresh();
    ASSERT_EQ(designer.cxDBTreeListSrcFields->topLevelItemCount(), 2);
    EXPECT_EQ(designer.RowOf(designer.cxDBTreeListSrcFields->topLevelItem(0)), 0);
    EXPECT_EQ(designer.RowOf(designer.cxDBTreeListSrcFields->topLevelItem(1)), 1);
    for (int row = 0; row < 4; ++row)
        EXPECT_NE(designer.ItemOfRow(row), nullptr) << row;
}

// The notify log of one test with the messages answering themselves, and paths in a folder that
// is not there.
class DialogLog {
public:
    QStringList dialogs() const { return test::NotifyLogDialogs(fDir / "notify.log"); }
    // The folder "yok" is not created, so writing a file at this path fails.
    QString gone(const char* name) const { return QString::fromStdString((fDir / "yok" / name).string()); }

private:
    // Must stay the first member: the log's path below is built from it during construction.
    test::TempDir fDir;
    test::EnvGuard fLog{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    test::EnvGuard fAnswers{"TELVARAN_DIALOGS", "yes"};
};

TEST_F(TemplateDesignerTest, ASaveThatFailsKeepsTheWorkOnScreen) {
    DialogLog log;
    designer.SourceFieldsAddExecute();
    designer.show();
    // Changed only after FormShow has loaded the real template, so just the save meets the missing
    // folder.
    designer.TemplateFileName = log.gone("Sablon.Tpl");
    designer.ButtonOkExecute();
    EXPECT_TRUE(designer.isVisible());
    EXPECT_TRUE(designer.Model.Modified);
    EXPECT_EQ(designer.Model.Rows.size(), 5u);
    // Comparing the whole list also proves that one message was shown and nothing else was asked.
    EXPECT_EQ(log.dialogs(), QStringList{QStringLiteral("error|Dosya oluşturulamadı (") +
                                         log.gone("Sablon.Tpl") + QStringLiteral(") !")});
}

TEST_F(TemplateDesignerTest, ATemplateNotYetWrittenStartsWithTheFirstRecord) {
    designer.TemplateFileName = QString::fromStdString((local / "Yeni.Tpl").string());
    designer.FormShow();
    ASSERT_EQ(designer.Model.Rows.size(), 1u);
    EXPECT_EQ(designer.Model.Rows[0].RecId, 1);
    // The record put in for a missing file is not a change by the user.
    EXPECT_FALSE(designer.Model.Modified);
}

TEST(TemplateValuesDialog, ASaveThatFailsKeepsTheWindowOpen) {
    DialogLog log;
    TDialogTelvaranValues dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.RecNo = 1;
    dialog.FileName = log.gone("Sablon.Val");
    dialog.FormShow();
    dialog.show();
    // The values file does not exist, so FormShow has supplied one empty row and these cells are
    // there to be written.
    dialog.cxGridValues->item(0, 0)->setText(QStringLiteral("E"));
    dialog.cxGridValues->item(0, 1)->setText(QStringLiteral("Evet"));
    dialog.ButtonOkExecute();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.cxGridValues->item(0, 1)->text(), QStringLiteral("Evet"));
    EXPECT_EQ(log.dialogs(), QStringList{QStringLiteral("error|Dosya oluşturulamadı (") +
                                         log.gone("Sablon.Val") + QStringLiteral(") !")});
}

TEST(TemplateValuesDialog, SavingOneRowKeepsTheOtherRowsTranslations) {
    test::TempDir dir;
    const QString file = QString::fromStdString((dir / "Sablon.Val").string());
    // Row 2 lies between the two entries of row 1, so the test also shows the order after saving.
    ASSERT_TRUE(SaveValues(file,
                           {{1, QStringLiteral("E"), QStringLiteral("Evet")},
                            {2, QStringLiteral("K"), QStringLiteral("Kadın")},
                            {1, QStringLiteral("H"), QStringLiteral("Hayır")}},
                           CodePage::Cp1254));
    TDialogTelvaranValues dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.RecNo = 2;
    dialog.FileName = file;
    dialog.FormShow();
    // Only entries whose number equals RecNo are shown: one of the three.
    ASSERT_EQ(dialog.cxGridValues->rowCount(), 1);
    EXPECT_EQ(dialog.cxGridValues->item(0, 1)->text(), QStringLiteral("Kadın"));
    dialog.cxGridValues->item(0, 1)->setText(QStringLiteral("Bayan"));
    dialog.InsertRow();
    dialog.cxGridValues->item(1, 0)->setText(QStringLiteral("E"));
    dialog.cxGridValues->item(1, 1)->setText(QStringLiteral("Erkek"));
    dialog.ButtonOkExecute();
    // Saving keeps the entries of other rows in their old order and puts the dialog's own after
    // them: E and H of row 1 first, then the edited K and the new E of row 2.
    EXPECT_EQ(LoadValues(file, CodePage::Cp1254),
              (std::vector<ValueRow>{{1, QStringLiteral("E"), QStringLiteral("Evet")},
                                     {1, QStringLiteral("H"), QStringLiteral("Hayır")},
                                     {2, QStringLiteral("K"), QStringLiteral("Bayan")},
                                     {2, QStringLiteral("E"), QStringLiteral("Erkek")}}));
}

// A missing file is not an error; the grid offers a row to type in.
TEST(TemplateValuesDialog, MissingFileStartsWithOneEmptyRow) {
    test::TempDir dir;
    TDialogTelvaranValues dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.RecNo = 1;
    dialog.FileName = QString::fromStdString((dir / "Yok.Val").string());
    dialog.FormShow();
    EXPECT_EQ(dialog.cxGridValues->rowCount(), 1);
}

} // namespace
} // namespace telvaran
