#include "govsites/LoginPageFile.h"

#include <QDir>
#include <QFile>

namespace telvaran {

namespace {
const QString kFileName = QStringLiteral("Temp.HTM");
}

bool TLoginPageFile::Write(const QString& Page) {
    Remove();
    // QTemporaryDir makes its folder for the owner only.
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/telvaran-giris-XXXXXX"));
    if (!folder->isValid())
        return false;
    QFile file(folder->filePath(kFileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // The mark tells the browser the page is UTF-8, whatever its own default.
    const QByteArray bytes = "\xEF\xBB\xBF" + Page.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        return false;
    }
    file.close();
    fFolder = std::move(folder);
    return true;
}

QString TLoginPageFile::Path() const { return fFolder ? fFolder->filePath(kFileName) : QString(); }

void TLoginPageFile::Remove() {
    if (fFolder)
        fFolder->remove();
    fFolder.reset();
}

} // namespace telvaran
