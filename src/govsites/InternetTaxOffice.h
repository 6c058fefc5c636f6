#pragma once

// The internet tax office commands: log the accountant in, and fill or fetch one page of the site.
#include "govsites/SiteKeys.h"
#include "govsites/WebSite.h"

#include <QString>
#include <functional>

namespace telvaran {

class CommandContext;
class TBrowserSession;

struct TOpenIVDRec {
    QString Section; // the command section the keys come from
    TWebSite WebSite = TWebSite::wsIVDSitesi;
};

// The fixed pauses that give the site's own scripts time; tests shorten them.
struct TIvdPauses {
    int Script = 4000;
    int Short = 2000;
    int NewSite = 10000;
    int MarkerWait = 10000; // the longest wait for a page's marker element
};

// One run on an open browser, the keys already checked. False when it stopped before its end (a
// form or element it needs was not there, the run was cancelled or the browser has gone).
class TInternetTaxOfficeRun {
public:
    TInternetTaxOfficeRun(TBrowserSession& Browser, TWebSite Page, TSiteKeys Keys, TIvdPauses Pauses = {});
    bool Run();

private:
    void ToFront();
    bool Login();
    bool Contract();
    bool PosList();
    bool TaxPlates();
    bool EnterTaxpayerNumber(const QString& Command, const QString& Marker, const QString& Form);
    bool TaxpayerPage();
    bool AddressFinder();
    bool Notification();
    bool NotificationGeneral(bool IdentityNumber);
    bool NotificationWorkplace();
    bool NotificationEmployeesAndSubscriptions();
    bool NotificationActivities();
    bool NotificationAddress();
    bool NotificationPreparer();
    void ContactFields(const QString& PhoneKey, const QString& PhoneField, const QString& MailKey,
                       const QString& MailField);
    bool NewSite();

    QString Key(const QString& Name) const { return fKeys.Value(Name); }
    bool Go(const QString& Url);
    bool Script(const QString& Code); // a javascript: address
    bool LoadContent(const QString& Parameters);
    bool Field(const QString& Field, const QString& Value, const QString& Caption = {});
    bool ClickItem(const QString& Name);
    bool WaitFor(const QString& Id, int TimeoutMs);
    // A tab of the notification form may have its fields on the page all along, hidden.
    bool OpenTab(const QString& FirstField);
    QString OldSite(const QString& Path) const;
    QString NewSiteAddress(const QString& Path) const;

    TBrowserSession& fBrowser;
    TWebSite fPage;
    TSiteKeys fKeys;
    TIvdPauses fPauses;
    QString fForm;
};

// The worker: checks the keys (the missing ones reported together, no browser opened), then opens
// the browser (minimised for the tax plates, which work in the background) and runs the page.
void ThreadOpenIVD(const TOpenIVDRec& Rec, const TSiteKeys& Keys);

// The command: reads the page's keys from its section and runs the worker behind the wait window.
void OpenInternetTaxOfficeSite(CommandContext& Context, TWebSite Page);
void RegisterInternetTaxOfficeCommands();

// How a stored tax plate is opened for the user ("Goruntule" "1"): the window library installs the
// desktop's opener; without one nothing is opened. Called from the worker.
void SetTaxPlateViewer(std::function<void(const QString& File)> Viewer);
void ShowTaxPlate(const QString& File);

} // namespace telvaran
