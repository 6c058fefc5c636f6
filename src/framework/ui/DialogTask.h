#pragma once

#include "framework/ui/DialogRoot.h"
#include "framework/TaskDialog.h"

#include <QMap>

class QLabel;
class QPushButton;
class QTimer;

namespace telvaran {

// The message dialog window of TTaskDialogEx: image at the top left, title and content beside it,
// buttons at the bottom, the default button bold and focused (it takes Enter), and, with a
// count-down, the seconds left ("%.2d") at the bottom left; at 0 it closes as if OK was pressed.
// Closing it otherwise (the window's close button) answers as Escape does.
class TDialogTask : public TDialogRoot {
    Q_OBJECT

public:
    explicit TDialogTask(const TTaskDialogEx& Settings, QWidget* Owner = nullptr);

    TTaskButton Answer() const { return fAnswer; }
    QPushButton* Button(TTaskButton Which) const { return fButtons.value(Which); }

    bool UseTimer() const { return fUseTimer; }
    int CountDown() const { return fCountDown; }
    QString CountDownText() const; // as shown; empty without a count-down

    // One step of the count-down, what the one-second timer runs.
    void Tick();

    // The timer's interval for dialogs made afterwards; tests shorten it. 1000 by default.
    static void SetTickInterval(int Milliseconds);

signals:
    void CountDownChanged(const QString& Text);

public slots:
    void reject() override;

private:
    void Finish(TTaskButton Answer);
    void Arrange();

    TTaskButton fAnswer = TTaskButton::tbNone;
    TTaskButton fDefault = TTaskButton::tbOk;
    QMap<TTaskButton, QPushButton*> fButtons;
    QLabel* fImage = nullptr;
    QLabel* fTitle = nullptr;
    QLabel* fContent = nullptr;
    QLabel* fCountDownLabel = nullptr;
    QTimer* fTimer = nullptr;
    bool fUseTimer = false;
    int fCountDown = -1;
};

} // namespace telvaran
