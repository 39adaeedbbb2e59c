/*
 * Writes a file under a hidden random name beside its target, then renames it over the target in
 * Commit once every write, the flush, the fsync and the close have succeeded. Until Commit
 * succeeds, the destructor removes the hidden file. Targets are checked for being non-regular
 * files both before creation and again just before the rename. Errors come out as EQmError through
 * Failure, with a full disk recognised by WriteFailure.
 */
#include "reports/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>

namespace {

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The file a name stands for: a symbolic link's final target when it
// resolves, else the name itself.
QString FinalFile(const QString& target) {
    const QFileInfo info(target);
    // A dangling link does not exist, so it resolves to its own path, and the link itself is then
    // what gets replaced.
    if (info.isSymLink() && info.exists()) return info.canonicalFilePath();
    return info.absoluteFilePath();
}

// Syncs a folder's entries (the rename) to disk; not every file system
// supports it, so a failure is no error.
void SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

QString FailureText(const QString& what, const QString& target, const QString& reason) {
    return QStringLiteral("Cannot write %1 %2: %3.")
        .arg(what, QDir::toNativeSeparators(target), reason);
}

}  // namespace

QString TReplacingFile::SpecialFileReason(const QString& target) {
    struct stat status {};
    // A stat failure, typically a name not yet used, counts as replaceable. stat follows links, so
    // a link to a folder reports the folder.
    if (::stat(QFile::encodeName(target).constData(), &status) != 0) return {};
    if (S_ISREG(status.st_mode)) return {};
    if (S_ISDIR(status.st_mode)) return QStringLiteral("it is a folder");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return QStringLiteral("it is a device");
    if (S_ISFIFO(status.st_mode)) return QStringLiteral("it is a named pipe (FIFO)");
    if (S_ISSOCK(status.st_mode)) return QStringLiteral("it is a socket");
    return QStringLiteral("it is a special file");
}

void TReplacingFile::RequireRegularTarget(const QString& target, const QString& what) {
    const QString special = SpecialFileReason(FinalFile(target));
    if (special.isEmpty()) return;
    throw EQmError(
        FailureText(what, target,
                    special + QStringLiteral(", not a regular file. Nothing was written; give "
                                             "the name of a new or ordinary file")));
}

TReplacingFile::TReplacingFile(const QString& target, const QString& what)
    : FTarget(target), FFinal(FinalFile(target)), FWhat(what) {
    RequireRegularTarget(target, what);
    struct stat existing {};
    // The existing file's mode is read before anything is created, so the replacement can copy its
    // permissions.
    const bool exists = ::stat(QFile::encodeName(FFinal).constData(), &existing) == 0;
    const QFileInfo final(FFinal);
    // For a target /out/report.pdf the names tried look like /out/.report.pdf.new-<random
    // base-36>, in the same folder so that rename stays within one file system.
    const QByteArray prefix = QFile::encodeName(final.absolutePath() + QStringLiteral("/.") +
                                                final.fileName() + QStringLiteral(".new-"));
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const QByteArray name =
            prefix + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        // O_EXCL never reuses an existing file; a name collision (EEXIST) just tries another
        // random name, for at most 100 tries, while any other error aborts at once.
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            FTemporary = QFile::decodeName(name);
        } else if (errno != EEXIST) {
            throw Failure(SystemText(errno));
        }
    }
    if (fd < 0) throw Failure(SystemText(EEXIST));
    // The replacement keeps the permissions of the file it replaces.
    if (exists) ::fchmod(fd, existing.st_mode & 0777);
    // With AutoCloseHandle the QFile owns the descriptor after a successful open; on failure it
    // does not, so the descriptor is closed and the file removed here.
    if (!FFile.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(QFile::encodeName(FTemporary).constData());
        throw Failure(FFile.errorString());
    }
}

TReplacingFile::~TReplacingFile() {
    if (FCommitted) return;
    // Closing before unlinking releases the descriptor. After a successful Commit nothing is
    // removed, since the temporary name has been renamed onto the target.
    FFile.close();
    ::unlink(QFile::encodeName(FTemporary).constData());
}

EQmError TReplacingFile::Failure(const QString& reason) const {
    return EQmError(FailureText(FWhat, FTarget, reason));
}

QString TReplacingFile::WriteFailure(const QString& systemText) const {
    const QString folder = QDir::toNativeSeparators(QFileInfo(FFinal).absolutePath());
    const QStorageInfo disk(folder);
    // Less than 1 MiB free is taken to mean a full disk, which gets the more helpful message; a
    // QStorageInfo that cannot be read falls back to the plain system text.
    if (disk.isValid() && disk.bytesAvailable() < 1024 * 1024) {
        return QStringLiteral(
                   "the disk holding %1 is full (%2). Free some space there and try again; "
                   "nothing was replaced")
            .arg(folder, systemText);
    }
    return systemText + QStringLiteral("; nothing was replaced");
}

void TReplacingFile::Commit() {
    // QFile records a failed buffered write in error(), so this catches earlier write failures
    // before flushing.
    if (FFile.error() != QFileDevice::NoError) throw Failure(WriteFailure(FFile.errorString()));
    if (!FFile.flush()) throw Failure(WriteFailure(FFile.errorString()));
    // fsync makes the contents durable before the rename, so a crash cannot leave the target
    // replaced by an incomplete file.
    if (::fsync(FFile.handle()) != 0) throw Failure(WriteFailure(SystemText(errno)));
    FFile.close();
    // Close can fail while writing out its last buffered data, so the error is checked again.
    if (FFile.error() != QFileDevice::NoError) throw Failure(WriteFailure(FFile.errorString()));
    // The target may have been replaced by a special file meanwhile.
    const QString special = SpecialFileReason(FFinal);
    if (!special.isEmpty()) throw Failure(special + QStringLiteral(", not a regular file"));
    if (::rename(QFile::encodeName(FTemporary).constData(),
                 QFile::encodeName(FFinal).constData()) != 0)
        throw Failure(SystemText(errno));
    // This is set only after the rename succeeds; a failure before it leaves FCommitted false, so
    // the destructor removes the temporary file.
    FCommitted = true;
    // The folder sync runs after the commit is recorded, and its failure is ignored.
    SyncFolder(QFileInfo(FFinal).absolutePath());
}
