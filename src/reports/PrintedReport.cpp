#include "reports/PrintedReport.h"

#include <algorithm>
#include <tuple>

#include "data_access/QmDbRoutines.h"

namespace {

std::vector<TStoredRow> ReportRows(const TdtmUCR& ucr, const QString& reportNo, const char* sql) {
    return ReadStoredRows(ucr.dbUCR(), QLatin1String(sql), {{QStringLiteral("UcrReportNo"), reportNo}});
}

}  // namespace

EPrintLayout PrintLayoutOf(const QString& reportType) {
    if (reportType.left(25) == u"Offense Submission Report") return EPrintLayout::OffenseSubmission;
    if (reportType.left(18) == u"Offense Validation") return EPrintLayout::OffenseValidation;
    if (reportType.left(24) == u"Arrest Submission Report") return EPrintLayout::ArrestSubmission;
    return EPrintLayout::None;
}

std::optional<TPrintedReport> ReadPrintedReport(const TdtmUCR& ucr, const QString& reportNo) {
    std::optional<TUcrHeader> header = ucr.ReadReportHeader(reportNo);
    if (!header) return std::nullopt;
    TPrintedReport report;
    report.Header = std::move(*header);
    report.Errors = ReportRows(ucr, reportNo,
                               "SELECT Error FROM UCRError WHERE UcrReportNo = :UcrReportNo ORDER BY Error, UNIQUEKEY");
    switch (PrintLayoutOf(report.Header.ReportType)) {
        case EPrintLayout::OffenseSubmission:
            report.Offenses = ReportRows(
                ucr, reportNo,
                "SELECT O.*, C.Description AS Classification FROM UCROff O LEFT JOIN URCfgOff C "
                "ON C.Offense_Type = O.Offense_Type AND C.State = 'FL' WHERE O.UcrReportNo = :UcrReportNo "
                "ORDER BY O.Offense_Type, O.UNIQUEKEY");
            report.Property = ReportRows(
                ucr, reportNo,
                "SELECT P.*, C.Description AS PropertyName FROM UCRPrp P LEFT JOIN URCfgPrp C "
                "ON C.Property_Type = P.Property_Type AND C.State = 'FL' WHERE P.UcrReportNo = :UcrReportNo "
                "ORDER BY P.Property_Type, P.UNIQUEKEY");
            report.Vehicles =
                ReportRows(ucr, reportNo, "SELECT * FROM UCRVeh WHERE UcrReportNo = :UcrReportNo ORDER BY UNIQUEKEY");
            report.Arson = ReportRows(
                ucr, reportNo,
                "SELECT A.*, C.Location AS LocationName FROM UCRArson A LEFT JOIN UcrCfgArson C "
                "ON C.Location_Type = A.Location_Type AND C.State = 'FL' WHERE A.UcrReportNo = :UcrReportNo "
                "ORDER BY A.Location_Type, A.UNIQUEKEY");
            break;
        case EPrintLayout::OffenseValidation:
            report.Validation = ReportRows(
                ucr, reportNo, "SELECT * FROM UCRVal WHERE UcrReportNo = :UcrReportNo ORDER BY DateRep, UNIQUEKEY");
            break;
        case EPrintLayout::ArrestSubmission:
            report.Arrests = ReportRows(
                ucr, reportNo, "SELECT * FROM UCRArr WHERE UcrReportNo = :UcrReportNo ORDER BY Arrest_Type, UNIQUEKEY");
            break;
        case EPrintLayout::None:
            break;
    }
    return report;
}

std::vector<TStoredRow> ReadArrestees(TdtmUCR& ucr, const QDate& from, const QDate& to) {
    TQmMSQuery& query = *ucr.qryArrValidationRpt();
    OpenWithParam(query, QStringLiteral("StartDate; EndDate"), QVariantList{from, to});
    std::vector<TStoredRow> rows;
    for (query.First(); !query.Eof(); query.Next()) {
        TStoredRow row;
        for (int i = 0; i < query.FieldCount(); ++i) row.Set(query.Fields(i));
        rows.push_back(std::move(row));
    }
    // Within a person the query gives no order; charges of one arrest stay together.
    const auto person = [](const TStoredRow& row) { return row.Text(QStringLiteral("kvroid")); };
    const auto key = [](const TStoredRow& row) {
        return std::make_tuple(row.DateTime(QStringLiteral("ARR_DATE")), row.Text(QStringLiteral("ARRESTNO")),
                               row.Text(QStringLiteral("UCR")));
    };
    for (auto begin = rows.begin(); begin != rows.end();) {
        const QString current = person(*begin);
        const auto end = std::find_if(begin, rows.end(), [&](const TStoredRow& row) { return person(row) != current; });
        std::stable_sort(begin, end, [&](const TStoredRow& a, const TStoredRow& b) { return key(a) < key(b); });
        begin = end;
    }
    return rows;
}
