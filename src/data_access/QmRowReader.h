// TQmRowReader: a forward-only reader of one statement's rows with typed
// getters, for bulk reads. Columns are addressed by index.
//
// The rows come straight from the back end's C client on the connection's
// own handle, so that the statement sees the connection's temporary tables
// and transaction: the sqlite3 C API on SQLite; on PostgreSQL, where a
// connection streams one statement at a time, libpq fetching a cursor over
// the statement FetchRows rows at a time, so that several readers can be
// open on one connection (inside a transaction). A column is converted
// only when it is read; text is taken from its UTF-8 bytes.
//
// The getters give what TQmField gives for the same stored value: Text
// drops trailing blanks and gives "" for NULL; Flag, Integer and Date read
// as AsBoolean, AsInteger and AsDate do (Integer throws EQmError for a
// value that is no whole number); Raw gives the value as the Qt driver
// would (integer, floating point or text; a null QVariant for NULL).
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

class TQmSQLDatabase;

class TQmRowReader {
public:
    virtual ~TQmRowReader() = default;

    // Opens Select (in the connection's own dialect, no parameters) on Db,
    // which must be open and outlive the reader. Name names the cursor on
    // PostgreSQL; it must be unique among the readers open on Db. Throws
    // EQmDatabaseError when the statement fails.
    static std::unique_ptr<TQmRowReader> Open(TQmSQLDatabase& db, const QString& name,
                                              const QString& select, int fetchRows = 50000);

    virtual bool Eof() const = 0;
    virtual void Next() = 0;

    virtual bool IsNull(int column) const = 0;
    virtual QString Text(int column) const = 0;
    virtual bool Flag(int column) const = 0;
    virtual int Integer(int column) const = 0;
    virtual QDate Date(int column) const = 0;
    virtual QVariant Raw(int column) const = 0;
    // The stored bytes of a text column (UTF-8), untrimmed; empty for NULL.
    virtual QByteArray Bytes(int column) const = 0;
};
