#include "PrintCommand.h"

#include "BatchCommandLine.h"
#include "reports/PrintedReport.h"
#include "reports/ReportLayouts.h"

#include <QDir>

namespace {

const QString kReport = QStringLiteral("report");
const QString kPdf = QStringLiteral("pdf");

void CheckPrint(const TBatchCommandLine& line) {
    line.RequiredValue(kReport, QStringLiteral("NO"));
    line.RequiredValue(kPdf, QStringLiteral("FILE"));
}

EBatchExit RunPrint(const TBatchCommandLine& line) {
    const QString reportNo = line.RequiredValue(kReport, QStringLiteral("NO"));
    const QString file = QDir::current().absoluteFilePath(line.RequiredValue(kPdf, QStringLiteral("FILE")));
    const std::optional<TPrintedReport> report = ReadPrintedReport(*dtmUCR, reportNo);
    if (!report) throw EBatchError(EBatchExit::Failed, QStringLiteral("Report %1 not found.").arg(reportNo));
    const std::optional<TRbLayout> layout = StoredReportLayout(*report, PrimaryAgencyTitle());
    if (!layout) {
        throw EBatchError(EBatchExit::Failed,
                          QStringLiteral("Reports of type \"%1\" have no printed layout; nothing was written.")
                              .arg(report->Header.ReportType));
    }
    RbWritePdf(*layout, file, layout->Name);
    QmStdErr() << "Report " << reportNo << " printed to " << QDir::toNativeSeparators(file) << "." << Qt::endl;
    return EBatchExit::Done;
}

}  // namespace

TBatchCommand PrintCommand() {
    return {QStringLiteral("print"), QStringLiteral("print --report NO --pdf FILE"),
            QStringLiteral("Renders a stored report on its printed layout into a PDF file (replaced when it "
                           "exists)."),
            {{kReport, QStringLiteral("The report number."), QStringLiteral("NO")},
             {kPdf, QStringLiteral("The PDF file to write."), QStringLiteral("FILE")}},
            EBatchAccess::Reports, CheckPrint, RunPrint, true};
}
