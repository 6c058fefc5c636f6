#pragma once

#include "framework/TaskDialog.h"

#include <QObject>
#include <QString>

class QAbstractButton;
class QWidget;

namespace telvaran {

// What every window of the program's family (TFormRoot, TDialogRoot and their kin) shares,
// attached to the window rather than inherited, because a QWidget window and a QDialog cannot
// share a base class of ours:
// - Enter moves the focus on as Tab does, except in text editors (QTextEdit, QPlainTextEdit); on a
//   push button it presses the button.
// - Dialogs with a button bar, without Shift, Ctrl or Alt: F9 clicks the first enabled, visible
//   button whose result is OK or Yes or whose caption contains "F9"; F10 the first one whose
//   result is Cancel or No or whose caption contains "F10"; Escape the F10 button, else the F9 one.
//   A button's result is what SetButtonResult gave it, or its role in a QDialogButtonBox.
// - The window's place and size are kept in AppDir/Telvaran.Ini, one section per window (its
//   objectName, else its class name): restored when first shown, stored when it closes.
// - Owner: a window without a parent belongs to the main window while that is visible and no modal
//   window is open, otherwise to the active window, and takes its owner's stay-on-top state.
// One application-wide event filter does the key handling for all family windows.
class FormBehaviour : public QObject {
    Q_OBJECT

public:
    static void Attach(QWidget* Window);

    static void SetButtonBarKeys(QWidget* Window, bool On);
    static void SetUseIniFile(QWidget* Window, bool On);
    static bool UseIniFile(const QWidget* Window);

    // The program's main window, the owner of the others while it is visible.
    static void SetMainWindow(QWidget* Window);
    static QWidget* MainWindow();
    static QWidget* ChooseOwner();
    // Applies the owner's stay-on-top state to the window.
    static void InheritStayOnTop(QWidget* Window);

    static QString IniFileName(); // AppDir/Telvaran.Ini
    static QString IniSection(const QWidget* Window);
    static void RestoreGeometry(QWidget* Window);
    static void SaveGeometry(const QWidget* Window);

    static void SetButtonResult(QAbstractButton* Button, TTaskButton Result);
    static TTaskButton ButtonResult(const QAbstractButton* Button);
    static QAbstractButton* ConfirmButton(const QWidget* Window); // the F9 button, or none
    static QAbstractButton* CancelButton(const QWidget* Window);  // the F10 button, or none

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    using QObject::QObject;
    static void InstallFilter();
};

} // namespace telvaran
