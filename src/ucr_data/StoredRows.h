// Rows of the UCR store by column name: read whole into memory (one
// statement, every row) for small tables, or streamed one row at a time,
// afresh on every reading, where the number of rows has no bound. For the
// printed layouts and the state's files.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

#include "data_access/QmMSAccess.h"

class TQmSQLDatabase;

class TStoredRow {
public:
    void Set(const TQmField& field) { FFields.insert(field.FieldName().toUpper(), field); }

    // The column's value; column names are matched without regard to case.
    // A missing column reads as null.
    const TQmField& Field(const QString& column) const;
    bool IsNull(const QString& column) const { return Field(column).IsNull(); }
    QString Text(const QString& column) const { return Field(column).AsString(); }
    QDateTime DateTime(const QString& column) const { return Field(column).AsDateTime(); }
    // A whole number; empty when null. Throws EQmError naming the column
    // when the stored value is no whole number.
    std::optional<qint64> Number(const QString& column) const;

private:
    QHash<QString, TQmField> FFields;
};

// Runs Sql on Database with Params bound by name and returns every row.
std::vector<TStoredRow> ReadStoredRows(TQmSQLDatabase* database, const QString& sql,
                                       const QVariantMap& params = {});

// Rows produced on demand: every call reads them afresh, front to back,
// handing each to Visit; the row handed over is valid during the call only.
using TStoredRowVisitor = std::function<void(const TStoredRow& row)>;
using TStoredRowSource = std::function<void(const TStoredRowVisitor& visit)>;

// Sql on Database with Params, read forward only, one row held at a time,
// each time the source is called. Database must outlive the source.
TStoredRowSource StoredRowStream(TQmSQLDatabase* database, const QString& sql,
                                 const QVariantMap& params = {});
// Fixed Rows as a source.
TStoredRowSource StoredRowsOf(std::vector<TStoredRow> rows);
