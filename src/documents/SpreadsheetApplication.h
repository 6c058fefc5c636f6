#pragma once

#include <QString>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace telvaran {

class SpreadsheetWorkbook;

// How the office is run: a private profile (so the user's own office settings, recent files and
// running instance stay out of it) and a named pipe to talk to it.
struct OfficeOptions {
    QString profileFolder; // native folder of the private profile
    // Keeps the pipe name of the office running on the profile, so a later run can attach to it.
    // Every start picks a fresh random name; empty: the name is not kept.
    QString pipeNameFile;
    bool visible = false; // a visible office; otherwise it runs headless
    int connectTimeoutMs = 60000;
    QString program; // empty: soffice of the installed office
};

// The program's own office: profile under the user's cache folder, its pipe name kept in the
// private run-time folder.
OfficeOptions DefaultOfficeOptions(bool visible);

// The socket of the office's pipe of that name: the office makes it in the shared temporary
// folder, so only one that this user owns may be spoken to.
QString OfficePipeSocket(const QString& pipeName);

// Processes (ids) of an office running on the given profile folder, found by their command line.
std::vector<pid_t> OfficeProcessesOfProfile(const QString& profileFolder);

// The spreadsheet application: attaches to the office of the profile if one answers on the pipe,
// else starts one. Lifetime rules:
// - documents it made and did not hand over are closed when it ends;
// - a visible office that still holds other documents (a workbook handed to the user) is never
//   terminated; one that holds none is, and an office it started that does not end (or no longer
//   answers) is killed, so no orphan stays behind;
// - a headless office shows nothing to the user: documents a dead run left in it are closed and
//   it is ended too;
// - headless and visible offices use separate profiles (DefaultOfficeOptions), so neither has to
//   make way for the other;
// - an office of the profile that does not answer (stale pipe, hung process) is killed and its
//   pipe and lock files removed before a new start;
// - it speaks only to a pipe whose socket this user owns; a socket of another user at the name is
//   never connected to, and a start picks a new random name.
// Use it on one thread.
class SpreadsheetApplication {
public:
    explicit SpreadsheetApplication(OfficeOptions options);
    ~SpreadsheetApplication();
    SpreadsheetApplication(const SpreadsheetApplication&) = delete;
    SpreadsheetApplication& operator=(const SpreadsheetApplication&) = delete;

    // Attaches or starts; false when no office could be reached within the time-out.
    bool Start();
    bool Running() const;
    // The soffice process this object started (0 when it attached to one).
    pid_t StartedPid() const;

    // A new workbook: blank with one sheet, or based on a template file (native path). Hidden
    // workbooks are closed when this object ends unless handed over. Null on failure.
    std::unique_ptr<SpreadsheetWorkbook> NewWorkbook(const QString& templatePath, bool hidden);
    // The file itself, hidden (to read it back); closed when this object ends. Null on failure.
    std::unique_ptr<SpreadsheetWorkbook> LoadWorkbook(const QString& nativePath);
    // The workbook stays open for the user; the office is left running.
    void HandOver(SpreadsheetWorkbook& workbook);

    // Closes own documents and ends the office where the rules allow; also done by the destructor.
    void Finish();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// Opens a copy of the workbook file (native path) based on it in a visible, maximised office
// window and leaves it to the user. False when the office cannot be started or the file not
// opened.
enum class OpenWorkbookResult { Opened, OfficeFailed, OpenFailed };
OpenWorkbookResult OpenWorkbookVisible(const QString& nativePath, const OfficeOptions& options);

} // namespace telvaran
