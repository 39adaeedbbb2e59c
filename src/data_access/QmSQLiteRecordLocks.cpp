#include "QmSQLiteRecordLocks.h"

#include "QmErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QVariant>

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Rolls the lock file's write transaction back unless committed.
class TWriteTransaction {
public:
    explicit TWriteTransaction(TQmLockSession& session) : FSession(session) {
        FSession.Exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~TWriteTransaction() {
        if (FOpen) {
            try {
                FSession.Exec(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // SQLite ends a failed transaction itself.
            }
        }
    }
    void Commit() {
        FSession.Exec(QStringLiteral("COMMIT"));
        FOpen = false;
    }

private:
    TQmLockSession& FSession;
    bool FOpen = true;
};

}  // namespace

QString TQmSQLiteRecordLocks::LockFilePath(const QString& dataSource) {
    return QFileInfo(dataSource).absoluteDir().absoluteFilePath(QStringLiteral("recordlocks.db"));
}

QString TQmSQLiteRecordLocks::ProcessStartTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = stat.readAll();
    // Fields after the parenthesised command name; the start time is field 22.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

bool TQmSQLiteRecordLocks::ProcessAlive(qint64 pid, const QString& startTicks) {
    if (pid <= 0) return false;
    if (QFileInfo::exists(QStringLiteral("/proc/self/stat"))) {
        const QString ticks = ProcessStartTicks(pid);
        return !ticks.isEmpty() && ticks == startTicks;
    }
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

TQmSQLiteRecordLocks::TQmSQLiteRecordLocks(const TQmConnectionString& cs, const QString& qtConnectionName,
                                           int lockWait)
    : FSession(QStringLiteral("QSQLITE"), qtConnectionName,
               [&](QSqlDatabase& db) {
                   db.setDatabaseName(LockFilePath(cs.Value(QStringLiteral("Data Source"))));
                   db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWait));
               }),
      FSessionId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      FHost(QmComputerName()),
      FPid(getpid()),
      FProcessStart(ProcessStartTicks(getpid())) {
    FSession.Exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS RecordLocks (LockName TEXT PRIMARY KEY, DatabaseName TEXT, "
        "TableName TEXT, UniqueKey TEXT, ComputerName TEXT, UserName TEXT, ProgramName TEXT, "
        "TimeLocked TEXT, HostName TEXT, ProcessId INTEGER, ProcessStart TEXT, SessionId TEXT)"));
}

TQmSQLiteRecordLocks::~TQmSQLiteRecordLocks() {
    try {
        FSession.Exec(QStringLiteral("DELETE FROM RecordLocks WHERE SessionId = ?"), {FSessionId});
    } catch (...) {
        // Rows left behind belong to this process and are free once it ends.
    }
}

bool TQmSQLiteRecordLocks::HeldByLiveProcess(const QString& name) {
    QSqlQuery holder = FSession.Exec(
        QStringLiteral("SELECT HostName, ProcessId, ProcessStart FROM RecordLocks WHERE LockName = ?"), {name});
    if (!holder.next()) return false;
    const QString host = holder.value(0).toString();
    const bool alive = host != FHost || ProcessAlive(holder.value(1).toLongLong(), holder.value(2).toString());
    holder.finish();
    if (!alive) FSession.Exec(QStringLiteral("DELETE FROM RecordLocks WHERE LockName = ?"), {name});
    return alive;
}

bool TQmSQLiteRecordLocks::TryAcquire(const QString& name, const TQmLockHolder& holder) {
    const QString key = name.toUpper();
    TWriteTransaction transaction(FSession);
    if (HeldByLiveProcess(key)) return false;
    FSession.Exec(QStringLiteral("INSERT INTO RecordLocks (LockName, DatabaseName, TableName, UniqueKey, "
                                 "ComputerName, UserName, ProgramName, TimeLocked, HostName, ProcessId, "
                                 "ProcessStart, SessionId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {key, holder.DatabaseName, holder.TableName, holder.UniqueKey, holder.ComputerName,
                   holder.UserName, holder.ProgramName, holder.TimeLocked.toString(kDateTimeFormat), FHost, FPid,
                   FProcessStart, FSessionId});
    transaction.Commit();
    return true;
}

void TQmSQLiteRecordLocks::Release(const QString& name) noexcept {
    try {
        FSession.Exec(QStringLiteral("DELETE FROM RecordLocks WHERE LockName = ? AND SessionId = ?"),
                      {name.toUpper(), FSessionId});
    } catch (...) {
        // The row stays until this process ends; it is free from then on.
    }
}

std::optional<TQmLockHolder> TQmSQLiteRecordLocks::Holder(const QString& name) {
    QSqlQuery row = FSession.Exec(
        QStringLiteral("SELECT DatabaseName, TableName, UniqueKey, ComputerName, UserName, ProgramName, "
                       "TimeLocked, HostName, ProcessId, ProcessStart FROM RecordLocks WHERE LockName = ?"),
        {name.toUpper()});
    if (!row.next()) return std::nullopt;
    if (row.value(7).toString() == FHost && !ProcessAlive(row.value(8).toLongLong(), row.value(9).toString()))
        return std::nullopt;
    return TQmLockHolder{row.value(0).toString(), row.value(1).toString(),
                         row.value(2).toString(), row.value(3).toString(),
                         row.value(4).toString(), row.value(5).toString(),
                         QDateTime::fromString(row.value(6).toString(), kDateTimeFormat)};
}
