// TfrmUcrRunProgress: the progress window of a submission run: a gauge
// over a panel with the progress text and a Cancel button. It shows the
// run's progress (IOffenseRunProgress); the Cancel button and the close
// box ask the run to stop.
//
// Progress is throttled: the visible controls are updated and pending
// events handled at most every FlushIntervalMs() milliseconds, and always
// when a pass begins and on its last row. User-interface thread only.
#pragma once

#include "offense_summary/OffenseSubmissionRun.h"
#include "shell/utThemeSupport.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class TdtmUCR;
class TfrmDateRange;

// Suspends the data-aware controls of the UCR store for its lifetime;
// Resume ends the suspension early. Resumes exactly once.
class TSuspendedUcrControls {
public:
    explicit TSuspendedUcrControls(TdtmUCR& ucr);
    ~TSuspendedUcrControls() { Resume(); }
    TSuspendedUcrControls(const TSuspendedUcrControls&) = delete;
    TSuspendedUcrControls& operator=(const TSuspendedUcrControls&) = delete;
    void Resume();

private:
    TdtmUCR& FUcr;
    bool FSuspended = true;
};

// The dialog's choices as header choices; the run sets the kind text.
TUcrHeaderChoices ChoicesFromDialog(const TfrmDateRange& dialog);
// Asks "Verify selected information: ..." with OK and Cancel; true for OK.
bool ConfirmSelection(const TfrmDateRange& dialog);

class TfrmUcrRunProgress : public TOrvThemeForm<QWidget>, public IOffenseRunProgress {
    Q_OBJECT
public:
    // A window ClientWidth wide and ClientHeight() high, captioned Caption;
    // PanelFrame: the frame style of the panel; CancelHeight: the Cancel
    // button's height.
    TfrmUcrRunProgress(QWidget* parent, const QString& caption, int clientWidth, int panelFrame,
                       int cancelHeight = 23);

    // True while a run of this window is going.
    bool IsRunning() const { return FRunning; }
    // The cancel request as it stands, without handling pending events.
    bool IsCancelRequested() const { return FCancelRequested; }

    // IOffenseRunProgress. An empty pass caption keeps the current one.
    void BeginPass(const QString& caption, int maximum, bool show) override;
    void Step(const QString& panelText, int position) override;
    void SetPanelText(const QString& text) override;
    bool CancelRequested() override;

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

    // Starts a run: false while one is going. The run ends with EndRun.
    bool BeginRun();
    void EndRun() { FRunning = false; }
    // Shows the window non-modally, centred over the main window.
    void ShowCentred();
    // Shows the new report in the main window's list and asks Text followed
    // by "View Final Report?"; Yes prints it.
    void OfferFinalReport(const QString& reportNo, const QString& text);

private:
    // Close query: requests cancellation; the window may close.
    void FormCloseQuery(bool& canClose);
    // Shows "Canceling....", sets the cancel request and handles pending events.
    void RequestCancel();
    void Flush();
    bool FlushDue() const;

    bool FRunning = false;
    bool FCancelRequested = false;
    QString FPendingText;
    int FPendingPosition = 0;
    QElapsedTimer FSinceFlush;
};
