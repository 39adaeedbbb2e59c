/*
 * Keeps cross-process record locks as rows of a SQLite table in a lock file beside the data
 * source, and every program of the installation shares that file. The constructor prepares the
 * file's permissions, opens the store's session and upgrades older tables. TryAcquire checks and
 * inserts inside one BEGIN IMMEDIATE transaction, and deletes a dead row it finds on the way. A
 * row counts as held only while its lease lasts and, on this host, while its writing process runs;
 * RowOf reads those facts and Live judges them. After the first lock, a TQmLeaseRenewal thread
 * keeps the session's leases moving forward until the store is destroyed.
 */
#include "QmSQLiteRecordLocks.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QVariant>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "QmErrors.h"
#include "QmSharedFile.h"

namespace {

// TimeLocked is stored as text in this form, so it keeps whole seconds only.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kJournalSuffix = QStringLiteral("-journal");

// The lock row's columns, in the order RowOf reads them.
const QString kRowColumns = QStringLiteral(
    "LockName, DatabaseName, TableName, UniqueKey, ComputerName, UserName, ProgramName, "
    "TimeLocked, "
    "HostName, ProcessId, ProcessStart, LeaseExpires, SessionId");

using TExec = std::function<QSqlQuery(const QString&)>;

// Rolls the lock file's write transaction back unless committed.
class TWriteTransaction {
public:
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so another writer cannot slip between a
    // check and the write that follows it; if BEGIN throws, no object exists and nothing is rolled
    // back.
    explicit TWriteTransaction(TExec exec) : FExec(std::move(exec)) {
        FExec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~TWriteTransaction() {
        if (FOpen) {
            try {
                FExec(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // SQLite ends a failed transaction itself.
            }
        }
    }
    // FOpen is cleared only after COMMIT returns, so a COMMIT that throws is still followed by the
    // destructor's ROLLBACK.
    void Commit() {
        FExec(QStringLiteral("COMMIT"));
        FOpen = false;
    }

private:
    TExec FExec;
    bool FOpen = true;
};

// Opens the lock file on Session's connection: the journal is truncated,
// never deleted, so that it keeps the permissions it was created with.
void SetUpSession(TQmLockSession& session) {
    session.Exec(QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
}

// The lock file beside DataSource and its journal, made usable by every
// account that may write DataSource. Throws EQmLockStoreAccessError.
QString PreparedLockFile(const QString& dataSource) {
    const QString file = TQmSQLiteRecordLocks::LockFilePath(dataSource);
    const TQmSharedFileAccess access = QmSharedFileAccessOf(dataSource);
    // The journal gets the same preparation because SQLite writes it beside the lock file, and the
    // same accounts must be able to write it.
    for (const QString& path : {file, file + kJournalSuffix}) {
        const QString problem = QmPrepareSharedFile(path, access);
        if (!problem.isEmpty())
            throw EQmLockStoreAccessError(QStringLiteral("The record locks cannot be used. ") +
                                          problem);
    }
    return file;
}

// Whether Error is the system's refusal of a file: SQLITE_PERM,
// SQLITE_READONLY, SQLITE_CANTOPEN or SQLITE_AUTH.
bool IsFileRefusal(const QSqlError& error) {
    // SQLite's extended result codes keep the primary code in the low eight bits, so each variant
    // of a refusal reduces to one of the four primary codes.
    const int primary = error.nativeErrorCode().toInt() & 0xff;
    return primary == 3 || primary == 8 || primary == 14 || primary == 23;
}

// The state letter and start time (clock ticks since boot) of process Pid
// from /proc; empty when it does not exist.
struct TProcessStat {
    char State = 0;
    QString StartTicks;
};

std::optional<TProcessStat> ReadProcessStat(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = stat.readAll();
    // Fields after the parenthesised command name: the state is field 3,
    // the start time field 22.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    // mid(close + 2) skips ") ", so fields[i] is field 3 + i, and the start time, field 22, is
    // fields[19]; lastIndexOf is used because the command name may itself contain ")".
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Text with too few fields is treated like a missing process.
    if (fields.size() <= 19 || fields[0].isEmpty()) return std::nullopt;
    return TProcessStat{fields[0][0], QString::fromLatin1(fields[19])};
}

}  // namespace

// Renews the leases of one session's locks on a thread and a session of
// its own, every quarter lease, until destroyed. A renewal that fails is
// tried again at the next turn.
class TQmLeaseRenewal {
public:
    TQmLeaseRenewal(QString file, QString connectionName, QString sessionId, qint64 leaseMs,
                    int lockWait)
        : FFile(std::move(file)),
          FConnectionName(std::move(connectionName)),
          FSessionId(std::move(sessionId)),
          FLeaseMs(leaseMs),
          FLockWait(lockWait),
          FThread([this] { Run(); }) {}
    // FStop is set under the mutex, so Run sees it either in its wait predicate or right after its
    // current renewal; join may therefore wait for one UPDATE to finish.
    ~TQmLeaseRenewal() {
        {
            const std::lock_guard<std::mutex> guard(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }
    TQmLeaseRenewal(const TQmLeaseRenewal&) = delete;
    TQmLeaseRenewal& operator=(const TQmLeaseRenewal&) = delete;

private:
    void Run() {
        // The session is a local of this thread, so it is opened, used and closed only here; it is
        // opened lazily inside the try, so a failed open is retried on the next turn.
        std::optional<TQmLockSession> session;
        // For example, a 60000 ms lease renews every 15000 ms, about four times per lease; very
        // short leases are floored at 100 ms.
        const std::chrono::milliseconds turn(std::max<qint64>(FLeaseMs / 4, 100));
        std::unique_lock<std::mutex> lock(FMutex);
        while (!FWake.wait_for(lock, turn, [this] { return FStop; })) {
            // The mutex is released during database work so the destructor never waits on it for a
            // renewal.
            lock.unlock();
            try {
                if (!session) {
                    session.emplace(
                        QStringLiteral("QSQLITE"), FConnectionName, [this](QSqlDatabase& db) {
                            db.setDatabaseName(FFile);
                            db.setConnectOptions(
                                QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(FLockWait));
                        });
                    SetUpSession(*session);
                }
                // Every row of this session moves to now plus one lease; released rows are already
                // deleted and are not revived.
                session->Exec(
                    QStringLiteral("UPDATE RecordLocks SET LeaseExpires = ? WHERE SessionId = ?"),
                    {QDateTime::currentMSecsSinceEpoch() + FLeaseMs, FSessionId});
            } catch (...) {
                // Tried again at the next turn; every lock taken renews too.
            }
            lock.lock();
        }
    }

    const QString FFile;
    const QString FConnectionName;
    const QString FSessionId;
    const qint64 FLeaseMs;
    const int FLockWait;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;  // last: starts once the fields above are set
};

struct TQmSQLiteRecordLocks::TRowLife {
    QString Host;
    qint64 Pid = 0;
    QString ProcessStart;
    QVariant LeaseExpires;
    QString TimeLocked;
};

QString TQmSQLiteRecordLocks::LockFilePath(const QString& dataSource) {
    return QFileInfo(dataSource).absoluteDir().absoluteFilePath(QStringLiteral("recordlocks.db"));
}

QString TQmSQLiteRecordLocks::ProcessStartTicks(qint64 pid) {
    const std::optional<TProcessStat> stat = ReadProcessStat(pid);
    return stat ? stat->StartTicks : QString();
}

// With /proc, the start ticks must match too, so a pid reused by a newer process counts as ended.
// Without /proc, kill with signal 0 only tests that the pid exists, with EPERM meaning it exists
// under another account, and startTicks is ignored. A pid of 0 or below is rejected because kill
// treats it as a process group.
bool TQmSQLiteRecordLocks::ProcessAlive(qint64 pid, const QString& startTicks) {
    if (pid <= 0) return false;
    if (QFileInfo::exists(QStringLiteral("/proc/self/stat"))) {
        const std::optional<TProcessStat> stat = ReadProcessStat(pid);
        // Z: ended, not yet reaped by its parent; X: being removed.
        return stat && stat->State != 'Z' && stat->State != 'X' && stat->StartTicks == startTicks;
    }
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

TQmSQLiteRecordLocks::TQmSQLiteRecordLocks(const TQmConnectionString& cs,
                                           const QString& qtConnectionName, int lockWait,
                                           int leaseSeconds)
    : FLockFile(PreparedLockFile(cs.Value(QStringLiteral("Data Source")))),
      FLeaseMs(qint64(leaseSeconds) * 1000),
      FSession(QStringLiteral("QSQLITE"), qtConnectionName,
               [&](QSqlDatabase& db) {
                   db.setDatabaseName(FLockFile);
                   db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWait));
               }),
      FSessionId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      FHost(QmComputerName()),
      FPid(getpid()),
      FProcessStart(ProcessStartTicks(getpid())),
      FRenewalConnectionName(qtConnectionName + QStringLiteral("-lease")),
      FLockWait(lockWait) {
    Exec(QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
    // The column order here differs from kRowColumns, and an upgraded table has LeaseExpires last,
    // so every read names its columns.
    Exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS RecordLocks (LockName TEXT PRIMARY KEY, DatabaseName TEXT, "
        "TableName TEXT, UniqueKey TEXT, ComputerName TEXT, UserName TEXT, ProgramName TEXT, "
        "TimeLocked TEXT, HostName TEXT, ProcessId INTEGER, ProcessStart TEXT, SessionId TEXT, "
        "LeaseExpires INTEGER)"));
    // Lock files of earlier releases lack the lease.
    const auto hasLease = [this] {
        QSqlQuery column = Exec(QStringLiteral(
            "SELECT COUNT(*) FROM pragma_table_info('RecordLocks') WHERE name = 'LeaseExpires'"));
        return column.next() && column.value(0).toInt() > 0;
    };
    // The first check takes no write lock. The second runs under BEGIN IMMEDIATE because another
    // process may have added the column meanwhile, and a second ADD COLUMN would fail.
    if (!hasLease()) {
        TWriteTransaction transaction([this](const QString& sql) { return Exec(sql); });
        if (!hasLease())
            Exec(QStringLiteral("ALTER TABLE RecordLocks ADD COLUMN LeaseExpires INTEGER"));
        transaction.Commit();
    }
}

TQmSQLiteRecordLocks::~TQmSQLiteRecordLocks() {
    // The renewal thread is joined first, so no renewal UPDATE runs on the other connection while
    // the rows are deleted.
    FRenewal.reset();
    try {
        Exec(QStringLiteral("DELETE FROM RecordLocks WHERE SessionId = ?"), {FSessionId});
    } catch (...) {
        // Rows left behind belong to this process and are free once it ends.
    }
}

// Errors other than a file refusal pass on unchanged. A refusal reports the first problem found,
// checking the lock file, then the journal, then a generic message naming the account. SQLite's
// own text is appended on a line of its own.
QSqlQuery TQmSQLiteRecordLocks::Exec(const QString& sql, const QVariantList& values) {
    try {
        return FSession.Exec(sql, values);
    } catch (const EQmDatabaseError& e) {
        if (!IsFileRefusal(FSession.LastError())) throw;
        QString problem = QmSharedFileProblem(FLockFile);
        if (problem.isEmpty()) problem = QmSharedFileProblem(FLockFile + kJournalSuffix);
        if (problem.isEmpty()) {
            problem =
                QStringLiteral(
                    "The account %1 may not write the file %2. Ask the administrator to give "
                    "the accounts that use this installation write access to %2 and its folder.")
                    .arg(QmProcessUserName(), FLockFile);
        }
        throw EQmLockStoreAccessError(QStringLiteral("The record locks cannot be used. ") +
                                      problem + u'\n' + FSession.LastError().text().trimmed());
    }
}

qint64 TQmSQLiteRecordLocks::LeaseEnd() const {
    return QDateTime::currentMSecsSinceEpoch() + FLeaseMs;
}

// For example, with a 60000 ms lease, a row without LeaseExpires locked 70 s ago expired 10000 ms
// before now and is dead. A row from another host with a future lease is live without a process
// check, because that process cannot be examined here.
bool TQmSQLiteRecordLocks::Live(const TRowLife& row, qint64 now) const {
    // Rows of earlier releases carry no lease: it runs from the time locked.
    const qint64 expires =
        row.LeaseExpires.isNull()
            ? QDateTime::fromString(row.TimeLocked, kDateTimeFormat).toMSecsSinceEpoch() + FLeaseMs
            : row.LeaseExpires.toLongLong();
    if (expires <= now) return false;
    return row.Host != FHost || ProcessAlive(row.Pid, row.ProcessStart);
}

// Indexes follow kRowColumns: 0–6 are the holder, 7 TimeLocked, 8 HostName, 9 ProcessId, 10
// ProcessStart, 11 LeaseExpires and 12 SessionId, which becomes the HolderId that ForceRelease
// expects.
std::pair<TQmHeldLock, TQmSQLiteRecordLocks::TRowLife> TQmSQLiteRecordLocks::RowOf(
    const QSqlQuery& row) {
    TQmHeldLock held;
    held.LockName = row.value(0).toString();
    held.Holder = {row.value(1).toString(),
                   row.value(2).toString(),
                   row.value(3).toString(),
                   row.value(4).toString(),
                   row.value(5).toString(),
                   row.value(6).toString(),
                   QDateTime::fromString(row.value(7).toString(), kDateTimeFormat)};
    if (!row.value(11).isNull())
        held.LeaseExpires = QDateTime::fromMSecsSinceEpoch(row.value(11).toLongLong());
    held.HolderId = row.value(12).toString();
    TRowLife life{row.value(8).toString(), row.value(9).toLongLong(), row.value(10).toString(),
                  row.value(11), row.value(7).toString()};
    return {held, life};
}

bool TQmSQLiteRecordLocks::HeldByLiveHolder(const QString& name) {
    QSqlQuery holder = Exec(
        QStringLiteral("SELECT %1 FROM RecordLocks WHERE LockName = ?").arg(kRowColumns), {name});
    if (!holder.next()) return false;
    const bool live = Live(RowOf(holder).second, QDateTime::currentMSecsSinceEpoch());
    // finish releases the SELECT before the DELETE runs on the same connection; deleting a dead
    // row lets the caller's INSERT reuse the LockName primary key.
    holder.finish();
    if (!live) Exec(QStringLiteral("DELETE FROM RecordLocks WHERE LockName = ?"), {name});
    return live;
}

bool TQmSQLiteRecordLocks::TryAcquire(const QString& name, const TQmLockHolder& holder) {
    // The name is upper-cased here as in the other methods, so "a" and "A" share one row.
    const QString key = name.toUpper();
    TWriteTransaction transaction([this](const QString& sql) { return Exec(sql); });
    if (HeldByLiveHolder(key)) return false;
    const qint64 leaseEnd = LeaseEnd();
    // If this INSERT throws, the rollback also restores any dead row deleted above.
    Exec(QStringLiteral("INSERT INTO RecordLocks (LockName, DatabaseName, TableName, UniqueKey, "
                        "ComputerName, UserName, ProgramName, TimeLocked, HostName, ProcessId, "
                        "ProcessStart, SessionId, LeaseExpires) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?, ?, ?)"),
         {key, holder.DatabaseName, holder.TableName, holder.UniqueKey, holder.ComputerName,
          holder.UserName, holder.ProgramName, holder.TimeLocked.toString(kDateTimeFormat), FHost,
          FPid, FProcessStart, FSessionId, leaseEnd});
    // Every lock taken renews the others of this session.
    Exec(QStringLiteral("UPDATE RecordLocks SET LeaseExpires = ? WHERE SessionId = ?"),
         {leaseEnd, FSessionId});
    transaction.Commit();
    // The renewal thread is made once, after the first committed lock, and runs until the store is
    // destroyed.
    if (!FRenewal) {
        FRenewal = std::make_unique<TQmLeaseRenewal>(FLockFile, FRenewalConnectionName, FSessionId,
                                                     FLeaseMs, FLockWait);
    }
    return true;
}

void TQmSQLiteRecordLocks::Release(const QString& name) noexcept {
    try {
        // SessionId limits the delete to this store's row; a name held by someone else, or by
        // nobody, is left untouched.
        Exec(QStringLiteral("DELETE FROM RecordLocks WHERE LockName = ? AND SessionId = ?"),
             {name.toUpper(), FSessionId});
    } catch (...) {
        // The row stays until its lease runs out or this process ends.
    }
}

std::optional<TQmLockHolder> TQmSQLiteRecordLocks::Holder(const QString& name) {
    QSqlQuery row =
        Exec(QStringLiteral("SELECT %1 FROM RecordLocks WHERE LockName = ?").arg(kRowColumns),
             {name.toUpper()});
    if (!row.next()) return std::nullopt;
    const auto [held, life] = RowOf(row);
    if (!Live(life, QDateTime::currentMSecsSinceEpoch())) return std::nullopt;
    return held.Holder;
}

std::vector<TQmHeldLock> TQmSQLiteRecordLocks::HeldLocks() {
    QSqlQuery rows =
        Exec(QStringLiteral("SELECT %1 FROM RecordLocks ORDER BY LockName").arg(kRowColumns));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::vector<TQmHeldLock> held;
    while (rows.next()) {
        auto [lock, life] = RowOf(rows);
        if (Live(life, now)) held.push_back(std::move(lock));
    }
    return held;
}

// Matching on SessionId means that a lock released and retaken by another session since it was
// listed is not deleted, and false is returned.
bool TQmSQLiteRecordLocks::ForceRelease(const QString& name, const QString& holderId) {
    QSqlQuery deleted =
        Exec(QStringLiteral("DELETE FROM RecordLocks WHERE LockName = ? AND SessionId = ?"),
             {name.toUpper(), holderId});
    return deleted.numRowsAffected() > 0;
}
