// The thin windows over the selection model and the drive question.
#include "declarations/SelectFilesModel.h"
#include "declarations/ui/DialogTelvaranAskBDP.h"
#include "declarations/ui/DialogTelvaranSelectFiles.h"

#include "DeclarationXml.h"
#include "support/TempDir.h"

#include "../../framework/ui/WidgetTestUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;

// Drives two dialogs through their widgets and keys and then looks at what they leave behind. The
// file selection window sits on a TSelectFilesModel: ticks made in the grid land in the model's
// rows, and F4 removes both the row and its file on disk. The drive window takes a request and is
// read back through Answer() after it closes. The fixture writes two declarations to a temporary
// folder and lists them in the same order, so grid row 0 is the FORMBA file and row 1 the KDV1
// file.
class SelectFilesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::DeclarationXml ba;
        ba.kodVer = "FORMBA_12";
        ba.ozel = "<genelToplam>10</genelToplam>";
        add("034252_1111111111_FORMBA_12_01102018-31102018.xml", ba);
        test::DeclarationXml kdv;
        kdv.ozel = "<odenmesiGerekenKDV>5</odenmesiGerekenKDV>";
        add("034252_2222222222_KDV1_42_01102018-31102018.xml", kdv);
    }
    void add(const std::string& name, const test::DeclarationXml& xml) {
        fDir.write("EByn/" + name, xml.bytes());
        fFiles.append({true, QString::fromStdString(name)});
    }
    QString folder() const { return QString::fromStdString((fDir / "EByn").string()); }
    test::TempDir fDir;
    TSelectFiles fFiles;
};

TEST_F(SelectFilesWindow, ShowsTheRowsAndTicksIntoTheModel) {
    TSelectFilesModel model(folder(), fFiles, {});
    TDialogTelvaranSelectFiles window(model);
    // The window lives on the stack, so it must not delete itself when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QTableWidget* grid = window.Grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 1)->text(), u"FORMBA_12");
    EXPECT_EQ(window.OkButton()->text(), u"F9: Gönder");
    EXPECT_TRUE(window.OkButton()->isEnabled());
    // Payments stand out, purchase and sales lists do not.
    EXPECT_FALSE(grid->item(0, 5)->font().bold());
    EXPECT_TRUE(grid->item(1, 5)->font().bold());
    EXPECT_TRUE(grid->item(1, 6)->font().bold());
    EXPECT_EQ(grid->item(1, 6)->foreground().color(), QColor(0x80, 0, 0));

    // The grid's first column holds the tick; changing it there has to reach Secim without
    // pressing OK.
    grid->item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(model.rows()[0].Secim);
    window.SelectAllButton()->click();
    EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Checked);
    window.SelectNoneButton()->click();
    EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(model.rows()[1].Secim);
}

TEST_F(SelectFilesWindow, F4DeletesAndAnEmptyListCannotBeSent) {
    test::EnvGuard answer("TELVARAN_DIALOGS", "yes");
    TSelectFilesModel model(folder(), fFiles, {});
    TDialogTelvaranSelectFiles window(model);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    // Both rows start ticked, yet one F4 removes just the KDV1 row, so deletion follows the cursor
    // and not the ticks.
    window.Grid()->setCurrentCell(1, 1);
    test::PressKey(&window, Qt::Key_F4);
    ASSERT_EQ(window.Grid()->rowCount(), 1);
    EXPECT_FALSE(fs::exists(fDir / "EByn/034252_2222222222_KDV1_42_01102018-31102018.xml"));
    // No cell is chosen again before this second F4, so the cursor must have moved to the
    // remaining row by itself.
    test::PressKey(&window, Qt::Key_F4);
    EXPECT_EQ(window.Grid()->rowCount(), 0);
    EXPECT_FALSE(window.OkButton()->isEnabled());
    EXPECT_FALSE(window.DeleteButton()->isEnabled());
    EXPECT_FALSE(window.ExportButton()->isEnabled());
    // With OK disabled, F9 must not get round the button and close the window.
    test::PressKey(&window, Qt::Key_F9);
    EXPECT_TRUE(window.isVisible());
}

TEST(AskBDPWindow, PreselectsTheStoredDriveAndAlwaysAnswersTheCheckBox) {
    TAskBDPRequest request;
    request.Drives = {QStringLiteral("C:\\"), QStringLiteral("D:\\")};
    request.Selected = QStringLiteral("D:\\");
    {
        TDialogTelvaranAskBDP window(request);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        EXPECT_EQ(window.DriveBox()->currentText(), u"D:\\");
        EXPECT_FALSE(window.UnderScoreBox()->isChecked());
        window.UnderScoreBox()->setChecked(true);
        test::PressKey(&window, Qt::Key_F9);
        EXPECT_EQ(window.Answer().Drive, u"D:\\");
        EXPECT_TRUE(window.Answer().UnderScore);
    }
    {
        request.UnderScore = true;
        // A stored drive that is not in the list falls back to the first entry, here C.
        request.Selected = QStringLiteral("X:\\");
        TDialogTelvaranAskBDP window(request);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        EXPECT_EQ(window.DriveBox()->currentText(), u"C:\\");
        window.UnderScoreBox()->setChecked(false);
        test::PressKey(&window, Qt::Key_Escape);
        // An empty drive is how the caller sees a cancel; the check box state is still handed
        // back.
        EXPECT_TRUE(window.Answer().Drive.isEmpty());
        EXPECT_FALSE(window.Answer().UnderScore);
    }
    {
        // Without drives there is nothing to choose, so OK stays disabled.
        TDialogTelvaranAskBDP window(TAskBDPRequest{});
        EXPECT_FALSE(window.OkButton()->isEnabled());
    }
}

} // namespace
} // namespace telvaran
