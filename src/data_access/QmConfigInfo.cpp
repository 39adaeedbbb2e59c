/*
 * Looks up values for each program in the ConnectLib table of the administration database. The
 * custom base checks its inputs and chooses the fallback for each field. TQmConfigInfo caches the
 * table's rows in a hash keyed by upper-case ProgramID and reads the table again when
 * ConnectionString() has changed or a program is missing. Each read opens its own short-lived
 * connection and query, with the query declared after the database so that it is destroyed first.
 */
#include "QmConfigInfo.h"

#include "QmErrors.h"
#include "QmMSAccess.h"
#include "QmSQLDatabase.h"

namespace {

// The ConnectLib columns a lookup may read. The column name is part of the
// statement text, so only these are accepted.
bool IsLookupColumn(const QString& fieldName) {
    // These names are the only columns a lookup can ask for, and the check happens before any
    // statement is built.
    for (const char* column : {"ConnString", "HelpFile", "LogFile"}) {
        if (fieldName.compare(QLatin1String(column), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Sets up Db as a private lookup connection to the administration database,
// waiting for a held database as long as LockWaitSeconds says (0: the default).
void SetUpLookupConnection(TQmSQLDatabase& db, const QString& connectionString,
                           int lockWaitSeconds) {
    db.SetConnectString(connectionString);
    // Seconds become milliseconds. A value of 0 or below becomes -1, the default wait.
    db.Options().DefaultLockTimeout = lockWaitSeconds > 0 ? lockWaitSeconds * 1000 : -1;
}

}  // namespace

TQmCustomConfigInfo::TQmCustomConfigInfo(QObject* owner) : TQuelmarkIni(owner) {}

QString TQmCustomConfigInfo::GetConnectString(const QString& programId) {
    const QString base = ConnectionString();
    // With no base string or no program id, nothing is looked up and the result is empty.
    if (base.isEmpty() || programId.isEmpty()) return {};
    const QString result = LookupProgramValue(programId, QStringLiteral("ConnString"), base);
    if (result.isEmpty()) return {};
    // The overlay is applied only to a string that was actually found; an empty result stays
    // empty.
    return ApplyConnectionStringOverlay(result, ConnectionStringOverlay());
}

QString TQmCustomConfigInfo::GetHelpPath(const QString& programId) {
    if (ConnectionString().isEmpty() || programId.isEmpty()) return {};
    // HelpFilePath() is the value returned when the program's row says UseInitial.
    return LookupProgramValue(programId, QStringLiteral("HelpFile"), HelpFilePath());
}

QString TQmCustomConfigInfo::GetLogPath(const QString& programId) {
    if (ConnectionString().isEmpty() || programId.isEmpty()) return {};
    return LookupProgramValue(programId, QStringLiteral("LogFile"), LogFilePath());
}

TQmConfigInfo::TQmConfigInfo(QObject* owner) : TQmCustomConfigInfo(owner) {}

QString TQmConfigInfo::LookupProgramValue(const QString& programId, const QString& fieldName,
                                          const QString& defaultValue) {
    // The column check comes before any cache or database access, so a bad name never reaches the
    // statement.
    if (!IsLookupColumn(fieldName)) {
        throw EQmError(QStringLiteral("'%1' is not a column of ConnectLib").arg(fieldName));
    }
    // Rows read through a different ConnectionString() are thrown away.
    if (FRowsReadFrom != ConnectionString()) FRows.clear();
    const TConnectLibRow* row = FindRow(programId);
    // On a miss the whole table is read once more. A program that is still absent gives empty
    // text, and each later lookup for it reads the table again.
    if (!row) {
        ReadConnectLib();
        row = FindRow(programId);
    }
    if (!row) return {};
    // UseInitial returns the caller's default for every column.
    if (row->UseInitial) return defaultValue;
    if (fieldName.compare(u"ConnString", Qt::CaseInsensitive) == 0) return row->ConnString;
    if (fieldName.compare(u"HelpFile", Qt::CaseInsensitive) == 0) return row->HelpFile;
    // After the column check only LogFile remains.
    return row->LogFile;
}

const TQmConfigInfo::TConnectLibRow* TQmConfigInfo::FindRow(const QString& programId) const {
    // Keys are stored upper-case, so upper-casing the id makes the match case-insensitive.
    const auto it = FRows.constFind(programId.toUpper());
    return it == FRows.cend() ? nullptr : &*it;
}

void TQmConfigInfo::ReadConnectLib() {
    // The cache is emptied first, and FRowsReadFrom is set only after the loop. If the query
    // throws, the next lookup sees a mismatch and reads the table again.
    FRows.clear();
    FRowsReadFrom.clear();
    const QString from = ConnectionString();
    TQmSQLDatabase db;
    SetUpLookupConnection(db, from, LockWaitSeconds());
    db.SetLoginPrompt(false);
    TQmMSQuery query;  // destroyed before db
    query.SetConnection(&db);
    query.SetReadOnly(true);
    query.SetSQL(QStringLiteral(
        "SELECT ProgramID, ConnString, HelpFile, LogFile, UseInitial FROM ConnectLib"));
    for (query.Open(); !query.Eof(); query.Next()) {
        const QString id = query.Fields(0).AsString().toUpper();
        // When ProgramIDs differ only in case, the first row returned is kept.
        if (FRows.contains(id)) continue;
        FRows.insert(id, {query.Fields(1).AsString(), query.Fields(2).AsString(),
                          query.Fields(3).AsString(), query.Fields(4).AsBoolean()});
    }
    FRowsReadFrom = from;
}

void TQmConfigInfo::GetProgramList(QStringList& programs) {
    TQmSQLDatabase db;
    SetUpLookupConnection(db, ConnectionString(), LockWaitSeconds());
    TQmMSQuery query;  // destroyed before db
    query.SetConnection(&db);
    query.SetReadOnly(true);
    query.SetSQL(QStringLiteral("SELECT ProgramID FROM ConnectLib ORDER BY ProgramID"));
    query.Open();
    // The list is cleared only after Open succeeds, so a failed open leaves the caller's list as
    // it was.
    programs.clear();
    for (; !query.Eof(); query.Next()) programs << query.Fields(0).AsString();
}
