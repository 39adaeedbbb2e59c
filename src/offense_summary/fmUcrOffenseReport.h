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

#include "offense_summary/OffenseSubmissionRun.h"
#include "offense_summary/OffenseValidationRun.h"
#include "shell/utThemeSupport.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;

class TfrmUcrOffenseReport : public TOrvThemeForm<QWidget>, public IOffenseRunProgress {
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

    // True while DoOffenseReport or DoOffValidation runs.
    bool IsRunning() const { return FRunning; }
    // The cancel request as it stands, without handling pending events.
    bool IsCancelRequested() const { return FCancelRequested; }

    // IOffenseRunProgress.
    void BeginPass(const QString& caption, int maximum, bool show) override;
    void Step(const QString& panelText, int position) override;
    void SetPanelText(const QString& text) override;
    bool CancelRequested() override;

    static constexpr int ClientWidth() { return 533; }
    static constexpr int ClientHeight() { return 42; }
    static constexpr int PanelHeight() { return 32; }
    static constexpr int FlushIntervalMs() { return 50; }

    // Designed controls, owned by the form.
    QProgressBar* Gauge1 = nullptr;
    QLabel* pnlDesc = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    // Cancel button: requests cancellation.
    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Close query: requests cancellation; the window may close.
    void FormCloseQuery(bool& canClose);
    // Shows "Canceling....", sets the cancel request and handles pending events.
    void RequestCancel();

    // Asks for the agency, period and confirmation, then runs Run for the
    // dialog's choices under the hourglass with the data-aware controls
    // suspended, and hides the window afterwards. On EQmError shows that
    // the report named ReportName was not created. Returns whether Run
    // returned (the controls are then still suspended by Controls).
    template <typename Run>
    bool RunFromDialog(const QString& reportName, Run run);
    // The final message of a run that ended without an error.
    void ReportOutcome(const TOffenseRunResult& result);
    void ReportOutcome(const TValidationRunResult& result);
    // Shows the new report in the main window's list and asks Text followed
    // by "View Final Report?"; Yes prints it.
    void OfferFinalReport(const QString& reportNo, const QString& text);
    // Shows the window non-modally, centred over the main window.
    void ShowCentred();
    // Puts the latest panel text and gauge position on screen and handles
    // pending events; restarts the throttle interval.
    void Flush();
    bool FlushDue() const;

    bool FRunning = false;
    bool FCancelRequested = false;
    QString FPendingText;
    int FPendingPosition = 0;
    QElapsedTimer FSinceFlush;
};

extern TfrmUcrOffenseReport* frmUcrOffenseReport;
