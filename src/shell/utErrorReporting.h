// The desktop program's error reporting: the application object that
// catches exceptions escaping event handlers, the window side of the
// reporter (dialog, active controls, screenshot) and the start-up call that
// installs the fatal-error handlers and reports what ended the last run.
#pragma once

#include <QApplication>
#include <memory>

#include "shell/QmErrorReporter.h"
#include "shell/QmHangWatch.h"

// A QApplication whose event delivery reports every exception that escapes
// an event handler through QmErrorReporter() and goes on; when the user
// ends the program from the dialog, the event loops are left with code 1.
class TQmReportingApplication : public QApplication {
    Q_OBJECT
public:
    TQmReportingApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

class TQmQtErrorReportUi final : public IQmErrorReportUi {
public:
    // TfrmErrorReport over the active window, modal.
    TQmErrorDialogChoice ShowErrorDialog(const TQmErrorDialogRequest& request) override;
    // The active window's class and caption, the focused control's class
    // and text (a password edit's text is never taken).
    void FillActiveControls(TQmErrorFacts& facts) override;
    QByteArray ActiveWindowScreenshot() override;
};

// The crash note of the program (in the user's application data folder).
QString CrashNotePath();

// Gives QmErrorReporter() the dialog, installs the std::terminate and
// fatal-signal handlers and reports the crash note a previous run left.
// Call once after the application object and the messages exist.
void StartErrorReporting();

// Watches the main thread's event loop: a hang of 60 seconds is reported
// through QmErrorReporter() once the loop answers again. Free it before the
// application object.
std::unique_ptr<TQmHangWatch> StartHangWatch();
