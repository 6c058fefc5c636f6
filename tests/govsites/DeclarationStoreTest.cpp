// The declaration store: its root on the program's drive, folders and names from site data, version
// numbering by upload time and documents written whole with their upload time.
#include "govsites/DeclarationStore.h"

#include "platform/DriveMap.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;

QString q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// It has whole seconds and no milliseconds, because item() writes the time as HH:mm:ss. A fraction
// would be lost there, and UploadTime(item(kMonday)) would no longer equal kMonday.
const QDateTime kMonday(QDate(2019, 1, 14), QTime(10, 15, 30));

// The upload moment travels as two texts, as the site gives it: kMonday becomes 14.01.2019 and
// 10:15:30. Tests that shift the date pass another QDateTime, and the other fields stay equal, so
// such items compete for the same file name.
TDownLoadItem item(const QDateTime& uploaded = kMonday) {
    TDownLoadItem item;
    item.FileId = QStringLiteral("12345678901234");
    item.FileDate = uploaded.toString(QStringLiteral("dd.MM.yyyy"));
    item.FileTime = uploaded.toString(QStringLiteral("HH:mm:ss"));
    item.FileType = QStringLiteral("KDV1");
    item.FileTaxNo = QStringLiteral("1234567890");
    item.FilePeriod = QStringLiteral("122018-122018");
    item.FileFirmName = QStringLiteral("Örnek A.Ş.");
    return item;
}

TEST(DeclarationStoreRoot, AtTheRootOfTheProgramsDrive) {
    test::TempDir dir;
    fs::create_directories(dir / "C/Zent");
    DriveMap map;
    // The temporary folder lies below "/", so the program's path matches both drives. The expected
    // result shows that C has to win over the catch-all Z: the store lands beside Zent, not inside
    // it.
    map.set('C', (dir / "C").string());
    map.set('Z', "/");
    EXPECT_EQ(DeclarationStoreRootFor((dir / "C/Zent").string(), map), q(dir / "C/Zent_Beyannameler"));
    // On the catch-all drive only: the program's own folder.
    fs::create_directories(dir / "elsewhere");
    EXPECT_EQ(DeclarationStoreRootFor((dir / "elsewhere").string(), map), q(dir / "elsewhere/Zent_Beyannameler"));
    EXPECT_EQ(DeclarationStoreRootFor((dir / "elsewhere").string(), DriveMap()),
              q(dir / "elsewhere/Zent_Beyannameler"));
}

TEST(UploadTime, ReadsAnyDateSeparator) {
    TDownLoadItem i = item();
    // The last form also lacks the leading zero of the month, so 14-1-2019 has to give the same
    // moment as 14.01.2019.
    for (const char* date : {"14.01.2019", "14/01/2019", "14-1-2019"}) {
        i.FileDate = QString::fromLatin1(date);
        EXPECT_EQ(UploadTime(i), kMonday) << date;
    }
    // A date with the year first is not reordered; the result is an invalid QDateTime.
    i.FileDate = QStringLiteral("2019.01.14");
    EXPECT_FALSE(UploadTime(i).isValid());
    // Start again from a good item. With the bad date still in place, the check of hour 25 would
    // pass whatever the time parser did.
    i = item();
    i.FileTime = QStringLiteral("25:00:00");
    EXPECT_FALSE(UploadTime(i).isValid());
}

class StoreTest : public ::testing::Test {
protected:
    QString root() const { return q(fDir / "Zent_Beyannameler"); }
    // The levels are user, tax number and year. The year is 2018 although the upload is in January
    // 2019, so it comes from the period 122018-122018 and not from the upload date.
    fs::path folder() const { return fDir / "Zent_Beyannameler/12345678/1234567890/2018"; }
    // Puts a file in place as if it had been downloaded earlier. The time is set after the bytes,
    // since writing would move the modification time to now. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    void stored(const std::string& name, const QDateTime& time, const std::string& bytes) {
        fs::create_directories(folder());
        const std::string path = (folder() / name).string();
        fDir.write(fs::relative(path, fDir.path()).string(), bytes);
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // The map sorts by name, so comparisons do not depend on the order in which directory_iterator
    // yields entries, which is unspecified.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder()))
            files[entry.path().filename().string()] = test::readFileBytes(entry.path());
        return files;
    }
    // What a download does with a document of this upload time.
    void download(const QDateTime& uploaded, const std::string& bytes) {
        // The order of the steps matters. A document with a stored upload time ends the call
        // before any file is renamed or written. ResolveDocumentVersion is asked only when the
        // plain name is taken, and the bytes are written only after it has returned a free name.
        const TDownLoadItem i = item(uploaded);
        const QString planned = MakeDocumentFileName(root(), QStringLiteral("12345678"), i, QStringLiteral("B"));
        ASSERT_FALSE(planned.isEmpty());
        if (StoredWithTime(planned, UploadTime(i)))
            return;
        const QString target = QFileInfo::exists(planned) ? ResolveDocumentVersion(planned, UploadTime(i)) : planned;
        ASSERT_FALSE(target.isEmpty());
        ASSERT_TRUE(WriteDocumentAtomically(target, QByteArray::fromStdString(bytes), UploadTime(i)));
    }
    test::TempDir fDir;
};

