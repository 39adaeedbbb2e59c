#include "offense_summary/OffenseReportStore.h"

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "ucr_data/ReportRowWriter.h"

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

// Inserts every line of Lines: UcrReportNo, CodeColumn (unless empty), the
// count columns and UNIQUEKEY.
template <typename Column, int N>
void InsertLines(TQmSQLDatabase& db, const QString& reportNo, const char* table,
                 const char* codeColumn, const char* (*name)(Column),
                 const std::vector<TReportLine<Column, N>>& lines) {
    std::vector<TInsertColumn> columns{{QStringLiteral("UcrReportNo"), "varchar", {}}};
    if (*codeColumn) columns.push_back({QLatin1String(codeColumn), "int4", {}});
    const size_t firstCount = columns.size();
    for (int c = 0; c < N; ++c) columns.push_back({QLatin1String(name(static_cast<Column>(c))), "int4", {}});
    columns.push_back({QStringLiteral("UNIQUEKEY"), "varchar", {}});
    for (const auto& line : lines) {
        columns.front().Values << reportNo;
        if (*codeColumn) columns[1].Values << line.Code;
        for (int c = 0; c < N; ++c) {
            columns[firstCount + c].Values
                << StoredCount(line.Values[c], table, line.Code, name(static_cast<Column>(c)));
        }
        columns.back().Values << line.UNIQUEKEY;
    }
    InsertRows(db, table, columns, static_cast<int>(lines.size()));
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
