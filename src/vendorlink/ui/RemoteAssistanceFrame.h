#pragma once

// One chat tab of the remote-assistance window: the history (read-only, links open with the
// desktop's handler), the input line (Enter sends) and the hidden progress panel of a transfer.
#include "vendorlink/RemoteChat.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QProgressBar;
class QTextBrowser;
class QTextCursor;
class QTextEdit;
class QToolButton;

namespace telvaran {

class TFrameTelvaranRemoteAssistance : public QWidget {
    Q_OBJECT

public:
    explicit TFrameTelvaranRemoteAssistance(RemoteChat& chat, QWidget* parent = nullptr);

    RemoteChat* Chat() const { return fChat; }
    QTextBrowser* History() const { return cxRichEdit1; }
    QTextEdit* Input() const { return cxRichEdit2; }
    QWidget* ProgressPanel() const { return fProgressPanel; }
    QProgressBar* Progress() const { return cxProgressBar; }
    QToolButton* AbortButton() const { return fAbort; }

    // Appends one line of the chat to the history.
    void AddLine(const ChatLine& line);
    // Empties the input, keeping its font, size, colour, style and alignment.
    void EmptyRichEdit();

    // Puts the window's formatting bars at the top of the chat.
    void HoldBars(QWidget* dock);

    // The progress panel of a transfer.
    void ShowProgress(qint64 maximum, const QString& text);
    void SetProgress(qint64 position);
    void HideProgress();

signals:
    // Enter in the input.
    void SendRequested();
    // The input's text changed (plain text).
    void InputChanged(const QString& plainText);
    void AbortRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Formats a piece in the hidden editor and appends it to the history, on a new line if asked.
    void Append(bool newLine, const std::function<void(QTextCursor&)>& fill);

    QPointer<RemoteChat> fChat;
    QWidget* fProgressPanel = nullptr;
    QProgressBar* cxProgressBar = nullptr;
    QToolButton* fAbort = nullptr;
    QTextBrowser* cxRichEdit1 = nullptr;
    QTextEdit* cxRichEdit2 = nullptr;
    QTextEdit* cxRichEdit3 = nullptr; // hidden: formats a piece before it is appended
    qint64 fScale = 1; // bytes per step of the bar (its range is an int)
};

} // namespace telvaran
