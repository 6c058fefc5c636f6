/*
 * Drives the editors for mail accounts and accountants through their real widgets: casing while
 * typing, password masking, hints, presets, saving and leaving with Escape. Key and focus events
 * are sent straight to a widget instead of through the window system. Tests of single controls
 * build a dialog on the stores that SetUp has opened and look at the widget or at the dialog's
 * Model() afterwards. The tests of saving and leaving call OpenEMailEditor or
 * OpenAccountantEditor, and their Hooks().RunModal plays the user until that call returns.
 */
#include "DialogFixture.h"
#include "core/CoreHooks.h"
#include "mail/ui/DialogTelvaranAccountantEdit.h"
#include "mail/ui/DialogTelvaranEMailEdit.h"
#include "framework/ui/RichHint.h"
#include "mail/ui/MailDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

// Types the text key by key into the widget as a keyboard would (any letter, Turkish ones too).
void typeKeys(QWidget* widget, const QString& typed) {
    for (const QChar ch : typed) {
        // QLineEdit inserts the text of the event, so the key code may stay unknown. sendEvent
        // returns after the widget has handled the event, so each letter meets the text as the one
        // before it left it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// Blue text marks a control whose value differs from the one it started with; going back to that
// value takes the mark off, as PresetsAndCopiesShowInTheControls checks.
bool blue(QWidget* widget) {
    return widget->palette().color(QPalette::Text) == QColor(Qt::blue);
}

class EditDialogsTest : public test::DialogFixture {
protected:
    void SetUp() override {
        fStores.ClientDataSetEMailsOpen(u"K"_s);
        fStores.ClientDataSetAccountantsOpen();
    }
    // The hooks set in these tests refer to local variables of the test, so they must not stay
    // behind after it.
    void TearDown() override { Hooks().RunModal = nullptr; }
};

struct CaseTyping {
    const char* Name;
    // A pointer to member, because the cases are made before there is a dialog; dialog.*c.Edit
    // then picks the edit of the dialog under test.
    QLineEdit* TDialogTelvaranEMailEdit::*Edit;
    const char* Typed;
    const char* Shown;
    const char* Field;
};

class EMailEditTypingTest : public EditDialogsTest, public ::testing::WithParamInterface<CaseTyping> {};

// Typed into the real edits, the text is cased as it comes and the caret stays at the typing point.
TEST_P(EMailEditTypingTest, TypedTextIsCasedWithTheCaretKept) {
    const CaseTyping c = GetParam();
    // Here false asks for a new record; true, with a code, edits an existing one, as in
    // PasswordsAreMasked.
    TDialogTelvaranEMailEdit dialog(fStores.ClientDataSetEMails, false, QString());
    dialog.show();
    QLineEdit* edit = dialog.*c.Edit;
    const QString shown = QString::fromUtf8(c.Shown);
    typeKeys(edit, QString::fromUtf8(c.Typed));
    EXPECT_EQ(edit->text(), shown);
    EXPECT_EQ(edit->cursorPosition(), shown.size());
    EXPECT_TRUE(blue(edit));

    // A letter typed inside the text: cased, and the caret right after it, not at the end.
    edit->setCursorPosition(3);
    // An x typed after "Bir" makes the text one longer and leaves the caret at 4. Casing that just
    // refilled the edit with setText would send the caret to the end, which the check after plain
    // typing could not show.
    typeKeys(edit, u"x"_s);
    EXPECT_EQ(edit->cursorPosition(), 4);
    EXPECT_EQ(edit->text().size(), shown.size() + 1);
    // The edit must show exactly what the model holds for the field; the casing itself is spelled
    // out in the cases.
    EXPECT_EQ(edit->text(), dialog.Model().Value(dialog.Model().ControlOf(QString::fromLatin1(c.Field))).toString());
}

// In a name the last word goes to capitals and the earlier ones get a capital first letter, by
// Turkish rules: ikinci gives İkinci. In an organisation no word is put wholly in capitals, "ve"
// stays small, and a letter after a full stop starts anew, so ltd.şti. gives Ltd.Şti.
INSTANTIATE_TEST_SUITE_P(Edits, EMailEditTypingTest,
                         ::testing::Values(CaseTyping{"Name", &TDialogTelvaranEMailEdit::cxTextEditAdSoyAd,
                                                      "birinci ikinci üçüncü", "Birinci İkinci ÜÇÜNCÜ", "AdSoyAd"},
                                           CaseTyping{"Organisation", &TDialogTelvaranEMailEdit::cxTextEditKurulus,
                                                      "deniz ve kara ticaret ltd.şti.",
                                                      "Deniz ve Kara Ticaret Ltd.Şti.", "Kurulus"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditDialogsTest, AccountantSurnameIsTypedInUpperCase) {
    TDialogTelvaranAccountantEdit dialog(fStores, false, QString());
    dialog.show();
    // The dotless ı gives I, unlike the dotted i, which gives İ in the name case above. Four
    // letters stay four, so the caret ends at 4.
    typeKeys(dialog.cxTextEditSoyAd, u"ışık"_s);
    EXPECT_EQ(dialog.cxTextEditSoyAd->text(), u"IŞIK"_s);
    EXPECT_EQ(dialog.cxTextEditSoyAd->cursorPosition(), 4);
}

TEST_F(EditDialogsTest, PasswordsAreMasked) {
    fStores.ClientDataSetAccountantsInsert(u"100"_s, u"gizli1"_s, u"gizli2"_s, {}, {});
    TDialogTelvaranAccountantEdit accountant(fStores, true, u"100"_s);
    for (QLineEdit* edit : {accountant.cxTextEditParola, accountant.cxTextEditSifre}) {
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // displayText is what the edit paints, whereas text() would still give the password. Both
        // stored values contain "gizli", so one check serves the two edits.
        EXPECT_FALSE(edit->displayText().contains(u"gizli"_s));
    }
    EXPECT_EQ(accountant.cxTextEditKullaniciKodu->echoMode(), QLineEdit::Normal);

    TDialogTelvaranEMailEdit mail(fStores.ClientDataSetEMails, false, QString());
    EXPECT_EQ(mail.cxTextEditParola->echoMode(), QLineEdit::Password);
    EXPECT_EQ(mail.cxTextEditKullaniciAdi->echoMode(), QLineEdit::Normal);
}

// Every control shows its hint while it has the focus; leaving it or a key hides the hint.
TEST_F(EditDialogsTest, FocusedControlShowsItsHint) {
    TDialogTelvaranEMailEdit mail(fStores.ClientDataSetEMails, false, QString());
    TDialogTelvaranAccountantEdit accountant(fStores, false, QString());
    // The cast to the common base lets one loop drive both dialogs. Control i of the model belongs
    // to the widget that ControlWidget(i) gives, and the hint is checked by that pairing.
    for (TDialogStoreEdit* dialog : {static_cast<TDialogStoreEdit*>(&mail), static_cast<TDialogStoreEdit*>(&accountant)}) {
        dialog->show();
        const auto& controls = dialog->Model().Controls();
        for (std::size_t i = 0; i < controls.size(); ++i) {
            QWidget* widget = dialog->ControlWidget(static_cast<int>(i));
            // The events below need a real receiver, so a missing widget has to end the test here.
            ASSERT_NE(widget, nullptr);
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(widget, &in);
            EXPECT_TRUE(HintText().contains(controls[i].Hint)) << controls[i].Field.toStdString();
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(widget, &out);
            EXPECT_FALSE(HintActive());
        }
        // The first control gets the focus again, and this time a key press instead of the loss of
        // focus has to hide the hint.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(dialog->ControlWidget(0), &in);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
        QApplication::sendEvent(dialog->ControlWidget(0), &key);
        EXPECT_FALSE(HintActive());
    }
    // SMTPKanali serves as an index into Controls(), so its value must stay in step with the order
    // of the control list.
    EXPECT_TRUE(mail.Model().Controls()[TEMailEditModel::SMTPKanali].Hint.contains(u"(port)"_s));
}

// The editor's own changes (presets, copies of the address) reach the controls and are marked.
TEST_F(EditDialogsTest, PresetsAndCopiesShowInTheControls) {
    TDialogTelvaranEMailEdit dialog(fStores.ClientDataSetEMails, false, QString());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), u"E-Posta Ekle"_s);
    EXPECT_FALSE(blue(dialog.cxTextEditSMTPSunucu));
    // Row 1 of HesapTurleri() is Office365. Choosing it fills in the host, port 587 and connection
    // type 3, and the host's edit turns blue although nobody typed in it.
    dialog.cxComboBoxHesapTuru->setCurrentIndex(1);
    EXPECT_EQ(dialog.cxTextEditSMTPSunucu->text(), QString::fromLatin1(test::kOffice365Host));
    EXPECT_EQ(dialog.cxSpinEditSMTPKanali->value(), 587);
    EXPECT_EQ(dialog.cxComboBoxBaglantiTuru->currentIndex(), 3);
    EXPECT_TRUE(blue(dialog.cxTextEditSMTPSunucu));
    dialog.cxComboBoxHesapTuru->setCurrentIndex(4);
    typeKeys(dialog.cxTextEditEPostaAdr, u"ali@deniz.example"_s);
    EXPECT_EQ(dialog.cxTextEditYanitAdr->text(), u"ali@deniz.example"_s);
    EXPECT_EQ(dialog.cxTextEditKullaniciAdi->text(), u"ali@deniz.example"_s);
    EXPECT_EQ(dialog.cxTextEditSMTPSunucu->text(), u"mail.deniz.example"_s);
    typeKeys(dialog.cxTextEditHesapAdi, u"iş"_s);
    EXPECT_TRUE(blue(dialog.cxTextEditHesapAdi));
    // Deleting everything brings the field back to the empty text it started with, so the mark
    // must go even though the field has been typed in.
    dialog.cxTextEditHesapAdi->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(dialog.cxTextEditHesapAdi, &erase);
    EXPECT_FALSE(blue(dialog.cxTextEditHesapAdi));
}

// F9 on an incomplete account keeps the editor open with the focus on the empty control; the
// complete one is saved through the entry routine, which frees the dialog.
TEST_F(EditDialogsTest, SaveThroughTheEntryRoutine) {
    int shown = 0;
    Hooks().RunModal = [&](QDialog& window) {
        ++shown;
        // A cast to a reference throws if another window comes, and the test then fails instead of
        // going on with the wrong dialog.
        auto& dialog = dynamic_cast<TDialogTelvaranEMailEdit&>(window);
        dialog.show();
        // A second request while it is open brings this one forward and opens nothing.
        EXPECT_FALSE(OpenEMailEditor(false, QString(), fStores));
        typeKeys(dialog.cxTextEditHesapAdi, u"iş"_s);
        // With just HesapAdi filled in, OK is refused, and the focus moves to the empty edit that
        // the notice is about.
        dialog.OkButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), dialog.cxTextEditAdSoyAd);
        typeKeys(dialog.cxTextEditAdSoyAd, u"ali veli"_s);
        typeKeys(dialog.cxTextEditKurulus, u"deniz"_s);
        // Typing the address also fills the reply address, the user name and the server, which is
        // why those edits are not typed here and SMTPSunucu can still be checked at the end.
        typeKeys(dialog.cxTextEditEPostaAdr, u"ali@deniz.example"_s);
        typeKeys(dialog.cxTextEditParola, u"gizli"_s);
        dialog.OkButton()->click();
        EXPECT_FALSE(dialog.isVisible());
    };
    EXPECT_TRUE(OpenEMailEditor(false, QString(), fStores));
    // The request made inside the hook ran no second window, so the count stays at 1.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(fPresenter.Titles(), QStringList{u"Ad ve soyad boş bırakılamaz !"_s});
    ASSERT_EQ(fStores.ClientDataSetEMails.RecordCount(), 1);
    EXPECT_EQ(fStores.ClientDataSetEMails.AsString(u"SMTPSunucu"_s), u"mail.deniz.example"_s);
    EXPECT_EQ(fStores.ClientDataSetEMails.AsString(u"Parola"_s), u"gizli"_s);
}

// Escape with changes asks; No drops the new record and closes.
TEST_F(EditDialogsTest, EscapeAsksAndNoLeavesNothing) {
    fPresenter.Answer = TTaskButton::tbNo;
    Hooks().RunModal = [&](QDialog& window) {
        auto& dialog = dynamic_cast<TDialogTelvaranAccountantEdit&>(window);
        dialog.show();
        // The typed code counts as a change, and that is what makes Escape ask.
        typeKeys(dialog.cxTextEditKullaniciKodu, u"100"_s);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog.cxTextEditKullaniciKodu, &escape);
        EXPECT_FALSE(dialog.isVisible());
    };
    // The result false says that nothing was saved; the count of 0 shows that the record begun for
    // the editor is gone from the data set too.
    EXPECT_FALSE(OpenAccountantEditor(false, QString(), fStores));
    EXPECT_EQ(fPresenter.Titles(), QStringList{u"Değişiklikler kayıt edilsin mi ?"_s});
    EXPECT_EQ(fStores.ClientDataSetAccountants.RecordCount(), 0);
}

} // namespace
} // namespace telvaran
