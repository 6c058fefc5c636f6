#pragma once

#include "govsites/BrowserSession.h"

#include <QJsonObject>
#include <string>

namespace telvaran {

// The new-session capabilities of a run's browser: its own profile, Turkish, no outside
// connections of its own (sync, component updates, safe-browsing, metrics, translation, time and
// autofill queries), no sandbox when running as root (Chromium refuses to start otherwise),
// page prompts accepted, kept alive after the driver ends unless headless.
QJsonObject BrowserCapabilities(const TBrowserLaunch& Launch, const std::string& Binary, const std::string& ProfileFolder);

} // namespace telvaran
