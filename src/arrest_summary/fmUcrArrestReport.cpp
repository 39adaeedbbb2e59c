/*
 * Runs one arrest submission from the date-range dialog to the closing message. DoReport claims
 * this progress window with BeginRun, asks for the agency and period, and holds a
 * TSuspendedUcrControls over the UCR data module while TArrestSubmissionRun works with this window
 * as its progress target. ReportOutcome then turns the run's outcome into a message or the offer
 * of the finished report.
 */
#include "arrest_summary/fmUcrArrestReport.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>
#include <QScopeGuard>

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "main_window/fmDateRange.h"
#include "main_window/fmUCRMain.h"
#include "ucr_data/dmUCR.h"

TfrmUcrArrestReport* frmUcrArrestReport = nullptr;

TfrmUcrArrestReport::TfrmUcrArrestReport(QWidget* parent)
    : TfrmUcrRunProgress(parent, QStringLiteral("Arrest Report Progress"), ClientWidth(),
                         QFrame::Panel | QFrame::Sunken) {
    setObjectName(QStringLiteral("frmUcrArrestReport"));
}

void TfrmUcrArrestReport::DoReport(EArrestReportKind kind) {
    // The guard below is set up only after BeginRun succeeds, so EndRun is called once for each
    // run that actually began and never for one that was refused.
    if (!dtmUCR || !frmDateRange || !BeginRun()) return;
    // Ends the run on every way out of DoReport: a cancelled dialog, a refused selection, a caught
    // error or normal completion.
    const auto endRun = qScopeGuard([this] { EndRun(); });
    if (frmDateRange->exec() != QDialog::Accepted) return;
    if (!ConfirmSelection(*frmDateRange)) return;

    TSuspendedUcrControls controls(*dtmUCR);
    TArrestRunResult result;
    try {
        // Hides the progress window when the try block is left, whether normally or by an
        // exception, so no message below appears over it.
        const auto hideWindow = qScopeGuard([this] { hide(); });
        TQmBusyCursor busy;
        // Seen at once: selecting a large period's records takes a while.
        ShowStarting();
        result = TArrestSubmissionRun(*dtmUCR).Run(ChoicesFromDialog(*frmDateRange), kind, *this);
    } catch (const EQmError& e) {
        // The controls are resumed before the failure message is shown, and again on the normal
        // path below; each path resumes them before telling the user anything.
        controls.Resume();
        ReportFailed(QStringLiteral("Arrest Submission Report"), e);
        return;
    }
    controls.Resume();
    ReportOutcome(result);
}

void TfrmUcrArrestReport::ReportOutcome(const TArrestRunResult& result) {
    switch (result.Outcome) {
        case EOffenseRunOutcome::Cancelled:
            ReportCancelled(QStringLiteral("Arrest Submission Report"));
            return;
        case EOffenseRunOutcome::NothingSelected:
            ShowMessage(
                result.Counters.Text() +
                NoReportGeneratedText(ESelectedRecords::Arrests, ChoicesFromDialog(*frmDateRange)));
            return;
        case EOffenseRunOutcome::Completed:
            break;
    }
    // Only Completed reaches this point; the report number and the counters' text go to the offer
    // of the final report.
    OfferFinalReport(result.ReportNo, result.Counters.Text());
}
