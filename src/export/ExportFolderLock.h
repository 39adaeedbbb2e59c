// One export at a time per folder, across processes, programs and
// workstations: an exclusive lock on the folder, held for the life of a
// TExportFolderLock. The lock is taken on the folder itself (flock), so
// nothing is left behind; where the file system has no flock (some network
// folders), on the hidden file ".export-lock" in the folder (a POSIX lock
// the file server keeps), which is removed again when the lock is released.
// A process that ends, also by a crash, releases its lock.
#pragma once

#include <QString>
#include <chrono>
#include <functional>

// How long an export waits for another export into the same folder.
inline constexpr std::chrono::milliseconds kExportLockWait = std::chrono::seconds(30);

class TExportFolderLock {
public:
    // How the lock is taken: on the folder itself, falling back to the lock
    // file where the file system has no flock; or on the lock file at once
    // (what such a file system gets, for tests).
    enum class EMethod { Folder, LockFile };

    // Takes the lock of Folder, waiting up to Wait while another export holds
    // it; OnWait, when given, is called once as the wait begins. Throws
    // EQmError when the folder does not exist or cannot be opened, when the
    // disk cannot lock files, and when the other export still holds the
    // lock after Wait ("Another export into the folder ... is in progress").
    TExportFolderLock(const QString& folder, std::chrono::milliseconds wait,
                      const std::function<void()>& onWait = {}, EMethod method = EMethod::Folder);
    ~TExportFolderLock();
    TExportFolderLock(const TExportFolderLock&) = delete;
    TExportFolderLock& operator=(const TExportFolderLock&) = delete;

    const QString& Folder() const { return FFolder; }

private:
    // Whether the lock file of the folder could be locked; false while
    // another process holds it.
    bool TryLockFile();

    QString FFolder;
    int FFolderFd = -1;
    int FLockFileFd = -1;
};

// The name of the lock file used where the folder itself cannot be locked.
QString ExportLockFileName();
