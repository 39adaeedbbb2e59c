// TfrmUcrRunProgress: the progress window of a submission run: a gauge
// over a panel with the progress text and a Cancel button. It shows the
// run's progress (IOffenseRunProgress); the Cancel button and the close
// box ask the run to stop.
//
// The window is modal to the main window (its parent) while it shows,
// and one run of any window goes at a time.
//
// Progress is throttled: the visible controls are updated and pending
// events handled at most every FlushIntervalMs() milliseconds, and always
// when a pass begins, on its first and on its last row. A run and each
// pass start with an empty panel and gauge. User-interface thread only.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include "offense_summary/OffenseSubmissionRun.h"
#include "shell/utThemeSupport.h"

class EQmError;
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
// "Verify selected information: ..." for the dialog's choices, followed by
// one line for each of county, primary area and secondary area that is
// chosen ("County: LEON", the agency's name of the area level, ": ", the
// area code).
QString SelectionText(const TfrmDateRange& dialog);
// Asks SelectionText with OK and Cancel; true for OK.
bool ConfirmSelection(const TfrmDateRange& dialog);

class TfrmUcrRunProgress : public TOrvThemeForm<QWidget>, public IOffenseRunProgress {
    Q_OBJECT
public:
    // A window ClientWidth wide and ClientHeight() high, captioned Caption;
    // PanelFrame: the frame style of the panel; CancelHeight: the Cancel
    // button's height.
    TfrmUcrRunProgress(QWidget* parent, const QString& caption, int clientWidth, int panelFrame,
                       int cancelHeight = 23);
    ~TfrmUcrRunProgress() override {
        if (FRunGoing == this) FRunGoing = nullptr;
    }

    // True while a run of this window is going.
    bool IsRunning() const { return FRunning; }
    // True while a run of any progress window is going.
    static bool AnyRunGoing() { return FRunGoing != nullptr; }
    // Asks the going run to stop, as the Cancel button does, without the
    // message that nothing was stored; runEnded follows when it has ended.
    void CancelRun();
    // The cancel request as it stands, without handling pending events.
    bool IsCancelRequested() const { return FCancelRequested; }

    // IOffenseRunProgress. An empty pass caption keeps the current one.
    // The gauge shows the whole run (RunProgressPermille) while a pass of
    // the run goes, and the step alone outside the passes.
    void BeginPass(const QString& caption, int maximum, bool show, TRunPass pass) override;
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

signals:
    // A run of this window has ended, whatever its outcome.
    void runEnded();

public slots:
    // Cancel button: requests cancellation.
    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Shows the window at once when the run starts, before its first read:
    // "Selecting the records of the period..." and an empty gauge.
    void ShowStarting();
    // Starts a run: false while one of any window is going. Resets caption, panel text
    // and gauge. The run ends with EndRun, which emits runEnded.
    bool BeginRun();
    void EndRun();
    // Tells the user that the run named ReportName was cancelled and
    // nothing was stored (not after CancelRun).
    void ReportCancelled(const QString& reportName);
    // Tells the user that the run named ReportName failed with E and nothing
    // was stored: a lost server connection asks for the run again once the
    // server is back, any other problem to be corrected first.
    void ReportFailed(const QString& reportName, const EQmError& e);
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
    // Empty panel, gauge at the start of Pass (of Maximum rows); the next
    // step is shown at once.
    void ResetProgress(int maximum, TRunPass pass = {});
    // The gauge's value at row Position of the pass.
    int GaugeValue(int position) const;
    // Paints the shown window at once, after the window system exposed it.
    void PaintNow();
    // Sizes the Cancel button and the panel for the font; keeps the text
    // clear of the button.
    void FitPanel();
    void PlaceCancel();
    // Widens the window (never narrows it) until the panel text is whole,
    // as far as the screen allows.
    void WidenForText();

    static const TfrmUcrRunProgress* FRunGoing;  // the window whose run is going
    QString FCaption;                            // the designed caption
    int FCancelHeight;
    bool FRunning = false;
    bool FCancelRequested = false;
    bool FQuietCancel = false;
    bool FFlushNext = true;
    QString FPendingText;
    int FPendingPosition = 0;
    TRunPass FPass;
    int FPassMaximum = 0;
    QElapsedTimer FSinceFlush;
};
