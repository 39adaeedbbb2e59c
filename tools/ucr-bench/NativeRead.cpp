/*
 * Reads every row of the offenses reported, or the arrests made, in a date range straight through
 * sqlite3 or libpq, one statement per table, and folds every column into a checksum. NativeRead
 * picks the statement list, turns both dates into ISO text and hands off to ReadSQLite or
 * ReadPostgreSQL depending on the connection string's Provider. Both readers open their own
 * connection, release every handle through unique_ptr guards and throw EQmError on any failure.
 * Rows of the list's first statement, the parent table, are counted as Offenses for arrests too.
 */
#include "NativeRead.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

#include "data_access/QmConnectionString.h"
#include "data_access/QmErrors.h"

namespace {

// One statement per table: the table's rows of the offenses reported in
// [?1, ?2], every column.
const std::vector<const char*> kOffenseStatements = {
    "SELECT * FROM Offense WHERE Rep_Date >= $1 AND Rep_Date <= $2",
    "SELECT * FROM OFF_AFSS WHERE OffenseNo IN "
    "(SELECT OffenseNo FROM Offense WHERE Rep_Date >= $1 AND Rep_Date <= $2)",
    "SELECT * FROM OFF_Per WHERE OffenseNo IN "
    "(SELECT OffenseNo FROM Offense WHERE Rep_Date >= $1 AND Rep_Date <= $2)",
    "SELECT * FROM OFF_Prp WHERE OffenseNo IN "
    "(SELECT OffenseNo FROM Offense WHERE Rep_Date >= $1 AND Rep_Date <= $2)",
    "SELECT * FROM OFF_Veh WHERE OffenseNo IN "
    "(SELECT OffenseNo FROM Offense WHERE Rep_Date >= $1 AND Rep_Date <= $2)",
};

// The same for the arrests made in [?1, ?2].
const std::vector<const char*> kArrestStatements = {
    "SELECT * FROM Arrest WHERE Arr_Date >= $1 AND Arr_Date <= $2",
    "SELECT * FROM ARR_PER WHERE UNIQUEKEY IN "
    "(SELECT ArrestReportPersonFKey FROM Arrest WHERE Arr_Date >= $1 AND Arr_Date <= $2)",
    "SELECT * FROM ARR_AFSS WHERE ArrestNo IN "
    "(SELECT ArrestNo FROM Arrest WHERE Arr_Date >= $1 AND Arr_Date <= $2)",
};

// A cheap read of a text value without copying it: its length plus its first and last byte. For
// "AB" the sum is 2 + 65 + 66 = 133; a null or empty value adds only its length, so 0 for an empty
// one.
qint64 Touch(const unsigned char* bytes, int length) {
    qint64 sum = length;
    if (bytes && length > 0) sum += bytes[0] + bytes[length - 1];
    return sum;
}

TNativeReadResult ReadSQLite(const std::vector<const char*>& statements, const QString& file,
                             const QByteArray& from, const QByteArray& to) {
    sqlite3* db = nullptr;
    // SQLite usually hands back a connection handle even when opening fails, so the message is
    // read from it and the handle closed before throwing.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw EQmError(QStringLiteral("Cannot open %1: %2").arg(file, text));
    }
    // From here on the connection is closed on every exit, including exceptions thrown by later
    // statements.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    TNativeReadResult result;
    for (const char* sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw EQmError(QString::fromUtf8(sqlite3_errmsg(db)));
        // The statement is finalized at the end of each loop pass, before the next one is
        // prepared, and also when a later step throws.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(stmt,
                                                                             sqlite3_finalize);
        // SQLITE_STATIC is enough because From and To outlive the statement. SQLite numbers
        // $-parameters by first appearance, so $1 binds to 1 and $2 to 2, in the subqueries as
        // well.
        sqlite3_bind_text(stmt, 1, from.constData(), static_cast<int>(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, to.constData(), static_cast<int>(to.size()), SQLITE_STATIC);
        ++result.Statements;
        const int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++result.Rows;
            // This compares pointers, which works because sql walks the same vector.
            if (sql == statements[0]) ++result.Offenses;
            for (int c = 0; c < columns; ++c) {
                // Integers add their value, floats add their value truncated (2.9 adds 2), NULL
                // adds nothing, and text or blobs go through Touch.
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER:
                        result.Checksum += sqlite3_column_int64(stmt, c);
                        break;
                    case SQLITE_FLOAT:
                        result.Checksum += static_cast<qint64>(sqlite3_column_double(stmt, c));
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        result.Checksum +=
                            Touch(sqlite3_column_text(stmt, c), sqlite3_column_bytes(stmt, c));
                }
            }
        }
        // Any result other than SQLITE_ROW ends the loop, and only SQLITE_DONE counts as success.
        if (rc != SQLITE_DONE) throw EQmError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    return result;
}

