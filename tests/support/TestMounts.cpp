#include "support/TestMounts.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <stdexcept>

#include <unistd.h>

namespace {

void Mount(const QStringList& arguments) {
    QProcess mount;
    mount.start(QStringLiteral("mount"), arguments);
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
    return {};
}

std::unique_ptr<TTestMount> TTestMount::Tmpfs(const QString& folder, const QString& size) {
    Mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
           QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder});
    return std::unique_ptr<TTestMount>(new TTestMount(folder));
}

std::unique_ptr<TTestMount> TTestMount::ReadOnly(const QString& folder) {
    Mount({QStringLiteral("--bind"), folder, folder});
    auto mounted = std::unique_ptr<TTestMount>(new TTestMount(folder));
    Mount({QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), folder});
    return mounted;
}

TTestMount::~TTestMount() {
    QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), FFolder});
}
