// Statements of the record lock on the on-site SQL Server: a global
// temporary table in tempdb per locked row, which only one connection can
// create and which the server drops when that connection closes. Values go
// in as the ":Name" parameters of InsertLockRow; the table name cannot be a
// parameter and is written as a bracketed name with "]" doubled.
#pragma once

#include <QString>

namespace QmMSSqlRecordLocks {

// "[tempdb].[dbo].[" + LockName (see RecordLockName) + "]".
QString LockTableName(const QString& lockName);
// CREATE TABLE of the lock table, the column widths written in.
QString CreateLockTable(const QString& lockTable);
// INSERT of the holder row; parameters :DatabaseName, :TableName,
// :UniqueKey, :ComputerName, :UserName, :ProgramName, :TimeLocked.
QString InsertLockRow(const QString& lockTable);
// The holder row, read by a refused party.
QString SelectLockRow(const QString& lockTable);
// Release.
QString DropLockTable(const QString& lockTable);

}  // namespace QmMSSqlRecordLocks
