/*
 * Builds a report's lines from the configuration queries and writes the report, or a validation
 * listing, to the UCR database. CreateLines must run before counting, since counts for lines that
 * do not exist are dropped. Write and WriteListing each hand Commit a list of insert steps. Commit
 * inserts the header and then runs the steps in order inside one transaction, checking for a
 * cancel request between steps. Each step builds columns of parallel value lists, one value per
 * row, and inserts them in one InsertRows call.
 */
#include "offense_summary/OffenseReportStore.h"

#include <limits>

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "offense_summary/OffenseValidation.h"
#include "ucr_data/ReportRowWriter.h"
#include "ucr_data/dmUCR.h"

namespace {

// Appends a line per row of a configuration query of Table, by its code
// column (see CreateConfiguredLines).
template <typename Line>
void AppendConfiguredLines(TQmMSQuery& configuration, const char* table, const QString& codeColumn,
                           TReportLines<Line>& lines) {
    // The query is closed and reopened so that reading starts at its first row, then closed again.
    // Each row gets its own line and a new unique key, even when a code repeats; Find still
    // returns the first line of that code.
    CreateConfiguredLines(table, [&] {
        int appended = 0;
        configuration.Close();
        configuration.Open();
        for (; !configuration.Eof(); configuration.Next(), ++appended) {
            lines.Append(configuration.FieldByName(codeColumn).AsInteger(), NewUniqueKey());
        }
        configuration.Close();
        return appended;
    });
}

// Inserts every line of Lines: UcrReportNo, CodeColumn (unless empty), the
// count columns and UNIQUEKEY.
template <typename Column, int N>
void InsertLines(TQmSQLDatabase& db, const QString& reportNo, const char* table,
                 const char* codeColumn, const char* (*name)(Column),
                 const std::vector<TReportLine<Column, N>>& lines) {
    // Column i holds one value per line. With a code column, counts start at index 2. Without one
    // (UCRVeh passes ""), they start at 1. An offense line therefore has 1 + 1 + 19 + 1 = 22
    // columns.
    std::vector<TInsertColumn> columns{{QStringLiteral("UcrReportNo"), "varchar", {}}};
    if (*codeColumn) columns.push_back({QLatin1String(codeColumn), "int4", {}});
    const size_t firstCount = columns.size();
    for (int c = 0; c < N; ++c)
        columns.push_back({QLatin1String(name(static_cast<Column>(c))), "int4", {}});
    columns.push_back({QStringLiteral("UNIQUEKEY"), "varchar", {}});
    for (const auto& line : lines) {
        columns.front().Values << reportNo;
        if (*codeColumn) columns[1].Values << line.Code;
        for (int c = 0; c < N; ++c) {
            // Each count goes through StoredCount together with its table, line code and column
            // name.
            columns[firstCount + c].Values
                << StoredCount(line.Values[c], table, line.Code, name(static_cast<Column>(c)));
        }
        columns.back().Values << line.UNIQUEKEY;
    }
    // An empty list still calls InsertRows, with 0 rows.
    InsertRows(db, table, columns, static_cast<int>(lines.size()));
}

// A text cut to its UCRVal column; null when empty.
QVariant ListingText(const QString& text, const char* column) {
    // Empty text is stored as null, not as an empty string. Longer text is cut to the column's
    // size, not rejected.
    if (text.isEmpty()) return QVariant();
    return text.left(TdtmUCR::ColumnSize(QStringLiteral("UCRVal"), QLatin1String(column)));
}

QVariant ListingNumber(qint64 value, const QString& offenseNo, const char* column) {
    // A value outside the int4 range, such as 3000000000, throws. Inside a Commit step this leaves
    // the call before transaction.Commit is reached.
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min()) {
        throw EQmError(
            QStringLiteral(
                "The %1 of offense %2 in the listing is %3, more than the report can store.")
                .arg(QLatin1String(column), offenseNo)
                .arg(value));
    }
    return static_cast<int>(value);
}

