/*
 * Checks what is reported about a path: existence, size, attributes, times with their texts, and
 * the version of the program's own executables. Tests use both the plain record from
 * GetFileInformation and the TFileInformation object. Real files are made in a temporary folder,
 * given known times or permissions, and then queried. The time texts depend on process-wide
 * separators, so the fixture fixes these for each test and puts the old ones back.
 */
#include "framework/FileInformation.h"

#include "framework/Utils.h"
#include "platform/Version.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

using namespace telvaran;
namespace fs = std::filesystem;

namespace {

QString qpath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

class FileInformationTest : public ::testing::Test {
protected:
    void SetUp() override {
        fDate = FormatSettings::dateSeparator();
        fTime = FormatSettings::timeSeparator();
        // Fixed separators make the expected texts independent of the locale the tests run under.
        FormatSettings::setSeparators(u'.', u':');
    }
    void TearDown() override { FormatSettings::setSeparators(fDate, fTime); }

    test::TempDir fDir;

private:
    QChar fDate, fTime;
};

} // namespace

TEST_F(FileInformationTest, MissingOrEmptyName) {
    // A null name and a name without a file must give the same record. Size -1 tells a missing
    // file from an existing one of size 0.
    for (const QString& name : {QString(), qpath(fDir / "yok.txt")}) {
        const TFileInformationRec rec = GetFileInformation(name);
        EXPECT_FALSE(rec.Exists);
        EXPECT_EQ(rec.Size, -1);
        EXPECT_EQ(rec.Attributes, 0);
        EXPECT_FALSE(rec.CreationTime.isValid());
        EXPECT_FALSE(rec.LastWriteTime.isValid());
        EXPECT_TRUE(rec.LastWriteTimeText.isEmpty());
        EXPECT_TRUE(rec.Version.isEmpty());
    }
}

TEST_F(FileInformationTest, PlainFile) {
    const auto file = fDir.write("rapor.txt", "12345");
    // A known write and access time, to check the texts' format and the local-time conversion.
    const QDateTime written(QDate(2023, 4, 5), QTime(6, 7, 8));
    const QDateTime accessed(QDate(2022, 1, 2), QTime(3, 4, 5));
    // The structure takes the access time first and the modification time second. The two differ,
    // so mixing them up would show. Both are whole seconds, which is why they can be compared
    // exactly afterwards.
    const struct utimbuf times { accessed.toSecsSinceEpoch(), written.toSecsSinceEpoch() };
    ASSERT_EQ(utime(file.c_str(), &times), 0);

    const TFileInformation info(qpath(file));
    EXPECT_TRUE(info.Exists());
    EXPECT_EQ(info.FileName(), qpath(file));
    EXPECT_EQ(info.Size(), 5);
    // A plain file carries the archive attribute; the hidden and read-only flags are added to it.
    EXPECT_EQ(info.Attributes(), faArchive);
    EXPECT_EQ(info.LastWriteTime(), written);
    EXPECT_EQ(info.LastAccessTime(), accessed);
    EXPECT_EQ(info.LastWriteTimeText(), QStringLiteral("05.04.2023 06:07:08"));
    EXPECT_EQ(info.LastAccessTimeText(), QStringLiteral("02.01.2022 03:04:05"));
    // Birth time (or status change) is now, long after the times set above.
    EXPECT_GT(info.CreationTime(), written);
    // The creation time cannot be set beforehand, so its text is checked against the reported
    // value itself.
    EXPECT_EQ(info.CreationTimeText(), info.CreationTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    EXPECT_TRUE(info.Version().isEmpty());
}

TEST_F(FileInformationTest, Attributes) {
    const auto hidden = fDir.write(".gizli", "x");
    const auto readOnly = fDir.write("salt-okunur", "x");
    // Taking away the owner's write bit is enough for the read-only attribute.
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directory(fDir / "klasor");

    // The leading dot of the name is what makes the file hidden.
    EXPECT_EQ(GetFileInformation(qpath(hidden)).Attributes, faArchive | faHidden);
    EXPECT_EQ(GetFileInformation(qpath(readOnly)).Attributes, faArchive | faReadOnly);
    const TFileInformationRec folder = GetFileInformation(qpath(fDir / "klasor"));
    EXPECT_TRUE(folder.Exists);
    // A folder has the directory attribute alone, without the archive one, and its size is 0
    // rather than the -1 of a missing path.
    EXPECT_EQ(folder.Attributes, faDirectory);
    EXPECT_EQ(folder.Size, 0);
}

TEST_F(FileInformationTest, VersionOnlyForOwnExecutables) {
    // The link in /proc leads to the test program that is running, which counts as one of our
    // executables.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    EXPECT_EQ(GetFileInformation(self).Version, QString::fromLatin1(BuildVersion));
    // A link to the running program is the same file.
    fs::create_symlink(self.toStdString(), fDir / "link");
    EXPECT_EQ(GetFileInformation(qpath(fDir / "link")).Version, QString::fromLatin1(BuildVersion));
    // Our other program beside the running one (present when the apps were built too).
    const QString sibling = QFileInfo(self).absolutePath() + QStringLiteral("/Ravelkin");
    // The sibling is checked only if it has been built, so the test also passes without it.
    if (QFileInfo::exists(sibling)) {
        EXPECT_EQ(GetFileInformation(sibling).Version, QString::fromLatin1(BuildVersion));
    }
    // Our names elsewhere are not ours.
    EXPECT_TRUE(GetFileInformation(qpath(fDir.write("Telvaran", "x"))).Version.isEmpty());
    EXPECT_TRUE(GetFileInformation(qpath(fDir.write("Ravelkin", "x"))).Version.isEmpty());
}
