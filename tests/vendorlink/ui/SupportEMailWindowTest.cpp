/*
 * Checks what the support window shows before anything is sent: fields filled by look-ups, files
 * dropped on it, and arguments handed over by a command. The look-ups are replaced by fixed
 * answers, so neither a database nor a network decides the outcome. The first tests build the
 * window directly, call ShowMail and show, and wait for Activated before they read the fields. The
 * last one goes through the global hooks instead, where a replaced RunModal receives the dialog
 * and plays the user.
 */
#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "framework/ui/CloseBox.h"
#include "support/TempDir.h"
#include "support/qt/EventWait.h"
#include "vendorlink/DataModuleDataBaseTelvaran.h"
#include "vendorlink/ui/DialogSendEMail.h"
#include "vendorlink/ui/SupportEMail.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

// Look-ups with fixed answers; the name look-up can act on the window while the window waits.
TSupportLookups FixedLookups(std::function<void()> duringNameLookUp = {}) {
    // The answers differ in kind on purpose: most are filled, TeamViewerId is empty, and the
    // contacts hold a single phone number. The field table in the first test relies on exactly
    // these values.
    TSupportLookups lookups;
    lookups.LicenseName = [duringNameLookUp] {
        // Calling an empty std::function throws std::bad_function_call, so the default argument
        // has to be skipped.
        if (duringNameLookUp)
            duringNameLookUp();
        return u"Örnek Mali Müşavirlik"_s;
    };
    lookups.ReSellerName = [] { return u"Marmara Yazılım"_s; };
    lookups.ReSellerEMail = [] { return u"destek@marmara.invalid"_s; };
    lookups.LicenseNo = [] { return u"1234"_s; };
    lookups.TerminalNo = [] { return u"001"_s; };
    lookups.TeamViewerId = [] { return QString(); };
    lookups.ReSeller = [] { return TReSellerRec{83, u"Marmara Yazılım"_s, u"destek@marmara.invalid"_s}; };
    lookups.Contacts = [] {
        CustomerContacts contacts;
        contacts.phone1 = u"0216 111 11 11"_s;
        return contacts;
    };
    return lookups;
}

TEST(SupportEMailWindow, FieldsFilledByTheLookUpsAreReadOnlyAndTheWindowWaitsForThem) {
    // Both flags start with the opposite of the expected value, so the test also fails if the
    // look-up is never called.
    bool closeBoxDuringLookUp = true;
    bool visibleAfterCloseTries = false;
    // The look-up is passed to the constructor before the window has an address to capture. The
    // pointer is filled in right afterwards, before show().
    TDialogTelvaranSendEMail* self = nullptr;
    TDialogTelvaranSendEMail window(FixedLookups([&] {
                                        // The user tries to leave while the window waits.
                                        closeBoxDuringLookUp = CloseBoxEnabled(self);
                                        self->close();
                                        self->reject();
                                        visibleAfterCloseTries = self->isVisible();
                                    }),
                                    u"yardim@zent.invalid"_s);
    self = &window;
    // A value given beforehand, as a command would do. No look-up may replace it, and the field
    // stays editable.
    window.Mail().SetValue(TMailField::EMail1, u"komut@ornek.invalid"_s);
    window.ShowMail();
    window.show();
    ASSERT_TRUE(test::SpinEventsUntil([&] { return window.Activated(); }));
    EXPECT_FALSE(closeBoxDuringLookUp);
    EXPECT_TRUE(visibleAfterCloseTries);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(CloseBoxEnabled(&window));

    // A look-up's answer locks its field, with two exceptions visible here: an empty answer leaves
    // TeamViewerId open for typing, and the phone number from the contacts is only a suggestion
    // the user may change.
    const struct {
        TMailField field;
        const char16_t* value;
        bool readOnly;
    } expected[] = {
        {TMailField::Company, u"Örnek Mali Müşavirlik", true},
        {TMailField::LicenseNo, u"1234", true},
        {TMailField::TerminalNo, u"001", true},
        {TMailField::TeamViewerId, u"", false},
        {TMailField::ReSeller, u"Marmara Yazılım", true},
        {TMailField::Recipient, u"destek@marmara.invalid", true},
        {TMailField::Phone1, u"0216 111 11 11", false},
        {TMailField::EMail1, u"komut@ornek.invalid", false},
        {TMailField::Subject, u"Zent Bilgisayar - Yardım", false},
    };
    for (const auto& e : expected) {
        // Names the field in a failure message, as the checks in the loop are the same for each
        // row.
        SCOPED_TRACE(static_cast<int>(e.field));
        QLineEdit* edit = window.Field(e.field);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromUtf16(e.value));
        EXPECT_EQ(edit->isReadOnly(), e.readOnly);
    }
    window.reject();
    EXPECT_FALSE(window.isVisible());
}

