// Writes rows into one table with multi-row INSERT statements whose values
// are bound parameters. Full statements use one statement text, so a data
// access layer that keeps its prepared statements prepares it once.
//
// Not thread-safe. Rows are buffered; Flush writes what is left.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TQmMSQuery;
class TQmSQLDatabase;

class TDemoBatchInsert {
public:
    // Rows go to Table (Columns in this order) through Db, which must
    // outlive this object. A full statement holds 100 rows, fewer when that
    // would bind more than ValuesPerStatement values.
    TDemoBatchInsert(TQmSQLDatabase& db, QString table, QStringList columns,
                     int valuesPerStatement = 2500);
    ~TDemoBatchInsert();
    TDemoBatchInsert(const TDemoBatchInsert&) = delete;
    TDemoBatchInsert& operator=(const TDemoBatchInsert&) = delete;

    // Buffers one row and writes a full statement when enough rows are
    // waiting. REQUIRES: Row has one value per column (a null QVariant is
    // NULL). Database errors pass through as EQmDatabaseError.
    void Add(const QVariantList& row);
    // Writes every buffered row.
    void Flush();

    qint64 RowsWritten() const { return FRowsWritten; }
    const QString& Table() const { return FTable; }

private:
    QString StatementText(int rows) const;
    void Write(TQmMSQuery& query, int rows);

    TQmSQLDatabase& FDb;
    QString FTable;
    QStringList FColumns;
    int FRowsPerStatement;
    std::unique_ptr<TQmMSQuery> FFullQuery;  // created on first full statement
    std::vector<QVariant> FValues;           // buffered rows, column by column
    qint64 FRowsWritten = 0;
};
