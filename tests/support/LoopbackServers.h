// Real HTTP and SMTP servers on loopback (tests/support/loopback_servers.py,
// run with python3) that write every request they receive into a folder.
// One pair per test binary, started on first use and stopped at exit.
#pragma once

#include <QString>
#include <QStringList>

class TLoopbackServers {
public:
    static TLoopbackServers& Instance();

    int HttpPort() const { return FHttpPort; }
    int SmtpPort() const { return FSmtpPort; }
    QString HttpUrl(const QString& path = QStringLiteral("/reports")) const;
    // The folder the servers write into.
    QString Folder() const { return FFolder; }
    // The files written so far whose names begin with Prefix, sorted.
    QStringList Files(const QString& prefix) const;
    // The contents of File in Folder.
    QByteArray Read(const QString& file) const;
    // Removes every file written so far.
    void Clear() const;

private:
    TLoopbackServers();
    ~TLoopbackServers();

    struct TProcess;
    TProcess* FProcess;
    QString FFolder;
    int FHttpPort = 0;
    int FSmtpPort = 0;
};
