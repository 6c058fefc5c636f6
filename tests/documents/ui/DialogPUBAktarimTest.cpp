#include "WorkbookMaker.h"
#include "support/qt/DispatcherFixture.h"
#include "documents/ui/DialogTelvaranPUBAktarimXMLBuilder.h"
#include "documents/ui/TransferDocuments.h"
#include "documents/TransferTemplate.h"
#include "framework/ui/CloseBox.h"
#include "support/OtherUser.h"
#include "support/qt/NotifyLog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace telvaran {
namespace {

using test::Sheet;

// The builder window reached through the command file of terminal 001, with a workbook of the
// office suite and a template beside it; dialogs answer themselves.
class PUBAktarimCommandTest : public test::DispatcherFixture {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, and the test body is then not run.
        if (!test::CanMakeWorkbooks())
            GTEST_SKIP() << "soffice (LibreOffice Calc) is not installed; the test workbook cannot be made";
        DispatcherFixture::SetUp();
        InstallTransferDocuments(*fModule);
        fRegistered << QStringLiteral("CmdPUBAktarim");
        // Must come before MakeWorkbook and saveTemplate, which both write into this folder.
        std::filesystem::create_directories(fDir / "C/Zent/PUB");
        // Person 1 has two rows in Alt and person 2 has none, so one workbook covers both repeated
        // and absent children.
        const std::vector<Sheet> sheets{{QStringLiteral("Ana"), {{"Id", "Ad"}, {1, "Ayşe"}, {2, "Can"}}},
                                        {QStringLiteral("Alt"), {{"Id", "Cocuk"}, {1, "Ece"}, {1, "Efe"}}}};
        ASSERT_TRUE(test::MakeWorkbook(fDir / "C/Zent/PUB", QStringLiteral("Kayitlar"), sheets).has_value());
        // The first number identifies a row and the sixth field names its parent, with -1 for the
        // top: Cocuk (5) hangs under Cocuklar (4), which hangs under Kisi (1). A source such as
        // Ana$.Id means column Id of sheet Ana. The @ after Cocuklar does not appear in the
        // output.
        saveTemplate({{1, QStringLiteral("Kisi"), {}, {}, true, -1, 0},
                      {2, {}, QStringLiteral("Id"), QStringLiteral("Ana$.Id"), false, 1, 0},
                      {3, {}, QStringLiteral("Ad"), QStringLiteral("Ana$.Ad"), false, 1, 0},
                      {4, QStringLiteral("Cocuklar@"), {}, {}, true, 1, 0},
                      {5, QStringLiteral("Cocuk"), {}, {}, true, 4, 0},
                      {6, {}, QStringLiteral("Ad"), QStringLiteral("Alt$.Cocuk"), false, 5, 0}});
        commandFile("[PUBAktarim]\r\nSablonDosyasi=C:\\Zent\\PUB\\Sablon.Tpl\r\n"
                    "ExcelDosyasi=C:\\Zent\\PUB\\Kayitlar.xls\r\n");
    }

    // Can be called again inside a test to replace the template under the same name. A failed
    // assertion leaves only this function, not the calling test.
    void saveTemplate(const std::vector<TemplateRow>& rows) {
        ASSERT_TRUE(SaveTemplate(QString::fromStdString((fDir / "C/Zent/PUB/Sablon.Tpl").string()), rows,
                                 CodePage::Cp1254));
    }

