#pragma once

#include <string>

namespace telvaran {

// The ".Lck" file beside the (usually shared) program: held with an exclusive record lock for as
// long as an update window exists, so that two computers never update the same folder at once.
// Record locks reach other computers over NFS and SMB mounts and vanish when the holder dies, so a
// file left behind by a crash does not block anybody. Release closes and deletes the file.
class UpdateLock {
public:
    UpdateLock() = default;
    ~UpdateLock() { release(); }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

    // False when another holder has it (or the file cannot be made).
    bool acquire(const std::string& file);
    void release();
    bool held() const { return fFd >= 0; }

private:
    int fFd = -1;
    std::string fFile;
};

} // namespace telvaran
