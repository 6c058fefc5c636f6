#pragma once

// Stands in for the presenter while a test needs the program's main window without making one.
// Everything else goes to the presenter installed before it: the program's windows in a window
// test, none in a logic test (then a message dialog answers with its default button).
#include "framework/Presenter.h"

namespace telvaran::test {

class MainWindowPresenter : public TPresenter {
public:
    MainWindowPresenter() : fPrevious(Presenter()) { SetPresenter(this); }
    ~MainWindowPresenter() override { SetPresenter(fPrevious); }
    MainWindowPresenter(const MainWindowPresenter&) = delete;
    MainWindowPresenter& operator=(const MainWindowPresenter&) = delete;

    bool MainWindow = false;

    TTaskButton RunTaskDialog(const TTaskDialogEx& Settings, QWidget* Owner) override {
        if (fPrevious)
            return fPrevious->RunTaskDialog(Settings, Owner);
        const TTaskButtons& buttons = Settings.Buttons();
        return buttons.count(Settings.DefaultButton()) || buttons.empty() ? Settings.DefaultButton()
                                                                          : *buttons.begin();
    }
    void ShowWait(const QString& Header, const QString& Information, bool AtBottom) override {
        if (fPrevious)
            fPrevious->ShowWait(Header, Information, AtBottom);
    }
    void SetWaitHeader(const QString& Text) override {
        if (fPrevious)
            fPrevious->SetWaitHeader(Text);
    }
    void SetWaitInformation(const QString& Text) override {
        if (fPrevious)
            fPrevious->SetWaitInformation(Text);
    }
    void SetWaitMax(int Value) override {
        if (fPrevious)
            fPrevious->SetWaitMax(Value);
    }
    void SetWaitPosition(int Value) override {
        if (fPrevious)
            fPrevious->SetWaitPosition(Value);
    }
    void HideWait() override {
        if (fPrevious)
            fPrevious->HideWait();
    }
    bool HasMainWindow() const override { return MainWindow || (fPrevious && fPrevious->HasMainWindow()); }

private:
    TPresenter* fPrevious;
};

// Shows nothing: installed for its lifetime, no wait window, no main window. Tests derive from it
// and answer the message dialogs as they need.
class QuietPresenter : public TPresenter {
public:
    QuietPresenter() : fPrevious(Presenter()) { SetPresenter(this); }
    ~QuietPresenter() override { SetPresenter(fPrevious); }
    QuietPresenter(const QuietPresenter&) = delete;
    QuietPresenter& operator=(const QuietPresenter&) = delete;

    void ShowWait(const QString&, const QString&, bool) override {}
    void SetWaitHeader(const QString&) override {}
    void SetWaitInformation(const QString&) override {}
    void SetWaitMax(int) override {}
    void SetWaitPosition(int) override {}
    void HideWait() override {}
    bool HasMainWindow() const override { return false; }

private:
    TPresenter* fPrevious;
};

} // namespace telvaran::test
