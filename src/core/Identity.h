#pragma once

#include "platform/CodePage.h"
#include "platform/TerminalSettings.h"

#include <QString>
#include <QStringList>

namespace telvaran {

// Where and under which name the program runs, and how it reads foreign text files.
struct IdentityContext {
    // The program's own "file name" in Windows form (e.g. "C:\Zent\Telvaran"); a native path is
    // accepted when the program folder lies on no mapped drive.
    QString programFile;
    // Names the registry key "\SoftWare\<programName>" of the terminal-number look-up.
    QString programName = QStringLiteral("Telvaran");
    CodePage ansiCodePage = CodePage::Cp1254;

    // The running program: AppDir on the active drive map, the ANSI page from Telvaran.Conf.
    static IdentityContext fromEnvironment();
};

// Customer contact data found by the customer look-up.
struct CustomerContacts {
    QString phone1, phone2, mobile1, mobile2, fax1, fax2, email1, email2;
};

struct TReSellerRec {
    int Id = 1;
    QString Name;
    QString EMail;
};

// Who and where this workstation is: terminal number, settings and command files, the sibling
// program folders, the customer and reseller. Paths are answered in Windows form, as the sibling
// programs speak them; nativePath() converts at the file-system boundary. Every query answers
// empty instead of raising.
class Identity {
public:
    explicit Identity(IdentityContext context);

    const IdentityContext& context() const { return fContext; }

    QString GetTerminalNo(bool WithDefault) const;
    QString GetTelvaranIniFileName() const;
    QString GetRavelkinIniFileName() const;
    // ZentTemp on the system drive, else Temp, each only when this user's own (see isOwnFolder),
    // else privateTempFolder(); empty only when the user has neither a cache nor a run-time folder.
    QString GetFolderZentTemp() const;
    QString GetSrcPathZent() const;
    QString GetSrcPathZentBri() const;
    QString GetSrcPathZentBriSQL() const;
    QString GetDstPath() const;
    QString GetLicenseNo() const;
    QString GetLicenseName() const;
    QString GetReSellerNameFromSupportFile() const;
    QString GetTeamViewerId() const;

    // Caches filled by the customer look-ups and the options dialog.
    QString licenseNameCache() const { return fLicenseNameCache; }
    void setLicenseNameCache(const QString& name) { fLicenseNameCache = name; }
    CustomerContacts& contacts() { return fContacts; }
    TReSellerRec& reSeller() { return fReSeller; }

    // `name` inside `folder`, in the folder's form (Windows or native); every caller that appends
    // to a path joins through here.
    static QString joinPath(const QString& folder, const QString& name);
    // A Windows-form path on the active drive map, or a native path unchanged; empty when the
    // drive is not mapped.
    static QString nativePath(const QString& path);
    // The user's own temporary folder (native, mode 0700) under the cache folder, made when missing.
    // Empty when there is no folder to put it in.
    static QString privateTempFolder();

private:
    TerminalSettings settings() const;
    QString sourcePath(std::string (TerminalSettings::*drive)() const, const QString& folder) const;

    IdentityContext fContext;
    QString fLicenseNameCache;
    CustomerContacts fContacts;
    TReSellerRec fReSeller;
};

// The unit-level terminal-number routine for the running program.
QString GetTerminalNo(bool WithDefault);

} // namespace telvaran
