/*
 * Fills a new arrest report with one line per row of the arrest configuration, then writes a
 * counted report to the UCR database. The header goes first, then every UCRArr line in a single
 * column-wise insert, then the messages, all inside one transaction that is committed only when no
 * cancel was asked for.
 */
#include "arrest_summary/ArrestReportStore.h"

#include "data_access/QmDbRoutines.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "ucr_data/ReportRowWriter.h"
#include "ucr_data/dmUCR.h"

namespace {

// UcrReportNo, Arrest_Type, Description, the eight counts and UNIQUEKEY of
// every line. Total_Arrested stays empty: a line's total is derived.
void InsertArrestLines(TQmSQLDatabase& db, const QString& reportNo,
                       const std::vector<TArrestLine>& lines) {
    // Columns 0 to 2 are fixed and the eight counts take columns 3 to 10, which is the offset the
    // inner loop relies on. UNIQUEKEY comes last.
    std::vector<TInsertColumn> columns{{QStringLiteral("UcrReportNo"), "varchar", {}},
                                       {QStringLiteral("Arrest_Type"), "int4", {}},
                                       {QStringLiteral("Description"), "varchar", {}}};
    for (int c = 0; c < kArrestColumnCount; ++c) {
        columns.push_back(
            {QLatin1String(ArrestColumnName(static_cast<EArrestColumn>(c))), "int4", {}});
    }
    columns.push_back({QStringLiteral("UNIQUEKEY"), "varchar", {}});
    for (const TArrestLine& line : lines) {
        columns[0].Values << reportNo;
        columns[1].Values << line.Code;
        columns[2].Values << line.Description;
        for (int c = 0; c < kArrestColumnCount; ++c) {
            // Each count goes through StoredCount together with the table, the line code and the
            // column name.
            columns[3 + c].Values << StoredCount(line.Values[c], "UCRArr", line.Code,
                                                 ArrestColumnName(static_cast<EArrestColumn>(c)));
        }
        columns.back().Values << line.UNIQUEKEY;
    }
    InsertRows(db, "UCRArr", columns, static_cast<int>(lines.size()));
}

}  // namespace

TArrestReportStore::TArrestReportStore(TdtmUCR& ucr) : FUcr(ucr) {}

void TArrestReportStore::CreateLines(TArrestReport& report) {
    TQmMSTable& configuration = *FUcr.tblUcrCfgArr();
    CreateConfiguredLines("URCfgArr", [&] {
        int appended = 0;
        // Closing first makes the scan start at the first configuration row even if the table was
        // left open.
        configuration.Close();
        configuration.Open();
        for (; !configuration.Eof(); configuration.Next(), ++appended) {
            report.Lines.Append(
                configuration.FieldByName(QStringLiteral("arrest_type")).AsInteger(),
                NewUniqueKey());
            report.Lines.Lines().back().Description =
                configuration.FieldByName(QStringLiteral("description")).AsString();
        }
        configuration.Close();
        return appended;
    });
}

bool TArrestReportStore::Write(TArrestReport& report,
                               const std::function<bool()>& cancelRequested) {
    // An empty callback means the write is never cancelled.
    const auto cancelled = [&cancelRequested] { return cancelRequested && cancelRequested(); };
    TQmSQLDatabase& db = *FUcr.dbUCR();
    TQmTransaction transaction(db);
    FUcr.InsertReportHeader(report.Header);
    // Returning early leaves the transaction uncommitted.
    if (cancelled()) return false;
    InsertArrestLines(db, report.Header.UcrReportNo, report.Lines.Lines());
    if (cancelled()) return false;
    InsertMessages(db, report.Header.UcrReportNo, report.Errors);
    if (cancelled()) return false;
    transaction.Commit();
    return true;
}
