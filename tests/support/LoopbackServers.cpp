/*
 * Starts the loopback servers script with python3 and learns their ports from its output. The
 * script gets a fresh temporary folder as its argument, and Files, Read and Clear look into that
 * folder. The single instance is a function-local static, so the servers start on the first
 * Instance() call and stop when statics are destroyed at exit. The destructor closes the script's
 * input, waits for it, and only then deletes the folder.
 */
#include "support/LoopbackServers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

struct TLoopbackServers::TProcess {
    QTemporaryDir Folder;
    QProcess Python;
};

TLoopbackServers& TLoopbackServers::Instance() {
    // A function-local static is built once, on first use, and destroyed at program exit, which
    // runs the destructor below.
    static TLoopbackServers servers;
    return servers;
}

// The QTemporaryDir inside TProcess is created here and removed when FProcess is deleted, so the
// folder lives exactly as long as the servers.
TLoopbackServers::TLoopbackServers() : FProcess(new TProcess) {
    FFolder = FProcess->Folder.path();
    FProcess->Python.start(QStringLiteral("python3"),
                           {QStringLiteral(UCR_TEST_SUPPORT_DIR "/loopback_servers.py"), FFolder});
    if (!FProcess->Python.waitForStarted()) throw std::runtime_error("python3 cannot be started");
    // A port stays 0 until a line naming it arrives. The loop ends only when both ports are known,
    // or it throws after 30 s with no new output.
    while (FHttpPort == 0 || FSmtpPort == 0) {
        // Lines already buffered are handled before waiting, so a line that arrived with the
        // previous read is not waited for again.
        if (!FProcess->Python.canReadLine() && !FProcess->Python.waitForReadyRead(30000)) {
            throw std::runtime_error("the loopback servers did not start");
        }
        while (FProcess->Python.canReadLine()) {
            const QList<QByteArray> words = FProcess->Python.readLine().trimmed().split(' ');
            // Only lines of exactly two words, such as "HTTP 8123", are read. Other output of the
            // script is skipped.
            if (words.size() != 2) continue;
            if (words[0] == "HTTP") FHttpPort = words[1].toInt();
            if (words[0] == "SMTP") FSmtpPort = words[1].toInt();
        }
    }
}

TLoopbackServers::~TLoopbackServers() {
    FProcess->Python.closeWriteChannel();
    // The script gets 5 s to end after its input closes. After that it is killed, and the second
    // wait reaps it.
    if (!FProcess->Python.waitForFinished(5000)) FProcess->Python.kill();
    FProcess->Python.waitForFinished();
    delete FProcess;
}

QString TLoopbackServers::HttpUrl(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FHttpPort).arg(path);
}

QStringList TLoopbackServers::Files(const QString& prefix) const {
    QStringList files = QDir(FFolder).entryList({prefix + u'*'}, QDir::Files, QDir::Name);
    // Names ending in ".part" are left out of the list.
    files.removeIf([](const QString& f) { return f.endsWith(QLatin1String(".part")); });
    return files;
}

QByteArray TLoopbackServers::Read(const QString& file) const {
    QFile f(FFolder + u'/' + file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TLoopbackServers::Clear() const {
    for (const QString& file : QDir(FFolder).entryList(QDir::Files))
        QFile::remove(FFolder + u'/' + file);
}
