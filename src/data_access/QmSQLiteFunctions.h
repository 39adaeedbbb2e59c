// SQL functions of the embedded back end implemented in C++: registered
// once, added by TQmSQLDatabase to every SQLite connection it opens
// afterwards, so statements such as "SELECT fnqm_CheckPassword (?, ?)"
// run on SQLite as they do on the server.
//
// Registration is meant for start-up, before connections open; a connection
// keeps the functions it was given. User-interface thread only.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

// The connection a function runs on, for lookups of its own.
class TQmSQLiteFunctionContext {
public:
    // Connection: the sqlite3* the call runs on; not owned.
    explicit TQmSQLiteFunctionContext(void* connection) : FConnection(connection) {}

    // The first column of the first row of Sql (SQLite's own form, "?"
    // markers bound from Values in order) run on the calling connection,
    // which sees the databases it has attached; a null QVariant when there
    // is no row. Throws EQmDatabaseError with SQLite's message.
    QVariant LookupValue(const QString& sql, const QVariantList& values = {}) const;

private:
    void* FConnection;  // sqlite3*, not owned
};

class TQmSQLiteFunctions {
public:
    // Arguments arrive as null, qint64, double, QString or QByteArray; the
    // result goes back the same way (bool as 0/1, other values as text). An
    // exception becomes the statement's error with its message.
    using Function =
        std::function<QVariant(const TQmSQLiteFunctionContext& context, const QVariantList& args)>;

    // Registers Function under Name (compared without regard to case) for
    // ArgCount arguments (-1: any number), replacing an earlier one of that
    // name and count.
    static void Register(const QString& name, int argCount, Function function);

    // Adds every registered function to Db, an open SQLite connection.
    // Throws EQmDatabaseError when the driver gives no SQLite handle or
    // SQLite refuses a function.
    static void Apply(const QSqlDatabase& db);
};
