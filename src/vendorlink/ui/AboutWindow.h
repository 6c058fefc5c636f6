#pragma once

#include "framework/ui/DialogBar.h"
#include "vendorlink/AboutInfo.h"

#include <functional>

class QLabel;
class QTabWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace telvaran {

class TLocalLog;

// The about box: contact data of the vendor, facts about this computer and customer, and this
// run's error log (its tab only while the log has entries). Running time and memory use refresh
// every second.
class TDialogTelvaranAbout : public TDialogTopBottomOk {
    Q_OBJECT
public:
    // Log: this run's error log (TLocalLog::Program()), none when null; the file on disk may hold an
    // earlier run's or another terminal's entries. Now: the clock (tests set their own).
    TDialogTelvaranAbout(const TAboutFacts& facts, const TLocalLog* log, std::function<QDateTime()> now = {},
                         QWidget* owner = nullptr);

    // Opens the contact tab's links; the configured browser unless a test sets another.
    std::function<void(const QString&)> OpenLink;

    QTabWidget* Tabs() const { return fTabs; }
    QTreeWidget* Properties() const { return fProperties; }
    QTableWidget* LogGrid() const { return fLog; }
    QTimer* Timer() const { return fTimer; }
    // The value of a property row by its caption ("Çalışma Süresi:"); empty when there is none.
    QString PropertyValue(const QString& caption) const;
    bool LogTabVisible() const;

    // The one-second refresh: running time, memory use and the log tab.
    void Timer1Timer();

private:
    QWidget* ContactTab();
    void RefreshLog();
    void LinkActivated(const QString& link);

    const TLocalLog* fLogSource = nullptr;
    std::function<QDateTime()> fNow;
    QTabWidget* fTabs = nullptr;
    QTreeWidget* fProperties = nullptr;
    QTreeWidgetItem* fRunningTime = nullptr;
    QTreeWidgetItem* fMemory = nullptr;
    QTableWidget* fLog = nullptr;
    QTimer* fTimer = nullptr;
};

} // namespace telvaran
