// TfrmErrorReport: the error dialog of an error report. Shows the error,
// the report log behind "Details", the choices to send the report and to
// attach a screenshot (both ticked), a box for the steps that led to the
// error, and closes itself after 30 seconds unless the user starts to use
// it. "Terminate Program" is offered from the second error of a run on.
#pragma once

#include "shell/QmErrorReporter.h"
#include "shell/utThemeSupport.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TfrmErrorReport : public TOrvThemeForm<QDialog> {
    Q_OBJECT
public:
    explicit TfrmErrorReport(const TQmErrorDialogRequest& request, QWidget* parent = nullptr);

    // The user's choice once the dialog has closed.
    TQmErrorDialogChoice Choice() const;

    // Seconds until the dialog closes by itself; 0 once the countdown stopped.
    int SecondsLeft() const { return FSecondsLeft; }
    // One second of the countdown: at 0 the dialog closes as by "Continue".
    void CountdownTick();
    // Stops the countdown (the user started to use the dialog).
    void StopCountdown();

    static constexpr int kAutoCloseSeconds = 30;

    // Designed controls, owned by the form.
    QLabel* lblIcon = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblCountdown = nullptr;
    QCheckBox* chkSendReport = nullptr;
    QCheckBox* chkAttachScreenshot = nullptr;
    QPlainTextEdit* memSteps = nullptr;
    QPlainTextEdit* memDetails = nullptr;
    QPushButton* btnDetails = nullptr;
    QPushButton* btnContinue = nullptr;
    QPushButton* btnTerminate = nullptr;
    QTimer* tmrCountdown = nullptr;

private:
    void ToggleDetails();
    void ShowCountdown();

    int FSecondsLeft = kAutoCloseSeconds;
    bool FEndProgram = false;
};
