// TArrestSubmissionRun: one arrest submission, from the dialog's choices to
// the stored report. Free of widgets; the progress window and the batch
// tool drive it through IOffenseRunProgress, as they drive the offense run.
//
// Pass 1 reads the arrests with a reporting agency in report order and
// counts each arrestee once under its most serious charge: once per person
// and arrest date (regular report) or once per jail booking (jail-book
// report). Pass 2 logs every arrest without a reporting agency. The totals
// follow. Everything is counted in memory; a completed run writes the
// header, the lines and the messages in one transaction. A cancelled run,
// one that selected nothing, and one that meets a database error write
// nothing.
#pragma once

#include <QString>

#include "offense_summary/OffenseSubmissionRun.h"

class TdtmUCR;
struct TUcrHeaderChoices;

enum class EArrestReportKind {
    Regular,   // one arrestee per person and arrest date
    JailBook,  // one arrestee per jail booking number
};

// Row counts of the two passes.
struct TArrestPassCounters {
    int Reported = 0;  // arrests selected by pass 1
    int NoAgency = 0;  // arrests without a reporting agency
    // "N Arrest Reports Processed." and "N did not indicate Reporting
    // Agency.", each ending with a line feed.
    QString Text() const;
};

struct TArrestRunResult {
    EOffenseRunOutcome Outcome = EOffenseRunOutcome::NothingSelected;
    QString ReportNo;  // Completed only
    TArrestPassCounters Counters;
    int MessageCount = 0;
};

class TArrestSubmissionRun {
public:
    // Ucr must outlive the run.
    explicit TArrestSubmissionRun(TdtmUCR& ucr);

    // Runs one arrest submission of Kind for Choices (its KindText is set
    // here). Cancel requests are honoured between records and up to the
    // commit. Database errors, and report lines that cannot be created from
    // the state configuration, throw EQmError saying why; nothing is stored
    // then.
    TArrestRunResult Run(const TUcrHeaderChoices& choices, EArrestReportKind kind,
                         IOffenseRunProgress& progress);

private:
    TdtmUCR& FUcr;
};
