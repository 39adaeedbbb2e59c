// TQmSQLiteRecordLocks: record locks of the embedded back end, kept in the
// table RecordLocks of the file "recordlocks.db" in the installation's data
// folder, which every process of the installation shares.
//
// A lock row names its holder's host, process (id and start time) and
// session, and the end of its lease. A row is free again when its lease
// ran out, whichever host wrote it, and when its process has ended (or is
// a zombie) on this host, so a crashed program or a computer that went away
// leaves nothing locked for long. While a store holds locks, a thread of
// its own renews their leases on a session of its own; every lock taken
// renews them too. Rows are written in short IMMEDIATE transactions of a
// session of their own.
//
// The lock file and its journal are created with the permissions and group
// of the installation's database file, so that every account that may
// write the database may lock; the journal is kept (truncated, not
// deleted) so that it keeps them.
#pragma once

#include <memory>
#include <utility>

#include "QmLockSession.h"
#include "QmRecordLock.h"

class TQmLeaseRenewal;

class TQmSQLiteRecordLocks : public IQmRecordLocks {
public:
    // Opens (creating when missing) the lock file beside the Data Source of
    // Cs; LeaseSeconds: the lease of the locks it takes. Throws
    // EQmLockStoreAccessError when this account may not read and write the
    // lock file or create it, EQmDatabaseError when opening fails otherwise.
    TQmSQLiteRecordLocks(const TQmConnectionString& cs, const QString& qtConnectionName,
                         int lockWait, int leaseSeconds = DefaultRecordLockLeaseSeconds);
    // Stops the renewal and releases every lock of this store.
    ~TQmSQLiteRecordLocks() override;

    bool TryAcquire(const QString& name, const TQmLockHolder& holder) override;
    void Release(const QString& name) noexcept override;
    std::optional<TQmLockHolder> Holder(const QString& name) override;
    std::vector<TQmHeldLock> HeldLocks() override;
    bool ForceRelease(const QString& name, const QString& holderId) override;
    qint64 StatementsExecuted() const override { return FSession.StatementsExecuted(); }

    // The lock file of the installation whose database file is DataSource.
    static QString LockFilePath(const QString& dataSource);
    // Whether the process Pid, started at StartTicks (ProcessStartTicks), is
    // still running on this host; a zombie is not.
    static bool ProcessAlive(qint64 pid, const QString& startTicks);
    // The start time of process Pid in clock ticks since boot, as text;
    // empty when the process does not exist.
    static QString ProcessStartTicks(qint64 pid);

private:
    // The facts of a lock row that decide whether its holder is live.
    struct TRowLife;
    // The lock row at Row's position (the columns kRowColumns) and what
    // decides its life.
    static std::pair<TQmHeldLock, TRowLife> RowOf(const QSqlQuery& row);
    bool Live(const TRowLife& row, qint64 now) const;
    // Whether the holder row of Name is live; deletes it when not.
    // REQUIRES: inside the write transaction.
    bool HeldByLiveHolder(const QString& name);
    // FSession.Exec; a refusal of the file by the system becomes
    // EQmLockStoreAccessError naming the lock file.
    QSqlQuery Exec(const QString& sql, const QVariantList& values = {});
    qint64 LeaseEnd() const;

    QString FLockFile;
    qint64 FLeaseMs;
    TQmLockSession FSession;
    QString FSessionId;
    QString FHost;
    qint64 FPid;
    QString FProcessStart;
    QString FRenewalConnectionName;
    int FLockWait;
    std::unique_ptr<TQmLeaseRenewal> FRenewal;  // from the first lock taken
};
