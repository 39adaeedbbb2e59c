// TQmSQLiteRecordLocks: record locks of the embedded back end, kept in the
// table RecordLocks of the file "recordlocks.db" in the installation's data
// folder, which every process of the installation shares.
//
// A lock row names its holder's host, process (id and start time) and
// session. A row whose process has ended on this host is free again, so a
// crashed program leaves nothing locked; rows of other hosts are honoured
// until their holders release them. Rows are written in short IMMEDIATE
// transactions of a session of their own.
#pragma once

#include "QmLockSession.h"
#include "QmRecordLock.h"

class TQmSQLiteRecordLocks : public IQmRecordLocks {
public:
    // Opens (creating when missing) the lock file beside the Data Source of
    // Cs. Throws EQmDatabaseError when that fails.
    TQmSQLiteRecordLocks(const TQmConnectionString& cs, const QString& qtConnectionName, int lockWait);
    // Releases every lock of this store.
    ~TQmSQLiteRecordLocks() override;

    bool TryAcquire(const QString& name, const TQmLockHolder& holder) override;
    void Release(const QString& name) noexcept override;
    std::optional<TQmLockHolder> Holder(const QString& name) override;
    qint64 StatementsExecuted() const override { return FSession.StatementsExecuted(); }

    // The lock file of the installation whose database file is DataSource.
    static QString LockFilePath(const QString& dataSource);
    // Whether the process Pid, started at StartTicks (ProcessStartTicks), is
    // still running on this host.
    static bool ProcessAlive(qint64 pid, const QString& startTicks);
    // The start time of process Pid in clock ticks since boot, as text;
    // empty when the process does not exist.
    static QString ProcessStartTicks(qint64 pid);

private:
    // Whether the holder row of Name belongs to a live process; deletes it
    // when its process is gone. REQUIRES: inside the write transaction.
    bool HeldByLiveProcess(const QString& name);

    TQmLockSession FSession;
    QString FSessionId;
    QString FHost;
    qint64 FPid;
    QString FProcessStart;
};
