/*
 * Builds the SQL text of each record-lock statement for the on-site SQL Server from a lock table
 * name. Only LockTableName escapes, so the other builders expect its bracketed result as their
 * argument. Executing these statements and binding the insert's values are left to the caller.
 */
#include "QmMSSqlRecordLocks.h"

#include "QmRecordLock.h"

namespace QmMSSqlRecordLocks {

QString LockTableName(const QString& lockName) {
    QString escaped = lockName;
    // Doubling "]" keeps a lock name inside its closing bracket: a name a]b becomes
    // [tempdb].[dbo].[a]]b].
    escaped.replace(u']', QStringLiteral("]]"));
    return QStringLiteral("[tempdb].[dbo].[") + escaped + u']';
}

QString CreateLockTable(const QString& lockTable) {
    // The VARCHAR widths are written into the text from QmLockWidths through arg. The seven
    // columns match the seven parameters of InsertLockRow.
    return QStringLiteral("CREATE TABLE ") + lockTable + u'(' +
           QStringLiteral("  DatabaseName VARCHAR(%1),").arg(QmLockWidths::DatabaseName) +
           QStringLiteral("  TableName    VARCHAR(%1),").arg(QmLockWidths::TableName) +
           QStringLiteral("  UniqueKey    VARCHAR(%1),").arg(QmLockWidths::UniqueKey) +
           QStringLiteral("  ComputerName VARCHAR(%1),").arg(QmLockWidths::ComputerName) +
           QStringLiteral("  UserName     VARCHAR(%1),").arg(QmLockWidths::UserName) +
           QStringLiteral("  ProgramName  VARCHAR(%1),").arg(QmLockWidths::ProgramName) +
           QStringLiteral("  TimeLocked   DateTime") + u')';
}

QString InsertLockRow(const QString& lockTable) {
    return QStringLiteral("INSERT INTO ") + lockTable +
           QStringLiteral(
               "  (DatabaseName, TableName, UniqueKey, ComputerName, UserName, ProgramName, "
               "TimeLocked) "
               "VALUES "
               "  (:DatabaseName, :TableName, :UniqueKey, :ComputerName, :UserName, :ProgramName, "
               ":TimeLocked)");
}

QString SelectLockRow(const QString& lockTable) {
    return QStringLiteral("SELECT * FROM ") + lockTable;
}

QString DropLockTable(const QString& lockTable) {
    return QStringLiteral("DROP TABLE ") + lockTable;
}

}  // namespace QmMSSqlRecordLocks
