#pragma once

// The steps of the e-declaration site driven through the run's browser: login with the stored
// token, the search form and its filters, the result pages, the package upload and the logout.
#include "govsites/BrowserSession.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

namespace telvaran {

class TGibKeys;

// One row of a result table as the page shows it: the row's "Title" attribute and, per "TD" cell,
// its inner HTML and its "Title" attribute.
struct TResultCell {
    QString InnerHtml;
    QString Title;
};
struct TResultRow {
    QString Title;
    QList<TResultCell> Cells;
};

// The site's fixed pauses (2, 4 and 6 seconds) are multiplied by this factor; tests shorten them.
void SetGibSitePauseFactor(double Factor);

class TGibSite {
public:
    // Host: Web/EDeclarationHost (SiteAddress rules). Cancelled is asked during the pauses.
    TGibSite(TBrowserSession& Browser, std::string Host, std::function<bool()> Cancelled);

    // The address of a path on the site's host.
    QString Address(const QString& Path) const;

    // Ends the session of the stored token (Token: as read from the settings, clear), logs in with
    // the keys' user code and passwords and, with SearchWindow, opens and closes the search window
    // once as the site expects. Returns the page's token (empty when the page has none); false in
    // Ok when the browser failed, the login form was missing or the run was cancelled.
    struct TLoginResult {
        bool Ok = false;
        QString Token;
    };
    TLoginResult Login(const TGibKeys& Keys, const QString& OldToken, bool SearchWindow);

    // Opens the search window of the list ("Kaynak" "1": the archive), sets the filters of the keys
    // and runs the query; true once the first result row is on the page.
    bool Query(const TGibKeys& Keys);

    // The rows of the result table now on the page.
    QList<TResultRow> ResultRows();
    QString PageToken() { return fBrowser.ReadPageToken(); }
    bool NextPage() { return fBrowser.GoToNextPage(); }

    // Uploads the package through the site's upload page; true when the site's check page came.
    bool UploadPackage(const QString& PackagePath);

    void Logout();

    // Sleeps the site's pause (scaled); false when cancelled meanwhile.
    bool Pause(int Ms);

private:
    bool Go(const QString& Url);
    bool Click(const QString& FormItem);
    bool SetField(const QString& Field, const QString& Value);
    // The first frame of the main window whose body holds the text; its path, or nullopt.
    std::optional<TBrowserFrame> FrameWithText(const QString& Text, QString* Html = nullptr);
    std::optional<TBrowserFrame> WaitForFrameWithText(const QString& Text, QString* Html = nullptr);

    TBrowserSession& fBrowser;
    std::string fHost;
    std::function<bool()> fCancelled;
    QString fFormName; // the search form of the query
};

// The upload address of the upload frame's HTML: the text after "action=" up to the next ">",
// %-escapes decoded, on the site's root address, cut at the first blank. Quotes around the value
// and HTML character references in it (how the browser writes the attribute back) are removed.
QString UploadAction(const QString& FrameHtml, const QString& SiteRoot);

// A text as a JavaScript string literal between double quotes.
QString JavaScriptString(const QString& Text);

// Two-digit day or month: a single digit gets a leading "0".
QString TwoDigits(const QString& Text);

} // namespace telvaran
