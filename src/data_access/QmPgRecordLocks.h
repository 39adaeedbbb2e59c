// TQmPgRecordLocks: record locks of the PostgreSQL back end.
//
// A lock is a session-level advisory lock on QmPgLockKey(name), taken by a
// session of its own, so the server frees it when that session ends, also
// when its program dies. The holder's details are a row of
// public.qm_record_locks written after the lock is granted; a refused party
// reads the row only while its session still holds the advisory lock, so a
// stale row (its session gone) never blocks and is overwritten by the next
// holder. The lock session asks the server to probe its connection, so that
// the locks of a computer that went away end within about two minutes.
// An administrator frees a lock by ending the session that holds it, which
// frees every lock of that session.
#pragma once

#include "QmLockSession.h"
#include "QmRecordLock.h"

// The advisory-lock key of a lock name: the first 8 bytes of the SHA-256 of
// its upper-case UTF-8 text, as a signed big-endian number. The same on
// every workstation and in every release.
qint64 QmPgLockKey(const QString& lockName);

class TQmPgRecordLocks : public IQmRecordLocks {
public:
    // Opens a session with the server facts of Cs and creates the holder
    // table when missing. Throws EQmDatabaseError when that fails.
    TQmPgRecordLocks(const TQmConnectionString& cs, const QString& qtConnectionName, int lockWait);
    // Ends the session, which frees every lock of this store.
    ~TQmPgRecordLocks() override = default;

    bool TryAcquire(const QString& name, const TQmLockHolder& holder) override;
    void Release(const QString& name) noexcept override;
    std::optional<TQmLockHolder> Holder(const QString& name) override;
    // Locks with a live holder; LeaseExpires invalid, HolderId the server
    // process of the holder's session.
    std::vector<TQmHeldLock> HeldLocks() override;
    // Ends the holder's session, which frees all its locks, and waits up
    // to 5 seconds for it to end. Throws EQmDatabaseError, saying which
    // right is missing when the server refuses.
    bool ForceRelease(const QString& name, const QString& holderId) override;

    // The holder table, created with a new installation's schemas so that
    // the program's database user needs no right to create it.
    static QString HolderTableDdl();
    qint64 StatementsExecuted() const override { return FSession.StatementsExecuted(); }

private:
    void CreateHolderTable();

    TQmLockSession FSession;
};
