/*
 * Assembles a multipart/form-data body in memory: the plain fields, the file parts, then the
 * closing delimiter. Header and body take the boundary from the same function, so they agree.
 * Files are read while their parts are built, so one unreadable file ends the build with an
 * exception and no partial body is returned.
 */
#include "framework/Multipart.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace telvaran {
namespace {

constexpr char kCrLf[] = "\r\n";

// One byte per character, keeping only the low byte (what the pages have always received).
QByteArray lowBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // The high byte is dropped: U+0131, the dotless i, goes out as 0x31, the digit 1.
    for (const QChar ch : text)
        bytes += char(ch.unicode() & 0xFF);
    return bytes;
}

// The suffix after the last dot decides, in any letter case. An unknown suffix gives an empty
// result, and the part then has no type line.
QByteArray contentTypeLine(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toUpper();
    const char* type = ext == u"JPG"                     ? "image/pjpeg"
                       : ext == u"PNG"                   ? "image/x-png"
                       : ext == u"PDF"                   ? "application/pdf"
                       : ext == u"ZIP"                   ? "application/zip"
                       : ext == u"XML"                   ? "text/xml"
                       : ext == u"HTML" || ext == u"HTM" ? "text/html"
                                                         : nullptr;
    // Brings its own line end, so the one the caller adds makes the blank line that ends the
    // part's headers.
    return type ? QByteArray("Content-Type: ") + type + kCrLf : QByteArray();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("UpLoadFilesHTTPPost: cannot read " + QFile::encodeName(path).toStdString());
    return file.readAll();
}

} // namespace

QByteArray MultipartBoundary() {
    return QByteArray(27, '-') + "123456789";
}

QByteArray MultipartContentTypeHeader() {
    return "Content-Type: multipart/form-data; boundary=" + MultipartBoundary() + kCrLf;
}

QByteArray BuildMultipartBody(const QStringList& FileFieldNames, const QStringList& FileNames,
                              const QStringList& FieldNames, const QStringList& FieldValues) {
    // Checked before any file is read, because the loops below index both lists of a pair with one
    // counter.
    if (FileFieldNames.size() != FileNames.size() || FieldNames.size() != FieldValues.size())
        throw std::invalid_argument("UpLoadFilesHTTPPost: Names and Values must have same length !");
    // The two dashes come on top of the boundary's 27, so a delimiter line starts with 29.
    const QByteArray delimiter = "--" + MultipartBoundary() + kCrLf;
    const QByteArray disposition = "Content-Disposition: form-data; name=\"";
    QByteArray body;
    for (qsizetype i = 0; i < FieldNames.size(); ++i)
        body += delimiter + disposition + lowBytes(FieldNames[i]) + '"' + kCrLf + kCrLf +
                lowBytes(FieldValues[i]) + kCrLf;
    for (qsizetype i = 0; i < FileNames.size(); ++i) {
        const QString& path = FileNames[i];
        body += delimiter + disposition + lowBytes(FileFieldNames[i]) + "\"; filename=\"" + lowBytes(path) +
                '"' + kCrLf;
        // An empty path is an empty file input; its part still ends with a line end before the
        // next delimiter, as a multipart body must.
        if (path.isEmpty())
            body += QByteArray("Content-Transfer-Encoding: binary") + kCrLf + kCrLf;
        else
            body += contentTypeLine(path) + kCrLf + readFile(path);
        body += kCrLf;
    }
    body += "--" + MultipartBoundary() + "--" + kCrLf;
    return body;
}

} // namespace telvaran