void InsertEntries(TQmSQLDatabase& db, const QString& reportNo,
                   const std::vector<TValidationEntry>& entries) {
    std::vector<TInsertColumn> columns{{QStringLiteral("UcrReportNo"), "varchar", {}},
                                       {QStringLiteral("OffNo"), "varchar", {}},
                                       {QStringLiteral("Value"), "int4", {}},
                                       {QStringLiteral("Description"), "varchar", {}},
                                       {QStringLiteral("Weapon"), "varchar", {}},
                                       {QStringLiteral("DateRep"), "date", {}},
                                       {QStringLiteral("ClearDate"), "timestamp", {}},
                                       {QStringLiteral("AJ"), "varchar", {}},
                                       {QStringLiteral("Clearance"), "varchar", {}},
                                       {QStringLiteral("Count"), "int4", {}},
                                       {QStringLiteral("UNIQUEKEY"), "varchar", {}}};
    for (const TValidationEntry& e : entries) {
        // The order here must match the columns list, because the loop below pairs them by index.
        const QVariant values[] = {
            reportNo,
            ListingText(e.OffNo, "OffNo"),
            e.Value ? ListingNumber(*e.Value, e.OffNo, "Value") : QVariant(),
            ListingText(e.Description, "Description"),
            ListingText(e.Weapon, "Weapon"),
            e.DateRep.isValid() ? QVariant(e.DateRep) : QVariant(),
            e.ClearDate.isValid() ? QVariant(e.ClearDate.startOfDay()) : QVariant(),
            ListingText(e.AJ, "AJ"),
            ListingText(e.Clearance, "Clearance"),
            ListingNumber(e.Count, e.OffNo, "Count"),
            NewUniqueKey()};
        for (size_t i = 0; i < columns.size(); ++i) columns[i].Values << values[i];
    }
    InsertRows(db, "UCRVal", columns, static_cast<int>(entries.size()));
}

}  // namespace

TOffenseReportStore::TOffenseReportStore(TdtmUCR& ucr) : FUcr(ucr) {}

void TOffenseReportStore::CreateLines(TOffenseReport& report) {
    AppendConfiguredLines(*FUcr.qryUCRCfgOff(), "URCfgOff", QStringLiteral("Offense_Type"),
                          report.Offenses);
    AppendConfiguredLines(*FUcr.qryUCRCfgProp(), "URCfgPrp", QStringLiteral("Property_Type"),
                          report.Properties);
    // The single vehicle recovery line has no configuration row and keeps code 0. It is created
    // between the property and arson lines.
    TVehicleLine vehicle;
    vehicle.UNIQUEKEY = NewUniqueKey();
    report.Vehicle.push_back(vehicle);
    AppendConfiguredLines(*FUcr.qryUCRCfgArson(), "UcrCfgArson", QStringLiteral("Location_Type"),
                          report.Arsons);
}

bool TOffenseReportStore::Write(TOffenseReport& report,
                                const std::function<bool()>& cancelRequested) {
    TQmSQLDatabase& db = *FUcr.dbUCR();
    const QString& reportNo = report.Header.UcrReportNo;
    // The steps run in this order: UCROff, UCRPrp, UCRVeh, UCRArson, then the messages.
    return Commit(
        report,
        {[&] {
             InsertLines(db, reportNo, "UCROff", "Offense_Type", OffenseColumnName,
                         report.Offenses.Lines());
         },
         [&] {
             InsertLines(db, reportNo, "UCRPrp", "Property_Type", PropertyColumnName,
                         report.Properties.Lines());
         },
         [&] { InsertLines(db, reportNo, "UCRVeh", "", VehicleColumnName, report.Vehicle); },
         [&] {
             InsertLines(db, reportNo, "UCRArson", "Location_Type", ArsonColumnName,
                         report.Arsons.Lines());
         },
         [&] { InsertMessages(db, reportNo, report.Errors.Messages()); }},
        cancelRequested);
}

bool TOffenseReportStore::WriteListing(TOffenseReport& report,
                                       const std::vector<TValidationEntry>& entries,
                                       const std::function<bool()>& cancelRequested) {
    TQmSQLDatabase& db = *FUcr.dbUCR();
    const QString& reportNo = report.Header.UcrReportNo;
    // The listing writes only the entries and the messages. No count lines are inserted.
    return Commit(report,
                  {[&] { InsertEntries(db, reportNo, entries); },
                   [&] { InsertMessages(db, reportNo, report.Errors.Messages()); }},
                  cancelRequested);
}

bool TOffenseReportStore::Commit(TOffenseReport& report,
                                 const std::vector<std::function<void()>>& steps,
                                 const std::function<bool()>& cancelRequested) {
    // An empty cancelRequested function never cancels.
    const auto cancelled = [&cancelRequested] { return cancelRequested && cancelRequested(); };
    TQmTransaction transaction(*FUcr.dbUCR());
    // The header is inserted inside the same transaction, ahead of every step.
    FUcr.InsertReportHeader(report.Header);
    for (const auto& step : steps) {
        // Cancel is checked before each step and once more before committing. Returning false
        // skips transaction.Commit, so this call does not commit the header or any rows already
        // inserted.
        if (cancelled()) return false;
        step();
    }
    if (cancelled()) return false;
    transaction.Commit();
    return true;
}
