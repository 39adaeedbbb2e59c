/*
 * Keeps record locks on a PostgreSQL server as session-level advisory locks on a dedicated
 * TQmLockSession, with a row in public.qm_record_locks naming each holder. TryAcquire takes the
 * advisory lock first and then writes the row, and Release deletes the row and then unlocks.
 * Holder, HeldLocks and ForceRelease trust a row only while pg_locks shows the session in its
 * backend_pid holding the key. QmPgLockKey and KeyHalves give every query the same key and the
 * same pair of halves.
 */
#include "QmPgRecordLocks.h"

#include <QCryptographicHash>
#include <QSet>
#include <QVariant>
#include <QtEndian>

#include "QmErrors.h"
#include "QmSQLDatabase.h"

namespace {

// Serialises the creation of the holder table among new sessions.
constexpr qint64 kHolderTableSetupKey = 0x516D4C6F636B5462;  // "QmLockTb"

// Splits a key into the two unsigned 32-bit halves that pg_locks reports for a bigint advisory
// lock: classid is the high half and objid the low half. The shift works on the unsigned bits, so
// neither half is negative. For example, key -1 gives 4294967295 and 4294967295, which match
// classid::bigint and objid::bigint.
QVariantList KeyHalves(qint64 key) {
    const quint64 bits = static_cast<quint64>(key);
    return {static_cast<qint64>(bits >> 32), static_cast<qint64>(bits & 0xffffffffu)};
}

}  // namespace

// Upper-casing before hashing gives the same key to names that differ only in case; qFromBigEndian
// reads the first 8 of the 32 digest bytes.
qint64 QmPgLockKey(const QString& lockName) {
    const QByteArray digest =
        QCryptographicHash::hash(lockName.toUpper().toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(digest.constData());
}

TQmPgRecordLocks::TQmPgRecordLocks(const TQmConnectionString& cs, const QString& qtConnectionName,
                                   int lockWait)
    : FSession(QStringLiteral("QPSQL"), qtConnectionName,
               [&](QSqlDatabase& db) { ConfigurePostgreSqlConnection(db, cs); }) {
    // Stops notices, such as the one CREATE TABLE IF NOT EXISTS sends for an existing table, from
    // reaching the client.
    FSession.Exec(QStringLiteral("SET client_min_messages TO warning"));
    // A lock_timeout with no unit is in milliseconds, so a statement that waits for an ordinary
    // lock fails after LockWait ms; pg_try_advisory_lock never waits.
    FSession.Exec(QStringLiteral("SET lock_timeout TO %1").arg(lockWait));
    // The server probes an idle connection after 60 s and ends the session
    // after 6 probes 10 s apart without an answer, freeing its locks.
    FSession.Exec(QStringLiteral("SET tcp_keepalives_idle TO 60"));
    FSession.Exec(QStringLiteral("SET tcp_keepalives_interval TO 10"));
    FSession.Exec(QStringLiteral("SET tcp_keepalives_count TO 6"));
    CreateHolderTable();
}

QString TQmPgRecordLocks::HolderTableDdl() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS public.qm_record_locks (lock_name VARCHAR(400) PRIMARY KEY, "
        "database_name VARCHAR(30), table_name VARCHAR(100), unique_key VARCHAR(22), "
        "computer_name VARCHAR(30), user_name VARCHAR(30), program_name VARCHAR(30), "
        "time_locked TIMESTAMP, backend_pid INTEGER)");
}

// The to_regclass check comes first, so an installation whose table exists needs no right to
// create it. Otherwise the DDL runs under a transaction-level advisory lock, so concurrent new
// sessions create the table one after another; COMMIT or ROLLBACK ends that lock. On failure the
// transaction is rolled back and the caught exception is rethrown.
void TQmPgRecordLocks::CreateHolderTable() {
    QSqlQuery exists =
        FSession.Exec(QStringLiteral("SELECT to_regclass('public.qm_record_locks') IS NOT NULL"));
    if (exists.next() && exists.value(0).toBool()) return;
    FSession.Exec(QStringLiteral("BEGIN"));
    try {
        FSession.Exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kHolderTableSetupKey});
        FSession.Exec(HolderTableDdl());
        FSession.Exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            FSession.Exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // The session's transaction ends with the session.
        }
        throw;
    }
}

