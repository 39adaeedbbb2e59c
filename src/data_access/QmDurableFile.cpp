/*
 * Writes files so that every failure is caught and reported. Writes, syncs and closes go through
 * checked wrappers that turn a failed call into EFileSystemError, and FileSystemErrorText turns
 * its error number into advice about the folder. TReplacingFile creates a hidden, randomly named
 * file beside the target and locks it on a duplicate descriptor. Callers write through a
 * TCheckedFileDevice that buffers and records the first error, and Commit writes, syncs, closes
 * and renames the file over the target, then syncs the folder. Each new TReplacingFile first
 * removes hidden files beside the same target whose lock is free.
 */
#include "QmDurableFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Closes Fd; a failed close (the last chance of a network file system to
// report a write) is an error.
void CloseChecked(int fd, const QString& action) {
    // EINTR is not reported as a failure; any other failed close is.
    if (close(fd) != 0 && errno != EINTR) throw EFileSystemError(errno, action);
}

void WriteAll(int fd, const QByteArray& bytes, const QString& action) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    // write may take fewer bytes than asked: 100 000 bytes written 65 536 at a time take two
    // calls, the second for 34 464. An interrupted call is retried.
    while (left > 0) {
        const ssize_t written = write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            throw EFileSystemError(errno, action);
        }
        next += written;
        left -= written;
    }
}

// Syncs the open Fd; Folder: a file system without folder sync counts as
// synced.
void SyncFd(int fd, bool folder, const QString& action) {
    if (fsync(fd) == 0) return;
    // Only with Folder set are these three errors, which mean the file system cannot sync a
    // folder, taken as success.
    if (folder && (errno == EINVAL || errno == ENOTSUP || errno == ENOSYS)) return;
    throw EFileSystemError(errno, action);
}

QString Writing(const QString& path) {
    return QStringLiteral("writing %1").arg(QFileInfo(path).fileName());
}

}  // namespace

// The message joins the action and the system's text, as "writing a.txt failed: " followed by
// strerror.
EFileSystemError::EFileSystemError(int error, const QString& action)
    : EQmError(QStringLiteral("%1 failed: %2")
                   .arg(action, QString::fromLocal8Bit(std::strerror(error)))),
      FError(error),
      FAction(action) {}

QString FileSystemErrorText(const EFileSystemError& error, const QString& folder,
                            const QString& outcome) {
    const QString where = QDir::toNativeSeparators(folder);
    QString text;
    // In each text, %1 is the folder and %2 the failed action.
    switch (error.Error()) {
        case ENOSPC:
            text = QStringLiteral(
                "The disk holding %1 is full; %2 failed. Free space on that disk, or choose "
                "a folder on another disk, and try again.");
            break;
        case EDQUOT:
            text = QStringLiteral(
                "Your disk quota on the disk holding %1 is used up; %2 failed. Remove files "
                "you no longer need or ask your administrator for more room, and try again.");
            break;
        case EFBIG:
            text = QStringLiteral(
                "A file in %1 would grow beyond the size this account or disk allows; %2 "
                "failed. Ask your administrator to lift the limit, or choose another folder.");
            break;
        case EACCES:
        case EPERM:
            text = QStringLiteral(
                "You may not write in the folder %1; %2 failed. Choose a folder you may "
                "write in, or ask your administrator for the right to write in this one.");
            break;
        case EROFS:
            text = QStringLiteral(
                "The disk holding %1 can only be read; %2 failed. Choose a folder on a disk "
                "you may write on.");
            break;
        case EIO:
            text = QStringLiteral(
                "The disk holding %1 reported an error; %2 failed. Check the disk or its "
                "network connection, or choose another folder, and try again.");
            break;
        case ENOENT:
        case ENOTDIR:
            text = QStringLiteral(
                "The folder %1 is no longer there (removed, or its disk disconnected); %2 "
                "failed. Choose the folder again and try again.");
            break;
        default:
            text = QStringLiteral(
                "In the folder %1, %2 failed. Check the folder and its disk, and try again.");
            break;
    }
    text = text.arg(where, error.Action());
    // Outcome follows after one blank; the system text then goes on a line of its own.
    if (!outcome.isEmpty()) text += u' ' + outcome;
    return text + QStringLiteral("\nSystem message: %1.")
                      .arg(QString::fromLocal8Bit(std::strerror(error.Error())));
}

