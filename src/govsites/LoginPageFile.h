#pragma once

// A login page that carries passwords, written for the browser to open: "Temp.HTM" in a folder of
// its own in the temporary folder, both readable by the current user only. Removed with the object
// at the latest, whatever way the run ends.
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace telvaran {

class TLoginPageFile {
public:
    TLoginPageFile() = default;
    ~TLoginPageFile() { Remove(); }
    TLoginPageFile(const TLoginPageFile&) = delete;
    TLoginPageFile& operator=(const TLoginPageFile&) = delete;

    // Writes the page (UTF-8); false when it cannot be written, nothing is left then.
    bool Write(const QString& Page);
    QString Path() const;
    void Remove();

private:
    std::unique_ptr<QTemporaryDir> fFolder;
};

} // namespace telvaran
