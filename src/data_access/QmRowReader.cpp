/*
 * Reads the rows of a SELECT one at a time through each driver's native handle instead of
 * QSqlQuery. For SQLite, the reader prepares the statement and steps through it. For PostgreSQL,
 * it declares a cursor on the Qt connection and uses libpq on the same PGconn to fetch the cursor
 * in blocks. Each constructor moves to the first row, so Eof is valid at once. The typed getters
 * read the current row, converting natively where the column type allows and otherwise through a
 * TQmField built from Raw.
 */
#include "QmRowReader.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <cstdlib>

#include "QmErrors.h"
#include "QmMSAccess.h"
#include "QmSQLDatabase.h"

namespace {

// --- SQLite: the C API on the connection's handle -------------------------

class TSQLiteRowReader : public TQmRowReader {
public:
    // Throws unless the handle is a sqlite3 pointer, because every later call uses it directly.
    // The statement is counted before prepare, so a failed prepare is counted too.
    TSQLiteRowReader(TQmSQLDatabase& db, const QString& select) {
        const QVariant handle = db.SqlDatabase().driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            throw EQmDatabaseError(QStringLiteral("The SQLite driver gives no connection handle."));
        sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
        const QByteArray sql = select.toUtf8();
        db.CountStatement();
        if (sqlite3_prepare_v2(connection, sql.constData(), static_cast<int>(sql.size()), &FStmt,
                               nullptr) != SQLITE_OK) {
            throw EQmDatabaseError(QString::fromUtf8(sqlite3_errmsg(connection)) +
                                   QStringLiteral("\nStatement: ") + select);
        }
        // Steps to the first row, so an empty result is at Eof right after construction.
        Next();
    }
    ~TSQLiteRowReader() override { sqlite3_finalize(FStmt); }

    bool Eof() const override { return FEof; }
    // On SQLITE_DONE or an error the reader is at its end; FEof is set before the throw, so later
    // getters treat the row as gone.
    void Next() override {
        const int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_ROW) return;
        FEof = true;
        if (rc != SQLITE_DONE)
            throw EQmDatabaseError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(FStmt))));
    }

    bool IsNull(int c) const override {
        return FEof || sqlite3_column_type(FStmt, c) == SQLITE_NULL;
    }

    // Only TEXT columns lose their trailing spaces, so "abc  " gives "abc"; other types, NULL and
    // Eof go through TQmField.
    QString Text(int c) const override {
        if (Type(c) != SQLITE_TEXT) return Field(c).AsString();
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, c));
        int n = sqlite3_column_bytes(FStmt, c);
        while (n > 0 && text[n - 1] == ' ') --n;
        return QString::fromUtf8(text, n);
    }

    bool Flag(int c) const override {
        if (Type(c) == SQLITE_INTEGER) return sqlite3_column_int64(FStmt, c) != 0;
        return Field(c).AsBoolean();
    }

    // A 64-bit value outside the int range, such as 3000000000, is not cut but handed to
    // TQmField::AsInteger.
    int Integer(int c) const override {
        if (Type(c) == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(FStmt, c);
            if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
        }
        return Field(c).AsInteger();
    }

    // The fast path takes text of at least 10 bytes in the form yyyy-MM-dd: digits returns -1 at
    // any non-digit, and the dashes must be at positions 4 and 7. Text that fails these checks or
    // gives an invalid date, such as month 13, falls back to TQmField::AsDate, and so do other
    // types.
    QDate Date(int c) const override {
        if (Type(c) == SQLITE_TEXT && sqlite3_column_bytes(FStmt, c) >= 10) {
            // "yyyy-MM-dd", the stored form of a date.
            const unsigned char* t = sqlite3_column_text(FStmt, c);
            const auto digits = [t](int from, int count) {
                int v = 0;
                for (int i = from; i < from + count; ++i) {
                    if (t[i] < '0' || t[i] > '9') return -1;
                    v = v * 10 + (t[i] - '0');
                }
                return v;
            };
            const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
            if (y >= 0 && m >= 0 && d >= 0 && t[4] == '-' && t[7] == '-') {
                const QDate date(y, m, d);
                if (date.isValid()) return date;
            }
        }
        return Field(c).AsDate();
    }

    // Maps each SQLite storage class to a QVariant type; TEXT is the default case and is decoded
    // as UTF-8 over its byte length.
    QVariant Raw(int c) const override {
        switch (Type(c)) {
            case SQLITE_INTEGER:
                return QVariant(static_cast<qlonglong>(sqlite3_column_int64(FStmt, c)));
            case SQLITE_FLOAT:
                return QVariant(sqlite3_column_double(FStmt, c));
            case SQLITE_NULL:
                return QVariant();
            case SQLITE_BLOB:
                return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(FStmt, c)),
                                           sqlite3_column_bytes(FStmt, c)));
            default:
                return QVariant(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(FStmt, c)),
                                      sqlite3_column_bytes(FStmt, c)));
        }
    }

    // sqlite3_column_text gives the text form of any column, so a number comes back as its digits;
    // NULL and Eof give an empty array.
    QByteArray Bytes(int c) const override {
        if (FEof) return {};
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, c));
        return QByteArray(text, sqlite3_column_bytes(FStmt, c));
    }

