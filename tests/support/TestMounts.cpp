/*
 * Runs the mount command for test mounts and throws with its error output when it fails.
 * Unavailable checks for root and a mount command. It then tries a 16k tmpfs once per process and
 * caches the result, because root may still be refused. Tmpfs and ReadOnly return an owning
 * TTestMount whose destructor detaches the mount. Fill writes until the file system refuses more,
 * then shrinks the file.
 */
#include "support/TestMounts.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

void Mount(const QStringList& arguments) {
    QProcess mount;
    mount.start(QStringLiteral("mount"), arguments);
    // There is no timeout. A command that cannot start makes waitForFinished return false, which
    // throws like a non-zero exit.
    if (!mount.waitForFinished(-1) || mount.exitStatus() != QProcess::NormalExit ||
        mount.exitCode() != 0) {
        throw std::runtime_error(("mount " + arguments.join(u' ') + ": " +
                                  QString::fromLocal8Bit(mount.readAllStandardError()))
                                     .toStdString());
    }
}

}  // namespace

QString TTestMount::Unavailable() {
    if (geteuid() != 0) return QStringLiteral("mounting needs root");
    if (QStandardPaths::findExecutable(QStringLiteral("mount")).isEmpty())
        return QStringLiteral("no mount command");
    // A sandbox may refuse mounts even to root: try one once.
    static const QString refused = [] {
        const QTemporaryDir probe;
        try {
            Tmpfs(probe.path(), QStringLiteral("16k"));
        } catch (const std::exception& e) {
            return QStringLiteral("cannot mount here: ") + QString::fromLocal8Bit(e.what());
        }
        return QString();
    }();
    return refused;
}

std::unique_ptr<TTestMount> TTestMount::Tmpfs(const QString& folder, const QString& size) {
    Mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
           QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder});
    return std::unique_ptr<TTestMount>(new TTestMount(folder));
}

std::unique_ptr<TTestMount> TTestMount::ReadOnly(const QString& folder) {
    // A bind mount is first made as it is and then remounted read-only. The owner is created
    // between the two steps, so if the remount throws, the bind is unmounted.
    Mount({QStringLiteral("--bind"), folder, folder});
    auto mounted = std::unique_ptr<TTestMount>(new TTestMount(folder));
    Mount({QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), folder});
    return mounted;
}

void TTestMount::Fill(const QString& folder, qint64 leaving) {
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    // Unbuffered writes reach the file system at once, so the write that finds the disk full fails
    // here.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw std::runtime_error("cannot create the filler file");
    const QByteArray block(4096, 'x');
    qint64 written = 0;
    for (qint64 n; (n = filler.write(block)) > 0;) written += n;
    // Shrinking the full file by Leaving bytes frees that much room. For example, 262144 written
    // with Leaving 8192 leaves a file of 253952 bytes. It throws when less than Leaving could be
    // written.
    if (written <= leaving || !filler.resize(written - leaving))
        throw std::runtime_error("cannot fill the disk leaving the room asked for");
}

TTestMount::~TTestMount() {
    // "-l" detaches the mount even while files on it are open. The exit status is not checked.
    QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), FFolder});
}
