#include "QmRowReader.h"

#include <sqlite3.h>

#include <QSqlDriver>

#include "QmErrors.h"
#include "QmMSAccess.h"
#include "QmSQLDatabase.h"

namespace {

// --- SQLite: the C API on the connection's handle -------------------------

class TSQLiteRowReader : public TQmRowReader {
public:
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
        Next();
    }
    ~TSQLiteRowReader() override { sqlite3_finalize(FStmt); }

    bool Eof() const override { return FEof; }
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

    int Integer(int c) const override {
        if (Type(c) == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(FStmt, c);
            if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
        }
        return Field(c).AsInteger();
    }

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

    QByteArray Bytes(int c) const override {
        if (FEof) return {};
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, c));
        return QByteArray(text, sqlite3_column_bytes(FStmt, c));
    }

private:
    int Type(int c) const { return FEof ? SQLITE_NULL : sqlite3_column_type(FStmt, c); }
    TQmField Field(int c) const { return TQmField({}, Raw(c), true); }

    sqlite3_stmt* FStmt = nullptr;
    bool FEof = false;
};

// --- PostgreSQL: a cursor fetched in blocks through a dataset --------------

class TCursorRowReader : public TQmRowReader {
public:
    TCursorRowReader(TQmSQLDatabase& db, const QString& name, const QString& select, int fetchRows)
        : FFetchRows(fetchRows) {
        const TQmSqlDialect& dialect = db.Dialect();
        db.ExecSQL(dialect.DeclareCursor(name, select));
        FQuery.SetConnection(&db);
        FQuery.SetReadOnly(true);
        FQuery.SetSQL(dialect.FetchCursor(name, fetchRows));
        Fetch();
    }
    ~TCursorRowReader() override { FQuery.Close(); }

    bool Eof() const override { return FQuery.Eof(); }
    void Next() override {
        FQuery.Next();
        if (FQuery.Eof() && FBlockFull) Fetch();
    }
    bool IsNull(int c) const override { return FQuery.Fields(c).IsNull(); }
    QString Text(int c) const override { return FQuery.Fields(c).AsString(); }
    bool Flag(int c) const override { return FQuery.Fields(c).AsBoolean(); }
    int Integer(int c) const override { return FQuery.Fields(c).AsInteger(); }
    QDate Date(int c) const override { return FQuery.Fields(c).AsDate(); }
    QVariant Raw(int c) const override { return FQuery.Fields(c).Value(); }
    QByteArray Bytes(int c) const override {
        return FQuery.Eof() ? QByteArray() : FQuery.Fields(c).Value().toString().toUtf8();
    }

private:
    void Fetch() {
        FQuery.Close();
        FQuery.Open();
        FBlockFull = FQuery.RecordCount() == FFetchRows;
    }

    TQmMSQuery FQuery;
    int FFetchRows;
    bool FBlockFull = false;
};

}  // namespace

std::unique_ptr<TQmRowReader> TQmRowReader::Open(TQmSQLDatabase& db, const QString& name,
                                                 const QString& select, int fetchRows) {
    if (db.Backend() == TQmBackend::SQLite) return std::make_unique<TSQLiteRowReader>(db, select);
    return std::make_unique<TCursorRowReader>(db, name, select, fetchRows);
}