TEST_F(StoreTest, FolderAndNameFromTheItem) {
    QString error;
    const QString path = MakeDocumentFileName(root(), QStringLiteral("12345678"), item(), QStringLiteral("T"), &error);
    // The name is built from type, tax number, period and the letter passed in. The file id and
    // the firm name do not appear in it.
    EXPECT_EQ(path, q(folder() / "KDV1_1234567890_122018-122018-T.PDF"));
    EXPECT_TRUE(fs::is_directory(folder()));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(StoreTest, SiteDataThatWouldLeaveTheStoreMakesNoPath) {
    // The lambdas capture nothing, so they convert to plain function pointers. The first three
    // cases spoil the user name and leave the item as it is; the others keep a good user and spoil
    // one field.
    const struct {
        const char* user;
        void (*spoil)(TDownLoadItem&);
    } cases[] = {
        {"..", [](TDownLoadItem&) {}},
        {"a/b", [](TDownLoadItem&) {}},
        {"", [](TDownLoadItem&) {}},
        {"12345678", [](TDownLoadItem& i) { i.FileTaxNo = QStringLiteral("../../x"); }},
        {"12345678", [](TDownLoadItem& i) { i.FileType = QStringLiteral("../KDV1"); }},
        {"12345678", [](TDownLoadItem& i) { i.FilePeriod = QStringLiteral("12/2018"); }},
        {"12345678", [](TDownLoadItem& i) { i.FilePeriod = QStringLiteral("..\\..\\x"); }},
    };
    for (const auto& c : cases) {
        TDownLoadItem i = item();
        c.spoil(i);
        QString error;
        EXPECT_TRUE(MakeDocumentFileName(root(), QString::fromLatin1(c.user), i, QStringLiteral("B"), &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
    // Seen from the user's folder, "../../x" would climb out of the store to exactly this place.
    EXPECT_FALSE(fs::exists(fDir / "x"));
    EXPECT_FALSE(fs::exists(fDir / "KDV1"));
}

TEST_F(StoreTest, SameUploadTimeIsNotFetchedAgain) {
    download(kMonday, "%PDF first");
    download(kMonday, "%PDF again");
    EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"KDV1_1234567890_122018-122018-B.PDF", "%PDF first"}}));
    // The file carries the upload time, not the time of writing. This is what lets a later run
    // recognise the document.
    EXPECT_EQ(QFileInfo(q(folder() / "KDV1_1234567890_122018-122018-B.PDF")).lastModified(), kMonday);
}

TEST_F(StoreTest, ALaterUploadBecomesVersionOne) {
    download(kMonday, "%PDF first");
    download(kMonday.addDays(3), "%PDF corrected");
    EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"KDV1_1234567890_122018-122018-B.PDF", "%PDF first"},
                                                             {"KDV1_1234567890_122018-122018-B1.PDF", "%PDF corrected"}}));
    EXPECT_EQ(QFileInfo(q(folder() / "KDV1_1234567890_122018-122018-B1.PDF")).lastModified(), kMonday.addDays(3));
    // Each one again: nothing changes.
    download(kMonday, "%PDF x");
    // The planned name is the plain one here too, so the call ends early only if StoredWithTime
    // also looks at B1.
    download(kMonday.addDays(3), "%PDF y");
    EXPECT_EQ(contents().size(), 2u);
}

