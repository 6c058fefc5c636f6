#pragma once

#include <QString>
#include <QStringList>

namespace telvaran {

class TBrowserSession;

// Posts the multipart/form-data body of framework/Multipart.h, byte for byte, from the page of the
// run's main window, so that the site's logged-in state and cookies go with it; the answer shows in
// the target frame (TBrowserSession::Navigate2). Throws std::invalid_argument when a name list and
// its value list differ in length. False when a file cannot be read (nothing is posted) or the post
// failed; the site scripts go on either way.
bool UpLoadFilesHTTPPost(TBrowserSession& Browser, const QString& URL, const QString& TargetFrame,
                         const QStringList& FileFieldNames, const QStringList& FileNames,
                         const QStringList& FieldNames, const QStringList& FieldValues);

} // namespace telvaran
