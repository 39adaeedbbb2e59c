/*
 * Defines the offense command. It runs an offense submission over the command line's selection
 * with console progress and reports the result through ReportRunOutcome.
 */
#include "OffenseCommand.h"

#include "BatchChoices.h"
#include "BatchCommandLine.h"
#include "ConsoleProgress.h"
#include "RunOutcome.h"
#include "offense_summary/OffenseSubmissionRun.h"

namespace {

EBatchExit RunOffense(const TBatchCommandLine& line) {
    TUcrHeaderChoices choices = SelectionChoices(line);
    SetAgencyName(choices);
    TOffenseRunResult result;
    bool lateCancel = false;
    {
        // The progress lives only in this block. Its destructor clears the bar and restores
        // default Ctrl-C handling before the outcome is printed, and the cancel flag is read while
        // it still exists.
        TConsoleProgress progress;
        TOffenseSubmissionRun run(*dtmUCR);
        result = run.Run(choices, progress);
        lateCancel = progress.CancelRequested();
    }
    return ReportRunOutcome(result, lateCancel, ESelectedRecords::Offenses, choices);
}

}  // namespace

// Uses the singular for one; otherwise, for example, 3 gives "3 messages stored with the report."
QString MessageCountText(int count) {
    return count == 1 ? QStringLiteral("1 message stored with the report.")
                      : QStringLiteral("%1 messages stored with the report.").arg(count);
}

TBatchCommand OffenseCommand() {
    return {QStringLiteral("offense"),
            QStringLiteral("offense (--from YYYY-MM-DD --to YYYY-MM-DD | --period PERIOD) [--agency ABBR] [--county NAME] "
                           "[--zone CODE] [--district CODE]"),
            QStringLiteral("Runs an offense submission and prints the new report number."),
            SelectionOptions(), EBatchAccess::Full,
            [](const TBatchCommandLine& line) { SelectionChoices(line); }, RunOffense};
}