void WriteNewFileDurably(const QString& path, const QByteArray& bytes) {
    const QString action = Writing(path);
    const QByteArray native = Native(path);
    // O_EXCL makes open fail when Path exists, so an existing file is never overwritten. That
    // failure throws before the try below, so nothing is unlinked.
    const int fd = open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw EFileSystemError(errno, action);
    try {
        try {
            WriteAll(fd, bytes, action);
            SyncFd(fd, false, action);
        } catch (...) {
            close(fd);
            throw;
        }
        CloseChecked(fd, action);
    } catch (...) {
        // Any failure, the checked close included, removes the partly written file before the
        // error goes on.
        unlink(native.constData());
        throw;
    }
}

void SyncToDisk(const QString& path) {
    const QString action = QStringLiteral("saving %1 to disk").arg(QFileInfo(path).fileName());
    // Read-only access is enough for fsync and opens a folder as well as a file.
    const int fd = open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EFileSystemError(errno, action);
    try {
        SyncFd(fd, QFileInfo(path).isDir(), action);
    } catch (...) {
        close(fd);
        throw;
    }
    CloseChecked(fd, action);
}

namespace {

// The file a name stands for: a symbolic link's final target when it
// resolves, else the name itself.
QString FinalFile(const QString& target) {
    const QFileInfo info(target);
    // canonicalFilePath follows every link in the chain; a link whose target does not exist stays
    // as the name itself.
    if (info.isSymLink() && info.exists()) return info.canonicalFilePath();
    return info.absoluteFilePath();
}

// Whether Entry is Prefix followed by the suffix a writer gives its file:
// letters and digits only, so another target's files never match.
bool IsTemporaryName(const char* entry, const QByteArray& prefix) {
    if (std::strncmp(entry, prefix.constData(), static_cast<size_t>(prefix.size())) != 0)
        return false;
    const char* suffix = entry + prefix.size();
    // The suffix must be non-empty lowercase base-36 text, as QByteArray::number writes it. With
    // prefix ".a.txt.new-", ".a.txt.new-k3z9" matches, but ".a.txt.new-" alone and
    // ".a.txt.new-k3z9.tmp" do not.
    if (*suffix == '\0') return false;
    for (; *suffix != '\0'; ++suffix)
        if (!((*suffix >= '0' && *suffix <= '9') || (*suffix >= 'a' && *suffix <= 'z')))
            return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the file Path when it is a regular file of this user left behind
// by a writer that died: its lock is free. A live writer holds the lock
// until its file is renamed or removed, so its file is never touched.
void RemoveIfAbandoned(const QByteArray& path) {
    struct stat named {};
    // lstat does not follow links, so a link, any other non-regular entry, or another user's file
    // is left alone.
    if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid())
        return;
    // O_NOFOLLOW and O_NONBLOCK keep the open from following a link or waiting on a FIFO put under
    // the name since the lstat.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {};
    // The fstat comparison makes sure the descriptor is the file checked above; LOCK_NB makes
    // flock fail at once while a writer holds the lock.
    if (::fstat(fd, &opened) == 0 && SameFile(opened, named) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Still the same file under that name: no writer can take it now.
        struct stat again {};
        if (::lstat(path.constData(), &again) == 0 && SameFile(again, opened))
            ::unlink(path.constData());
    }
    ::close(fd);
}

// Removes the files in Folder named Prefix and a writer's suffix whose
// writers died.
void RemoveAbandonedTemporaries(const QByteArray& folder, const QByteArray& prefix) {
    DIR* dir = ::opendir(folder.constData());
    // A folder that cannot be read is not cleaned, and creating the new file still goes ahead.
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        // readdir gives bare names, so the folder is joined back on before the file is examined.
        if (IsTemporaryName(entry->d_name, prefix))
            RemoveIfAbandoned(folder + '/' + QByteArray(entry->d_name));
    }
    ::closedir(dir);
}

