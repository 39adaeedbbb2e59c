#include "OffenseCommand.h"

#include "BatchChoices.h"
#include "BatchCommandLine.h"
#include "ConsoleProgress.h"
#include "offense_summary/OffenseSubmissionRun.h"

namespace {

QString MessageCountText(int count) {
    return count == 1 ? QStringLiteral("1 message stored with the report.")
                      : QStringLiteral("%1 messages stored with the report.").arg(count);
}

// LateCancel: Ctrl-C was pressed after the run's last chance to honour it.
EBatchExit ReportOutcome(const TOffenseRunResult& result, bool lateCancel) {
    switch (result.Outcome) {
        case EOffenseRunOutcome::Completed:
            QmStdOut() << result.ReportNo << Qt::endl;
            QmStdErr() << result.Counters.Text() << MessageCountText(result.MessageCount) << Qt::endl;
            if (lateCancel) {
                QmStdErr() << "Ctrl-C came after the report was stored; report " << result.ReportNo
                           << " was stored and kept." << Qt::endl;
            }
            return EBatchExit::Done;
        case EOffenseRunOutcome::NothingSelected:
            QmStdErr() << result.Counters.Text() << "No Report Generated." << Qt::endl;
            return EBatchExit::NothingSelected;
        case EOffenseRunOutcome::Cancelled:
            break;
    }
    QmStdErr() << "Cancelled; nothing was stored." << Qt::endl;
    return EBatchExit::Failed;
}

EBatchExit RunOffense(const TBatchCommandLine& line) {
    TUcrHeaderChoices choices = SelectionChoices(line);
    SetAgencyName(choices);
    TOffenseRunResult result;
    bool lateCancel = false;
    {
        TConsoleProgress progress;
        TOffenseSubmissionRun run(*dtmUCR);
        result = run.Run(choices, progress);
        lateCancel = progress.CancelRequested();
    }
    return ReportOutcome(result, lateCancel);
}

}  // namespace

TBatchCommand OffenseCommand() {
    return {QStringLiteral("offense"),
            QStringLiteral("offense --from YYYY-MM-DD --to YYYY-MM-DD [--agency ABBR] [--county NAME] "
                           "[--zone CODE] [--district CODE]"),
            QStringLiteral("Runs an offense submission and prints the new report number."),
            SelectionOptions(), EBatchAccess::Full,
            [](const TBatchCommandLine& line) { SelectionChoices(line); }, RunOffense};
}
