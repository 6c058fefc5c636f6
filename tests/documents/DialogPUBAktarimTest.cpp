/*
 * Drives the builder window end to end, from a command file to the XML file it writes. The fixture
 * lays out a workbook, a template and the command file under a private folder that stands for
 * drive C:, then runs the command, which blocks while the modal window is open. Each test
 * therefore hands its steps to a callback that runs inside the window's own event loop. Results
 * are read back from the written file and from a log of the dialogs shown.
 */
#include "WorkbookMaker.h"
#include "core/DispatcherFixture.h"
#include "documents/DialogTelvaranPUBAktarimXMLBuilder.h"
#include "documents/TransferDocuments.h"
#include "documents/TransferTemplate.h"
#include "framework/CloseBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

using test::Sheet;

// The builder window reached through the command file of terminal 001, with a workbook of the
// office suite and a template beside it; dialogs answer themselves.
class PUBAktarimCommandTest : public test::DispatcherFixture {
protected:
    void SetUp() override {
        // The skip comes before the base set-up and returns from SetUp at once; gtest then leaves
        // out the test body.
        if (!test::CanMakeWorkbooks())
            GTEST_SKIP() << "soffice (LibreOffice Calc) is not installed; the test workbook cannot be made";
        DispatcherFixture::SetUp();
        InstallTransferDocuments(*fModule);
        fRegistered << QStringLiteral("CmdPUBAktarim");
        // The folder has to exist before the workbook and the template are written into it.
        std::filesystem::create_directories(fDir / "C/Zent/PUB");
        // Ayşe (Id 1) has two rows in the second sheet and Can (Id 2) has none, so one build
        // covers both repeated and absent children.
        const std::vector<Sheet> sheets{{QStringLiteral("Ana"), {{"Id", "Ad"}, {1, "Ayşe"}, {2, "Can"}}},
                                        {QStringLiteral("Alt"), {{"Id", "Cocuk"}, {1, "Ece"}, {1, "Efe"}}}};
        ASSERT_TRUE(test::MakeWorkbook(fDir / "C/Zent/PUB", QStringLiteral("Kayitlar"), sheets).has_value());
        // The number after the flag is the id of the parent row, with -1 for the top. Rows 2, 3
        // and 4 hang under Kisi, row 5 under row 4 and row 6 under row 5, which gives the nesting
        // Kisi, Cocuklar, Cocuk, Ad in the output. The "@" after Cocuklar does not appear in the
        // element name.
        saveTemplate({{1, QStringLiteral("Kisi"), {}, {}, true, -1, 0},
                      {2, {}, QStringLiteral("Id"), QStringLiteral("Ana$.Id"), false, 1, 0},
                      {3, {}, QStringLiteral("Ad"), QStringLiteral("Ana$.Ad"), false, 1, 0},
                      {4, QStringLiteral("Cocuklar@"), {}, {}, true, 1, 0},
                      {5, QStringLiteral("Cocuk"), {}, {}, true, 4, 0},
                      {6, {}, QStringLiteral("Ad"), QStringLiteral("Alt$.Cocuk"), false, 5, 0}});
        commandFile("[PUBAktarim]\r\nSablonDosyasi=C:\\Zent\\PUB\\Sablon.Tpl\r\n"
                    "ExcelDosyasi=C:\\Zent\\PUB\\Kayitlar.xls\r\n");
    }

    // Also called while the window is open, to swap the template between two presses of OK. A
    // failed assertion here returns from this helper only, so the calling test goes on with the
    // failure recorded.
    void saveTemplate(const std::vector<TemplateRow>& rows) {
        ASSERT_TRUE(SaveTemplate(QString::fromStdString((fDir / "C/Zent/PUB/Sablon.Tpl").string()), rows,
                                 CodePage::Cp1254));
    }

