/*
 * Builds a one-line dialog for a security code and keeps the OK button in step with the text
 * typed. Each edit runs UpdateOk(), and accept() repeats the same check before it stores the code
 * for Code(). The reload button and F5 share one path to the callback given by the caller.
 */
#include "govsites/ui/DialogTelvaranAskCaptcha.h"

#include "framework/StringConversions.h"
#include "govsites/GovSitesTexts.h"
#include "govsites/SecurityCode.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace telvaran {

TDialogTelvaranAskCaptcha::TDialogTelvaranAskCaptcha(int Kind, std::function<void()> ReloadCaptcha, QWidget* Owner)
    : TDialogTopBottomOkCancel(Owner), fCagirim_Tipi(Kind), fReloadCaptcha(std::move(ReloadCaptcha)) {
    setWindowTitle(text(govsites_texts::AskCaptchaTitle));
    SetHeading(text(govsites_texts::AskCaptchaTitle), text(govsites_texts::AskCaptchaText));

    auto* row = new QHBoxLayout(ClientArea());
    cxTextEditSecurityCode = new QLineEdit(ClientArea());
    cxTextEditSecurityCode->setObjectName(QStringLiteral("cxTextEditSecurityCode"));
    cxTextEditSecurityCode->setMaxLength(SecurityCodeLength(Kind));
    row->addWidget(cxTextEditSecurityCode, 1);
    ButtonYenile = new QPushButton(text(govsites_texts::ReloadCaptcha), ClientArea());
    ButtonYenile->setObjectName(QStringLiteral("ButtonYenile"));
    ButtonYenile->setToolTip(text(govsites_texts::ReloadCaptchaHint));
    // Keeps Enter in the edit field from pressing this button and so replacing the picture.
    ButtonYenile->setAutoDefault(false);
    row->addWidget(ButtonYenile);

    connect(cxTextEditSecurityCode, &QLineEdit::textChanged, this, &TDialogTelvaranAskCaptcha::UpdateOk);
    connect(ButtonYenile, &QPushButton::clicked, this, [this] {
        if (fReloadCaptcha)
            fReloadCaptcha();
    });
    // The field is still empty and has sent no textChanged, so the button's first state is set by
    // hand.
    UpdateOk();
    cxTextEditSecurityCode->setFocus();
}

void TDialogTelvaranAskCaptcha::UpdateOk() {
    OkButton()->setEnabled(SecurityCodeComplete(fCagirim_Tipi, cxTextEditSecurityCode->text()));
}

void TDialogTelvaranAskCaptcha::accept() {
    const QString code = cxTextEditSecurityCode->text();
    // accept() can be called without the button, so an incomplete code is turned away here and the
    // dialog stays open.
    if (!SecurityCodeComplete(fCagirim_Tipi, code))
        return;
    fCode = code;
    TDialogTopBottomOkCancel::accept();
}

void TDialogTelvaranAskCaptcha::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_F5 && Event->modifiers() == Qt::NoModifier) {
        // click() emits the button's signal, so the callback's null check applies here too.
        ButtonYenile->click();
        Event->accept();
        return;
    }
    TDialogTopBottomOkCancel::keyPressEvent(Event);
}

} // namespace telvaran
