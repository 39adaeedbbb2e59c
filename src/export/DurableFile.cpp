/*
 * Writes files so their bytes reach the disk. WriteNewFileDurably creates a file only if the name
 * is free, writes and fsyncs it, and deletes it on any failure. ReplaceFileDurably writes a hidden
 * temporary beside the target, renames it over the target, then syncs the folder. Failures become
 * EFileSystemError, which carries errno and an action phrase. FileSystemErrorText turns that into
 * a user message chosen by error code.
 */
#include "export/DurableFile.h"

#include <fcntl.h>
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
    // EINTR from close is not reported, and close is not retried.
    if (close(fd) != 0 && errno != EINTR) throw EFileSystemError(errno, action);
}

void WriteAll(int fd, const QByteArray& bytes, const QString& action) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may accept fewer bytes than asked. The loop advances by what was written and
        // retries after EINTR.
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
    // Some file systems refuse fsync on a folder with these codes. For a folder that counts as
    // synced; for a file it is an error.
    if (folder && (errno == EINVAL || errno == ENOTSUP || errno == ENOSYS)) return;
    throw EFileSystemError(errno, action);
}

QString Writing(const QString& path) {
    return QStringLiteral("writing %1").arg(QFileInfo(path).fileName());
}

}  // namespace

EFileSystemError::EFileSystemError(int error, const QString& action)
    : EQmError(QStringLiteral("%1 failed: %2")
                   .arg(action, QString::fromLocal8Bit(std::strerror(error)))),
      FError(error),
      FAction(action) {}

QString FileSystemErrorText(const EFileSystemError& error, const QString& folder,
                            const QString& outcome) {
    const QString where = QDir::toNativeSeparators(folder);
    QString text;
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
    // Every template takes %1 as the folder in native separators and %2 as the action, e.g.
    // "writing report.csv".
    text = text.arg(where, error.Action());
    if (!outcome.isEmpty()) text += u' ' + outcome;
    return text + QStringLiteral("\nSystem message: %1.")
                      .arg(QString::fromLocal8Bit(std::strerror(error.Error())));
}

void WriteNewFileDurably(const QString& path, const QByteArray& bytes) {
    const QString action = Writing(path);
    const QByteArray native = Native(path);
    // O_EXCL makes creation fail with EEXIST when the name exists. ReplaceFileDurably relies on
    // this to pick another temporary name.
    const int fd = open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw EFileSystemError(errno, action);
    // The inner handler closes the descriptor after a write or sync failure, ignoring the result.
    // The outer handler removes the partial file after any failure, including a failed
    // CloseChecked.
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
        unlink(native.constData());
        throw;
    }
}

void ReplaceFileDurably(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    QString temporary;
    for (int attempt = 0;; ++attempt) {
        // The temporary is a dot-name in the target's own folder with a random base-36 suffix, so
        // the rename stays within one folder.
        temporary = QDir(folder).filePath(QStringLiteral(".%1.%2").arg(
            target.fileName(), QString::number(QRandomGenerator::global()->generate(), 36)));
        try {
            WriteNewFileDurably(temporary, bytes);
            break;
        } catch (const EFileSystemError& e) {
            // Only a name clash is retried, for 11 attempts at most. After that, or for any other
            // error, it is rethrown with the target's action, so the message names the real file.
            if (e.Error() != EEXIST || attempt == 10) {
                throw EFileSystemError(e.Error(), Writing(path));
            }
        }
    }
    // errno is saved before unlink, which may change it. The temporary is removed so a failed
    // rename leaves no stray file.
    if (rename(Native(temporary).constData(), Native(path).constData()) != 0) {
        const int error = errno;
        unlink(Native(temporary).constData());
        throw EFileSystemError(error, QStringLiteral("replacing %1").arg(target.fileName()));
    }
    // Syncing the folder makes the rename itself durable.
    SyncToDisk(folder);
}

void SyncToDisk(const QString& path) {
    const QString action = QStringLiteral("saving %1 to disk").arg(QFileInfo(path).fileName());
    const int fd = open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EFileSystemError(errno, action);
    try {
        // The path is opened read-only, which works for a folder as well as a file. isDir decides
        // whether the unsupported fsync codes are tolerated.
        SyncFd(fd, QFileInfo(path).isDir(), action);
    } catch (...) {
        close(fd);
        throw;
    }
    CloseChecked(fd, action);
}