private:
    // At Eof every column counts as NULL, so no getter reads a finished statement.
    int Type(int c) const { return FEof ? SQLITE_NULL : sqlite3_column_type(FStmt, c); }
    TQmField Field(int c) const { return TQmField({}, Raw(c), true); }

    sqlite3_stmt* FStmt = nullptr;
    bool FEof = false;
};

// --- PostgreSQL: a cursor fetched in blocks through libpq ------------------

// Type OIDs of the values the readers convert.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kDate = 1082, kTimestamp = 1114, kNumeric = 1700;

class TPgRowReader : public TQmRowReader {
public:
    // Either type name is accepted for the handle. The cursor is declared through db.ExecSQL, and
    // FFetch keeps the FETCH statement built once by the dialect for every block.
    TPgRowReader(TQmSQLDatabase& db, const QString& name, const QString& select, int fetchRows)
        : FDb(db), FFetchRows(fetchRows) {
        const QVariant handle = db.SqlDatabase().driver()->handle();
        // The driver declares the handle under the struct's own name.
        if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 &&
                                  qstrcmp(handle.typeName(), "pg_conn*") != 0))
            throw EQmDatabaseError(
                QStringLiteral("The PostgreSQL driver gives no connection handle."));
        FConn = *static_cast<PGconn* const*>(handle.constData());
        const TQmSqlDialect& dialect = db.Dialect();
        db.ExecSQL(dialect.DeclareCursor(name, select));
        FFetch = dialect.FetchCursor(name, fetchRows).toUtf8();
        Fetch();
    }
    ~TPgRowReader() override { PQclear(FResult); }

    bool Eof() const override { return FRow >= FRows; }
    void Next() override {
        // Fetches again only when the current block is used up and was full. With fetchRows 100
        // and 230 rows, the blocks are 100, 100 and 30, and no fetch follows the 30th row. With
        // exactly 200 rows, a third fetch returns none and Eof follows.
        if (++FRow >= FRows && FRows == FFetchRows) Fetch();
    }

    bool IsNull(int c) const override { return Eof() || PQgetisnull(FResult, FRow, c); }

    QString Text(int c) const override {
        if (IsNull(c)) return {};
        if (!IsTextType(c)) return Field(c).AsString();
        const char* text = PQgetvalue(FResult, FRow, c);
        int n = PQgetlength(FResult, FRow, c);
        while (n > 0 && text[n - 1] == ' ') --n;
        return QString::fromUtf8(text, n);
    }

    // Reads the text form of the result: a bool is 't' or 'f', and int2 and int4 are decimal
    // digits.
    bool Flag(int c) const override {
        if (IsNull(c)) return false;
        const Oid type = PQftype(FResult, c);
        if (type == kBool) return PQgetvalue(FResult, FRow, c)[0] == 't';
        if (type == kInt2 || type == kInt4) return std::atoi(PQgetvalue(FResult, FRow, c)) != 0;
        return Field(c).AsBoolean();
    }

    // Only int2 and int4 are parsed directly; int8 and other types go through TQmField from Raw.
    int Integer(int c) const override {
        if (IsNull(c)) return 0;
        const Oid type = PQftype(FResult, c);
        if (type == kInt2 || type == kInt4) return std::atoi(PQgetvalue(FResult, FRow, c));
        return Field(c).AsInteger();
    }

    QDate Date(int c) const override { return Field(c).AsDate(); }

    // The value as the Qt driver gives it (default numerical precision:
    // numeric as double).
    QVariant Raw(int c) const override {
        if (IsNull(c)) return QVariant();
        const char* v = PQgetvalue(FResult, FRow, c);
        const int n = PQgetlength(FResult, FRow, c);
        switch (PQftype(FResult, c)) {
            case kBool:
                return QVariant(v[0] == 't');
            case kInt2:
            case kInt4:
                return QVariant(std::atoi(v));
            case kInt8:
                return QVariant(QByteArray::fromRawData(v, n).toLongLong());
            case kNumeric:
            case kFloat4:
            case kFloat8:
                return QVariant(QByteArray::fromRawData(v, n).toDouble());
            case kDate:
                return QVariant(QDate::fromString(QString::fromLatin1(v, n), Qt::ISODate));
            case kTimestamp:
                return QVariant(QDateTime::fromString(QString::fromLatin1(v, n), Qt::ISODate));
            default:
                return QVariant(QString::fromUtf8(v, n));
        }
    }

    QByteArray Bytes(int c) const override {
        if (IsNull(c)) return {};
        return QByteArray(PQgetvalue(FResult, FRow, c), PQgetlength(FResult, FRow, c));
    }