    // Runs the command; `act` gets the open window once it is on screen.
    void runWith(std::function<void(TDialogTelvaranPUBAktarimXMLBuilder&)> act) {
        // Queued before run, because run does not return until the window is closed. The timer
        // fires inside the window's modal loop, where activeModalWidget finds it. The assertion in
        // the lambda ends the lambda only.
        QTimer::singleShot(0, [act] {
            auto* dialog =
                qobject_cast<TDialogTelvaranPUBAktarimXMLBuilder*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            // A window left open by act would keep run from ever returning.
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        run();
    }

    // Dialogs shown so far: "icon|title".
    QStringList dialogs() const { return test::NotifyLogDialogs(fDir / "notify.log"); }

    std::filesystem::path output() const { return fDir / "C/ZentTemp/Stajer.001"; }

    // Set for the whole life of the fixture, so confirmations are accepted in each test of this
    // class.
    test::EnvGuard fAnswers{"TELVARAN_DIALOGS", "yes"};
};

TEST_F(PUBAktarimCommandTest, BuildsIntoTheTemporaryFolderAndTellsTheUser) {
    // Starts as true so that the test fails if the callback never runs.
    bool stayedOpen = true;
    runWith([&](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        EXPECT_EQ(dialog.cxTextEditTemplate->text(), QStringLiteral("C:\\Zent\\PUB\\Sablon.Tpl"));
        EXPECT_EQ(dialog.cxComboBoxExcelFile->currentText(), QStringLiteral("C:\\Zent\\PUB\\Kayitlar.xls"));
        dialog.ButtonOkExecute();
        // Read inside the callback, as the window is not available once runWith has returned.
        stayedOpen = dialog.isVisible();
    });
    EXPECT_FALSE(stayedOpen);
    // Person 1 gets one Cocuk for each of the two matching Alt rows; person 2 has none and gets a
    // single Cocuk with an empty attribute of its own name. FE is ş in Windows-1254, and the
    // literal is split after it because the following e would otherwise be read as another hex
    // digit.
    EXPECT_EQ(fDir.read("C/ZentTemp/Stajer.001"), "<?xml version=\"1.0\" encoding=\"Windows-1254\"?>\n"
                                                  "<Personeller>\n"
                                                  "  <Kisi>\n"
                                                  "    <Id Id=\"1\"/>\n"
                                                  "    <Ad Ad=\"Ay\xFE"
                                                  "e\"/>\n"
                                                  "    <Cocuklar>\n"
                                                  "      <Cocuk>\n"
                                                  "        <Ad Ad=\"Ece\"/>\n"
                                                  "      </Cocuk>\n"
                                                  "      <Cocuk>\n"
                                                  "        <Ad Ad=\"Efe\"/>\n"
                                                  "      </Cocuk>\n"
                                                  "    </Cocuklar>\n"
                                                  "  </Kisi>\n"
                                                  "  <Kisi>\n"
                                                  "    <Id Id=\"2\"/>\n"
                                                  "    <Ad Ad=\"Can\"/>\n"
                                                  "    <Cocuklar>\n"
                                                  "      <Cocuk Cocuk=\"\"/>\n"
                                                  "    </Cocuklar>\n"
                                                  "  </Kisi>\n"
                                                  "</Personeller>\n");
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("information|İşlem başarıyla tamamlandı.")});
}

TEST_F(PUBAktarimCommandTest, NoInformationWhenTheLauncherWaits) {
    // Has to be set before the command runs. The file is still written, only the closing
    // information is left out.
    fModule->WaitForProcess = true;
    runWith([](TDialogTelvaranPUBAktarimXMLBuilder& dialog) { dialog.ButtonOkExecute(); });
    EXPECT_TRUE(std::filesystem::exists(output()));
    EXPECT_TRUE(dialogs().isEmpty());
}

// No drive can hold ZentTemp: the output goes to the user's private folder under a native name,
// never to the shared temporary folder.
TEST_F(PUBAktarimCommandTest, BuildsIntoThePrivateFolderWhenZentTempCannotBeMade) {
    // Stands in for the shared temporary folder through TMPDIR; it must still be empty at the end,
    // which shows that nothing was placed there even for a moment that left a trace.
    std::filesystem::create_directories(fDir / "system");
    // Together with the unset Temp and TEMP this leaves no drive on which ZentTemp could be made,
    // so the cache folder set below is the place left to use.
    test::EnvGuard systemDrive("SystemDrive", "Q:");
    test::EnvGuard temp("Temp", nullptr);
    test::EnvGuard tempUpper("TEMP", nullptr);
    test::EnvGuard tmpDir("TMPDIR", (fDir / "system").c_str());
    test::EnvGuard cache("XDG_CACHE_HOME", (fDir / "cache").c_str());
    fModule->WaitForProcess = true;
    QString outputFileName;
    runWith([&](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        // Taken before OK is pressed, so the name is already settled when the window opens. It is
        // a native path, with no drive letter.
        outputFileName = dialog.OutputFileName;
        dialog.ButtonOkExecute();
    });
    EXPECT_EQ(outputFileName, QString::fromStdString((fDir / "cache/Telvaran/ZentTemp/Stajer.001").string()));
    EXPECT_TRUE(std::filesystem::exists(fDir / "cache/Telvaran/ZentTemp/Stajer.001"));
    EXPECT_TRUE(std::filesystem::is_empty(fDir / "system"));
}

