// TfrmUcrOffenseReport: progress window of the offense runs. Created
// hidden at start-up (owned by the main window) and reused for every run.
//
// DoOffenseReport asks for the agency and period, runs one offense
// submission (TOffenseSubmissionRun) and tells the user the outcome;
// DoOffValidation does the same for the validation listing of a category
// (TOffenseValidationRun). While
// the run works the window shows its progress (IOffenseRunProgress); the
// Cancel button and the close box ask the run to stop.
//
// Progress is throttled: the visible controls are updated and pending
// events handled at most every FlushIntervalMs() milliseconds, and always
// when a pass begins and on its last row. User-interface thread only.
#pragma once

#include <QString>

#include "offense_summary/OffenseSubmissionRun.h"
#include "offense_summary/OffenseValidationRun.h"
#include "shell/fmUcrRunProgress.h"

class TfrmUcrOffenseReport : public TfrmUcrRunProgress {
    Q_OBJECT
public:
    explicit TfrmUcrOffenseReport(QWidget* parent = nullptr);

    // One offense submission from the dialog to the final message. Does
    // nothing while a run of this window is going.
    void DoOffenseReport();
    // One validation listing of category SType (the main window's category
    // texts) from the dialog to the final message. Does nothing while a run
    // of this window is going.
    void DoOffValidation(const QString& sType);

    static constexpr int ClientWidth() { return 533; }

private:
    // Asks for the agency, period and confirmation, then runs Run for the
    // dialog's choices under the hourglass with the data-aware controls
    // suspended, and hides the window afterwards. On EQmError shows that
    // the report named ReportName was not created. Returns whether Run
    // returned (the controls are then still suspended by Controls).
    template <typename Run>
    bool RunFromDialog(const QString& reportName, Run run);
    // The final message of the run of ReportName that ended without an error.
    void ReportOutcome(const QString& reportName, const TOffenseRunResult& result);
    void ReportOutcome(const QString& reportName, const TValidationRunResult& result);
};

extern TfrmUcrOffenseReport* frmUcrOffenseReport;
