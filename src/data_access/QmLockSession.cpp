/*
 * Owns one named Qt SQL connection for record locks: the constructor adds, configures and opens
 * it, and removes it again if opening fails. The destructor closes and removes it, and Exec runs
 * statements on it.
 */
#include "QmLockSession.h"

#include <QSqlError>

#include "QmErrors.h"

TQmLockSession::TQmLockSession(const QString& driver, const QString& name,
                               const std::function<void(QSqlDatabase&)>& configure)
    : FName(name) {
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, FName);
        configure(db);
        if (!db.open()) failure = db.lastError().text();
    }
    if (!failure.isEmpty()) {
        QSqlDatabase::removeDatabase(FName);
        throw EQmDatabaseError(QStringLiteral("The record locks cannot be opened: ") + failure);
    }
}

TQmLockSession::~TQmLockSession() {
    QSqlDatabase::database(FName, false).close();
    QSqlDatabase::removeDatabase(FName);
}

QSqlQuery TQmLockSession::Exec(const QString& sql, const QVariantList& values) {
    QSqlQuery query(QSqlDatabase::database(FName, false));
    query.setForwardOnly(true);
    // Counted before running, so failed statements are counted too.
    ++FStatements;
    bool ok = false;
    if (values.isEmpty()) {
        // PostgreSQL prepares only queries and data changes.
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        for (const QVariant& value : values) query.addBindValue(value);
        ok = ok && query.exec();
    }
    if (!ok) {
        FLastError = query.lastError();
        throw EQmDatabaseError(query.lastError().text().trimmed() +
                               QStringLiteral("\nStatement: ") + sql.simplified());
    }
    return query;
}
