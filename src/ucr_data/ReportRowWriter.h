// Writing the counted lines and messages of a report: the bulk inserts the
// report stores share.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class TQmSQLDatabase;

// A column of the rows to insert: its name, its element type ("int4" or
// "varchar") and one value per row.
struct TInsertColumn {
    QString Name;
    const char* Type;
    QVariantList Values;
};

// Inserts Rows rows into Table in one statement (PostgreSQL) or one
// prepared batch (SQLite).
void InsertRows(TQmSQLDatabase& db, const char* table, const std::vector<TInsertColumn>& columns,
                int rows);

// A count as the store's 32-bit column holds it; EQmError naming the line
// (Code of Table) and Column when it does not fit.
QVariant StoredCount(qint64 value, const char* table, int code, const char* column);

// Inserts one UCRError row per message of report ReportNo, each with a new key.
void InsertMessages(TQmSQLDatabase& db, const QString& reportNo, const QStringList& messages);

// Creates the lines a report takes from the state configuration table
// Table: AppendLines reads the table, appends a line per row and returns
// how many it appended. A failure to read the table, and a table without
// lines, throw EQmError saying that the report cannot be created and why
// (the driver's text as a detail line); the run then stores nothing.
void CreateConfiguredLines(const char* table, const std::function<int()>& appendLines);
