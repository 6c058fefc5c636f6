#pragma once

// The remote-assistance window: the help channels and the description of the problem, the waiting
// page after a request, and one chat tab per assistant. What it does is RemoteAssistanceModel's;
// the window shows it and hands it the user's actions.
#include "framework/ui/DialogBar.h"
#include "vendorlink/RemoteAssistanceModel.h"

#include <QAbstractTableModel>

class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace telvaran {

class AssistanceLink;
class TDataModuleDataBaseTelvaran;
class RichTextActions;
class TFrameTelvaranRemoteAssistance;

// The channel grid's rows, read from the window's channel table.
class HelpChannelGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ColState, ColName, ColAssistants, ColIP, ColPort, ColMaster, ColumnCount };
    explicit HelpChannelGridModel(const HelpChannelTable& table, QObject* parent = nullptr)
        : QAbstractTableModel(parent), fTable(table) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reload();

private:
    const HelpChannelTable& fTable;
};

class TDialogTelvaranRemoteAssistance : public TDialogTopRightOk {
    Q_OBJECT

public:
    TDialogTelvaranRemoteAssistance(AssistanceLink& link, TDataModuleDataBaseTelvaran* database,
                                    QWidget* owner = nullptr);
    ~TDialogTelvaranRemoteAssistance() override;

    RemoteAssistanceModel& Model() { return *fModel; }
    void ShowReceivedMessage(const QString& assistGuid, const QString& assistName, const QString& fileName,
                             const QString& msgDate, const QString& msg);

    // The parts tests look at.
    QTabWidget* PageControl() const { return cxPageControl; }
    QTableView* Grid() const { return fGrid; }
    QLabel* GridFooter() const { return fFooter; }
    QPlainTextEdit* Description() const { return cxMemo; }
    QLabel* WaitServerLabel() const { return cxLabelServer1; }
    QLabel* WaitOrderLabel() const { return cxLabelOrder1; }
    QPushButton* RAConnectButton() const { return cxButtonRAConnect; }
    QPushButton* RASendButton() const { return cxButtonRASend; }
    QAction* TabSheetCloseAction() const { return fTabSheetClose; }
    RichTextActions* FormatBars() const { return fBars; }
    TFrameTelvaranRemoteAssistance* Frame(const RemoteChat* chat) const;
    TFrameTelvaranRemoteAssistance* ActiveFrame() const;
    // The description as the request takes it: empty while the hint is shown.
    QString DescriptionText() const;
    bool DescriptionHintShown() const { return fHintShown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* MakeChannelPage();
    QWidget* MakeWaitingPage();
    void ShowHint(bool on);
    void SyncPages();
    void SyncChannels();
    void SyncState();
    void PageShown(int page);
    void AddChatTab(RemoteChat* chat);
    void RemoveChatTab(RemoteChat* chat);
    void SendInput();
    void FocusDefault();
    void DrawAttention();

    RemoteAssistanceModel* fModel;
    HelpChannelGridModel* fGridModel = nullptr;
    QTabWidget* cxPageControl = nullptr;
    QTableView* fGrid = nullptr;
    QLabel* fFooter = nullptr;
    QPlainTextEdit* cxMemo = nullptr;
    QLabel* cxLabelServer1 = nullptr;
    QLabel* cxLabelOrder1 = nullptr;
    QProgressBar* fMarquee = nullptr;
    QPushButton* cxButtonRAConnect = nullptr;
    QPushButton* cxButtonRASend = nullptr;
    QAction* fTabSheetClose = nullptr;
    RichTextActions* fBars = nullptr;
    QWidget* fBarDock = nullptr; // holds the bars; moved into the chat shown
    bool fHintShown = false;
    bool fLeaving = false;
    bool fSyncing = false;
};

// Opens the window (the one way to): with an assistant's GUID the message or file goes into the
// chat with that assistant; without one an open window is left as it is.
void OpenRemoteAssistance(const QString& assistGuid, const QString& assistName, const QString& msg, bool modal,
                          const QString& fileName, const QString& msgDate);
TDialogTelvaranRemoteAssistance* RemoteAssistanceWindow();

// Attaches the window: the tray item, the core's hook and what the link passes on.
void InstallRemoteAssistance(AssistanceLink& link, TDataModuleDataBaseTelvaran* database);

} // namespace telvaran