    // Runs the command; `act` gets the open window once it is on screen.
    void runWith(std::function<void(TDialogTelvaranPUBAktarimXMLBuilder&)> act) {
        // Queued before run(), because run() does not return until the window closes; the timer
        // fires once the window's event loop is turning. The callback is captured by copy, so it
        // is still alive by then.
        QTimer::singleShot(0, [act] {
            auto* dialog =
                qobject_cast<TDialogTelvaranPUBAktarimXMLBuilder*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            // A window left open by the test would keep run() from returning. After a successful
            // OK or a confirmed cancel it is already hidden and is left alone.
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        run();
    }

    // Dialogs shown so far: "icon|title".
    QStringList dialogs() const {
        QStringList result;
        for (const QString& line :
             QString::fromStdString(fDir.read("notify.log")).split(u'\n', Qt::SkipEmptyParts)) {
            // value() gives an empty string for an index past the end, so a log line with too few
            // fields is skipped instead of read out of range.
            const QStringList fields = line.split(u'\t');
            if (fields.value(1) == QLatin1String("dialog"))
                result << fields.value(2) + u'|' + fields.value(3);
        }
        return result;
    }

    std::filesystem::path output() const { return fDir / "C/ZentTemp/Stajer.001"; }

    // As a member it is set when the fixture is constructed, before SetUp runs. The cancel test
    // depends on it: its question whether to stop is answered with yes.
    test::EnvGuard fAnswers{"TELVARAN_DIALOGS", "yes"};
};

TEST_F(PUBAktarimCommandTest, BuildsIntoTheTemporaryFolderAndTellsTheUser) {
    // Starts as true so that the test fails if the callback never runs.
    bool stayedOpen = true;
    runWith([&](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        // Both paths from the command file must already be in the window's fields, in their
        // Windows spelling.
        EXPECT_EQ(dialog.cxTextEditTemplate->text(), QStringLiteral("C:\\Zent\\PUB\\Sablon.Tpl"));
        EXPECT_EQ(dialog.cxComboBoxExcelFile->currentText(), QStringLiteral("C:\\Zent\\PUB\\Kayitlar.xls"));
        dialog.ButtonOkExecute();
        stayedOpen = dialog.isVisible();
    });
    EXPECT_FALSE(stayedOpen);
    // The file is compared byte for byte in Windows-1254, where \xFE is ş; the literal breaks
    // after it because the following "e" would count as another hex digit. Can has no child rows,
    // yet his Cocuklar still holds one empty Cocuk element.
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
    // Set before the command runs. The file is still written, but the closing message is left out,
    // so the dialog log stays empty.
    fModule->WaitForProcess = true;
    runWith([](TDialogTelvaranPUBAktarimXMLBuilder& dialog) { dialog.ButtonOkExecute(); });
    EXPECT_TRUE(std::filesystem::exists(output()));
    EXPECT_TRUE(dialogs().isEmpty());
}

// No drive can hold ZentTemp: the output goes to the system's temporary folder under a native name.
TEST_F(PUBAktarimCommandTest, BuildsIntoTheSystemsTemporaryFolderWhenZentTempCannotBeMade) {
    std::filesystem::create_directories(fDir / "system");
    test::EnvGuard systemDrive("SystemDrive", "Q:");
    // Environment names are case-sensitive on Linux, so Temp and TEMP are two variables and both
    // have to be out of the way before TMPDIR decides.
    test::EnvGuard temp("Temp", nullptr);
    test::EnvGuard tempUpper("TEMP", nullptr);
    test::EnvGuard tmpDir("TMPDIR", (fDir / "system").c_str());
    fModule->WaitForProcess = true;
    QString outputFileName;
    runWith([&](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        // Copied before OK is pressed: the output name is already settled when the window opens.
        outputFileName = dialog.OutputFileName;
        dialog.ButtonOkExecute();
    });
    EXPECT_EQ(outputFileName, QString::fromStdString((fDir / "system/Stajer.001").string()));
    EXPECT_TRUE(std::filesystem::exists(fDir / "system/Stajer.001"));
    // On Linux a backslash is an ordinary character in a file name, so a path joined the Windows
    // way would create a single file with this odd name beside the folder.
    EXPECT_FALSE(std::filesystem::exists(fDir / "system\\Stajer.001"));
}

// Three failures in one session, each followed by a check that the window is visible and OK is
// enabled again, so the user can correct the input and retry. The second and third templates are
// saved while the window is open and still take effect, which shows that the template is read
// afresh at each press.
TEST_F(PUBAktarimCommandTest, ErrorsKeepTheWindowOpen) {
    QStringList open;
    runWith([&](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        dialog.cxTextEditTemplate->setText(QStringLiteral("C:\\Zent\\PUB\\Yok.Tpl"));
        dialog.ButtonOkExecute();
        open << (dialog.isVisible() && dialog.OkButton()->isEnabled() ? QStringLiteral("open")
                                                                      : QStringLiteral("closed"));
        dialog.cxTextEditTemplate->setText(QStringLiteral("C:\\Zent\\PUB\\Sablon.Tpl"));
        // Row 2 names no source column, which is reported as an empty field.
        saveTemplate({{1, QStringLiteral("Kisi"), {}, {}, true, -1, 0},
                      {2, {}, QStringLiteral("Id"), {}, false, 1, 0}});
        dialog.ButtonOkExecute();
        open << (dialog.isVisible() && dialog.OkButton()->isEnabled() ? QStringLiteral("open")
                                                                      : QStringLiteral("closed"));
        // The source is filled in this time but names a sheet the workbook does not have, so the
        // error comes from reading the records.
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
    // None of the three attempts may leave an output file behind, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(output()));
}

// While the XML is written the close box is greyed and neither it nor Escape stops anything; both
// come back afterwards.
TEST_F(PUBAktarimCommandTest, TheCloseBoxIsGreyedWhileTheXmlIsWritten) {
    QStringList seen;
    bool restored = false;
    runWith([&](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        // The signal is handled directly, in the middle of the write, so everything tried in this
        // handler meets the window in its locked state.
        QObject::connect(&dialog, &TDialogTelvaranPUBAktarimXMLBuilder::XmlWritingStarted, &dialog, [&] {
            seen << (CloseBoxEnabled(&dialog) ? QStringLiteral("close box") : QStringLiteral("greyed"));
            seen << (dialog.CancelButton()->isEnabled() ? QStringLiteral("cancel")
                                                        : QStringLiteral("no cancel"));
            // close() returns false when the window refuses to close.
            seen << (dialog.close() ? QStringLiteral("closed") : QStringLiteral("open"));
            QTest::keyClick(&dialog, Qt::Key_Escape);
            // Called directly because the button is disabled at this point and a click on it would
            // do nothing.
            dialog.ButtonCancelExecute();
            seen << (dialog.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        });
        // Looks at the close box when the window finishes, to prove that the lock was lifted after
        // the write.
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&] { restored = CloseBoxEnabled(&dialog); });
        dialog.ButtonOkExecute();
    });
    // Exactly four entries also mean that the signal came once; a second one would have added four
    // more.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("greyed"), QStringLiteral("no cancel"),
                                 QStringLiteral("open"), QStringLiteral("open")}));
    EXPECT_TRUE(restored);
    EXPECT_TRUE(std::filesystem::exists(output()));
    // Only the success message is logged, so the cancel tried during the write did not even ask
    // its question.
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("information|İşlem başarıyla tamamlandı.")});
}

