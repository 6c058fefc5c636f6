#pragma once

// The security code (captcha) that the government sites ask at login. A site worker has its
// browser show the captcha page, then asks; the main thread shows the prompt, one at a time; the
// worker waits, reloading the captcha picture in its own browser whenever the prompt asks for it
// (the browser belongs to the worker's thread). A cancelled worker stops waiting at once and its
// prompt closes.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace telvaran {

// Kinds: 1 social-security e-declaration login, 2 insured-registration login, 3 tax office login
// (and the employer system).
int SecurityCodeLength(int Kind); // 5 for kind 3, else 4
// The prompt's OK is possible only at exactly the kind's length.
bool SecurityCodeComplete(int Kind, const QString& Text);

// The kind's captcha page: its path, and that path on the host it is served from (kind 1 the
// social-security e-declaration host, 2 its applications host, 3 the new tax office host); the
// address is empty while that host is not set.
QString CaptchaPage(int Kind);
QString CaptchaAddress(int Kind);

// The last code confirmed in the prompt, empty after a prompt closed without one. Any thread.
QString SecurityCode();
void SetSecurityCode(const QString& Code);

// One ask as the prompt sees it, on the main thread.
class TSecurityCodeRequest : public QObject {
    Q_OBJECT

public:
    struct TAsker;
    explicit TSecurityCodeRequest(std::shared_ptr<TAsker> Asker);
    ~TSecurityCodeRequest() override;

    int Kind() const;
    QString CaptchaAddress() const;
    // Shows the captcha page again in the asker's browser.
    void ReloadCaptcha();

signals:
    // The asker stopped waiting (its worker was cancelled): the prompt closes without a code.
    void Withdrawn();

private:
    std::shared_ptr<TAsker> fAsker;
};

// Shows the prompt modally on the main thread and returns the code entered, empty when the user
// gave none. The window library installs it (InstallGovSites); without one every ask gets an empty
// code at once.
using TSecurityCodePrompt = std::function<QString(TSecurityCodeRequest& Request)>;
void SetSecurityCodePrompt(TSecurityCodePrompt Prompt);

struct TSecurityCodeAsk {
    int Kind = 0;
    // The page the asker's browser shows the code on; empty: CaptchaAddress(Kind).
    QString CaptchaAddress;
    // Navigates the asker's browser to the address again. Runs on the asking thread.
    std::function<void(const QString& Address)> ReloadCaptcha;
};

// Asks the user for the code and waits for the answer; the answer is also left in SecurityCode().
// Empty when the user gave none, the worker was cancelled or the program is closing: the script
// ends then. From a worker thread; on the main thread the prompt runs directly (empty while
// another prompt is open).
QString AskSecurityCode(const TSecurityCodeAsk& Ask);

// Asks waiting behind the open prompt. Main thread.
int WaitingSecurityCodeAsks();

} // namespace telvaran
