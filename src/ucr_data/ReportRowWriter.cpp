/*
 * Bulk writes shared by the report stores. Counts are checked to fit a 32-bit column before they
 * are stored. Rows are inserted column by column, through one array-based statement when the
 * dialect offers one, else through a prepared batch. Messages become UCRError rows. Creating
 * configured lines turns driver failures and empty tables into one error for the user.
 */
#include "ucr_data/ReportRowWriter.h"

#include <limits>

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"

QVariant StoredCount(qint64 value, const char* table, int code, const char* column) {
    // Example: a count of 3000000000 exceeds 2147483647, so the run stops with an error naming
    // column, line code and table instead of storing a wrapped value.
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min()) {
        throw EQmError(
            QStringLiteral("The %1 of line %2 of %3 is %4, more than the report can store. "
                           "Check the values of the records counted on that line.")
                .arg(QLatin1String(column))
                .arg(code)
                .arg(QLatin1String(table))
                .arg(value));
    }
    return static_cast<int>(value);
}

void InsertRows(TQmSQLDatabase& db, const char* table, const std::vector<TInsertColumn>& columns,
                int rows) {
    // With zero rows nothing is prepared or executed and the database is not connected.
    if (rows == 0) return;
    QStringList names, types, params;
    for (const TInsertColumn& c : columns) {
        names << c.Name;
        types << QLatin1String(c.Type);
        params << u':' + c.Name;
    }
    TQmMSQuery insert;
    insert.SetConnection(&db);
    db.Connect();
    const QString fromArrays = db.Dialect().InsertFromArrays(QLatin1String(table), names, types);
    // An empty text from the dialect means it has no array form; then each column's value list is
    // bound whole and the statement runs as a batch of Rows rows.
    if (!fromArrays.isEmpty()) {
        insert.SetSQL(fromArrays);
        for (const TInsertColumn& c : columns)
            insert.ParamByName(c.Name).Value = TQmSqlDialect::ArrayLiteral(c.Values);
        insert.ExecSQL();
        return;
    }
    insert.SetSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QLatin1String(table), names.join(QStringLiteral(", ")),
                           params.join(QStringLiteral(", "))));
    for (const TInsertColumn& c : columns) insert.ParamByName(c.Name).Value = c.Values;
    insert.ExecBatch(rows);
}

void InsertMessages(TQmSQLDatabase& db, const QString& reportNo, const QStringList& messages) {
    std::vector<TInsertColumn> columns{{QStringLiteral("UcrReportNo"), "varchar", {}},
                                       {QStringLiteral("Error"), "varchar", {}},
                                       {QStringLiteral("UNIQUEKEY"), "varchar", {}}};
    for (const QString& message : messages) {
        columns[0].Values << reportNo;
        columns[1].Values << message;
        columns[2].Values << NewUniqueKey();
    }
    InsertRows(db, "UCRError", columns, static_cast<int>(messages.size()));
}

void CreateConfiguredLines(const char* table, const std::function<int()>& appendLines) {
    const QString cannot =
        QStringLiteral("The report's lines cannot be created from the state configuration table %1")
            .arg(QLatin1String(table));
    const QString todo = QStringLiteral(
        "Nothing was stored. Ask the administrator to check the state configuration, then run "
        "the report again.");
    int lines = 0;
    try {
        lines = appendLines();
    } catch (const EQmConnectionLostError&) {
        throw;  // the run fails as a whole, for that reason
    } catch (const EQmError& e) {
        throw EQmError(cannot + QStringLiteral(". ") + todo + u'\n' + e.Message());
    }
    // A table that yields no lines is reported the same way, with its own reason.
    if (lines == 0) {
        throw EQmError(cannot + QStringLiteral(": it has no Florida lines. ") + todo);
    }
}