// A libpq keyword/value conninfo from the connection string's facts.
QByteArray PgConnInfo(const TQmConnectionString& cs) {
    // Values are single-quoted with backslashes doubled before quotes are escaped, so O'Brien
    // becomes 'O\'Brien'. In the other order, the backslash added for the quote would be doubled
    // too.
    const auto quoted = [](const QString& v) {
        QString q = v;
        q.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        return u'\'' + q + u'\'';
    };
    QString info;
    // Connection string keys that are absent are left out, so libpq falls back to its own defaults
    // for them. Each pair present appends "key='value' ".
    const std::pair<const char*, const char*> keys[] = {{"host", "Data Source"},
                                                        {"port", "Port"},
                                                        {"dbname", "Initial Catalog"},
                                                        {"user", "User ID"},
                                                        {"password", "Password"}};
    for (const auto& [key, name] : keys) {
        if (cs.Has(QLatin1String(name)))
            info += QLatin1String(key) + u'=' + quoted(cs.Value(QLatin1String(name))) + u' ';
    }
    return info.toUtf8();
}

TNativeReadResult ReadPostgreSQL(const std::vector<const char*>& statements,
                                 const TQmConnectionString& cs, const QByteArray& from,
                                 const QByteArray& to) {
    // libpq returns a handle even when the connection fails, so the guard is set up first and
    // PQfinish runs in either case.
    PGconn* conn = PQconnectdb(PgConnInfo(cs).constData());
    const std::unique_ptr<PGconn, void (*)(PGconn*)> guard(conn, PQfinish);
    if (PQstatus(conn) != CONNECTION_OK)
        throw EQmError(
            QStringLiteral("Cannot connect: %1").arg(QString::fromUtf8(PQerrorMessage(conn))));
    // Failing results are cleared here before throwing, so callers clear a result only after check
    // has passed.
    const auto check = [&](PGresult* r) {
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK &&
            status != PGRES_SINGLE_TUPLE) {
            const QString text = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            throw EQmError(text);
        }
    };
    TNativeReadResult result;
    // The lowercased schema becomes the session's search_path (not local to a transaction), so the
    // unqualified table names resolve inside it. This query counts as a statement.
    const QByteArray schema = cs.Value(QStringLiteral("Schema")).toLower().toUtf8();
    if (!schema.isEmpty()) {
        const char* values[] = {schema.constData()};
        PGresult* r = PQexecParams(conn, "SELECT set_config('search_path', $1, false)", 1, nullptr,
                                   values, nullptr, nullptr, 0);
        check(r);
        PQclear(r);
        ++result.Statements;
    }
    const char* values[] = {from.constData(), to.constData()};
    for (const char* sql : statements) {
        // Single-row mode must be set right after the send. Every row then arrives as its own
        // PGRES_SINGLE_TUPLE result, followed by a final zero-row PGRES_TUPLES_OK.
        if (!PQsendQueryParams(conn, sql, 2, nullptr, values, nullptr, nullptr, 0) ||
            !PQsetSingleRowMode(conn))
            throw EQmError(QString::fromUtf8(PQerrorMessage(conn)));
        ++result.Statements;
        // The results are drained until null before the next statement is sent, because libpq
        // accepts no new query while results are still pending.
        while (PGresult* r = PQgetResult(conn)) {
            check(r);
            const int columns = PQnfields(r);
            for (int row = 0; row < PQntuples(r); ++row) {
                ++result.Rows;
                if (sql == statements[0]) ++result.Offenses;
                for (int c = 0; c < columns; ++c) {
                    // Every value arrives as text. A NULL comes back as an empty string of length
                    // 0, so it adds nothing.
                    result.Checksum +=
                        Touch(reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, c)),
                              PQgetlength(r, row, c));
                }
            }
            PQclear(r);
        }
    }
    return result;
}

}  // namespace

TNativeReadResult NativeRead(const QString& connectString, const QDate& from, const QDate& to,
                             ENativeRead what) {
    const std::vector<const char*>& statements =
        what == ENativeRead::Arrests ? kArrestStatements : kOffenseStatements;
    const TQmConnectionString cs(connectString);
    // Dates are bound as text of the form "2025-01-01" to both back ends. A Provider of SQLITE in
    // any case selects SQLite, with Data Source as the file path; any other provider goes to
    // PostgreSQL.
    const QByteArray f = from.toString(Qt::ISODate).toUtf8();
    const QByteArray t = to.toString(Qt::ISODate).toUtf8();
    if (cs.Value(QStringLiteral("Provider")).compare(u"SQLITE", Qt::CaseInsensitive) == 0)
        return ReadSQLite(statements, cs.Value(QStringLiteral("Data Source")), f, t);
    return ReadPostgreSQL(statements, cs, f, t);
}