TEST(SupportEMailWindow, DroppedFilesAreAppendedFoldersAndMissingFilesAreNot) {
    test::TempDir dir;
    dir.write("bordro.txt", "b");
    dir.write("beyan.pdf", "p");
    TDialogSendEMail window;
    // This path does not exist on the test machine and is still kept: the check for existing files
    // applies to drops, not to attachments set beforehand.
    window.Mail().AddAttachments({u"C:\\Zent\\komut.txt"_s});
    window.ShowMail();
    window.show();
    ASSERT_TRUE(test::SpinEventsUntil([&] { return window.Activated(); }));

    const QString bordro = QString::fromStdString((dir / "bordro.txt").string());
    const QString beyan = QString::fromStdString((dir / "beyan.pdf").string());
    QMimeData data;
    // Five URLs go in: a file, a folder, a missing file, another file and a web address. Two of
    // them, bordro.txt and beyan.pdf, may come out as attachments.
    data.setUrls({QUrl::fromLocalFile(bordro),
                  QUrl::fromLocalFile(QString::fromStdString(dir.path().string())),
                  QUrl::fromLocalFile(QString::fromStdString((dir / "yok.txt").string())),
                  QUrl::fromLocalFile(beyan), QUrl(u"https://ornek.invalid/x.txt"_s)});
    // As a file manager's drag arrives: entering, then the drop.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the event's accepted state can be read on the next
    // line.
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());

    // Dropped files go behind the existing attachment and keep the order of the drag. The mail and
    // the visible list must agree.
    const QStringList expected{u"C:\\Zent\\komut.txt"_s, bordro, beyan};
    EXPECT_EQ(window.Mail().Attachments(), expected);
    QStringList shown;
    for (int i = 0; i < window.AttachmentList()->count(); ++i)
        shown << window.AttachmentList()->item(i)->text();
    EXPECT_EQ(shown, expected);

    // "Kaldır" takes the selected file off both.
    window.AttachmentList()->setCurrentRow(1);
    window.findChild<QPushButton*>(u"ButtonRemove"_s)->click();
    EXPECT_EQ(window.Mail().Attachments(), QStringList({u"C:\\Zent\\komut.txt"_s, beyan}));
    EXPECT_EQ(window.AttachmentList()->count(), 2);
    window.reject();
}

// The tray item and the command open the one window through the hooks.
class SupportEMailOpenTest : public ::testing::Test {
protected:
    // Hooks() is global state. It is reset before and after each test, so that callbacks installed
    // by one test cannot reach into the next, where the module they refer to is gone.
    void SetUp() override {
        Hooks() = CoreHooks();
        IdentityContext context;
        context.programFile = u"C:\\Zent\\Telvaran"_s;
        fModule = std::make_unique<TDataModuleCommonTelvaran>(context);
    }
    void TearDown() override { Hooks() = CoreHooks(); }
    std::unique_ptr<TDataModuleCommonTelvaran> fModule;
};

TEST_F(SupportEMailOpenTest, ArgumentsGoIntoTheFieldsAndASecondOpenDoesNothing) {
    // The paths do not exist, so the texts checked below have to come from the arguments.
    TDataModuleDataBaseTelvaran database(u"/nonexistent"_s, DatabaseConfig::named("/nonexistent/x.db"),
                                         DatabaseConfig::named("/nonexistent/y.db"));
    InstallSupportEMail(*fModule, database);
    int shown = 0;
    bool openDuring = false;
    QStringList attachments;
    QString description;
    QString company;
    // Stands in for the modal loop. A second window would come through this same hook, so shown
    // would become 2 if the nested OpenWindow call below were not ignored.
    Hooks().RunModal = [&](QDialog& dialog) {
        ++shown;
        // A cast to a reference throws std::bad_cast if some other dialog is opened, so a wrong
        // window cannot pass unnoticed.
        auto& window = dynamic_cast<TDialogTelvaranSendEMail&>(dialog);
        openDuring = Hooks().IsWindowOpen(TrayItem::TrayOpenMailSender);
        // The tray item while the window is open: nothing happens.
        Hooks().OpenWindow(TrayItem::TrayOpenMailSender);
        window.show();
        ASSERT_TRUE(test::SpinEventsUntil([&] { return window.Activated(); }));
        // The values are copied out while the window is alive; the checks run after
        // OpenSupportEMail has returned.
        attachments = window.Mail().Attachments();
        description = window.DescriptionEdit()->toPlainText();
        company = window.Field(TMailField::Company)->text();
        window.reject();
    };
    // Attachments 1 and 3 stay empty. The gaps must be skipped, leaving a list of two paths in the
    // order 2, 4.
    TSupportEMailArgs args;
    args.Company = u"Komut Ltd"_s;
    args.Description = u"Tek satır"_s;
    args.Attachment2 = u"C:\\Zent\\iki.txt"_s;
    args.Attachment4 = u"C:\\Zent\\dort.txt"_s;
    OpenSupportEMail(*fModule, database, args);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(openDuring);
    // The window counts as open only while RunModal runs; if the mark stayed set, the tray item
    // could not open it again.
    EXPECT_FALSE(Hooks().IsWindowOpen(TrayItem::TrayOpenMailSender));
    EXPECT_EQ(company, u"Komut Ltd"_s);
    EXPECT_EQ(description, u"Tek satır"_s);
    EXPECT_EQ(attachments, QStringList({u"C:\\Zent\\iki.txt"_s, u"C:\\Zent\\dort.txt"_s}));
}

} // namespace
} // namespace telvaran
