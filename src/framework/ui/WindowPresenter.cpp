/*
 * Connects the presenter interface to the real windows: message dialogs are run here, wait calls
 * go on to the wait window's functions, and installing hands one shared object to SetPresenter.
 */
#include "framework/ui/WindowPresenter.h"

#include "framework/Presenter.h"
#include "framework/ui/DialogTask.h"
#include "framework/ui/FormBehaviour.h"
#include "framework/ui/FormWait.h"

namespace telvaran {
namespace {

class TWindowPresenter : public TPresenter {
public:
    TTaskButton RunTaskDialog(const TTaskDialogEx& Settings, QWidget* Owner) override {
        TDialogTask dialog(Settings, Owner);
        // Blocks in an event loop of its own until the dialog closes, so the answer below is
        // final.
        dialog.exec();
        return dialog.Answer();
    }
    void ShowWait(const QString& Header, const QString& Information, bool AtBottom) override {
        ShowFormWait(Header, Information, AtBottom);
    }
    void SetWaitHeader(const QString& Text) override { SetFormWaitHeader(Text); }
    void SetWaitInformation(const QString& Text) override { SetFormWaitInformation(Text); }
    void SetWaitMax(int Value) override { SetFormWaitMax(Value); }
    void SetWaitPosition(int Value) override { SetFormWaitPosition(Value); }
    void HideWait() override { HideFormWait(); }
    bool HasMainWindow() const override { return FormBehaviour::MainWindow() != nullptr; }
};

} // namespace

void InstallWindowPresenter() {
    // Static, since SetPresenter gets just its address; built at the first call, it lasts until
    // the program ends.
    static TWindowPresenter presenter;
    SetPresenter(&presenter);
}

} // namespace telvaran
