// The progress of a run on the console: a one-line bar on standard error
// when that is a terminal, redrawn at most ten times a second; Ctrl-C
// (SIGINT) asks the run to cancel. A second Ctrl-C ends the program at once.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include "offense_summary/OffenseSubmissionRun.h"

class TConsoleProgress final : public IOffenseRunProgress {
public:
    // Installs the SIGINT handler; the bar is drawn only when standard
    // error is a terminal.
    TConsoleProgress();
    // Clears the bar and restores the default SIGINT handling.
    ~TConsoleProgress() override;
    TConsoleProgress(const TConsoleProgress&) = delete;
    TConsoleProgress& operator=(const TConsoleProgress&) = delete;

    void BeginPass(const QString& caption, int maximum, bool show, TRunPass pass) override;
    void Step(const QString& panelText, int position) override;
    void SetPanelText(const QString& text) override;
    // True once Ctrl-C was pressed.
    bool CancelRequested() override;

private:
    // Draws the bar when Force or when the last drawing is old enough.
    void Redraw(bool force);
    void Clear();

    bool FDraw = false;
    bool FDrawn = false;
    QElapsedTimer FSinceDrawn;
    QString FCaption;
    QString FPanelText;
    int FMaximum = 0;
    int FPosition = 0;
};
