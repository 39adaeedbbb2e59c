#include "QmSharedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "QmRecordLock.h"

namespace {

constexpr mode_t kReadWriteBits = 0666;

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString FileRefused(const QString& path, int error) {
    if (error == EROFS) {
        return QStringLiteral(
                   "The file %1 is on a read-only disk. Ask the administrator to make the "
                   "installation's data folder writable.\n(%2)")
            .arg(path, SystemReason(error));
    }
    return QStringLiteral(
               "The account %1 may not write the file %2. Ask the administrator to give the "
               "accounts that use this installation write access to %2.\n(%3)")
        .arg(QmProcessUserName(), path, SystemReason(error));
}

QString FolderRefused(const QString& path, int error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (error == EROFS) return FileRefused(path, error);
    return QStringLiteral(
               "The account %1 may not create the file %2 in the folder %3. Ask the "
               "administrator to give the accounts that use this installation write access "
               "to the folder %3.\n(%4)")
        .arg(QmProcessUserName(), QFileInfo(path).fileName(), folder, SystemReason(error));
}

// Gives the open file Fd the permissions and, where allowed, the group of Access.
void ApplyAccess(int fd, const TQmSharedFileAccess& access) {
    fchmod(fd, access.Mode);
    // Only a member of the group (or the administrator) may set it; the
    // folder's own rules then decide the group.
    if (fchown(fd, static_cast<uid_t>(-1), access.Group) != 0) return;
}

// Creates Path empty with Access, so that it never exists with other
// permissions: written under a temporary name and linked into place.
// Returns 0 or the system's error; EEXIST counts as success.
int CreateWithAccess(const QString& path, const TQmSharedFileAccess& access) {
    QByteArray temporary =
        QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.") +
                          QFileInfo(path).fileName() + QStringLiteral(".XXXXXX"));
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return errno;
    ApplyAccess(fd, access);
    close(fd);
    const QByteArray target = QFile::encodeName(path);
    int result = link(temporary.constData(), target.constData()) == 0 ? 0 : errno;
    unlink(temporary.constData());
    if (result == 0 || result == EEXIST) return 0;
    // A file system without hard links: create in place.
    const int direct =
        open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, access.Mode);
    if (direct < 0) return errno == EEXIST ? 0 : errno;
    ApplyAccess(direct, access);
    close(direct);
    return 0;
}

// Widens the permissions and sets the group of Path when this account owns
// it; others keep the file as its owner left it.
void RepairOwnFile(const QByteArray& path, const struct stat& st,
                   const TQmSharedFileAccess& access) {
    if (st.st_uid != geteuid() && geteuid() != 0) return;
    const mode_t wanted = (st.st_mode & kReadWriteBits) | access.Mode;
    if (wanted != (st.st_mode & kReadWriteBits))
        chmod(path.constData(), (st.st_mode & 07777) | wanted);
    if (st.st_gid != access.Group && (access.Mode & 0060)) {
        if (chown(path.constData(), static_cast<uid_t>(-1), access.Group) != 0) return;
    }
}

}  // namespace

TQmSharedFileAccess QmSharedFileAccessOf(const QString& reference) {
    struct stat st {};
    const QByteArray file = QFile::encodeName(reference);
    if (stat(file.constData(), &st) != 0) {
        const QByteArray folder = QFile::encodeName(QFileInfo(reference).absolutePath());
        if (stat(folder.constData(), &st) != 0) return {0644, getegid()};
    }
    return {static_cast<mode_t>((st.st_mode & kReadWriteBits) | S_IRUSR | S_IWUSR), st.st_gid};
}

QString QmPrepareSharedFile(const QString& path, const TQmSharedFileAccess& access) {
    const QByteArray file = QFile::encodeName(path);
    struct stat st {};
    if (stat(file.constData(), &st) == 0) {
        RepairOwnFile(file, st, access);
    } else if (const int error = CreateWithAccess(path, access); error != 0) {
        return FolderRefused(path, error);
    }
    if (faccessat(AT_FDCWD, file.constData(), R_OK | W_OK, AT_EACCESS) != 0)
        return FileRefused(path, errno);
    return {};
}

QString QmSharedFileProblem(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    if (access(file.constData(), F_OK) == 0) {
        if (faccessat(AT_FDCWD, file.constData(), R_OK | W_OK, AT_EACCESS) != 0)
            return FileRefused(path, errno);
        return {};
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return FolderRefused(path, errno);
    return {};
}
