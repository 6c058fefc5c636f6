/*
 * Carries the tray port's calls to a Qt system tray icon: visibility and balloons go straight
 * through, and a click on a balloon comes back through the port's MessageClicked.
 */
#include "framework/ui/TrayIcon.h"

#include <QSystemTrayIcon>

namespace telvaran {
namespace {

QSystemTrayIcon::MessageIcon TrayIconOf(TBalloonIconType Type) {
    switch (Type) {
    case TBalloonIconType::bitInfo:
        return QSystemTrayIcon::Information;
    case TBalloonIconType::bitWarning:
        return QSystemTrayIcon::Warning;
    case TBalloonIconType::bitError:
        return QSystemTrayIcon::Critical;
    case TBalloonIconType::bitNone:
        break;
    }
    // bitNone ends up here, and so does a value outside the enumeration: the balloon then has no
    // symbol.
    return QSystemTrayIcon::NoIcon;
}
} // namespace

// Icon must not be null, as the methods use it unchecked.
TTrayIcon::TTrayIcon(QSystemTrayIcon* Icon) : TTrayIconPort(Icon), fIcon(Icon) {
    connect(fIcon, &QSystemTrayIcon::messageClicked, this, &TTrayIconPort::MessageClicked);
}

bool TTrayIcon::IsVisible() const {
    return fIcon->isVisible();
}

void TTrayIcon::Show() {
    fIcon->show();
}

void TTrayIcon::Hide() {
    fIcon->hide();
}

bool TTrayIcon::SessionHasTray() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayIcon::ShowMessage(const QString& Title, const QString& Text, TBalloonIconType IconType,
                            int TimeOutMs) {
    fIcon->showMessage(Title, Text, TrayIconOf(IconType), TimeOutMs);
}

} // namespace telvaran
