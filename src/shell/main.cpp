// The desktop program: start-up, then the message loop until the main
// window closes.
#include "access/dmAccess.h"
#include "access/fmQtLoginUi.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmMessages.h"
#include "data_access/QmVersionInfo.h"
#include "main_window/fmUCRMain.h"
#include "shell/fmQtMessages.h"
#include "shell/utDisableProcessWindowsGhosting.h"
#include "shell/utErrorReporting.h"
#include "shell/utStartup.h"

// DisableProcessWindowsGhosting runs before the application object exists and before any window is
// shown.
int main(int argc, char** argv) {
    DisableProcessWindowsGhosting();
    // Every event is delivered through this object, so an exception escaping a handler is reported
    // instead of ending the loop.
    TQmReportingApplication app(argc, argv);
    const TQmVersionInfo version;
    QApplication::setApplicationName(QStringLiteral("Uniform Crime Reporting Module"));
    // The desktop entry the window belongs to (its icon and name in the shell).
    QApplication::setDesktopFileName(QStringLiteral("com.quelmark.ucr"));
    QApplication::setApplicationVersion(version.FileVersion());

    TQmQtMessages messages;
    // The messages are registered before StartErrorReporting, since reporting a previous run's
    // crash note may already need them.
    SetQmMessages(&messages);
    StartErrorReporting();
    // Locals are destroyed in reverse order, so the hang watch is freed before app.
    const std::unique_ptr<TQmHangWatch> hangWatch = StartHangWatch();
    TQmQtLoginUi loginUi;
    SetQmLoginUi(&loginUi);
    SetBusyCursorHooks([] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                       [] { QApplication::restoreOverrideCursor(); });

    // Stays 1 when start-up fails and the event loop is never entered.
    int exitCode = 1;
    {
        // Scoped so the windows and data modules are destroyed before the login UI and messages
        // are unregistered.
        TUcrStartup startup;
        if (startup.Run()) {
            // A terminate request from the main window leaves the loop with code 0.
            QObject::connect(frmUcrMain, &TfrmUcrMain::terminateRequested, &app,
                             [] { QApplication::exit(0); });
            frmUcrMain->show();
            exitCode = QApplication::exec();
        }
    }
    SetQmLoginUi(nullptr);
    SetQmMessages(nullptr);
    return exitCode;
}
