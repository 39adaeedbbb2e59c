/*
 * Draws a run's progress as one self-overwriting line on standard error and turns Ctrl-C into a
 * cancel request. The SIGINT handler only sets a flag, which CancelRequested reads. BeginPass,
 * Step and SetPanelText store the caption, position and text and call Redraw, which limits how
 * often it draws. The destructor erases the line and restores the default SIGINT handling.
 */
#include "ConsoleProgress.h"

#include <unistd.h>

#include <csignal>

#include "BatchConsole.h"

namespace {

constexpr qint64 kRedrawMilliseconds = 100;
constexpr int kBarWidth = 30;
constexpr int kLineWidth = 79;

// Written by the signal handler and read by CancelRequested; volatile sig_atomic_t is the type a
// handler may write.
volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void NoteInterrupt(int) { gInterrupted = 1; }

void SetInterruptHandler(void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

// "Caption [#####.....] 12/40 panel text", cut to the line width.
QString BarLine(const QString& caption, int position, int maximum, const QString& panelText) {
    QString line = caption;
    if (maximum > 0) {
        // Example: position 12 of 40 gives 12*30/40 = 9 marks and 21 dots. The product is taken in
        // 64 bits, and the position is clamped to 0..maximum for the bar only, so the counter
        // prints it unclamped.
        const int filled = static_cast<int>(static_cast<qint64>(qBound(0, position, maximum)) *
                                            kBarWidth / maximum);
        line += QStringLiteral(" [%1%2] %3/%4")
                    .arg(QString(filled, u'#'), QString(kBarWidth - filled, u'.'))
                    .arg(position)
                    .arg(maximum);
    }
    if (!panelText.isEmpty()) line += u' ' + panelText;
    return line.left(kLineWidth);
}

}  // namespace

TConsoleProgress::TConsoleProgress() : FDraw(isatty(STDERR_FILENO)) {
    gInterrupted = 0;
    // SA_RESETHAND puts the default action back after the first SIGINT, so a second Ctrl-C ends
    // the program.
    SetInterruptHandler(NoteInterrupt, SA_RESETHAND);
}

TConsoleProgress::~TConsoleProgress() {
    Clear();
    SetInterruptHandler(SIG_DFL, 0);
}

void TConsoleProgress::BeginPass(const QString& caption, int maximum, bool, TRunPass) {
    FCaption = caption;
    FMaximum = maximum;
    FPosition = 0;
    FPanelText.clear();
    Redraw(true);
}

void TConsoleProgress::Step(const QString& panelText, int position) {
    FPanelText = panelText;
    FPosition = position;
    Redraw(false);
}

void TConsoleProgress::SetPanelText(const QString& text) {
    FPanelText = text;
    // A zero maximum makes BarLine leave out the bar and counter, so only the caption and text
    // show.
    FMaximum = 0;
    Redraw(true);
}

bool TConsoleProgress::CancelRequested() { return gInterrupted != 0; }

void TConsoleProgress::Redraw(bool force) {
    if (!FDraw) return;
    // A step within 100 ms of the last drawing is skipped, but the first drawing always happens.
    if (!force && FDrawn && FSinceDrawn.elapsed() < kRedrawMilliseconds) return;
    QmStdErr() << "\r\033[K" << BarLine(FCaption, FPosition, FMaximum, FPanelText) << Qt::flush;
    FDrawn = true;
    FSinceDrawn.start();
}

void TConsoleProgress::Clear() {
    if (!FDrawn) return;
    QmStdErr() << "\r\033[K" << Qt::flush;
    FDrawn = false;
}
