// Special files to aim a writer at: a character device (made with mknod
// when the tests run as root), a FIFO, a UNIX socket and a folder, each in
// a folder of the test's own.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstring>
#include <vector>

struct TSpecialFile {
    const char* Name;
    QString Path;
    mode_t Type;  // S_IFCHR, S_IFIFO, S_IFSOCK or S_IFDIR
};

// The file type of Path (S_IF...), or 0 when it does not exist.
inline mode_t FileTypeOf(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return 0;
    return status.st_mode & S_IFMT;
}

// Makes the special files in Dir; the device only as root (a copy of
// /dev/null's numbers, never /dev/null itself). Sockets stay bound until
// the process ends.
inline std::vector<TSpecialFile> MakeSpecialFiles(const QDir& dir) {
    std::vector<TSpecialFile> files;
    const auto path = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    if (::geteuid() == 0 && ::mknod(QFile::encodeName(path("null-device")).constData(),
                                    S_IFCHR | 0666, makedev(1, 3)) == 0)
        files.push_back({"character device", path("null-device"), S_IFCHR});
    if (::mkfifo(QFile::encodeName(path("fifo")).constData(), 0644) == 0)
        files.push_back({"FIFO", path("fifo"), S_IFIFO});
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(path("socket"));
    if (sock >= 0 && socketPath.size() < static_cast<int>(sizeof(address.sun_path))) {
        std::memcpy(address.sun_path, socketPath.constData(), socketPath.size());
        if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            files.push_back({"socket", path("socket"), S_IFSOCK});
    }
    if (dir.mkdir(QStringLiteral("folder"))) files.push_back({"folder", path("folder"), S_IFDIR});
    return files;
}
