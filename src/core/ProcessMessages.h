#pragma once

// The tray window's end of the hand-over messages (platform/CopyData.h): the socket that stands for the
// window of class "TFormTelvaran", read without blocking the event loop, each message decoded and handed to
// the window through ProcessMessageHandler. The answer goes back only when the handling is over, which is
// what keeps a waiting sender ("Ravelkin -B") blocked until its commands have run.

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace telvaran {

// Code 7 as the window receives it. Texts are exactly as sent (the window trims the folder).
struct ProcessRunRequest {
    QString terminalNo;
    QString folder;
    bool wait = false;
};

// The answer to one message. Copyable; the first send() wins, later ones do nothing. When the last copy
// goes away unsent, 0 is answered, so a sender is never left waiting for a handler that forgot it. Sending
// after the sender has gone does nothing.
class ProcessMessageReply {
public:
    ProcessMessageReply() = default; // answers nobody
    void send(int result = 0) const;
    bool sent() const;

private:
    friend class ProcessMessageServer;
    struct State;
    explicit ProcessMessageReply(std::shared_ptr<State> state) : fState(std::move(state)) {}
    std::shared_ptr<State> fState;
};

// What the main window does for each code. Everything runs on the main thread, inside the server's
// event handling; a handler may run a nested event loop (other messages are then served meanwhile).
// Except for code 7 the sender is answered 0 as soon as the call returns.
class ProcessMessageHandler {
public:
    virtual ~ProcessMessageHandler() = default;

    // 0: end at once, without the question and without the closing steps.
    virtual void closeWithoutAsking() = 0;
    // 1-6: the wait window. 1 opens it at the screen centre; 2-5 change it; 6 closes it.
    virtual void showWaitWindow(const QString& header, const QString& information) = 0;
    virtual void setWaitHeader(const QString& header) = 0;
    virtual void setWaitInformation(const QString& information) = 0;
    virtual void setWaitPosition(int position) = 0;
    virtual void setWaitMaximum(int maximum) = 0;
    virtual void closeWaitWindow() = 0;
    // 7: take over terminal number and folder and run the command file. Without the wait flag the sender is
    // answered 0 when this returns, whatever becomes of `reply` (schedule the run, do not do it here). With
    // it, answer through `reply` once every command has finished: before returning, or later from the event
    // loop; dropping the reply unsent answers 0.
    virtual void runRequest(const ProcessRunRequest& request, ProcessMessageReply reply) = 0;
    // 8: network-wide exit without the question, then close.
    virtual void networkExit() = 0;
};

class ProcessMessageServer : public QObject {
    Q_OBJECT

public:
    // The handler must outlive the server.
    explicit ProcessMessageServer(ProcessMessageHandler& handler, QObject* parent = nullptr);
    ~ProcessMessageServer() override;

    // Listens on runtimeDir()/TFormTelvaran (socket reachable by this user only), replacing what is left of
    // an earlier run. Only the holder of the "Zent_News" lock may call this: a second copy would take the
    // window away from the first. False when the run-time folder is unusable or listening fails.
    bool listen();
    void close();
    bool isListening() const;
    QString socketPath() const;
    QString errorString() const;

private:
    void acceptConnections();
    void dispatch(QLocalSocket* socket, quint32 code, const QByteArray& data);

    ProcessMessageHandler& fHandler;
    QLocalServer* fServer;
    QString fError;
};

} // namespace telvaran
