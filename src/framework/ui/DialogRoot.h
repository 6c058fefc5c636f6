#pragma once

#include <QDialog>

namespace telvaran {

// The base of every dialog: the window family's behaviour (FormBehaviour) on a QDialog. Freed when
// it closes, also after exec(): read its data before it closes (in accept()/done()), or switch
// Qt::WA_DeleteOnClose off for a dialog kept on the stack.
class TDialogRoot : public QDialog {
    Q_OBJECT

public:
    explicit TDialogRoot(QWidget* Owner = nullptr);

    bool UseIniFile() const;
    void SetUseIniFile(bool On);

protected:
    // F9, F10 and Escape act on the dialog's buttons (off for a dialog without a button bar).
    void SetButtonBarKeys(bool On);
};

} // namespace telvaran
