/*
 * Holds an exclusive export lock on one folder for the life of the object. The constructor opens
 * the folder, then makes a non-blocking attempt every 50 ms until the deadline. Each attempt is
 * either flock on the folder's descriptor or, once the file system shows it has no flock, a lock
 * on the hidden lock file through TryLockFile. The destructor releases whichever lock was taken by
 * closing its descriptors.
 */
#include "export/ExportFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <thread>

#include "data_access/QmDurableFile.h"
#include "data_access/QmErrors.h"

namespace {

constexpr std::chrono::milliseconds kRetryPause(50);

// Whether Error says that the file system cannot take the lock asked for,
// rather than that someone else holds it.
bool LockUnsupported(int error) {
    // These codes mean the file system cannot take this kind of lock at all, so waiting would
    // never help; a lock held by someone else reports other codes.
    return error == EBADF || error == ENOLCK || error == EOPNOTSUPP || error == EINVAL ||
           error == ENOSYS;
}

QString LockAction() { return QStringLiteral("locking the folder for the export"); }

}  // namespace

QString ExportLockFileName() { return QStringLiteral(".export-lock"); }

TExportFolderLock::TExportFolderLock(const QString& folder, std::chrono::milliseconds wait,
                                     const std::function<void()>& onWait, EMethod method)
    : FFolder(folder) {
    FFolderFd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFolderFd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            throw EQmError(QStringLiteral("The folder %1 does not exist.")
                               .arg(QDir::toNativeSeparators(folder)));
        }
        throw EQmError(FileSystemErrorText(EFileSystemError(errno, LockAction()), folder));
    }
    // The wait counts from here. A wait of zero still makes one attempt: if it fails, the deadline
    // has already passed and the loop ends without calling OnWait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool useLockFile = method == EMethod::LockFile;
    bool waiting = false;
    for (;;) {
        bool held = false;
        if (!useLockFile) {
            if (flock(FFolderFd, LOCK_EX | LOCK_NB) == 0) {
                held = true;
            } else if (LockUnsupported(errno)) {
                // The switch is for good: the lock file is tried at once, without the retry pause,
                // and flock is not tried again.
                useLockFile = true;
                continue;
            } else if (errno != EWOULDBLOCK && errno != EINTR) {
                const int error = errno;
                // A throwing constructor never reaches the destructor, so every exit by exception
                // closes the folder descriptor itself.
                close(FFolderFd);
                throw EQmError(FileSystemErrorText(EFileSystemError(error, LockAction()), folder));
            }
        } else {
            try {
                held = TryLockFile();
            } catch (...) {
                close(FFolderFd);
                throw;
            }
        }
        if (held) return;
        if (std::chrono::steady_clock::now() >= deadline) break;
        if (!waiting && onWait) onWait();
        waiting = true;
        std::this_thread::sleep_for(kRetryPause);
    }
    close(FFolderFd);
    // Seconds are truncated: a wait of 1500 ms is reported as 1 second, the default 30000 ms as
    // 30.
    throw EQmError(
        QStringLiteral("Another export into the folder %1 is in progress and did not finish within "
                       "%2 seconds. Try again when it has finished; nothing was written.")
            .arg(QDir::toNativeSeparators(folder))
            .arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
}

bool TExportFolderLock::TryLockFile() {
    const QByteArray path = QFile::encodeName(QDir(FFolder).filePath(ExportLockFileName()));
    // O_NOFOLLOW makes open fail when the name is a symbolic link, so a link planted under the
    // lock file's name is not followed; that failure is thrown.
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) throw EQmError(FileSystemErrorText(EFileSystemError(errno, LockAction()), FFolder));
    struct flock whole = {};
    // A zero start and length cover the whole file; F_OFD_SETLK ties the lock to this open
    // descriptor rather than to the process, so it holds until FLockFileFd is closed.
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        const int error = errno;
        close(fd);
        if (error == EAGAIN || error == EACCES || error == EINTR) return false;
        if (LockUnsupported(error)) {
            throw EQmError(
                QStringLiteral(
                    "The disk holding %1 cannot lock files, so two exports into it could "
                    "mix their files. Choose a folder on another disk; nothing was "
                    "written.")
                    .arg(QDir::toNativeSeparators(FFolder)));
        }
        throw EQmError(FileSystemErrorText(EFileSystemError(error, LockAction()), FFolder));
    }
    // The holder before us may have removed the file while we opened it:
    // the lock counts only on the file that still has the name.
    struct stat opened = {};
    struct stat named = {};
    if (fstat(fd, &opened) != 0 || stat(path.constData(), &named) != 0 ||
        opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
        close(fd);
        // False makes the constructor pause and retry, and the next open finds, or creates, the
        // file that now has the name.
        return false;
    }
    FLockFileFd = fd;
    return true;
}

TExportFolderLock::~TExportFolderLock() {
    if (FLockFileFd >= 0) {
        // Removed while still locked, so that no one locks a file without
        // a name.
        unlink(QFile::encodeName(QDir(FFolder).filePath(ExportLockFileName())).constData());
        close(FLockFileFd);
    }
    // Closing the folder descriptor also releases a flock taken on it.
    close(FFolderFd);
}
