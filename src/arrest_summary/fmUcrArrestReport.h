// TfrmUcrArrestReport: progress window of the arrest runs. Created hidden
// at start-up (owned by the main window) and reused for every run.
//
// DoArrestReport and DoArrestReportJailBook ask for the agency and period,
// run one arrest submission (TArrestSubmissionRun) and tell the user the
// outcome.
#pragma once

#include "arrest_summary/ArrestSubmissionRun.h"
#include "shell/fmUcrRunProgress.h"

class TfrmUcrArrestReport : public TfrmUcrRunProgress {
    Q_OBJECT
public:
    explicit TfrmUcrArrestReport(QWidget* parent = nullptr);

    // One arrestee per person and arrest date.
    void DoArrestReport() { DoReport(EArrestReportKind::Regular); }
    // One arrestee per jail booking ("Using Jailbook #").
    void DoArrestReportJailBook() { DoReport(EArrestReportKind::JailBook); }

    static constexpr int ClientWidth() { return 492; }

private:
    // From the dialog to the final message. Does nothing while a run of
    // this window is going.
    void DoReport(EArrestReportKind kind);
    void ReportOutcome(const TArrestRunResult& result);
};

extern TfrmUcrArrestReport* frmUcrArrestReport;
