#pragma once

#include <QMetaObject>
#include <QWidget>

namespace telvaran {

// The base of every window of the program. Freed when closed; keys, stored geometry and owner as
// FormBehaviour describes. Without an owner it takes FormBehaviour::ChooseOwner().
class TFormRoot : public QWidget {
    Q_OBJECT

public:
    explicit TFormRoot(QWidget* Owner = nullptr);

    // Restore and store the window's place in Telvaran.Ini (on by default).
    bool UseIniFile() const;
    void SetUseIniFile(bool On);

    const QString& FormCode() const { return fFormCode; }
    void SetFormCode(const QString& Code) { fFormCode = Code; }

private:
    QString fFormCode;
};

// The open (visible) window of the class or of a class derived from it; none when there is none.
QWidget* FindForm(const QMetaObject& Class);
bool IsFormOpen(const QMetaObject& Class);
template <class T> T* FindForm() {
    return static_cast<T*>(FindForm(T::staticMetaObject));
}
template <class T> bool IsFormOpen() {
    return IsFormOpen(T::staticMetaObject);
}

// A modal window is running (the exit action is disabled meanwhile).
bool IsModalWindowOpen();

// Closes every visible window except Except and the modal ones; what the main window does when it
// closes.
void CloseNonModalWindows(const QWidget* Except);

} // namespace telvaran