// The upload file holds personal data: it is readable by the user alone, and a link or another
// user's file put at its name is reported instead of written over.
TEST_F(PUBAktarimCommandTest, TheOutputIsPrivateAndNeverWrittenOverSomethingPlanted) {
    // Under this mask an ordinarily created file would be readable by group and others (0644), so
    // the 0600 found below must come from the writer itself and not from the user's settings.
    const mode_t umask = ::umask(022);
    fModule->WaitForProcess = true;
    runWith([](TDialogTelvaranPUBAktarimXMLBuilder& dialog) { dialog.ButtonOkExecute(); });
    ::umask(umask);
    // lstat looks at the entry itself and does not follow a link. The mask 07777 removes the file
    // type bits and leaves the permissions to compare.
    struct stat info {};
    ASSERT_EQ(::lstat(output().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // Second round: the output name is now a link to a file with known content. Writing through
    // the link would change keep, and replacing it would remove the link, so both are checked.
    std::filesystem::remove(output());
    fDir.write("victim", "keep");
    std::filesystem::create_symlink(fDir / "victim", output());
    bool stayedOpen = false;
    runWith([&](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        dialog.ButtonOkExecute();
        stayedOpen = dialog.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    // Only one entry is expected, because the successful first run showed no dialog while
    // WaitForProcess was set.
    EXPECT_EQ(dialogs(),
              QStringList{QStringLiteral("error|Dosya oluşturulamadı (C:\\ZentTemp\\Stajer.001) !")});
    EXPECT_TRUE(std::filesystem::is_symlink(output())) << "what was put there is left for the user to see";
    EXPECT_EQ(fDir.read("victim"), "keep");

    // The last round needs a second user account to own the file; where there is none the test
    // ends here with what it has checked so far.
    if (!test::otherUser())
        return;
    std::filesystem::remove(output());
    fDir.write("C/ZentTemp/Stajer.001", "theirs");
    ASSERT_TRUE(test::giveToOtherUser(output()));
    runWith([](TDialogTelvaranPUBAktarimXMLBuilder& dialog) { dialog.ButtonOkExecute(); });
    // One error from the link and one from this attempt, since the log adds up over the whole
    // test.
    EXPECT_EQ(dialogs().size(), 2);
    EXPECT_EQ(fDir.read("C/ZentTemp/Stajer.001"), "theirs");
}

TEST_F(PUBAktarimCommandTest, ErrorsKeepTheWindowOpen) {
    QStringList open;
    // Three failing attempts in the same window. Besides the window staying visible, the OK button
    // must be enabled again, or the user could not retry.
    runWith([&](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        dialog.cxTextEditTemplate->setText(QStringLiteral("C:\\Zent\\PUB\\Yok.Tpl"));
        dialog.ButtonOkExecute();
        open << (dialog.isVisible() && dialog.OkButton()->isEnabled() ? QStringLiteral("open")
                                                                      : QStringLiteral("closed"));
        dialog.cxTextEditTemplate->setText(QStringLiteral("C:\\Zent\\PUB\\Sablon.Tpl"));
        // Overwrites the template while the window is open; the next OK reads it afresh. The Id
        // row has no source column here, which is refused with a message of its own.
        saveTemplate({{1, QStringLiteral("Kisi"), {}, {}, true, -1, 0},
                      {2, {}, QStringLiteral("Id"), {}, false, 1, 0}});
        dialog.ButtonOkExecute();
        open << (dialog.isVisible() && dialog.OkButton()->isEnabled() ? QStringLiteral("open")
                                                                      : QStringLiteral("closed"));
        // The source is filled in this time but names a sheet that the workbook lacks, so the
        // failure comes from reading the records and not from checking the template.
        saveTemplate({{1, QStringLiteral("Kisi"), {}, {}, true, -1, 0},
                      {2, {}, QStringLiteral("Id"), QStringLiteral("Yok$.Id"), false, 1, 0}});
        dialog.ButtonOkExecute();
        open << (dialog.isVisible() && dialog.OkButton()->isEnabled() ? QStringLiteral("open")
                                                                      : QStringLiteral("closed"));
    });
    EXPECT_EQ(open, (QStringList{QStringLiteral("open"), QStringLiteral("open"), QStringLiteral("open")}));
    EXPECT_EQ(dialogs(), (QStringList{QStringLiteral("error|Dosya bulunamadı (C:\\Zent\\PUB\\Yok.Tpl) !"),
                                      QStringLiteral("error|İl Id sahası boş tanımlanamaz !"),
                                      QStringLiteral("error|Kayıtlara erişim sırasında hata oluştu !")}));
    // Covers all three attempts: none of them may leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(output()));
}

// While the XML is written the close box is greyed and neither it nor Escape stops anything; both
// come back afterwards.
TEST_F(PUBAktarimCommandTest, TheCloseBoxIsGreyedWhileTheXmlIsWritten) {
    QStringList seen;
    bool restored = false;
    runWith([&](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        // Connected before OK is pressed, because the signal is sent from within ButtonOkExecute.
        // The slot runs at once on the same thread, so each state is read while the writing is
        // under way.
        QObject::connect(&dialog, &TDialogTelvaranPUBAktarimXMLBuilder::XmlWritingStarted, &dialog, [&] {
            seen << (CloseBoxEnabled(&dialog) ? QStringLiteral("close box") : QStringLiteral("greyed"));
            seen << (dialog.CancelButton()->isEnabled() ? QStringLiteral("cancel")
                                                        : QStringLiteral("no cancel"));
            // close() returns false when the window refuses to go, which gives the first open; the
            // second comes after Escape and the cancel handler were tried.
            seen << (dialog.close() ? QStringLiteral("closed") : QStringLiteral("open"));
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.ButtonCancelExecute();
            seen << (dialog.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        });
        // By the time ButtonOkExecute returns the window has finished, so the close box is looked
        // at in the finished signal.
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&] { restored = CloseBoxEnabled(&dialog); });
        dialog.ButtonOkExecute();
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("greyed"), QStringLiteral("no cancel"),
                                 QStringLiteral("open"), QStringLiteral("open")}));
    EXPECT_TRUE(restored);
    EXPECT_TRUE(std::filesystem::exists(output()));
    // No confirmation is listed, so the attempts to leave during the writing did not even raise
    // the question.
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("information|İşlem başarıyla tamamlandı.")});
}

