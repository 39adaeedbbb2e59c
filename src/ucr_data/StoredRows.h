// Rows of the UCR store read whole into memory: one statement, every row,
// values by column name. For the printed layouts and the state's files,
// which each read a report's tables once.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantMap>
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
