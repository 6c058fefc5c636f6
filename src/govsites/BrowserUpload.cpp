/*
 * Builds the whole multipart body in memory and hands it, with its content type header, to the
 * session's Navigate2, whose result is returned.
 */
#include "govsites/BrowserUpload.h"

#include "framework/Multipart.h"
#include "govsites/BrowserSession.h"

#include <stdexcept>

namespace telvaran {

bool UpLoadFilesHTTPPost(TBrowserSession& Browser, const QString& URL, const QString& TargetFrame,
                         const QStringList& FileFieldNames, const QStringList& FileNames,
                         const QStringList& FieldNames, const QStringList& FieldValues) {
    QByteArray body;
    try {
        // Built before the browser is touched, so a failure here leaves the main window on its
        // page.
        body = BuildMultipartBody(FileFieldNames, FileNames, FieldNames, FieldValues);
    } catch (const std::invalid_argument&) {
        throw;
    } catch (const std::runtime_error&) {
        return false; // an unreadable file is never posted as an empty one
    }
    return Browser.Navigate2(URL, body, QString::fromLatin1(MultipartContentTypeHeader()), TargetFrame);
}

} // namespace telvaran
