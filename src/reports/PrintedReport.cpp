/*
 * Reads one stored report's rows for printing, choosing by report type which tables to query.
 * Tables a layout needs whole are read into vectors at once through ReportRows. Validation rows
 * and error messages become TStoredRowSource streams through ReportRowStream, which run their
 * query again each time a layout visits them. Arrestees for a period are streamed from the
 * module's query and regrouped person by person by ArresteesByPerson.
 */
#include "reports/PrintedReport.h"

#include <algorithm>
#include <tuple>

namespace {

// Every report query here takes the single :UcrReportNo parameter, bound to the report number.
std::vector<TStoredRow> ReportRows(const TdtmUCR& ucr, const QString& reportNo, const char* sql) {
    return ReadStoredRows(ucr.dbUCR(), QLatin1String(sql),
                          {{QStringLiteral("UcrReportNo"), reportNo}});
}

TStoredRowSource ReportRowStream(const TdtmUCR& ucr, const QString& reportNo, const char* sql) {
    return StoredRowStream(ucr.dbUCR(), QLatin1String(sql),
                           {{QStringLiteral("UcrReportNo"), reportNo}});
}

}  // namespace

// Only a prefix is compared, so types with scope text after the name map to the same layout; any
// other type prints nothing.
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
    // The message stream is set up for every report type, before the layout is chosen.
    report.Errors = ReportRowStream(
        ucr, reportNo,
        "SELECT Error FROM UCRError WHERE UcrReportNo = :UcrReportNo ORDER BY Error, UNIQUEKEY");
    // Counted at once, apart from the stream, so the number of messages is known without visiting
    // them; no result row gives 0.
    const std::vector<TStoredRow> count =
        ReportRows(ucr, reportNo,
                   "SELECT COUNT(*) AS ErrorCount FROM UCRError WHERE UcrReportNo = :UcrReportNo");
    report.ErrorCount =
        count.empty() ? 0 : count.front().Number(QStringLiteral("ErrorCount")).value_or(0);
    switch (PrintLayoutOf(report.Header.ReportType)) {
        case EPrintLayout::OffenseSubmission:
            // The LEFT JOIN keeps offenses with no configuration row for State 'FL'; their
            // Classification is then null. The same holds for property and arson below.
            report.Offenses = ReportRows(
                ucr, reportNo,
                "SELECT O.*, C.Description AS Classification FROM UCROff O LEFT JOIN URCfgOff C "
                "ON C.Offense_Type = O.Offense_Type AND C.State = 'FL' WHERE O.UcrReportNo = "
                ":UcrReportNo "
                "ORDER BY O.Offense_Type, O.UNIQUEKEY");
            report.Property = ReportRows(
                ucr, reportNo,
                "SELECT P.*, C.Description AS PropertyName FROM UCRPrp P LEFT JOIN URCfgPrp C "
                "ON C.Property_Type = P.Property_Type AND C.State = 'FL' WHERE P.UcrReportNo = "
                ":UcrReportNo "
                "ORDER BY P.Property_Type, P.UNIQUEKEY");
            report.Vehicles = ReportRows(
                ucr, reportNo,
                "SELECT * FROM UCRVeh WHERE UcrReportNo = :UcrReportNo ORDER BY UNIQUEKEY");
            report.Arson = ReportRows(
                ucr, reportNo,
                "SELECT A.*, C.Location AS LocationName FROM UCRArson A LEFT JOIN UcrCfgArson C "
                "ON C.Location_Type = A.Location_Type AND C.State = 'FL' WHERE A.UcrReportNo = "
                ":UcrReportNo "
                "ORDER BY A.Location_Type, A.UNIQUEKEY");
            break;
        // Both streams read UCRVal split on whether ClearDate is null, so each validation row
        // falls in exactly one of the two lists.
        case EPrintLayout::OffenseValidation:
            report.OpenValidation =
                ReportRowStream(ucr, reportNo,
                                "SELECT * FROM UCRVal WHERE UcrReportNo = :UcrReportNo "
                                "AND ClearDate IS NULL ORDER BY DateRep, UNIQUEKEY");
            report.ClearedValidation =
                ReportRowStream(ucr, reportNo,
                                "SELECT * FROM UCRVal WHERE UcrReportNo = :UcrReportNo "
                                "AND ClearDate IS NOT NULL ORDER BY DateRep, UNIQUEKEY");
            break;
        case EPrintLayout::ArrestSubmission:
            report.Arrests = ReportRows(ucr, reportNo,
                                        "SELECT * FROM UCRArr WHERE UcrReportNo = :UcrReportNo "
                                        "ORDER BY Arrest_Type, UNIQUEKEY");
            break;
        // Unknown types keep only the header and the error data.
        case EPrintLayout::None:
            break;
    }
    return report;
}

// From and To are set both as the module query's parameters and as bindings of the new statement,
// which reuses the query's SQL and connection. The rows come from that statement.
TStoredRowSource ReadArrestees(TdtmUCR& ucr, const QDate& from, const QDate& to) {
    // The module's query carries the period; its rows are read by a
    // forward-only statement of their own, never buffered.
    TQmMSQuery& query = *ucr.qryArrValidationRpt();
    const QVariantMap period = {{QStringLiteral("StartDate"), from},
                                {QStringLiteral("EndDate"), to}};
    for (auto it = period.begin(); it != period.end(); ++it)
        query.ParamByName(it.key()).Value = it.value();
    return ArresteesByPerson(StoredRowStream(query.Connection(), query.SQL(), period));
}

TStoredRowSource ArresteesByPerson(TStoredRowSource source) {
    // The returned source holds one person's rows at a time: it collects rows until kvroid
    // changes, then sorts and visits them.
    return [source = std::move(source)](const TStoredRowVisitor& visit) {
        // Within a person the query gives no order; charges of one arrest stay together.
        using TKey = std::tuple<QDateTime, QString, QString>;
        const auto key = [](const TStoredRow& row) {
            return TKey(row.DateTime(QStringLiteral("ARR_DATE")),
                        row.Text(QStringLiteral("ARRESTNO")), row.Text(QStringLiteral("UCR")));
        };
        std::vector<std::pair<TKey, TStoredRow>> rows;  // of one person
        QString person;
        // Calling flush on an empty buffer does nothing, so a source with no rows visits nothing.
        const auto flush = [&] {
            std::stable_sort(rows.begin(), rows.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [rowKey, row] : rows) visit(row);
            rows.clear();
        };
        source([&](const TStoredRow& row) {
            const QString kvroid = row.Text(QStringLiteral("kvroid"));
            // A person's rows must be adjacent in the source. A kvroid that appears again later
            // forms a second, separately sorted batch.
            if (!rows.empty() && kvroid != person) flush();
            person = kvroid;
            // The key is computed once per row and stored beside it, so the sort does not read the
            // fields again.
            rows.emplace_back(key(row), row);
        });
        // The last person's rows are still buffered when the source ends.
        flush();
    };
}
