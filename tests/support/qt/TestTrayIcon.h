#pragma once

// A tray icon for logic tests that need balloons shown and counted. Like a session without a
// tray (the offscreen platform has none), its balloons go to the desktop's notifications.
#include "framework/DataModuleCommon.h"

namespace telvaran::test {

class TestTrayIcon : public TTrayIconPort {
public:
    bool IsVisible() const override { return fVisible; }
    void Show() override { fVisible = true; }
    void Hide() override { fVisible = false; }
    bool SessionHasTray() const override { return false; }
    void ShowMessage(const QString&, const QString&, TBalloonIconType, int) override {}

private:
    bool fVisible = false;
};

} // namespace telvaran::test
