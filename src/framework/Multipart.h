#pragma once

#include <QByteArray>
#include <QStringList>

namespace telvaran {

// The multipart/form-data body that the browser upload posts, byte for byte as the vendor's
// pages expect it: plain fields first, then files, each text byte the low byte of its UTF-16
// code unit, file contents as they are. FileNames are native paths; each file's path is also the
// "filename" sent. Throws std::invalid_argument when a name list and its value list differ in
// length, and std::runtime_error when a named file cannot be read.
QByteArray BuildMultipartBody(const QStringList& FileFieldNames, const QStringList& FileNames,
                              const QStringList& FieldNames, const QStringList& FieldValues);

// 27 dashes and "123456789".
QByteArray MultipartBoundary();

// The extra header for the navigation, with its line end.
QByteArray MultipartContentTypeHeader();

} // namespace telvaran
