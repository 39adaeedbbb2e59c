// Errors that end the process (std::terminate, a fatal signal) cannot be
// reported while it dies: the handlers installed here write a short note
// instead, and the next start turns it into an error report.
//
// The signal handler uses only async-signal-safe calls (plus backtrace(),
// loaded once at installation) on its own stack, then lets the signal take
// its default action.
#pragma once

#include <QString>
#include <optional>

#include "shell/QmErrorReport.h"

// Installs the std::terminate handler and the handlers of SIGSEGV, SIGBUS,
// SIGILL, SIGFPE and SIGABRT, all writing to NotePath (replaced when it
// exists). Call once, on the main thread, at start.
void InstallFatalErrorHandlers(const QString& notePath);

// Copies the user fields of the error-report set-up for the signal
// handler's note when they changed since the last call (a cheap test when
// they did not). Call on the main thread, e.g. for every event.
void RefreshCrashNoteUserFields();

// Writes Facts as a note at Path, replacing an older one.
void WriteCrashNote(const QString& path, const TQmErrorFacts& facts);
// The error the note at Path describes, removing the note; nullopt when
// there is no note.
std::optional<TQmErrorFacts> TakeCrashNote(const QString& path);