// Locks the new file Fd named Name for as long as it is written, on a
// descriptor of its own; -1 when Name no longer stands for Fd (a cleaner
// took it before the lock), -2 when the file system cannot lock.
int LockNewFile(int fd, const QByteArray& name) {
    // The lock is taken on a duplicate so that it outlives the device's descriptor. Commit closes
    // that descriptor before the rename, and the lock must hold until the rename is done.
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock < 0) return -2;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another process, a cleaner, holds the lock, giving -1; any other error
        // means locking is not possible, giving -2.
        const bool taken = errno == EWOULDBLOCK;
        ::close(lock);
        return taken ? -1 : -2;
    }
    struct stat opened {};
    struct stat named {};
    // Between open and flock, a cleaner may have found the file unlocked and removed it; comparing
    // the device and inode of the descriptor with those of the name detects that.
    if (::fstat(fd, &opened) != 0 || ::lstat(name.constData(), &named) != 0 ||
        !SameFile(opened, named)) {
        ::close(lock);
        return -1;
    }
    return lock;
}

QString CannotWrite(const QString& what, const QString& target) {
    return QStringLiteral("Cannot write %1 %2").arg(what, QDir::toNativeSeparators(target));
}

}  // namespace

// Opening the QIODevice lets QIODevice::write reach writeData.
TCheckedFileDevice::TCheckedFileDevice(int fd) : FFd(fd) { open(QIODevice::WriteOnly); }

TCheckedFileDevice::~TCheckedFileDevice() {
    if (FFd >= 0) ::close(FFd);
}

// Reading is not offered: every read returns -1.
qint64 TCheckedFileDevice::readData(char*, qint64) { return -1; }

qint64 TCheckedFileDevice::writeData(const char* data, qint64 size) {
    // After the first failure every write returns -1, so a caller sees the failure on its next
    // write.
    if (FError != 0) return -1;
    FBuffer.append(data, size);
    // Data is held until 64 KiB gather, so a smaller file reaches the disk only in WriteBuffer. A
    // failed flush returns -1 although the data was taken into the buffer.
    if (FBuffer.size() >= 64 * 1024 && !WriteBuffer()) return -1;
    return size;
}

bool TCheckedFileDevice::WriteBuffer() {
    if (FError != 0) return false;
    try {
        // Only the error number is kept, so the action text is left empty.
        WriteAll(FFd, FBuffer, QString());
    } catch (const EFileSystemError& e) {
        FError = e.Error();
        return false;
    }
    // The buffer is cleared only after a full write, so a failed flush keeps it.
    FBuffer.clear();
    return true;
}

bool TCheckedFileDevice::CloseDescriptor() {
    const int fd = FFd;
    // FFd is set to -1 first so the destructor does not close the descriptor a second time.
    // Buffered data is not written here, so WriteBuffer must come first.
    FFd = -1;
    QIODevice::close();
    if (::close(fd) != 0 && errno != EINTR) {
        if (FError == 0) FError = errno;
        return false;
    }
    // Also false when an earlier write failed, even though the close itself succeeded.
    return FError == 0;
}

QString TReplacingFile::SpecialFileReason(const QString& target) {
    struct stat status {};
    // stat follows links; a name that does not exist, or cannot be examined, counts as
    // replaceable.
    if (::stat(Native(target).constData(), &status) != 0) return {};
    if (S_ISREG(status.st_mode)) return {};
    if (S_ISDIR(status.st_mode)) return QStringLiteral("it is a folder");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return QStringLiteral("it is a device");
    if (S_ISFIFO(status.st_mode)) return QStringLiteral("it is a named pipe (FIFO)");
    if (S_ISSOCK(status.st_mode)) return QStringLiteral("it is a socket");
    return QStringLiteral("it is a special file");
}

void TReplacingFile::RequireRegularTarget(const QString& target, const QString& what) {
    // The final file is checked, so a link to a folder is refused as a folder, but the message
    // names Target as given.
    const QString special = SpecialFileReason(FinalFile(target));
    if (special.isEmpty()) return;
    throw EQmError(CannotWrite(what, target) + QStringLiteral(": ") + special +
                   QStringLiteral(", not a regular file. Nothing was written; give the name of a "
                                  "new or ordinary file."));
}