private:
    // Text does not trim columns of the types Raw converts; it converts them through TQmField.
    // Every other type counts as text.
    bool IsTextType(int c) const {
        switch (PQftype(FResult, c)) {
            case kBool:
            case kInt2:
            case kInt4:
            case kInt8:
            case kNumeric:
            case kFloat4:
            case kFloat8:
            case kDate:
            case kTimestamp:
                return false;
            default:
                return true;
        }
    }
    TQmField Field(int c) const { return TQmField({}, Raw(c), true); }

    // FResult is cleared and set to null before anything can throw, so the destructor never clears
    // a result twice. The SQLSTATE goes into the error's native code.
    void Fetch() {
        PQclear(FResult);
        FResult = nullptr;
        FDb.CountStatement();
        // A session the server ended is closed before anything is sent to it.
        if (QmSessionLost(FDb.SqlDatabase()))
            FDb.FailStatement(QSqlError(QString(), QStringLiteral("the server ended the session"),
                                        QSqlError::ConnectionError),
                              QString::fromUtf8(FFetch));
        FResult = PQexec(FConn, FFetch.constData());
        if (PQresultStatus(FResult) != PGRES_TUPLES_OK) {
            QString text = QString::fromUtf8(PQresultErrorMessage(FResult)).trimmed();
            if (text.isEmpty()) text = QString::fromUtf8(PQerrorMessage(FConn)).trimmed();
            const char* state = PQresultErrorField(FResult, PG_DIAG_SQLSTATE);
            // A lost session closes the connection there.
            FDb.FailStatement(QSqlError(QString(), text, QSqlError::StatementError,
                                        QString::fromLatin1(state ? state : "")),
                              QString::fromUtf8(FFetch));
        }
        // A short block, including one with zero rows, tells Next that the cursor is exhausted;
        // FRow restarts at the block's first row.
        FRows = PQntuples(FResult);
        FRow = 0;
    }

    TQmSQLDatabase& FDb;
    PGconn* FConn = nullptr;
    QByteArray FFetch;
    int FFetchRows;
    PGresult* FResult = nullptr;
    int FRows = 0;
    int FRow = 0;
};

}  // namespace

// name and fetchRows matter only to PostgreSQL; every back end other than SQLite gets the
// PostgreSQL reader.
std::unique_ptr<TQmRowReader> TQmRowReader::Open(TQmSQLDatabase& db, const QString& name,
                                                 const QString& select, int fetchRows) {
    if (db.Backend() == TQmBackend::SQLite) return std::make_unique<TSQLiteRowReader>(db, select);
    return std::make_unique<TPgRowReader>(db, name, select, fetchRows);
}
