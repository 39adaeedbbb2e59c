/*
 * Defines two commands that paint pages into a PDF file. print renders a stored report on the
 * layout its type has, and arrestees renders the listing of arrests between the period's dates.
 * Each checks its options and the PDF target before sign-in and again when it runs, then passes
 * the layout to RbWritePdf.
 */
#include "PrintCommand.h"

#include "BatchChoices.h"
#include "BatchCommandLine.h"
#include "reports/ArresteeLayout.h"
#include "reports/PrintTexts.h"
#include "reports/PrintedReport.h"
#include "reports/ReportLayouts.h"

#include <QDir>

namespace {

const QString kReport = QStringLiteral("report");
const QString kPdf = QStringLiteral("pdf");

// The PDF file named on the command line; refused (before anything is
// read) when it names a folder, device, FIFO or socket.
QString PdfFile(const TBatchCommandLine& line) {
    // A relative FILE is resolved against the current directory.
    const QString file =
        QDir::current().absoluteFilePath(line.RequiredValue(kPdf, QStringLiteral("FILE")));
    RbCheckPdfFile(file);
    return file;
}

// Runs before the session opens, so a bad option or PDF target fails before any sign-in.
void CheckPrint(const TBatchCommandLine& line) {
    line.RequiredValue(kReport, QStringLiteral("NO"));
    PdfFile(line);
}

void CheckArrestees(const TBatchCommandLine& line) {
    SelectedPeriod(line);
    PdfFile(line);
}

void Written(const QString& what, const QString& file) {
    QmStdErr() << what << " printed to " << QDir::toNativeSeparators(file) << "." << Qt::endl;
}

EBatchExit RunPrint(const TBatchCommandLine& line) {
    const QString reportNo = line.RequiredValue(kReport, QStringLiteral("NO"));
    const QString file = PdfFile(line);
    const std::optional<TPrintedReport> report = ReadPrintedReport(*dtmUCR, reportNo);
    if (!report) throw EBatchError(EBatchExit::Failed, QStringLiteral("Report %1 not found.").arg(reportNo));
    // A report whose type has no printed layout yields none. The error is raised before RbWritePdf
    // is called, so nothing is written.
    const std::optional<TRbLayout> layout = StoredReportLayout(*report, PrimaryAgencyTitle());
    if (!layout) {
        throw EBatchError(EBatchExit::Failed,
                          QStringLiteral("Reports of type \"%1\" have no printed layout; nothing was written.")
                              .arg(report->Header.ReportType));
    }
    RbWritePdf(*layout, file, layout->Name);
    Written(QStringLiteral("Report ") + reportNo, file);
    return EBatchExit::Done;
}

EBatchExit RunArrestees(const TBatchCommandLine& line) {
    const TBatchPeriod period = SelectedPeriod(line);
    const QString file = PdfFile(line);
    // The listing takes the arrests between the two dates, the printed range text and the current
    // time.
    const TRbLayout layout =
        ArresteeLayout(ReadArrestees(*dtmUCR, period.From, period.To),
                       PrintedDate(period.From) + QStringLiteral(" to ") + PrintedDate(period.To),
                       QDateTime::currentDateTime());
    RbWritePdf(layout, file, layout.Name);
    Written(QStringLiteral("The arrestee listing"), file);
    return EBatchExit::Done;
}

}  // namespace

TBatchCommand PrintCommand() {
    // The final true marks a command that paints pages, which main uses to start a GUI application
    // on the offscreen platform.
    return {QStringLiteral("print"), QStringLiteral("print --report NO --pdf FILE"),
            QStringLiteral("Renders a stored report on its printed layout into a PDF file (replaced when it "
                           "exists)."),
            {{kReport, QStringLiteral("The report number."), QStringLiteral("NO")},
             {kPdf, QStringLiteral("The PDF file to write."), QStringLiteral("FILE")}},
            EBatchAccess::Reports, CheckPrint, RunPrint, true};
}

// arrestees takes the period options plus --pdf, and it too is a painting command.
TBatchCommand ArresteesCommand() {
    return {QStringLiteral("arrestees"), QStringLiteral("arrestees (--from YYYY-MM-DD --to YYYY-MM-DD | --period PERIOD) --pdf FILE"),
            QStringLiteral("Renders the arrestee listing of the arrests in a period into a PDF file."),
            PeriodOptions() + QList<QCommandLineOption>{{kPdf, QStringLiteral("The PDF file to write."),
                                                         QStringLiteral("FILE")}},
            EBatchAccess::Reports, CheckArrestees, RunArrestees, true};
}
