/*
 * Runs the offense submission and the validation listing from the progress window. Both entry
 * points pass a lambda to RunFromDialog. RunFromDialog takes the dialog's choices, suspends the
 * UCR data controls, runs under the busy cursor and hides the window. The result type then picks
 * the ReportOutcome overload that tells the user the outcome.
 */
#include "offense_summary/fmUcrOffenseReport.h"

#include <QCoreApplication>
#include <QFrame>
#include <QScopeGuard>

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "main_window/fmDateRange.h"
#include "main_window/fmUCRMain.h"
#include "ucr_data/dmUCR.h"

TfrmUcrOffenseReport* frmUcrOffenseReport = nullptr;

TfrmUcrOffenseReport::TfrmUcrOffenseReport(QWidget* parent)
    : TfrmUcrRunProgress(parent, QStringLiteral("Offense Report Progress"), ClientWidth(),
                         QFrame::Panel | QFrame::Raised, 25) {
    setObjectName(QStringLiteral("frmUcrOffenseReport"));
}

// --- The run -------------------------------------------------------------------

void TfrmUcrOffenseReport::DoOffenseReport() {
    RunFromDialog(QStringLiteral("Offense Submission Report"),
                  [this](const TUcrHeaderChoices& choices) {
                      return TOffenseSubmissionRun(*dtmUCR).Run(choices, *this);
                  });
}

void TfrmUcrOffenseReport::DoOffValidation(const QString& sType) {
    RunFromDialog(QStringLiteral("Offense Validation Report"),
                  [this, sType](const TUcrHeaderChoices& choices) {
                      return TOffenseValidationRun(*dtmUCR).Run(choices, sType, *this);
                  });
}

template <typename Run>
bool TfrmUcrOffenseReport::RunFromDialog(const QString& reportName, Run run) {
    // Once BeginRun succeeds, the guard below pairs it with EndRun on every return, including the
    // error path.
    if (!dtmUCR || !frmDateRange || !BeginRun()) return false;
    const auto endRun = qScopeGuard([this] { EndRun(); });
    if (frmDateRange->exec() != QDialog::Accepted) return false;
    if (!ConfirmSelection(*frmDateRange)) return false;

    TSuspendedUcrControls controls(*dtmUCR);
    // The type comes from what Run returns, which fixes at compile time which ReportOutcome
    // overload is called.
    decltype(run(TUcrHeaderChoices())) result;
    try {
        // Declared inside the try, so the window is hidden before either the failure message or
        // the outcome message appears.
        const auto hideWindow = qScopeGuard([this] { hide(); });
        TQmBusyCursor busy;
        // Seen at once: selecting a large period's records takes a while.
        ShowStarting();
        result = run(ChoicesFromDialog(*frmDateRange));
    } catch (const EQmError& e) {
        // The controls are resumed explicitly on error. A run that does not complete skips Resume
        // here.
        controls.Resume();
        ReportFailed(reportName, e);
        return false;
    }
    // The report list is to show the new report.
    if (result.Outcome == EOffenseRunOutcome::Completed) controls.Resume();
    ReportOutcome(reportName, result);
    return true;
}

void TfrmUcrOffenseReport::ReportOutcome(const QString& reportName,
                                         const TOffenseRunResult& result) {
    switch (result.Outcome) {
        case EOffenseRunOutcome::Cancelled:
            ReportCancelled(reportName);
            return;
        case EOffenseRunOutcome::NothingSelected:
            // The counters text is followed by the text saying that no report was generated for
            // the dialog's choices.
            ShowMessage(result.Counters.Text() +
                        NoReportGeneratedText(ESelectedRecords::Offenses,
                                              ChoicesFromDialog(*frmDateRange)));
            return;
        case EOffenseRunOutcome::Completed:
            break;
    }
    OfferFinalReport(result.ReportNo, result.Counters.Text());
}

void TfrmUcrOffenseReport::ReportOutcome(const QString& reportName,
                                         const TValidationRunResult& result) {
    // Only Cancelled and Completed get a message. Any other outcome ends the run silently.
    if (result.Outcome == EOffenseRunOutcome::Cancelled) ReportCancelled(reportName);
    if (result.Outcome == EOffenseRunOutcome::Completed)
        OfferFinalReport(result.ReportNo, result.Text());
}
