/*
 * Builds lock names and holder rows from facts the operating system gives, and opens the lock
 * store for a back end.
 */
#include "QmRecordLock.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

#include "QmPgRecordLocks.h"
#include "QmSQLiteRecordLocks.h"

// For example, Main, Orders and 42 give "##LOCK-Main.Orders.42"; the parts are joined as given,
// case included.
QString RecordLockName(const QString& database, const QString& table, const QString& key) {
    return QStringLiteral("##LOCK-") + database + u'.' + table + u'.' + key;
}

// Uses the passwd entry of the effective user; when there is none, it uses the USER environment
// variable, which may be empty.
QString QmProcessUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString QmComputerName() { return QSysInfo::machineHostName(); }

QString QmProgramFileName() {
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Without a QCoreApplication the name comes from the /proc/self/exe link; when that link
    // cannot be resolved, the result is empty.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', -1);
}

TQmLockHolder NewLockHolder(const QString& database, const QString& table, const QString& key) {
    return {database.left(QmLockWidths::DatabaseName),
            table.left(QmLockWidths::TableName),
            key.left(QmLockWidths::UniqueKey),
            QmComputerName().left(QmLockWidths::ComputerName),
            QmProcessUserName().left(QmLockWidths::UserName),
            QmProgramFileName().left(QmLockWidths::ProgramName),
            QDateTime::currentDateTime()};
}

std::unique_ptr<IQmRecordLocks> OpenRecordLocks(TQmBackend backend, const TQmConnectionString& cs,
                                                const QString& qtConnectionName, int lockWait,
                                                int leaseSeconds) {
    // Every back end other than PostgreSQL gets the SQLite store, and only that store receives
    // leaseSeconds.
    if (backend == TQmBackend::PostgreSQL)
        return std::make_unique<TQmPgRecordLocks>(cs, qtConnectionName, lockWait);
    return std::make_unique<TQmSQLiteRecordLocks>(cs, qtConnectionName, lockWait, leaseSeconds);
}
