#pragma once

#include <QObject>

class QSocketNotifier;

namespace telvaran {

// The tray program's two hot keys, Windows key + Up and Windows key + Down, grabbed on the whole
// X11 session through a connection of their own. Sessions without X11 (Wayland, none) get none.
class GlobalHotKeys : public QObject {
    Q_OBJECT

public:
    explicit GlobalHotKeys(QObject* parent = nullptr);
    ~GlobalHotKeys() override;

    // False when there is no X11 display or another program holds the keys.
    bool Register();
    void Unregister();
    bool IsRegistered() const { return fDisplay != nullptr; }

signals:
    void HotKey1(); // Windows key + Up
    void HotKey2(); // Windows key + Down

private:
    void ReadEvents();

    void* fDisplay = nullptr;  // Display*, kept opaque: Xlib's macros clash with Qt's names
    QSocketNotifier* fNotifier = nullptr;
    int fUpKey = 0;
    int fDownKey = 0;
};

} // namespace telvaran
