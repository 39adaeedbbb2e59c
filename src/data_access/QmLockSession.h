// TQmLockSession: the database session of a record-lock store, separate from
// the connection it serves so that locks stay out of that connection's
// transactions. Runs statements with bound values and counts them.
//
// Not thread-safe; owned by one record-lock store.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

class TQmLockSession {
public:
    // Adds the Qt connection Name of Driver, lets Configure set it up and
    // opens it. Throws EQmDatabaseError (the driver's text) when it fails.
    TQmLockSession(const QString& driver, const QString& name,
                   const std::function<void(QSqlDatabase&)>& configure);
    // Closes and removes the Qt connection.
    ~TQmLockSession();
    TQmLockSession(const TQmLockSession&) = delete;
    TQmLockSession& operator=(const TQmLockSession&) = delete;

    // Runs Sql with Values bound to its "?" markers in order (without
    // values, as it is); the query is
    // positioned before its first row. Throws EQmDatabaseError with the
    // driver's text and the statement when it fails.
    QSqlQuery Exec(const QString& sql, const QVariantList& values = {});

    qint64 StatementsExecuted() const { return FStatements; }
    // The driver's error of the last statement that failed.
    const QSqlError& LastError() const { return FLastError; }

private:
    QString FName;
    QSqlError FLastError;
    qint64 FStatements = 0;
};
