/*
 * Defines the list and delete commands for stored reports, which read and delete through dtmUCR
 * once the UCR modules are open.
 */
#include "ReportCommands.h"

#include "BatchCommandLine.h"
#include "data_access/QmMSAccess.h"
#include "ucr_data/dmUCR.h"

namespace {

const QString kReport = QStringLiteral("report");

QString IsoDate(const TQmMSQuery& reports, const QString& field) {
    // Keeps only the date part, in yyyy-MM-dd ISO form; any time of day is dropped.
    return reports.FieldByName(field).AsDateTime().date().toString(Qt::ISODate);
}

// Report number, report type, agency ("ALL" for all agencies), date from
// and date to, tab-separated.
QString ReportLine(const TQmMSQuery& reports, const QString& agencyText) {
    // The number and type are trimmed of surrounding spaces before the fields are joined.
    return QStringList{reports.FieldByName(QStringLiteral("UcrReportNo")).AsString().trimmed(),
                       reports.FieldByName(QStringLiteral("ReportType")).AsString().trimmed(),
                       agencyText, IsoDate(reports, QStringLiteral("DateFrom")),
                       IsoDate(reports, QStringLiteral("DateTo"))}
        .join(u'\t');
}

// Writes one line per row to standard output and flushes once at the end.
EBatchExit RunList(const TBatchCommandLine&) {
    TQmMSQuery& reports = *dtmUCR->tblUCR();
    // Walks the report table from its first row to the end, reading the agency text for the
    // current row at each step.
    for (reports.First(); !reports.Eof(); reports.Next())
        QmStdOut() << ReportLine(reports, dtmUCR->tblUCRAgencyGetText()) << '\n';
    QmStdOut() << Qt::flush;
    return EBatchExit::Done;
}

QString ReportNo(const TBatchCommandLine& line) {
    return line.RequiredValue(kReport, QStringLiteral("NO"));
}

EBatchExit RunDelete(const TBatchCommandLine& line) {
    const QString reportNo = ReportNo(line);
    // The outcome is what the delete itself removed: of two deletes at
    // once, one finds the report gone.
    if (!dtmUCR->DeleteReport(reportNo))
        throw EBatchError(EBatchExit::Failed, QStringLiteral("Report %1 not found.").arg(reportNo));
    QmStdErr() << "Report " << reportNo << " deleted." << Qt::endl;
    return EBatchExit::Done;
}

}  // namespace

// Has no options and no check; main skips Check when it is empty.
TBatchCommand ListCommand() {
    return {
        QStringLiteral("list"),
        QStringLiteral("list"),
        QStringLiteral("Lists the stored reports, one a line: report number, report type, agency, "
                       "date from, date to (tab-separated)."),
        {},
        EBatchAccess::Reports,
        {},
        RunList};
}

// The check lambda discards the number, so a missing --report is reported before sign-in.
TBatchCommand DeleteCommand() {
    return {QStringLiteral("delete"),
            QStringLiteral("delete --report NO"),
            QStringLiteral("Deletes a stored report with all its lines and messages."),
            {{kReport, QStringLiteral("The report number."), QStringLiteral("NO")}},
            EBatchAccess::Full,
            [](const TBatchCommandLine& line) { ReportNo(line); },
            RunDelete};
}
