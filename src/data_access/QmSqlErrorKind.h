// What a failure reported by a back end means for the user, and the plain
// words that say so: the one rule every place that turns a QSqlError into
// an EQmDatabaseError shares (statements, commits, connects).
#pragma once

#include <QSqlError>
#include <QString>

#include "QmConnectionString.h"
#include "QmErrors.h"

// The kind of Error, judged by its native code: the SQLite (extended)
// result code, or the PostgreSQL SQLSTATE. A PostgreSQL connect failure
// carries no SQLSTATE; its text is read for the server's refusals.
TQmDatabaseErrorKind SqlErrorKind(const QSqlError& error, TQmBackend backend);

// What a message about a database names.
struct TQmDatabasePlace {
    TQmBackend Backend = TQmBackend::SQLite;
    // "the UCR database (/data/ucr.db)", "the UCR database (PostgreSQL
    // database rms)".
    QString Description;
    // SQLite: the file or folder concerned (for ReadOnly the one that cannot
    // be written, for DiskFull any file on that disk); PostgreSQL: empty.
    QString Path;
    // PostgreSQL: "host:port" of the server; SQLite: empty.
    QString Server;
    // The operating-system account (SQLite) or the database user (PostgreSQL).
    QString User;
    int LockWaitSeconds = 0;
};

// What happened and what to do, in plain words, for every kind but Other
// and Damaged (whose texts name their own facts); empty for those.
QString DatabaseErrorSummary(TQmDatabaseErrorKind kind, const TQmDatabasePlace& place);

// The operating-system account of the process, for messages.
QString ProcessAccountName();

// The driver's text of Error on one line, followed by the statement when
// one is given.
QString DatabaseErrorDetail(const QSqlError& error, const QString& statement = {});
