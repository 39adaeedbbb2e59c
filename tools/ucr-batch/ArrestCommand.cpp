/*
 * Defines the arrest command: the selection options plus --jailbook, full access, a check that
 * parses the selection before sign-in and discards it, and a run that submits arrests under
 * console progress and maps the result to an exit status through ReportRunOutcome.
 */
#include "ArrestCommand.h"

#include "BatchChoices.h"
#include "BatchCommandLine.h"
#include "ConsoleProgress.h"
#include "RunOutcome.h"
#include "arrest_summary/ArrestSubmissionRun.h"

namespace {

const QString kJailBook = QStringLiteral("jailbook");

EBatchExit RunArrest(const TBatchCommandLine& line) {
    TUcrHeaderChoices choices = SelectionChoices(line);
    // Only the run looks up the agency name, since that reads the agency table; an unknown
    // --agency is still a usage error here.
    SetAgencyName(choices);
    const EArrestReportKind kind = line.IsSet(kJailBook) ? EArrestReportKind::JailBook : EArrestReportKind::Regular;
    TArrestRunResult result;
    bool lateCancel = false;
    {
        TConsoleProgress progress;
        result = TArrestSubmissionRun(*dtmUCR).Run(choices, kind, progress);
        // Read before the progress object is destroyed at the end of the block, so a cancel noted
        // during the run reaches the outcome report.
        lateCancel = progress.CancelRequested();
    }
    return ReportRunOutcome(result, lateCancel, ESelectedRecords::Arrests, choices);
}

}  // namespace

TBatchCommand ArrestCommand() {
    return {QStringLiteral("arrest"),
            QStringLiteral("arrest (--from YYYY-MM-DD --to YYYY-MM-DD | --period PERIOD) [--agency ABBR] [--county NAME] "
                           "[--zone CODE] [--district CODE] [--jailbook]"),
            QStringLiteral("Runs an arrest submission (--jailbook: one arrestee per jail booking) and prints "
                           "the new report number."),
            SelectionOptions() +
                QList<QCommandLineOption>{QCommandLineOption(kJailBook, QStringLiteral("Count each jail booking once."))},
            EBatchAccess::Full, [](const TBatchCommandLine& line) { SelectionChoices(line); }, RunArrest};
}