// pg_try_advisory_lock returns at once, false when another session holds the key, and the holder
// row is written only after it is granted. The upsert replaces a stale row left by an ended
// session. TimeLocked is sent as text without a time zone.
bool TQmPgRecordLocks::TryAcquire(const QString& name, const TQmLockHolder& holder) {
    const qint64 key = QmPgLockKey(name);
    QSqlQuery granted = FSession.Exec(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {key});
    if (!granted.next() || !granted.value(0).toBool()) return false;
    try {
        FSession.Exec(
            QStringLiteral(
                "INSERT INTO public.qm_record_locks (lock_name, database_name, table_name, "
                "unique_key, "
                "computer_name, user_name, program_name, time_locked, backend_pid) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, pg_backend_pid()) ON CONFLICT (lock_name) DO "
                "UPDATE SET "
                "database_name = EXCLUDED.database_name, table_name = EXCLUDED.table_name, "
                "unique_key = EXCLUDED.unique_key, computer_name = EXCLUDED.computer_name, "
                "user_name = EXCLUDED.user_name, program_name = EXCLUDED.program_name, "
                "time_locked = EXCLUDED.time_locked, backend_pid = EXCLUDED.backend_pid"),
            {name.toUpper(), holder.DatabaseName, holder.TableName, holder.UniqueKey,
             holder.ComputerName, holder.UserName, holder.ProgramName,
             holder.TimeLocked.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    } catch (...) {
        // Undoes the granted lock, and the row if it was written, so that after a throw nothing is
        // held.
        Release(name);
        throw;
    }
    return true;
}

// The delete touches only rows whose backend_pid is this session's, so another holder's row for
// the name stays. Each step has its own try, so the unlock runs even when the delete fails.
void TQmPgRecordLocks::Release(const QString& name) noexcept {
    try {
        FSession.Exec(QStringLiteral("DELETE FROM public.qm_record_locks WHERE lock_name = ? AND "
                                     "backend_pid = pg_backend_pid()"),
                      {name.toUpper()});
    } catch (...) {
        // A row left behind is stale once the lock is gone and never blocks.
    }
    try {
        FSession.Exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {QmPgLockKey(name)});
    } catch (...) {
        // The lock ends with the session at the latest.
    }
}

// A row is returned only while its backend_pid holds a granted advisory lock on the name's key
// halves in the current database; objsubid 1 marks a single bigint key. A row whose session has
// ended gives std::nullopt, as a free name does.
std::optional<TQmLockHolder> TQmPgRecordLocks::Holder(const QString& name) {
    const QVariantList halves = KeyHalves(QmPgLockKey(name));
    QSqlQuery row = FSession.Exec(
        QStringLiteral(
            "SELECT r.database_name, r.table_name, r.unique_key, r.computer_name, r.user_name, "
            "r.program_name, r.time_locked FROM public.qm_record_locks r WHERE r.lock_name = ? "
            "AND EXISTS (SELECT 1 FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted "
            "AND l.pid = r.backend_pid AND l.objsubid = 1 AND l.classid::bigint = ? "
            "AND l.objid::bigint = ? AND l.database = (SELECT oid FROM pg_database "
            "WHERE datname = current_database()))"),
        {name.toUpper(), halves[0], halves[1]});
    if (!row.next()) return std::nullopt;
    return TQmLockHolder{row.value(0).toString(),  row.value(1).toString(), row.value(2).toString(),
                         row.value(3).toString(),  row.value(4).toString(), row.value(5).toString(),
                         row.value(6).toDateTime()};
}

std::vector<TQmHeldLock> TQmPgRecordLocks::HeldLocks() {
    // The advisory locks granted in this database, by session and key.
    QSet<QString> granted;
    QSqlQuery locks = FSession.Exec(
        QStringLiteral("SELECT l.pid, l.classid::bigint, l.objid::bigint FROM pg_locks l WHERE "
                       "l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 AND l.database = "
                       "(SELECT oid FROM pg_database WHERE datname = current_database())"));
    while (locks.next()) {
        // Each granted lock becomes the text "pid/high/low", for example
        // "4711/4294967295/4294967295" for key -1.
        granted.insert(QStringLiteral("%1/%2/%3")
                           .arg(locks.value(0).toLongLong())
                           .arg(locks.value(1).toLongLong())
                           .arg(locks.value(2).toLongLong()));
    }
    QSqlQuery rows = FSession.Exec(QStringLiteral(
        "SELECT lock_name, database_name, table_name, unique_key, computer_name, user_name, "
        "program_name, time_locked, backend_pid FROM public.qm_record_locks ORDER BY lock_name"));
    std::vector<TQmHeldLock> held;
    while (rows.next()) {
        // Builds the same text from the row's backend_pid and the key of its lock name, and skips
        // rows whose session no longer holds that key.
        const QVariantList halves = KeyHalves(QmPgLockKey(rows.value(0).toString()));
        const QString session = QString::number(rows.value(8).toLongLong());
        if (!granted.contains(session + u'/' + halves[0].toString() + u'/' + halves[1].toString()))
            continue;
        // LeaseExpires stays invalid because the lock lasts as long as its session; HolderId is
        // the holder's server process id as text, which ForceRelease parses back.
        held.push_back(
            {rows.value(0).toString(),
             {rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString(),
              rows.value(4).toString(), rows.value(5).toString(), rows.value(6).toString(),
              rows.value(7).toDateTime()},
             QDateTime(),
             session});
    }
    return held;
}

// pg_terminate_backend ends the holder's whole session, waits up to 5000 ms and returns whether it
// ended. There is no row, and so false, when that process no longer holds the key, when it is this
// session, or when HolderId is not a number (toLongLong gives 0).
bool TQmPgRecordLocks::ForceRelease(const QString& name, const QString& holderId) {
    const QVariantList halves = KeyHalves(QmPgLockKey(name));
    const qint64 session = holderId.toLongLong();
    QSqlQuery ended;
    try {
        ended = FSession.Exec(
            QStringLiteral(
                "SELECT pg_terminate_backend(l.pid, 5000) FROM pg_locks l WHERE l.locktype = "
                "'advisory' "
                "AND l.granted AND l.objsubid = 1 AND l.pid = ? AND l.pid <> pg_backend_pid() "
                "AND l.classid::bigint = ? AND l.objid::bigint = ? AND l.database = "
                "(SELECT oid FROM pg_database WHERE datname = current_database())"),
            {session, halves[0], halves[1]});
    } catch (const EQmDatabaseError& e) {
        // 42501 is the SQLSTATE for insufficient privilege. Any other error is rethrown unchanged;
        // this one gets a message that names the right and is followed by the server's text.
        if (FSession.LastError().nativeErrorCode() != u"42501") throw;
        throw EQmDatabaseError(
            QStringLiteral(
                "The database server refused to end the session that holds the lock: the "
                "database user of this connection needs to be the holder's database user or a "
                "member of the role pg_signal_backend. Ask the database administrator.\n") +
            e.Message());
    }
    if (!ended.next() || !ended.value(0).toBool()) return false;
    // Releases the result of the terminate query before the session runs its next statement.
    ended.finish();
    // Removes the ended session's row, which Holder and HeldLocks would already ignore.
    FSession.Exec(QStringLiteral(
                      "DELETE FROM public.qm_record_locks WHERE lock_name = ? AND backend_pid = ?"),
                  {name.toUpper(), session});
    return true;
}
