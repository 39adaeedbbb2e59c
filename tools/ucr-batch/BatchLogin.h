// Signing in from the console, as the desktop program does: silently by
// the operating-system account where the configuration allows it,
// otherwise as the user named with --user, the password read from the
// terminal without echo or, when there is no terminal, from the
// environment variable UCR_PASSWORD. Never from an argument.
#pragma once

#include <QString>
#include <csignal>

#include "BatchCommand.h"

class TdtmAccess;

// While it lives, Ctrl-C ends the program at once with "Cancelled." on
// standard error and EBatchExit::Failed, the terminal's echo restored: at
// the password prompt, or while a held database is waited for. For the
// sign-in and the opening of the data modules, which store nothing.
class TCancellableSignIn {
public:
    TCancellableSignIn();
    ~TCancellableSignIn();
    TCancellableSignIn(const TCancellableSignIn&) = delete;
    TCancellableSignIn& operator=(const TCancellableSignIn&) = delete;

private:
    struct sigaction FPrevious {};
};

// Logs the user in through Access (a primary login; Access logs out when
// destroyed) and returns the login name. Throws EBatchError with
// EBatchExit::Refused when the login fails or is not possible, or when
// UserOption names another user than the one the account signs in as;
// with EBatchExit::Failed when an error was reported during the login.
QString SignIn(TdtmAccess& access, const QString& userOption);

// Throws EBatchError with EBatchExit::Refused unless UserName holds the
// access Need: on the UCR runs section, or for Submission on the UCR
// submission section.
void RequireAccess(TdtmAccess& access, const QString& userName, EBatchAccess need);
