/*
 * Collects rows in a flat value buffer and writes them as multi-row parameterized INSERT
 * statements. Add appends a row and, once the buffer holds a full statement's worth, writes it
 * through one query kept for the object's life. Flush writes whatever remains through a query
 * built for that row count. StatementText and Write keep the parameter names and the buffer in the
 * same order, so value i always binds to :pi.
 */
#include "DemoBatchInsert.h"

#include <algorithm>

#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"

TDemoBatchInsert::TDemoBatchInsert(TQmSQLDatabase& db, QString table, QStringList columns,
                                   int valuesPerStatement)
    : FDb(db), FTable(std::move(table)), FColumns(std::move(columns)) {
    // Rows per statement come from the value budget, kept between 1 and 100. With 2500 values, 30
    // columns give 83 rows, 10 columns give 250 (cut to 100), and 3000 columns give 0 (raised to
    // 1). The max guards against division by zero when no columns are given.
    FRowsPerStatement = std::clamp(valuesPerStatement / std::max<int>(1, FColumns.size()), 1, 100);
    FValues.reserve(static_cast<size_t>(FRowsPerStatement) * FColumns.size());
}

TDemoBatchInsert::~TDemoBatchInsert() = default;

// Parameter names run on across rows: 2 rows of 3 columns give "(:p0, :p1, :p2), (:p3, :p4, :p5)".
QString TDemoBatchInsert::StatementText(int rows) const {
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(FTable, FColumns.join(u", "));
    const int columns = FColumns.size();
    // Reserves about 8 characters per value for ", :pNNN".
    sql.reserve(sql.size() + rows * columns * 8);
    for (int r = 0; r < rows; ++r) {
        sql += r == 0 ? u"(" : u", (";
        for (int c = 0; c < columns; ++c) {
            if (c > 0) sql += u", ";
            sql += u":p";
            sql += QString::number(r * columns + c);
        }
        sql += u')';
    }
    return sql;
}

void TDemoBatchInsert::Write(TQmMSQuery& query, int rows) {
    TQmParams& params = query.Params();
    const int count = rows * FColumns.size();
    // Guards against a statement whose parameter count differs from the buffered values, which
    // would otherwise bind the wrong values.
    if (params.Count() != count) {
        throw EQmError(QStringLiteral("%1: the insert statement has %2 parameters, %3 expected.")
                           .arg(FTable)
                           .arg(params.Count())
                           .arg(count));
    }
    // Parameters are numbered in the order of the values, so they are set
    // by position.
    for (int i = 0; i < count; ++i) params[i].Value = FValues[static_cast<size_t>(i)];
    query.ExecSQL();
    // The count and the buffer change only after ExecSQL returns, so a failing statement leaves
    // its rows buffered.
    FRowsWritten += rows;
    FValues.clear();
}

void TDemoBatchInsert::Add(const QVariantList& row) {
    if (row.size() != FColumns.size()) {
        throw EQmError(QStringLiteral("%1: a row of %2 values for %3 columns.")
                           .arg(FTable)
                           .arg(row.size())
                           .arg(FColumns.size()));
    }
    FValues.insert(FValues.end(), row.begin(), row.end());
    // Writes only when the buffer reaches exactly one full statement; smaller remainders wait for
    // Flush.
    if (FValues.size() < static_cast<size_t>(FRowsPerStatement) * FColumns.size()) return;
    // The full-size query is built once and reused for every full statement.
    if (!FFullQuery) {
        FFullQuery = std::make_unique<TQmMSQuery>();
        FFullQuery->SetConnection(&FDb);
        FFullQuery->SetSQL(StatementText(FRowsPerStatement));
    }
    Write(*FFullQuery, FRowsPerStatement);
}

void TDemoBatchInsert::Flush() {
    if (FValues.empty()) return;
    // The buffer always holds whole rows, because Add rejects a row of the wrong size before
    // appending.
    const int rows = static_cast<int>(FValues.size() / FColumns.size());
    TQmMSQuery rest;
    rest.SetConnection(&FDb);
    rest.SetSQL(StatementText(rows));
    Write(rest, rows);
}
