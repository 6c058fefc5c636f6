#pragma once

#include "framework/ui/DialogBar.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace telvaran {

// Asks for the security code that the browser window shows as a picture. The code has exactly the
// kind's length ("F9: Tamam" is enabled only then); "Yenile" and F5 show a new picture in the
// browser. Read Code() after exec(); empty when the window was left without one.
class TDialogTelvaranAskCaptcha : public TDialogTopBottomOkCancel {
    Q_OBJECT

public:
    TDialogTelvaranAskCaptcha(int Kind, std::function<void()> ReloadCaptcha, QWidget* Owner = nullptr);

    int Cagirim_Tipi() const { return fCagirim_Tipi; }
    QLineEdit* SecurityCodeEdit() const { return cxTextEditSecurityCode; }
    QPushButton* ReloadButton() const { return ButtonYenile; }
    QString Code() const { return fCode; }

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void UpdateOk();

    const int fCagirim_Tipi;
    std::function<void()> fReloadCaptcha;
    QLineEdit* cxTextEditSecurityCode = nullptr;
    QPushButton* ButtonYenile = nullptr;
    QString fCode;
};

} // namespace telvaran