TEST_F(PUBAktarimCommandTest, CancelDuringTheBuildWritesNothing) {
    bool stayedOpen = true;
    runWith([&](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        // Queued now, so it arrives while the first main row is being built.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.ButtonCancelExecute(); });
        dialog.ButtonOkExecute();
        stayedOpen = dialog.isVisible();
    });
    // The confirmed cancel closes the window, writes no file and shows no success message; the
    // question is the only dialog.
    EXPECT_FALSE(stayedOpen);
    EXPECT_FALSE(std::filesystem::exists(output()));
    EXPECT_EQ(dialogs(),
              QStringList{QStringLiteral("confirmation|İşlemi sonlandırmak istediğinize emin misiniz ?")});
}

// Each step repairs the previous complaint and runs into the next. A missing entry gives a warning
// and a missing workbook an error. The template Yeni.Tpl does not exist either, but draws no
// complaint.
TEST_F(PUBAktarimCommandTest, DesignerKeyChecksThePaths) {
    runWith([](TDialogTelvaranPUBAktarimXMLBuilder& dialog) {
        dialog.cxTextEditTemplate->clear();
        dialog.OpenDesigner();
        dialog.cxTextEditTemplate->setText(QStringLiteral("C:\\Zent\\PUB\\Yeni.Tpl"));
        // A single blank counts as no file chosen.
        dialog.cxComboBoxExcelFile->setEditText(QStringLiteral(" "));
        dialog.OpenDesigner();
        dialog.cxComboBoxExcelFile->setEditText(QStringLiteral("C:\\Zent\\PUB\\Yok.xls"));
        dialog.OpenDesigner();
        // The button that opens the workbook checks the path as well, hence the same error twice
        // at the end of the list.
        dialog.cxButtonOpenExcelFileClick();
    });
    EXPECT_EQ(dialogs(), (QStringList{QStringLiteral("warning|Lütfen şablon dosyası seçiniz !"),
                                      QStringLiteral("warning|Lütfen Excel dosyası seçiniz !"),
                                      QStringLiteral("error|Dosya bulunamadı (C:\\Zent\\PUB\\Yok.xls) !"),
                                      QStringLiteral("error|Dosya bulunamadı (C:\\Zent\\PUB\\Yok.xls) !")}));
}

} // namespace
} // namespace telvaran