TEST_F(StoreTest, AnOlderDocumentTakesThePlainNameAndTheStoredMovesUp) {
    download(kMonday, "%PDF monday");
    download(kMonday.addDays(5), "%PDF saturday");
    // Saturday's file has to move from B1 to B2 before Monday's moves from B to B1; the other way
    // round, Monday's would land on a name still in use.
    download(kMonday.addDays(-2), "%PDF saturday before");
    EXPECT_EQ(contents(),
              (std::map<std::string, std::string>{{"KDV1_1234567890_122018-122018-B.PDF", "%PDF saturday before"},
                                                  {"KDV1_1234567890_122018-122018-B1.PDF", "%PDF monday"},
                                                  {"KDV1_1234567890_122018-122018-B2.PDF", "%PDF saturday"}}));
    // Renaming keeps the modification time, so the numbering by upload time still holds after the
    // shift.
    EXPECT_EQ(QFileInfo(q(folder() / "KDV1_1234567890_122018-122018-B2.PDF")).lastModified(), kMonday.addDays(5));
}

TEST_F(StoreTest, VersionsLeaveOtherFilesAlone) {
    stored("KDV1_1234567890_122018-122018-B.PDF", kMonday, "%PDF plain");
    // Both neighbours are older than the upload resolved below, nine days before Monday against
    // one. If either were counted as a version, the outcome would differ.
    stored("KDV1_1234567890_122018-122018-T.PDF", kMonday.addDays(-9), "%PDF accrual");
    stored("KDV1_1234567890_122018-122018-Bkopya.PDF", kMonday.addDays(-9), "mine");
    const QString planned = q(folder() / "KDV1_1234567890_122018-122018-B.PDF");
    // The returned name equals the planned one, but the call has an effect: the plain file has
    // become B1 and its old name is free.
    EXPECT_EQ(ResolveDocumentVersion(planned, kMonday.addDays(-1)), planned);
    EXPECT_EQ(contents().at("KDV1_1234567890_122018-122018-B1.PDF"), "%PDF plain");
    EXPECT_EQ(contents().at("KDV1_1234567890_122018-122018-T.PDF"), "%PDF accrual");
    EXPECT_EQ(contents().at("KDV1_1234567890_122018-122018-Bkopya.PDF"), "mine");
    // A family member with that exact time: nothing is renamed.
    EXPECT_EQ(ResolveDocumentVersion(planned, kMonday), planned);
    // The three are B1, T and Bkopya. There is no plain file, because resolving frees the name and
    // writes nothing.
    EXPECT_EQ(contents().size(), 3u);
}

TEST_F(StoreTest, ANameThatCannotBeFreedIsNeverOverwritten) {
    stored("KDV1_1234567890_122018-122018-B.PDF", kMonday, "%PDF plain");
    // Version 1 is taken by a folder: the stored plain file cannot move there.
    fs::create_directories(folder() / "KDV1_1234567890_122018-122018-B1.PDF");
    const QString planned = q(folder() / "KDV1_1234567890_122018-122018-B.PDF");
    // An empty path tells the caller that there is no place to write.
    EXPECT_TRUE(ResolveDocumentVersion(planned, kMonday.addDays(-1)).isEmpty());
    EXPECT_EQ(test::readFileBytes(folder() / "KDV1_1234567890_122018-122018-B.PDF"), "%PDF plain");
}

TEST_F(StoreTest, WritingIsWholeOrNothing) {
    fs::create_directories(folder());
    const QString path = q(folder() / "a.PDF");
    ASSERT_TRUE(WriteDocumentAtomically(path, "%PDF one", kMonday));
    EXPECT_EQ(QFileInfo(path).lastModified(), kMonday);
    // Replacing keeps no side file behind.
    ASSERT_TRUE(WriteDocumentAtomically(path, "%PDF two", kMonday.addDays(1)));
    EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"a.PDF", "%PDF two"}}));
    // A folder that cannot take the side file: nothing appears, the old file stays.
    if (geteuid() != 0) {
        // The folder can be read and entered but not written to. Root is not bound by these bits,
        // so the step is skipped for it.
        fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(WriteDocumentAtomically(path, "%PDF three", kMonday));
        // Write access has to come back before the later steps, which create a folder here, and
        // before the temporary folder can be removed.
        fs::permissions(folder(), fs::perms::owner_all);
        EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"a.PDF", "%PDF two"}}));
    }
    // The name held by a folder: the write fails and leaves no side file.
    fs::create_directories(folder() / "b.PDF");
    EXPECT_FALSE(WriteDocumentAtomically(q(folder() / "b.PDF"), "%PDF", kMonday));
    // The two entries are a.PDF and the folder b.PDF; a side file left behind would be a third.
    EXPECT_EQ(contents().size(), 2u);
}

} // namespace
} // namespace telvaran
