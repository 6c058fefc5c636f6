/*
 * Compares the multipart/form-data bodies from BuildMultipartBody byte for byte with bodies put
 * together by hand. The function takes file field names, file paths, field names and values as
 * four lists, matched pairwise, and writes the plain fields first, then the files, then the
 * closing line. Text becomes one byte per character by keeping the low byte of its code, while
 * file contents pass unchanged. Lists of unequal length and files that cannot be read end in
 * exceptions.
 */
#include "framework/Multipart.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace telvaran;

namespace {

// The boundary with two more dashes in front, as multipart requires between parts. The closing
// line below adds two at its end as well.
const QByteArray kDelimiter = "-----------------------------123456789\r\n";
const QByteArray kClose = "-----------------------------123456789--\r\n";

QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Body of a single file part, written out by hand.
QByteArray filePart(const QByteArray& field, const QByteArray& path, const QByteArray& typeLine,
                    const QByteArray& content) {
    // typeLine brings its own CR LF or is empty; the CR LF after it then forms the empty line that
    // ends the part's headers. The one after the content belongs to the next delimiter and is not
    // part of the file. The path goes in whole, not just the file name.
    return kDelimiter + "Content-Disposition: form-data; name=\"" + field + "\"; filename=\"" + path +
           "\"\r\n" + typeLine + "\r\n" + content + "\r\n";
}

} // namespace

// The header comes as a complete line including its CR LF, and the boundary in it lacks the two
// dashes of the delimiter.
TEST(Multipart, BoundaryAndHeader) {
    EXPECT_EQ(MultipartBoundary(), QByteArray("---------------------------123456789"));
    EXPECT_EQ(
        MultipartContentTypeHeader(),
        QByteArray("Content-Type: multipart/form-data; boundary=---------------------------123456789\r\n"));
}

TEST(Multipart, FieldsOnlyWithTurkishLowBytes) {
    // The first two lists are the files, here none. The last two are the field names and their
    // values.
    const QByteArray body = BuildMultipartBody({}, {}, {QStringLiteral("vkn"), QString::fromUtf16(u"ünvan")},
                                               {QStringLiteral("123"), QString::fromUtf16(u"Şişli Çay")});
    // ü (U+00FC) becomes FC and Ç (U+00C7) becomes C7, as in Latin-1, but Ş (U+015E) and ş
    // (U+015F) lose their high byte and become 5E and 5F, which are "^" and "_". The a after \xC7
    // is written as \x61 because a plain a would be read as another hex digit.
    const QByteArray expected = kDelimiter + "Content-Disposition: form-data; name=\"vkn\"\r\n\r\n123\r\n" +
                                kDelimiter + "Content-Disposition: form-data; name=\"\xFCnvan\"\r\n\r\n" +
                                QByteArray("\x5Ei\x5Fli \xC7\x61y") + "\r\n" + kClose;
    EXPECT_EQ(body, expected);
}

// The extension decides the type, in upper or lower case. An extension without a type, such as
// .txt or .jpeg, gets no Content-Type line at all.
TEST(Multipart, FileContentTypeByExtension) {
    test::TempDir dir;
    const struct {
        const char* name;
        QByteArray typeLine;
    } rows[] = {
        {"a.txt", ""}, // no content-type line, only the empty line
        {"b.PDF", "Content-Type: application/pdf\r\n"},
        {"c.jpg", "Content-Type: image/pjpeg\r\n"},
        {"d.Png", "Content-Type: image/x-png\r\n"},
        {"e.zip", "Content-Type: application/zip\r\n"},
        {"f.xml", "Content-Type: text/xml\r\n"},
        {"g.html", "Content-Type: text/html\r\n"},
        {"h.HTM", "Content-Type: text/html\r\n"},
        {"i.jpeg", ""},
        {"noext", ""},
    };
    for (const auto& row : rows) {
        // Contents with CR, LF, NUL and high bytes must pass untouched.
        const std::string content("line1\r\nline2\n\0\xFF\xFE", 16);
        const QString path = qpath(dir.write(row.name, content));
        const QByteArray body = BuildMultipartBody({QStringLiteral("dosya")}, {path}, {}, {});
        // The content is passed with its length because it contains a NUL, at which a plain C
        // string would end. toLatin1 agrees with the low-byte rule as long as the temporary path
        // has no character above U+00FF.
        const QByteArray expected = filePart("dosya", path.toLatin1(), row.typeLine,
                                             QByteArray(content.data(), qsizetype(content.size()))) +
                                    kClose;
        EXPECT_EQ(body, expected) << row.name;
    }
}

// An empty path does not count as an unreadable file: the part is written with an empty file name
// and no content, and with a transfer encoding line where the type would stand.
TEST(Multipart, EmptyPathPart) {
    const QByteArray body = BuildMultipartBody({QStringLiteral("ek")}, {QString()}, {}, {});
    const QByteArray expected = kDelimiter +
                                "Content-Disposition: form-data; name=\"ek\"; filename=\"\"\r\n" +
                                "Content-Transfer-Encoding: binary\r\n\r\n\r\n" + kClose;
    EXPECT_EQ(body, expected);
}

// Files come first in the arguments but last in the body.
TEST(Multipart, FieldsBeforeFilesAndNonLatinPath) {
    test::TempDir dir;
    const QString path = qpath(dir.write("beyanname-\xC5\x9F.xml", "<a/>"));
    const QByteArray body =
        BuildMultipartBody({QStringLiteral("f")}, {path}, {QStringLiteral("k")}, {QStringLiteral("v")});
    // The folder's bytes are copied as they are, which matches the low-byte rule only for an ASCII
    // path.
    QByteArray pathBytes = dir.path().string().c_str();
    pathBytes += "/beyanname-\x5F.xml"; // ş is U+015F: its low byte
    const QByteArray expected = kDelimiter + "Content-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n" +
                                filePart("f", pathBytes, "Content-Type: text/xml\r\n", "<a/>") + kClose;
    EXPECT_EQ(body, expected);
}

TEST(Multipart, EmptyListsGiveOnlyTheClosingLine) {
    EXPECT_EQ(BuildMultipartBody({}, {}, {}, {}), kClose);
}

// Each half is checked by itself: first a file field without a path, then a value without a name.
// Both give the same text.
TEST(Multipart, LengthMismatchThrows) {
    const QStringList one{QStringLiteral("a")};
    // The plus turns each lambda into a plain function pointer. Without it the two would have
    // different types and could not share one list.
    for (const auto& call : {+[](const QStringList& l) { BuildMultipartBody(l, {}, {}, {}); },
                             +[](const QStringList& l) { BuildMultipartBody({}, {}, {}, l); }}) {
        try {
            call(one);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "UpLoadFilesHTTPPost: Names and Values must have same length !");
        }
    }
}

// A missing file and a folder fail alike; neither is sent as an empty part.
TEST(Multipart, UnreadableFileThrows) {
    test::TempDir dir;
    EXPECT_THROW(BuildMultipartBody({QStringLiteral("f")}, {qpath(dir / "yok.pdf")}, {}, {}),
                 std::runtime_error);
    EXPECT_THROW(BuildMultipartBody({QStringLiteral("f")}, {qpath(dir.path())}, {}, {}), std::runtime_error);
}