TReplacingFile::TReplacingFile(const QString& target, const QString& what)
    : FTarget(target), FFinal(FinalFile(target)), FWhat(what) {
    RequireRegularTarget(target, what);
    struct stat existing {};
    // The mode of the existing file is read before any file is created, for the fchmod below.
    const bool exists = ::stat(Native(FFinal).constData(), &existing) == 0;
    const QFileInfo final(FFinal);
    // There are two prefixes: the full path names the files this writer creates, and the bare name
    // matches what readdir returns while cleaning. For a target a.txt, both end in ".a.txt.new-".
    const QByteArray prefix = Native(final.absolutePath() + QStringLiteral("/.") +
                                     final.fileName() + QStringLiteral(".new-"));
    RemoveAbandonedTemporaries(Native(final.absolutePath()),
                               Native(u'.' + final.fileName() + QStringLiteral(".new-")));
    const QString action = Writing(FFinal);
    int fd = -1;
    // Up to 100 random names are tried. A name already taken (EEXIST) or lost to a cleaner before
    // it was locked costs one attempt.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const QByteArray name =
            prefix + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Any error other than EEXIST, such as no right to write or a full disk, ends the
            // attempts.
            if (errno != EEXIST) throw FileSystemFailure(errno, action);
            continue;
        }
        // FLock may be -2 when locking is unsupported; the file is then kept without a lock, and
        // ReleaseLock has nothing to close.
        FLock = LockNewFile(fd, name);
        if (FLock == -1) {
            // Removed by another writer's cleaning before it was locked.
            ::close(fd);
            fd = -1;
            continue;
        }
        FTemporary = QFile::decodeName(name);
    }
    // All 100 attempts failed, which is reported as EEXIST.
    if (fd < 0) throw FileSystemFailure(EEXIST, action);
    // The replacement keeps the permissions of the file it replaces.
    if (exists) ::fchmod(fd, existing.st_mode & 0777);
    // The device owns fd from here and closes it when destroyed.
    FFile = std::make_unique<TCheckedFileDevice>(fd);
}

TReplacingFile::~TReplacingFile() {
    if (!FCommitted) {
        // The device is destroyed first so its descriptor is closed before the file is unlinked.
        // After Commit nothing is removed, as the file now carries the target's name.
        FFile.reset();
        ::unlink(Native(FTemporary).constData());
    }
    ReleaseLock();
}

void TReplacingFile::ReleaseLock() {
    if (FLock >= 0) ::close(FLock);
    FLock = -1;
}

EQmError TReplacingFile::Failure(const QString& reason) const {
    return EQmError(CannotWrite(FWhat, FTarget) + QStringLiteral(": ") + reason + u'.');
}

EQmError TReplacingFile::FileSystemFailure(int error, const QString& action) const {
    const QString folder = QFileInfo(FFinal).absolutePath();
    // The outcome "Nothing was replaced." holds for every failure before the rename.
    return EQmError(CannotWrite(FWhat, FTarget) + QStringLiteral(". ") +
                    FileSystemErrorText(EFileSystemError(error, action), folder,
                                        QStringLiteral("Nothing was replaced.")));
}

void TReplacingFile::Commit() {
    const QString action = Writing(FFinal);
    // Order matters: the buffered rest is written, fsync puts the data on disk, and the checked
    // close catches a late error. All of this happens before the rename, so a failure leaves the
    // target untouched.
    if (!FFile->WriteBuffer()) throw FileSystemFailure(FFile->Error(), action);
    if (::fsync(FFile->Handle()) != 0) throw FileSystemFailure(errno, action);
    if (!FFile->CloseDescriptor()) throw FileSystemFailure(FFile->Error(), action);
    // The target may have been replaced by a special file meanwhile.
    const QString special = SpecialFileReason(FFinal);
    if (!special.isEmpty()) throw Failure(special + QStringLiteral(", not a regular file"));
    // rename replaces the target in one step, and the temporary file keeps its lock through it.
    if (::rename(Native(FTemporary).constData(), Native(FFinal).constData()) != 0)
        throw FileSystemFailure(errno,
                                QStringLiteral("replacing %1").arg(QFileInfo(FFinal).fileName()));
    // From here the target is replaced, so the destructor no longer removes anything.
    FCommitted = true;
    ReleaseLock();
    try {
        // Syncing the folder makes the rename itself durable. A failure here is reported without
        // "Nothing was replaced.", since the target has already been replaced.
        SyncToDisk(QFileInfo(FFinal).absolutePath());
    } catch (const EFileSystemError& e) {
        throw EQmError(CannotWrite(FWhat, FTarget) + QStringLiteral(". ") +
                       FileSystemErrorText(e, QFileInfo(FFinal).absolutePath()));
    }
}
