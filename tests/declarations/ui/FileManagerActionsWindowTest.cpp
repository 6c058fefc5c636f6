// The file manager's actions through its window: the rows the window hands over, the questions,
// the colour asked before tax plates and the keys the runs get.
#include "declarations/ui/DialogTelvaranFileManager.h"

#include "core/CoreHooks.h"
#include "declarations/FileManagerDownload.h"
#include "declarations/ui/DialogTelvaranAskColor.h"
#include "framework/Presenter.h"
#include "mail/DataModuleStores.h"
#include "support/TempDir.h"
#include "support/qt/TestPresenter.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;

// Runs the file manager's delete and download actions on a real window and watches their effects
// on disk, in the firm store and in the recorded runs. The fixture builds a small store of PDF
// files and a presenter that answers questions instead of blocking. Modal dialogs and tax plate
// runs go through the global RunModal hook and TaxPlateRunner, which the tests replace and the
// fixture puts back. Delete is checked through the files that remain, download through the keys
// handed to the runner.
QString qpath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Questions answered Yes; everything shown is recorded instead of blocking.
class YesPresenter : public test::QuietPresenter {
public:
    QStringList Contents;
    // Yes is given where the dialog offers it; a dialog without that button gets its own default,
    // so a plain message does not receive an answer it never offered.
    TTaskButton RunTaskDialog(const TTaskDialogEx& Settings, QWidget*) override {
        Contents << Settings.Content();
        return Settings.Buttons().count(TTaskButton::tbYes) ? TTaskButton::tbYes : Settings.DefaultButton();
    }
};

class FileManagerActionsWindow : public ::testing::Test {
protected:
    FileManagerActionsWindow() {
        for (const char* name : {"KDV1_1111111111_012018-012018-B.PDF", "KDV1_1111111111_022018-022018-B.PDF",
                                 "MUH_1111111111_012018-012018-B.PDF"}) {
            fs::create_directories(fStore / "M1" / "1111111111" / "2018");
            // Files lie under accountant, tax number and year. The M1 folder matches the UserCode
            // in args(), so the search finds these three.
            fStore.write(std::string("M1/1111111111/2018/") + name, "%PDF");
        }
        // Both are process-wide, so the values found here are kept and restored in the destructor.
        fSavedModal = Hooks().RunModal;
        fSavedRunner = TaxPlateRunner();
    }
    ~FileManagerActionsWindow() override {
        Hooks().RunModal = fSavedModal;
        TaxPlateRunner() = fSavedRunner;
    }

    TFileManagerArgs args() const {
        TFileManagerArgs a;
        a.UserCode = QStringLiteral("M1");
        a.PassWord1 = QStringLiteral("p1");
        a.PassWord2 = QStringLiteral("p2");
        return a;
    }

    void addFirm(const QString& taxNo, bool ticked) {
        TClientDataSet& firms = fStores.ClientDataSetFirms;
        firms.Append();
        firms.SetValue(QStringLiteral("VergiNo"), taxNo);
        firms.SetValue(QStringLiteral("Secim"), ticked);
        firms.Post();
    }

    test::TempDir fApp;
    test::TempDir fStore;
    // Built from fApp's path, so it must stay declared after fApp: members are initialised in
    // order of declaration.
    TDataModuleStores fStores{qpath(fApp.path())};
    YesPresenter fPresenter;
    std::function<void(QDialog&)> fSavedModal;
    TTaxPlateRun fSavedRunner;
};

TEST_F(FileManagerActionsWindow, DeleteWithNothingTickedTakesTheRowUnderTheCursor) {
    TDialogTelvaranFileManager window(fStores, qpath(fStore.path()), args());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    window.GridReQueryExecute();
    ASSERT_EQ(window.Model().Files.Rows.size(), 3);
    window.SetCurrentRow(TFileManagerTab::Declarations, 1);
    // The path is copied before the delete, because the row list is shorter afterwards and index 1
    // then means another file.
    const QString doomed = window.Model().Files.Rows[1].DosyaAdi;

    window.GridDeleteExecute();
    EXPECT_EQ(fPresenter.Contents, QStringList{QStringLiteral("Seçili e-beyanname dosyaları silinecek, emin misiniz ?")});
    EXPECT_FALSE(QFileInfo::exists(doomed));
    ASSERT_EQ(window.Model().Files.Rows.size(), 2);
    for (const TSenderFile& row : window.Model().Files.Rows)
        EXPECT_TRUE(QFileInfo::exists(row.DosyaAdi)) << row.DosyaAdi.toStdString();
    // Closes the window while the stores it works on still exist.
    window.done(QDialog::Rejected);
}

TEST_F(FileManagerActionsWindow, TaxPlatesAskTheColourAndRunPerTickedTaxpayer) {
    TDialogTelvaranFileManager window(fStores, qpath(fStore.path()), args());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    // The fixture does not open the firm dataset itself, so the firms are appended once the window
    // is up.
    addFirm(QStringLiteral("1111111111"), true);
    addFirm(QStringLiteral("2222222222"), false);
    addFirm(QStringLiteral("33333333333"), true);
    window.Model().Filters.SetBeyanname(1); // "VL: Vergi Levhası"

    std::vector<TSiteKeys> runs;
    TaxPlateRunner() = [&runs](const TSiteKeys& keys) { runs.push_back(keys); };
    // First no colour: nothing runs.
    Hooks().RunModal = [](QDialog& dialog) { dialog.reject(); };
    // Refusing the colour must also keep the ticks, since the next download still finds the two
    // ticked firms.
    window.GridDownLoadExecute();
    EXPECT_TRUE(runs.empty());

    Hooks().RunModal = [](QDialog& dialog) {
        auto* ask = qobject_cast<TDialogTelvaranAskColor*>(&dialog);
        ASSERT_NE(ask, nullptr);
        // Buttons count from zero; number 3 is the red one, expected below as Kırmızı.
        ask->ColourButton(3)->click();
        ask->accept();
    };
    window.GridDownLoadExecute();
    // Three firms, the middle one unticked, give two runs in store order. It asserts because
    // runs[1] is read next.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Value(QStringLiteral("VergiNo")), QStringLiteral("1111111111"));
    EXPECT_EQ(runs[1].Value(QStringLiteral("VergiNo")), QStringLiteral("33333333333"));
    EXPECT_EQ(runs[1].Value(QStringLiteral("Renk")), QStringLiteral("Kırmızı"));
    // The accountant's login travels with the firm's number: UserCode becomes KullaniciKodu,
    // PassWord1 becomes Parola and PassWord2 becomes Sifre.
    EXPECT_EQ(runs[1].Value(QStringLiteral("KullaniciKodu")), QStringLiteral("M1"));
    EXPECT_EQ(runs[1].Value(QStringLiteral("Parola")), QStringLiteral("p1"));
    EXPECT_EQ(runs[1].Value(QStringLiteral("Sifre")), QStringLiteral("p2"));
    // The busy state has to be cleared once the last run returns.
    EXPECT_FALSE(window.Model().ProcessRunning());
    // The ticks went with the run.
    TClientDataSet& firms = fStores.ClientDataSetFirms;
    for (int i = 0; i < firms.RecordCount(); ++i)
        EXPECT_FALSE(firms.ValueAt(i, QStringLiteral("Secim")).toBool());
    window.done(QDialog::Rejected);
}

} // namespace
} // namespace telvaran
