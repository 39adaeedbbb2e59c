#include "offense_summary/OffenseReportStore.h"

#include <limits>

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"

namespace {

// Appends a line per row of a configuration query, by its code column.
template <typename Line>
void AppendConfiguredLines(TQmMSQuery& configuration, const QString& codeColumn,
                           TReportLines<Line>& lines) {
    configuration.Close();
    configuration.Open();
    for (; !configuration.Eof(); configuration.Next()) {
        lines.Append(configuration.FieldByName(codeColumn).AsInteger(), NewUniqueKey());
    }
    configuration.Close();
}

// "INSERT INTO Table (UcrReportNo, CodeColumn, columns..., UNIQUEKEY)" with
// a parameter of the same name for each column. CodeColumn may be empty.
template <typename Column, int N>
QString InsertStatement(const char* table, const char* codeColumn, const char* (*name)(Column)) {
    QStringList columns{QStringLiteral("UcrReportNo")};
    if (*codeColumn) columns << QLatin1String(codeColumn);
    for (int c = 0; c < N; ++c) columns << QLatin1String(name(static_cast<Column>(c)));
    columns << QStringLiteral("UNIQUEKEY");
    QStringList params;
    for (const QString& c : columns) params << u':' + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

// A count as the store's 32-bit column holds it.
QVariant StoredCount(qint64 value, const char* table, int code, const char* column) {
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min()) {
        throw EQmError(QStringLiteral("The %1 of line %2 of %3 is %4, more than the report can store. "
                                      "Check the values of the records counted on that line.")
                           .arg(QLatin1String(column))
                           .arg(code)
                           .arg(QLatin1String(table))
                           .arg(value));
    }
    return static_cast<int>(value);
}

// Inserts every line of Lines in one batch.
template <typename Column, int N>
void InsertLines(TQmSQLDatabase& db, const QString& reportNo, const char* table,
                 const char* codeColumn, const char* (*name)(Column),
                 const std::vector<TReportLine<Column, N>>& lines) {
    TQmMSQuery insert;
    insert.SetConnection(&db);
    insert.SetSQL(InsertStatement<Column, N>(table, codeColumn, name));
    QVariantList reportNos, codes, keys;
    std::vector<QVariantList> values(N);
    for (const auto& line : lines) {
        reportNos << reportNo;
        codes << line.Code;
        keys << line.UNIQUEKEY;
        for (int c = 0; c < N; ++c) {
            values[c] << StoredCount(line.Values[c], table, line.Code, name(static_cast<Column>(c)));
        }
    }
    insert.ParamByName(QStringLiteral("UcrReportNo")).Value = reportNos;
    if (*codeColumn) insert.ParamByName(QLatin1String(codeColumn)).Value = codes;
    for (int c = 0; c < N; ++c) insert.ParamByName(QLatin1String(name(static_cast<Column>(c)))).Value = values[c];
    insert.ParamByName(QStringLiteral("UNIQUEKEY")).Value = keys;
    insert.ExecBatch(static_cast<int>(lines.size()));
}

void InsertMessages(TQmSQLDatabase& db, const QString& reportNo, const QStringList& messages) {
    TQmMSQuery insert;
    insert.SetConnection(&db);
    insert.SetSQL(QStringLiteral(
        "INSERT INTO UCRError (UcrReportNo, Error, UNIQUEKEY) VALUES (:UcrReportNo, :Error, :UNIQUEKEY)"));
    QVariantList reportNos, texts, keys;
    for (const QString& message : messages) {
        reportNos << reportNo;
        texts << message;
        keys << NewUniqueKey();
    }
    insert.ParamByName(QStringLiteral("UcrReportNo")).Value = reportNos;
    insert.ParamByName(QStringLiteral("Error")).Value = texts;
    insert.ParamByName(QStringLiteral("UNIQUEKEY")).Value = keys;
    insert.ExecBatch(static_cast<int>(messages.size()));
}

}  // namespace

TOffenseReportStore::TOffenseReportStore(TdtmUCR& ucr) : FUcr(ucr) {}

void TOffenseReportStore::CreateLines(TOffenseReport& report) {
    AppendConfiguredLines(*FUcr.qryUCRCfgOff(), QStringLiteral("Offense_Type"), report.Offenses);
    AppendConfiguredLines(*FUcr.qryUCRCfgProp(), QStringLiteral("Property_Type"), report.Properties);
    TVehicleLine vehicle;
    vehicle.UNIQUEKEY = NewUniqueKey();
    report.Vehicle.push_back(vehicle);
    AppendConfiguredLines(*FUcr.qryUCRCfgArson(), QStringLiteral("Location_Type"), report.Arsons);
}

bool TOffenseReportStore::Write(TOffenseReport& report, const std::function<bool()>& cancelRequested) {
    const auto cancelled = [&cancelRequested] { return cancelRequested && cancelRequested(); };
    TQmSQLDatabase& db = *FUcr.dbUCR();
    TQmTransaction transaction(db);
    FUcr.InsertReportHeader(report.Header);
    const QString& reportNo = report.Header.UcrReportNo;
    const std::function<void()> steps[] = {
        [&] { InsertLines(db, reportNo, "UCROff", "Offense_Type", OffenseColumnName, report.Offenses.Lines()); },
        [&] { InsertLines(db, reportNo, "UCRPrp", "Property_Type", PropertyColumnName, report.Properties.Lines()); },
        [&] { InsertLines(db, reportNo, "UCRVeh", "", VehicleColumnName, report.Vehicle); },
        [&] { InsertLines(db, reportNo, "UCRArson", "Location_Type", ArsonColumnName, report.Arsons.Lines()); },
        [&] { InsertMessages(db, reportNo, report.Errors.Messages()); },
    };
    for (const auto& step : steps) {
        if (cancelled()) return false;
        step();
    }
    if (cancelled()) return false;
    transaction.Commit();
    return true;
}
