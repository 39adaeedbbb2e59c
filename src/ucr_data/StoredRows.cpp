/*
 * Each row is copied field by field into a hash keyed by the upper-case column name. Reads go
 * through one forward-only cursor routine. That routine either collects every row into a vector or
 * is wrapped in a source that runs the statement again on each call.
 */
#include "ucr_data/StoredRows.h"

#include "data_access/QmErrors.h"

const TQmField& TStoredRow::Field(const QString& column) const {
    // One shared static null field is returned for unknown columns, so callers always get a
    // reference that stays valid.
    static const TQmField null;
    const auto it = FFields.constFind(column.toUpper());
    return it == FFields.constEnd() ? null : it.value();
}

std::optional<qint64> TStoredRow::Number(const QString& column) const {
    const TQmField& field = Field(column);
    if (field.IsNull()) return std::nullopt;
    bool ok = false;
    // The value is parsed through its text after trimming, so " 42 " reads as 42, while "4.5"
    // fails and throws.
    const qint64 number = field.Value().toString().trimmed().toLongLong(&ok);
    if (!ok) {
        throw EQmError(QStringLiteral("The stored %1 \"%2\" is not a whole number.")
                           .arg(column, field.Value().toString()));
    }
    return number;
}

namespace {

void VisitRows(TQmSQLDatabase* database, const QString& sql, const QVariantMap& params,
               const TStoredRowVisitor& visit) {
    TQmMSQuery query;
    query.SetConnection(database);
    query.SetSQL(sql);
    query.SetUniDirectional(true);
    for (auto it = params.begin(); it != params.end(); ++it)
        query.ParamByName(it.key()).Value = it.value();
    for (query.Open(); !query.Eof(); query.Next()) {
        TStoredRow row;
        for (int i = 0; i < query.FieldCount(); ++i) row.Set(query.Fields(i));
        visit(row);
    }
}

}  // namespace

std::vector<TStoredRow> ReadStoredRows(TQmSQLDatabase* database, const QString& sql,
                                       const QVariantMap& params) {
    std::vector<TStoredRow> rows;
    VisitRows(database, sql, params, [&rows](const TStoredRow& row) { rows.push_back(row); });
    return rows;
}

TStoredRowSource StoredRowStream(TQmSQLDatabase* database, const QString& sql,
                                 const QVariantMap& params) {
    // The source keeps copies of the SQL and parameters, but the database only as a pointer.
    return [database, sql, params](const TStoredRowVisitor& visit) {
        VisitRows(database, sql, params, visit);
    };
}

TStoredRowSource StoredRowsOf(std::vector<TStoredRow> rows) {
    return [rows = std::move(rows)](const TStoredRowVisitor& visit) {
        for (const TStoredRow& row : rows) visit(row);
    };
}
