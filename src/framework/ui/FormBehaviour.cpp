/*
 * Adds shared window behaviour from outside the classes: settings are kept as dynamic properties
 * on the window or button, and one event filter on the application reads them. Attach marks a
 * window as belonging to the family; the filter ignores widgets in windows without that mark. The
 * first show restores the stored geometry and a close stores it, while key presses are turned into
 * button clicks or focus moves. Because restoring waits for the show, a constructor can still
 * switch the ini file off after Attach.
 */
#include "framework/ui/FormBehaviour.h"

#include "framework/ui/ExitAction.h"
#include "platform/AppDir.h"
#include "platform/IniFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace telvaran {

namespace {

constexpr char kFamily[] = "telvaranFamily";
constexpr char kButtonBar[] = "telvaranButtonBar";
constexpr char kNoIniFile[] = "telvaranNoIniFile";
constexpr char kRestored[] = "telvaranRestored";
constexpr char kResult[] = "telvaranResult";

QPointer<QWidget>& MainWindowRef() {
    static QPointer<QWidget> window;
    return window;
}

bool IsConfirmResult(TTaskButton Result) {
    return Result == TTaskButton::tbOk || Result == TTaskButton::tbYes;
}
bool IsCancelResult(TTaskButton Result) {
    return Result == TTaskButton::tbCancel || Result == TTaskButton::tbNo;
}

// Returns the first match in findChildren() order. That search also descends into child windows
// such as an owned dialog, hence the window() test that keeps a key from pressing a button there.
QAbstractButton* FindButton(const QWidget* Window, bool Confirm) {
    const QString key = Confirm ? QStringLiteral("F9") : QStringLiteral("F10");
    for (QAbstractButton* button : Window->findChildren<QAbstractButton*>()) {
        if (!button->isEnabled() || !button->isVisible() || button->window() != Window)
            continue;
        const TTaskButton result = FormBehaviour::ButtonResult(button);
        if ((Confirm ? IsConfirmResult(result) : IsCancelResult(result)) || button->text().contains(key))
            return button;
    }
    return nullptr;
}

bool IsTextEditor(const QWidget* Widget) {
    return qobject_cast<const QTextEdit*>(Widget) || qobject_cast<const QPlainTextEdit*>(Widget);
}

// A text editor or a widget inside one (its viewport).
bool InTextEditor(const QWidget* Widget) {
    for (; Widget && !Widget->isWindow(); Widget = Widget->parentWidget())
        if (IsTextEditor(Widget))
            return true;
    return false;
}

std::string Utf8(const QString& Text) {
    return Text.toStdString();
}

} // namespace

// Without an application object it returns before setting the flag, so a later call can still
// install the filter.
void FormBehaviour::InstallFilter() {
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new FormBehaviour(qApp));
}

void FormBehaviour::Attach(QWidget* Window) {
    InstallFilter();
    Window->setProperty(kFamily, true);
    Window->setAttribute(Qt::WA_DeleteOnClose);
    AttachExitAction(Window);
}

void FormBehaviour::SetButtonBarKeys(QWidget* Window, bool On) {
    Window->setProperty(kButtonBar, On);
}
// Stored negated: a property that was never set reads as false, which makes the ini file the
// default.
void FormBehaviour::SetUseIniFile(QWidget* Window, bool On) {
    Window->setProperty(kNoIniFile, !On);
}
bool FormBehaviour::UseIniFile(const QWidget* Window) {
    return !Window->property(kNoIniFile).toBool();
}

void FormBehaviour::SetMainWindow(QWidget* Window) {
    MainWindowRef() = Window;
}
QWidget* FormBehaviour::MainWindow() {
    return MainWindowRef();
}

// While a modal window is open it becomes the owner, since Qt blocks input to windows that do not
// belong to the modal one.
QWidget* FormBehaviour::ChooseOwner() {
    QWidget* main = MainWindow();
    if (main && main->isVisible() && !QApplication::activeModalWidget())
        return main;
    if (QWidget* active = QApplication::activeModalWidget())
        return active;
    return QApplication::activeWindow();
}

