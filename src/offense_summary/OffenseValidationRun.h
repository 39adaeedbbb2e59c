// TOffenseValidationRun: one offense validation listing, from the dialog's
// choices and a category to the stored report. Free of widgets; the
// progress window and the batch tool drive it through IOffenseRunProgress.
//
// Pass 1 reads the offenses reported in the period and lists those of the
// category; pass 2 reads the offenses cleared in the period and lists their
// clearances. The report's header, entries (UCRVal) and messages are built
// in memory and written in one transaction when the run completes; a
// listing is stored even when both passes found nothing (its messages say
// so). A cancelled run and one that meets a database error write nothing.
#pragma once

#include <QString>

#include "offense_summary/OffenseSubmissionRun.h"

class TdtmUCR;
struct TUcrHeaderChoices;

struct TValidationRunResult {
    EOffenseRunOutcome Outcome = EOffenseRunOutcome::Cancelled;  // Completed or Cancelled
    QString ReportNo;        // the stored report (Completed only)
    int OffenseReports = 0;  // offenses reported in the period (unfounded ones included)
    int Clearances = 0;      // offenses cleared in the period that are marked cleared
    int EntryCount = 0;
    int MessageCount = 0;

    // "N Offense Reports Processed.", a line feed, "N Clearances Processed."
    // and a line feed.
    QString Text() const;
};

class TOffenseValidationRun {
public:
    // Ucr: the UCR module whose connections and configuration the run
    // uses; it must outlive the run.
    explicit TOffenseValidationRun(TdtmUCR& ucr);

    // Runs the listing of Category (one of OffenseValidation::Categories())
    // for Choices (its KindText is set here). Progress is asked for a cancel
    // request between the records and up to just before the commit.
    // Database errors, and an offense configuration that cannot be read or
    // is empty, throw EQmError saying why; nothing is stored then.
    TValidationRunResult Run(const TUcrHeaderChoices& choices, const QString& category,
                             IOffenseRunProgress& progress);

private:
    TdtmUCR& FUcr;
};
