#pragma once

#include "framework/DataModuleCommon.h"

class QSystemTrayIcon;

namespace telvaran {

// The real tray icon behind the balloons of TDataModuleCommon. A child of the icon, so it goes
// with it.
class TTrayIcon : public TTrayIconPort {
    Q_OBJECT

public:
    explicit TTrayIcon(QSystemTrayIcon* Icon);

    QSystemTrayIcon* Icon() const { return fIcon; }

    bool IsVisible() const override;
    void Show() override;
    void Hide() override;
    bool SessionHasTray() const override;
    void ShowMessage(const QString& Title, const QString& Text, TBalloonIconType IconType,
                     int TimeOutMs) override;

private:
    QSystemTrayIcon* fIcon;
};

} // namespace telvaran
