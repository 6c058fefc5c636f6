/*
 * Runs the sender window from its entry routine, OpenEMailSender, with a hook in place of the
 * modal loop. Hooks().RunModal gets the window, shows it, notes its class, passes a sender window
 * to the test's onSender and closes what is still open. Accounts and onSender must therefore be
 * set before the entry routine is called, and the checks on the window run inside that call. The
 * flags checked and shown prove that the callback ran; without them a window that never came would
 * go unnoticed.
 */
#include "SenderFixture.h"

#include "core/CoreHooks.h"
#include "framework/FrameworkTexts.h"
#include "framework/StringConversions.h"
#include "mail/MailTexts.h"
#include "mail/ui/DialogTelvaranEMailManager.h"
#include "mail/ui/DialogTelvaranEMailSender.h"
#include "mail/ui/MailDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

namespace telvaran {
namespace {

class EMailSenderWindowTest : public test::SenderFixture {
protected:
    void SetUp() override {
        Hooks().RunModal = [this](QDialog& window) {
            window.show();
            // Pending events are handled first, so that the window has been shown and laid out
            // before its widgets are read.
            QApplication::processEvents();
            QApplication::processEvents();
            fShownClasses << QString::fromLatin1(window.metaObject()->className());
            // Another dialog, such as the account manager, is just noted and closed; its class
            // name is what WithoutAccountsTheManagerOpensInstead looks at.
            if (auto* sender = dynamic_cast<TDialogTelvaranEMailSender*>(&window); sender && onSender)
                onSender(*sender);
            // A window that its callback left open is closed here, as no user is there to do it.
            if (window.isVisible())
                window.reject();
        };
        // Two firms with one file each make two messages, one for each firm, hence the "1 / 2" of
        // the navigator and the single attachment.
        addFirm(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), {QStringLiteral("odemis@example.test")});
        addFirm(QStringLiteral("2222222222"), QStringLiteral("Şahin Ltd"), {QStringLiteral("sahin@example.test")});
        addFile(QStringLiteral("1111111111"), QStringLiteral("Ödemiş Ticaret"), QStringLiteral("KDV1"), QStringLiteral("B"));
        addFile(QStringLiteral("2222222222"), QStringLiteral("Şahin Ltd"), QStringLiteral("KDV1"), QStringLiteral("B"));
    }
    // The hook holds a pointer to this fixture and would be called with a dead one if a later test
    // opened a window.
    void TearDown() override { Hooks().RunModal = nullptr; }

    std::function<void(TDialogTelvaranEMailSender&)> onSender;
    QStringList fShownClasses;
};

TEST_F(EMailSenderWindowTest, ShowsOneMessageAtATimeAndTakesDroppedFiles) {
    saveAccount(QStringLiteral("Ofis"), QStringLiteral("localhost"), 25, 0);
    bool checked = false;
    onSender = [&](TDialogTelvaranEMailSender& window) {
        checked = true;
        EXPECT_EQ(window.windowTitle(), text(mail_texts::SenderCaption));
        EXPECT_EQ(window.OkButton()->text(), framework_texts::ButtonSendF9());
        EXPECT_EQ(window.CancelButton()->text(), framework_texts::ButtonCloseF10());
        EXPECT_EQ(window.NavigatorLabel->text(), QStringLiteral("1 / 2"));
        EXPECT_EQ(window.cxLookUpComboBoxHesapAdi->currentText(), QStringLiteral("Ofis"));
        EXPECT_EQ(window.cxDBTextEditUnvan->text(), QStringLiteral("Ödemiş Ticaret"));
        EXPECT_EQ(window.cxComboBoxEPosta->currentText(), QStringLiteral("odemis@example.test"));
        EXPECT_TRUE(window.Preview->toPlainText().contains(QStringLiteral("Sayın Ödemiş Ticaret,")));
        EXPECT_EQ(window.cxListBoxEkler->count(), 1);
        EXPECT_FALSE(window.NavigatePrior->isEnabled());
        EXPECT_TRUE(window.NavigateNext->isEnabled());
        EXPECT_TRUE(window.OkButton()->isEnabled());
        // No attachment is selected yet, so there is nothing to remove.
        EXPECT_FALSE(window.ListBoxReMove->isEnabled());

        window.NavigateLast->trigger();
        EXPECT_EQ(window.NavigatorLabel->text(), QStringLiteral("2 / 2"));
        EXPECT_EQ(window.cxDBTextEditUnvan->text(), QStringLiteral("Şahin Ltd"));
        EXPECT_FALSE(window.NavigateNext->isEnabled());

        const QString dropped = filePath(QStringLiteral("Ek.pdf"));
        QMimeData data;
        // The same file comes twice in one drop and must be attached once: the list grows from 1
        // to 2, not to 3.
        data.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(dropped)});
        // As the shell drops: an enter the window accepts, then the drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        EXPECT_EQ(window.cxListBoxEkler->count(), 2);
        EXPECT_TRUE(window.Preview->toPlainText().contains(QStringLiteral("Ek.pdf")));