// Call this before the window is shown, since changing the flags of a visible window hides it. The
// owner may be an inner widget, so its top-level window is asked.
void FormBehaviour::InheritStayOnTop(QWidget* Window) {
    const QWidget* owner = Window->parentWidget();
    if (owner && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        Window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

QString FormBehaviour::IniFileName() {
    return QString::fromStdString(AppDir()) + QStringLiteral("/Telvaran.Ini");
}

QString FormBehaviour::IniSection(const QWidget* Window) {
    if (!Window->objectName().isEmpty())
        return Window->objectName();
    QString name = QString::fromLatin1(Window->metaObject()->className());
    // "telvaran::TFormWait" has its last colon at index 9, so mid(10) gives "TFormWait"; without a
    // colon the index is -1 and the whole name stays.
    return name.mid(name.lastIndexOf(u':') + 1); // without the namespace
}

void FormBehaviour::RestoreGeometry(QWidget* Window) {
    const IniFile ini(Utf8(IniFileName()));
    const std::string section = Utf8(IniSection(Window));
    if (!ini.valueExists(section, "Width"))
        return;
    QRect rect(ini.readInteger(section, "Left", Window->x()), ini.readInteger(section, "Top", Window->y()),
               ini.readInteger(section, "Width", Window->width()),
               ini.readInteger(section, "Height", Window->height()));
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // A place on a screen that is gone keeps only the size.
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableVirtualGeometry().intersects(rect);
    if (onScreen)
        Window->setGeometry(rect);
    else
        Window->resize(rect.size());
    if (ini.readBool(section, "Maximized", false))
        Window->setWindowState(Window->windowState() | Qt::WindowMaximized);
}

void FormBehaviour::SaveGeometry(const QWidget* Window) {
    IniFile ini(Utf8(IniFileName()));
    const std::string section = Utf8(IniSection(Window));
    // The maximised size is not stored as the normal one, or restoring down would have nothing
    // smaller to return to.
    const bool maximized = Window->isMaximized();
    const QRect rect = maximized ? Window->normalGeometry() : Window->geometry();
    ini.writeInteger(section, "Left", rect.x());
    ini.writeInteger(section, "Top", rect.y());
    ini.writeInteger(section, "Width", rect.width());
    ini.writeInteger(section, "Height", rect.height());
    ini.writeBool(section, "Maximized", maximized);
    ini.save();
}

void FormBehaviour::SetButtonResult(QAbstractButton* Button, TTaskButton Result) {
    Button->setProperty(kResult, static_cast<int>(Result));
}

// A result set through SetButtonResult wins, even tbNone, and only without one does the role in a
// QDialogButtonBox count. Roles outside the four below give tbNone.
TTaskButton FormBehaviour::ButtonResult(const QAbstractButton* Button) {
    const QVariant result = Button->property(kResult);
    if (result.isValid())
        return static_cast<TTaskButton>(result.toInt());
    if (const auto* box = qobject_cast<const QDialogButtonBox*>(Button->parentWidget())) {
        switch (box->buttonRole(const_cast<QAbstractButton*>(Button))) {
        case QDialogButtonBox::AcceptRole:
            return TTaskButton::tbOk;
        case QDialogButtonBox::YesRole:
            return TTaskButton::tbYes;
        case QDialogButtonBox::RejectRole:
            return TTaskButton::tbCancel;
        case QDialogButtonBox::NoRole:
            return TTaskButton::tbNo;
        default:
            break;
        }
    }
    return TTaskButton::tbNone;
}

QAbstractButton* FormBehaviour::ConfirmButton(const QWidget* Window) {
    return FindButton(Window, true);
}
QAbstractButton* FormBehaviour::CancelButton(const QWidget* Window) {
    return FindButton(Window, false);
}

bool FormBehaviour::eventFilter(QObject* Watched, QEvent* Event) {
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget)
        return false;
    QWidget* window = widget->window();
    if (!window->property(kFamily).toBool())
        return false;

    switch (Event->type()) {
    case QEvent::Show:
        // Only the first show restores; a window hidden and shown again stays where the user left
        // it.
        if (widget == window && !window->property(kRestored).toBool()) {
            window->setProperty(kRestored, true);
            if (UseIniFile(window))
                RestoreGeometry(window);
        }
        return false;
    case QEvent::Close:
        // The filter runs before the window's closeEvent, so the geometry is stored even when the
        // window then refuses to close. One that was never shown has nothing to store.
        if (widget == window && UseIniFile(window) && window->property(kRestored).toBool())
            SaveGeometry(window);
        return false;
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }

    const auto* key = static_cast<QKeyEvent*>(Event);
    // Qt marks the numeric pad's Enter with KeypadModifier, which is left out of this mask so that
    // key still works.
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;

    if (window->property(kButtonBar).toBool()) {
        QAbstractButton* target = nullptr;
        switch (key->key()) {
        case Qt::Key_F9:
            target = ConfirmButton(window);
            break;
        case Qt::Key_F10:
            target = CancelButton(window);
            break;
        case Qt::Key_Escape:
            target = CancelButton(window);
            if (!target)
                target = ConfirmButton(window);
            break;
        default:
            break;
        }
        // Without a target the key goes on to the code below and, unless it is Enter, to the
        // widget itself.
        if (target) {
            target->click();
            return true;
        }
    }

    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // A key event an editor leaves unhandled travels up to its parents and passes this filter
    // again for each, so the focus widget is tested too.
    if (InTextEditor(widget) || InTextEditor(QApplication::focusWidget()))
        return false;
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->click();
        return true;
    }
    // The next control, exactly as Tab would choose it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The Tab passes through this filter as well and comes out untouched, as no case here matches
    // it.
    QCoreApplication::sendEvent(widget, &tab);
    return true;
}

} // namespace telvaran
