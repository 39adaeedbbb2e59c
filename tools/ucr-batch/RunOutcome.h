// The output of a submission run command: the new report number on
// standard output; the pass counters, the message count and what became of
// a late Ctrl-C on standard error; and the exit status.
#pragma once

#include "BatchConsole.h"
#include "offense_summary/OffenseSubmissionRun.h"

QString MessageCountText(int count);

// Result: a run's result with Outcome, ReportNo, Counters (with Text())
// and MessageCount. LateCancel: Ctrl-C was pressed after the run's last
// chance to honour it. Records and Choices: what the run looked for.
template <typename Result>
EBatchExit ReportRunOutcome(const Result& result, bool lateCancel, ESelectedRecords records,
                            const TUcrHeaderChoices& choices) {
    switch (result.Outcome) {
        case EOffenseRunOutcome::Completed:
            QmStdOut() << result.ReportNo << Qt::endl;
            QmStdErr() << result.Counters.Text() << MessageCountText(result.MessageCount)
                       << Qt::endl;
            if (lateCancel) {
                QmStdErr() << "Ctrl-C came after the report was stored; report " << result.ReportNo
                           << " was stored and kept." << Qt::endl;
            }
            return EBatchExit::Done;
        case EOffenseRunOutcome::NothingSelected:
            QmStdErr() << result.Counters.Text() << NoReportGeneratedText(records, choices)
                       << Qt::endl;
            return EBatchExit::NothingSelected;
        case EOffenseRunOutcome::Cancelled:
            break;
    }
    QmStdErr() << "Cancelled; nothing was stored." << Qt::endl;
    return EBatchExit::Failed;
}
