/*
 * Defines the export command. It checks that a stored report exists, is a submission report and
 * has every fact the export needs, then has the FDLE CSV reporter write its files into the folder.
 */
#include "ExportCommand.h"

#include <QDir>

#include "BatchCommandLine.h"
#include "export/FDLECSVReporter.h"
#include "ucr_data/dmUCR.h"

namespace {

const QString kReport = QStringLiteral("report");
const QString kFolder = QStringLiteral("folder");

// Runs before the session opens, so a missing --report or --folder is a usage error before any
// sign-in.
void CheckExport(const TBatchCommandLine& line) {
    line.RequiredValue(kReport, QStringLiteral("NO"));
    line.RequiredValue(kFolder, QStringLiteral("DIR"));
}

// The checks of the desktop program's export command, without its questions:
// an existing export in the folder is replaced.
EBatchExit RunExport(const TBatchCommandLine& line) {
    const QString reportNo = line.RequiredValue(kReport, QStringLiteral("NO"));
    // A relative folder is resolved against the current directory, so the messages name an
    // absolute path.
    const QString folder = QDir(line.RequiredValue(kFolder, QStringLiteral("DIR"))).absolutePath();
    const std::optional<TUcrHeader> report = dtmUCR->ReadReportHeader(reportNo);
    if (!report)
        throw EBatchError(EBatchExit::Failed, QStringLiteral("Report %1 not found.").arg(reportNo));
    if (!IsSubmissionReport(report->ReportType))
        throw EBatchError(EBatchExit::Failed, NotSubmissionReportText());
    const QStringList missing = MissingExportFacts(*report, ModuleReportFacts(*report));
    if (!missing.isEmpty()) throw EBatchError(EBatchExit::Failed, MissingExportFactsText(missing));
    // Handed to the reporter to print the waiting notice on standard error; nothing is asked of
    // the user.
    const auto waiting = [&folder] {
        QmStdErr() << "Another export into the folder " << QDir::toNativeSeparators(folder)
                   << " is in progress; waiting for it to finish." << Qt::endl;
    };
    // The same ModuleReportFacts function that fed the check above is passed to the reporter, so
    // both work from the same facts.
    NewFDLECSVReporter(folder, *dtmUCR, reportNo, ModuleReportFacts, waiting)
        ->GenerateReport(report->ReportType);
    QmStdErr() << "Export complete." << Qt::endl;
    return EBatchExit::Done;
}

}  // namespace

TBatchCommand ExportCommand() {
    return {QStringLiteral("export"),
            QStringLiteral("export --report NO --folder DIR"),
            QStringLiteral(
                "Writes the FDLE submission files of a stored submission report into an existing "
                "folder, replacing an earlier export there."),
            {{kReport, QStringLiteral("The report number."), QStringLiteral("NO")},
             {kFolder, QStringLiteral("The folder to write the files in."), QStringLiteral("DIR")}},
            EBatchAccess::Submission,
            CheckExport,
            RunExport};
}
