// Record locks shared by every connection and process of an installation.
//
// A dataset locks the row it edits or deletes under a lock name built from
// the database, the table and the row's key (RecordLockName). Exactly one
// connection holds a name at a time; the holder's details (TQmLockHolder)
// can be read by a refused party. A lock ends when its holder releases it,
// when the holder's connection closes, when its process dies, when its
// lease runs out without being renewed, or when an administrator frees it.
//
// IQmRecordLocks is that store for one connection, one implementation per
// back end: PostgreSQL (QmPgRecordLocks), SQLite (QmSQLiteRecordLocks). The
// on-site SQL Server statements are in QmMSSqlRecordLocks. Lock names are
// compared without regard to case, as the databases compare names and keys.
//
// Not thread-safe: a store belongs to its connection's thread.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "QmConnectionString.h"
#include "QmErrors.h"

// Widths of the holder's texts; longer values are cut to them.
namespace QmLockWidths {
constexpr int DatabaseName = 30;
constexpr int TableName = 100;
constexpr int UniqueKey = 22;
constexpr int ComputerName = 30;
constexpr int UserName = 30;
constexpr int ProgramName = 30;
}  // namespace QmLockWidths

// Who holds a lock and on what.
struct TQmLockHolder {
    QString DatabaseName;
    QString TableName;
    QString UniqueKey;
    QString ComputerName;
    QString UserName;
    QString ProgramName;
    QDateTime TimeLocked;
};

// The lease of a lock: its holder renews it while it lives; a lock whose
// lease ran out is free, whichever computer holds it.
constexpr int DefaultRecordLockLeaseSeconds = 300;

// The lock store cannot be read or written by this account. The message
// names the file or folder and says what to do; the system's text follows
// on a line of its own.
class EQmLockStoreAccessError : public EQmDatabaseError {
public:
    using EQmDatabaseError::EQmDatabaseError;
};

// A lock with a live holder, as the administrator lists it.
struct TQmHeldLock {
    QString LockName;  // upper case
    TQmLockHolder Holder;
    // When the lease runs out unless renewed; invalid where the lock lasts
    // exactly as long as its holder's session.
    QDateTime LeaseExpires;
    // The holder's session, for ForceRelease.
    QString HolderId;
};

// "##LOCK-" + Database + "." + Table + "." + Key, the key whole.
QString RecordLockName(const QString& database, const QString& table, const QString& key);

// The holder row of this process for a lock on Key of Table in Database,
// each text cut to its width; the computer, user and program names are
// asked from the operating system at each call; TimeLocked is now.
TQmLockHolder NewLockHolder(const QString& database, const QString& table, const QString& key);

// Name of the operating-system user of the process, of the computer, and
// the file name of the running executable (without folder).
QString QmProcessUserName();
QString QmComputerName();
QString QmProgramFileName();

class IQmRecordLocks {
public:
    virtual ~IQmRecordLocks() = default;

    // Takes the lock Name for this connection, recording Holder. Returns
    // false when another connection (of any process) holds it, also when
    // this connection holds it already. Throws EQmDatabaseError when the
    // store cannot be reached or written; nothing is then held.
    virtual bool TryAcquire(const QString& name, const TQmLockHolder& holder) = 0;
    // Gives up the lock Name if this connection holds it. Never throws.
    virtual void Release(const QString& name) noexcept = 0;
    // The details of the live holder of Name; empty when it is free or
    // its holder's row cannot be read. Throws EQmDatabaseError on failure.
    virtual std::optional<TQmLockHolder> Holder(const QString& name) = 0;
    // Every lock with a live holder, ordered by lock name. Throws
    // EQmDatabaseError on failure.
    virtual std::vector<TQmHeldLock> HeldLocks() = 0;
    // Frees the lock Name if the holder HolderId (TQmHeldLock) still holds
    // it, whichever process or computer that is; returns whether it did.
    // Throws EQmDatabaseError when the store refuses.
    virtual bool ForceRelease(const QString& name, const QString& holderId) = 0;
    // Statements this store has run.
    virtual qint64 StatementsExecuted() const = 0;
};

// The record-lock store of a connection to Backend with the connection
// string Cs, on a session of its own (named after QtConnectionName) so that
// locks do not take part in the connection's transactions. LockWait: the
// milliseconds a statement of the store waits for the database;
// LeaseSeconds: the lease of its locks. Throws EQmLockStoreAccessError when
// this account may not use the store, EQmDatabaseError when it cannot be
// opened otherwise.
std::unique_ptr<IQmRecordLocks> OpenRecordLocks(TQmBackend backend, const TQmConnectionString& cs,
                                                const QString& qtConnectionName, int lockWait,
                                                int leaseSeconds = DefaultRecordLockLeaseSeconds);