        // Row 1 is the dropped Ek.pdf; removing it leaves the message with the file it started
        // with.
        window.cxListBoxEkler->setCurrentRow(1);
        EXPECT_TRUE(window.ListBoxReMove->isEnabled());
        window.ListBoxReMove->trigger();
        EXPECT_EQ(window.cxListBoxEkler->count(), 1);

        window.cxDBTextEditUnvan->setText(QString());
        // QLineEdit::setText does not send textEdited, while typed keys do, so the new name goes
        // in letter by letter as a user would type it. Both the model's message and the preview
        // must follow.
        for (const QChar ch : QStringLiteral("Yeni")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(window.cxDBTextEditUnvan, &press);
        }
        EXPECT_EQ(window.Model().CurrentMessage()->Unvan, QStringLiteral("Yeni"));
        EXPECT_TRUE(window.Preview->toPlainText().contains(QStringLiteral("Sayın Yeni,")));

        // Sending without a subject is refused and the window stays.
        window.OkButton()->click();
        EXPECT_TRUE(window.isVisible());
        // The whole list of titles is compared, so this refusal is also the one notice shown since
        // the test began.
        EXPECT_EQ(fPresenter.Titles(), QStringList({text(mail_texts::EmptySubject)}));
    };
    OpenEMailSender(fUserCode, QString(), &fFiles, fStores);
    EXPECT_TRUE(checked);
    // Once the entry routine has returned, the sender must no longer count as open.
    EXPECT_FALSE(EMailSenderOpen());
}

TEST_F(EMailSenderWindowTest, WithoutAccountsTheManagerOpensInstead) {
    // No account was saved, so the user gets a notice and the manager in place of the sender. The
    // list of classes holds exactly one name, which shows that no sender window came up before it.
    OpenEMailSender(fUserCode, QString(), &fFiles, fStores);
    EXPECT_EQ(fPresenter.Titles(), QStringList({text(mail_texts::NoEMailAccount)}));
    EXPECT_EQ(fShownClasses, QStringList({QStringLiteral("telvaran::TDialogTelvaranEMailManager")}));
}

TEST_F(EMailSenderWindowTest, CommandKeyUsesTheWrappedUserCode) {
    // The account is stored under the user code wrapped in @ signs and not under the bare code.
    // The window can list it just if OpenEMailSender, given a source file name and no file list,
    // wraps the code itself.
    saveAccount(QStringLiteral("Komut"), QStringLiteral("localhost"), 25, 0, true,
                QStringLiteral("@") + fUserCode + QStringLiteral("@"));
    bool shown = false;
    onSender = [&](TDialogTelvaranEMailSender& window) {
        shown = true;
        EXPECT_EQ(window.cxLookUpComboBoxHesapAdi->currentText(), QStringLiteral("Komut"));
        // Nothing fills the sender's own list from the source file.
        EXPECT_EQ(window.NavigatorLabel->text(), QStringLiteral("0 / 0"));
        // With no message there is nothing to send, so the button is off although an account is
        // chosen.
        EXPECT_FALSE(window.OkButton()->isEnabled());
    };
    OpenEMailSender(fUserCode, QStringLiteral("/tmp/liste.txt"), nullptr, fStores);
    EXPECT_TRUE(shown);
    EXPECT_EQ(fPresenter.Titles(), QStringList({text(mail_texts::NoTaxpayerAddress)}));
}

} // namespace
} // namespace telvaran