TEST_F(PUBAktarimCommandTest, CancelDuringTheBuildWritesNothing) {
    bool stayedOpen = true;
    runWith([&](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        // Queued now, so it arrives while the first main row is being built.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.ButtonCancelExecute(); });
        // Handles events while it builds, which lets the queued cancel in. The confirmation is
        // answered with yes, so the window closes before a file is written and without the success
        // message.
        dialog.ButtonOkExecute();
        stayedOpen = dialog.isVisible();
    });
    EXPECT_FALSE(stayedOpen);
    EXPECT_FALSE(std::filesystem::exists(output()));
    EXPECT_EQ(dialogs(),
              QStringList{QStringLiteral("confirmation|İşlemi sonlandırmak istediğinize emin misiniz ?")});
}

TEST_F(PUBAktarimCommandTest, DesignerKeyChecksThePaths) {
    // Each call stops at the first check that fails: the empty template, then the Excel name,
    // where a single blank counts as empty, then the missing workbook. Yeni.Tpl does not exist
    // either but is not reported. The button that opens the Excel file gives the same message as
    // the designer, hence the repeated last entry.
    runWith([](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        dialog.cxTextEditTemplate->clear();
        dialog.OpenDesigner();
        dialog.cxTextEditTemplate->setText(QStringLiteral("C:\\Zent\\PUB\\Yeni.Tpl"));
        dialog.cxComboBoxExcelFile->setEditText(QStringLiteral(" "));
        dialog.OpenDesigner();
        dialog.cxComboBoxExcelFile->setEditText(QStringLiteral("C:\\Zent\\PUB\\Yok.xls"));
        dialog.OpenDesigner();
        dialog.cxButtonOpenExcelFileClick();
    });
    EXPECT_EQ(dialogs(), (QStringList{QStringLiteral("warning|Lütfen şablon dosyası seçiniz !"),
                                      QStringLiteral("warning|Lütfen Excel dosyası seçiniz !"),
                                      QStringLiteral("error|Dosya bulunamadı (C:\\Zent\\PUB\\Yok.xls) !"),
                                      QStringLiteral("error|Dosya bulunamadı (C:\\Zent\\PUB\\Yok.xls) !")}));
}

} // namespace
} // namespace telvaran
