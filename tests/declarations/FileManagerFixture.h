#pragma once

// A declaration store of a folder of its own, with the stores beside it and every message
// dialog recorded: the file manager's tests write stored documents with the upload times they
// need and read them back through the logic or the window.
#include "mail/DialogFixture.h"

#include "declarations/FileManagerModel.h"
#include "mail/DataModuleStores.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace telvaran::test {

// 12:00 local time of the day.
inline QDateTime Noon(int Year, int Month, int Day) {
    return QDateTime(QDate(Year, Month, Day), QTime(12, 0));
}

class FileManagerFixture : public ::testing::Test {
protected:
    QString appDir() const { return QString::fromStdString(fDir.path().string()); }
    QString storeRoot() const { return appDir() + QStringLiteral("/Zent_Beyannameler"); }

    // Writes Root/Relative with its last-write time set; returns the full path.
    QString putFile(const QString& Relative, const QDateTime& Written = Noon(2018, 4, 1)) const {
        const std::filesystem::path path = std::filesystem::path(storeRoot().toStdString()) / Relative.toStdString();
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "%PDF";
        const struct timespec times[2] = {{Written.toSecsSinceEpoch(), 0}, {Written.toSecsSinceEpoch(), 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return QString::fromStdString(path.string());
    }
    // A document of the accountant "U1" under its taxpayer's year folder.
    QString putDocument(const QString& Name, const QDateTime& Written = Noon(2018, 4, 1), const QString& User = QStringLiteral("U1")) const {
        const QString number = Name.section(u'_', 1, 1);
        return putFile(User + u'/' + (number.isEmpty() ? QStringLiteral("x") : number) + QStringLiteral("/2018/") + Name, Written);
    }

    void addFirm(const QString& TaxNo, const QString& Title, const QString& User = QStringLiteral("U1")) {
        fStores.ClientDataSetFirmsOpen(User);
        ASSERT_TRUE(fStores.ClientDataSetFirmsInsert(TaxNo, Title));
        fStores.ClientDataSetFirmsClose();
    }

    // The file names of the list, sorted.
    static QStringList Names(const TSenderFileList& Files) {
        QStringList names;
        for (const TSenderFile& row : Files.Rows)
            names << QFileInfo(row.DosyaAdi).fileName();
        names.sort();
        return names;
    }

    TempDir fDir;
    TDataModuleStores fStores{appDir()};
    EnvGuard fDialogs{"TELVARAN_DIALOGS", nullptr};
    RecordingPresenter fPresenter;
};

} // namespace telvaran::test
