#include "BatchLogin.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "access/QmLoginUi.h"
#include "access/dmAccess.h"
#include "data_access/QmMessages.h"

namespace {

const QString kPasswordVariable = QStringLiteral("UCR_PASSWORD");

// The terminal state that a signal ending the program at the prompt puts
// back; set while THiddenInput hides the input.
termios gShownTerminal{};
volatile std::sig_atomic_t gInputHidden = 0;

// Ctrl-C is not among them: it cancels the sign-in (TCancellableSignIn).
const int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RestoreTerminalAndEnd(int signalNumber) {
    // Only async-signal-safe calls here. The handler was reset to the
    // default on entry, so the raised signal ends the program on return.
    if (gInputHidden) tcsetattr(STDIN_FILENO, TCSAFLUSH, &gShownTerminal);
    raise(signalNumber);
}

extern "C" void CancelSignIn(int) {
    // Only async-signal-safe calls here. Nothing is stored before the
    // sign-in ends; an unfinished login record is rolled back by the back end.
    if (gInputHidden) tcsetattr(STDIN_FILENO, TCSAFLUSH, &gShownTerminal);
    static const char kCancelled[] = "\nCancelled.\n";
    [[maybe_unused]] const ssize_t written =
        write(STDERR_FILENO, kCancelled, sizeof kCancelled - 1);
    _exit(static_cast<int>(EBatchExit::Failed));
}

// Switches the echo of the terminal on standard input off for its
// lifetime and puts the terminal back on every way out: return, exception,
// and the signals that end the program.
class THiddenInput {
public:
    THiddenInput() {
        if (tcgetattr(STDIN_FILENO, &gShownTerminal) != 0) return;
        struct sigaction action {};
        action.sa_handler = RestoreTerminalAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &action, &FPrevious[i]);
        gInputHidden = 1;
        termios hidden = gShownTerminal;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    ~THiddenInput() {
        if (!gInputHidden) return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &gShownTerminal);
        gInputHidden = 0;
        for (size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &FPrevious[i], nullptr);
    }
    THiddenInput(const THiddenInput&) = delete;
    THiddenInput& operator=(const THiddenInput&) = delete;

private:
    struct sigaction FPrevious[std::size(kEndingSignals)]{};
};

// Reads one line from the terminal on standard input with echo off; the
// echo is off before the prompt appears.
QString ReadHiddenLine(const QString& prompt) {
    std::string line;
    {
        const THiddenInput hidden;
        QmStdErr() << prompt << Qt::flush;
        std::getline(std::cin, line);
    }
    QmStdErr() << Qt::endl;
    return QString::fromLocal8Bit(line);
}

// The password of UserName from the terminal or UCR_PASSWORD; nullopt when
// neither is there.
std::optional<QString> ReadPassword(const QString& userName) {
    if (isatty(STDIN_FILENO))
        return ReadHiddenLine(QStringLiteral("Password for %1: ").arg(userName));
    if (!qEnvironmentVariableIsSet(kPasswordVariable.toLatin1().constData())) return std::nullopt;
    const QString password = qEnvironmentVariable(kPasswordVariable.toLatin1().constData());
    qunsetenv(kPasswordVariable.toLatin1().constData());
    return password;
}

// The login dialog answered once from --user and the password source; the
// change-password dialog is refused (it needs the desktop program).
class TConsoleLoginUi final : public IQmLoginUi {
public:
    explicit TConsoleLoginUi(QString userName) : FUserName(std::move(userName)) {}

    bool ShowLoginDialog(const QString&, bool, TQmLoginEntry& entry) override {
        if (FAsked) return false;  // one attempt; a wrong password ends the run
        FAsked = true;
        if (FUserName.isEmpty()) {
            QmStdErr() << "This account does not sign in silently: give --user NAME." << Qt::endl;
            return false;
        }
        const std::optional<QString> password = ReadPassword(FUserName);
        if (!password) {
            QmStdErr() << "No password: run ucr-batch on a terminal, or set " << kPasswordVariable
                       << " in its environment." << Qt::endl;
            return false;
        }
        // The login dialog takes names and passwords in upper case.
        entry.UserName = FUserName.toUpper();
        entry.Password = password->toUpper();
        return true;
    }

    bool ShowChangePasswordDialog(const QString&, bool, const QString& message) override {
        if (!message.isEmpty()) QmStdErr() << message << Qt::endl;
        QmStdErr()
            << "Change the password by signing in to the desktop program, then run ucr-batch again."
            << Qt::endl;
        return false;
    }

private:
    QString FUserName;
    bool FAsked = false;
};

// Passes every message on to the messages installed before and notes
// whether an error was reported; restores them when destroyed.
class TErrorNotingMessages final : public IQmMessages {
public:
    TErrorNotingMessages() : FNext(QmMessages()) { SetQmMessages(this); }
    ~TErrorNotingMessages() override { SetQmMessages(&FNext); }

    TQmModalResult MessageDlg(const QString& text, TQmMsgDlgType type, TQmMsgDlgButtons buttons,
                              const QString& caption) override {
        return FNext.MessageDlg(text, type, buttons, caption);
    }
    void ShowTimedMessage(const QString& title, const QString& message, int seconds) override {
        FNext.ShowTimedMessage(title, message, seconds);
    }
    void ReportError(const QString& message) override {
        FErrorReported = true;
        FNext.ReportError(message);
    }
    bool ErrorReported() const { return FErrorReported; }

private:
    IQmMessages& FNext;
    bool FErrorReported = false;
};

// Installs Ui for the lifetime of the guard.
class TLoginUiGuard {
public:
    explicit TLoginUiGuard(IQmLoginUi& ui) { SetQmLoginUi(&ui); }
    ~TLoginUiGuard() { SetQmLoginUi(nullptr); }
    TLoginUiGuard(const TLoginUiGuard&) = delete;
    TLoginUiGuard& operator=(const TLoginUiGuard&) = delete;
};

}  // namespace

TCancellableSignIn::TCancellableSignIn() {
    struct sigaction action {};
    action.sa_handler = CancelSignIn;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &FPrevious);
}

TCancellableSignIn::~TCancellableSignIn() { sigaction(SIGINT, &FPrevious, nullptr); }

QString SignIn(TdtmAccess& access, const QString& userOption) {
    TConsoleLoginUi ui(userOption);
    TErrorNotingMessages messages;
    QString name;
    {
        const TLoginUiGuard guard(ui);
        name = access.Login(QStringLiteral("Uniform Crime Reports"), true);
    }
    if (name.isEmpty()) {
        if (messages.ErrorReported())
            throw EBatchError(
                EBatchExit::Failed,
                QStringLiteral("The login could not be completed because of the error above."));
        throw EBatchError(EBatchExit::Refused, QStringLiteral("Login refused."));
    }
    if (!userOption.isEmpty() && name.compare(userOption, Qt::CaseInsensitive) != 0) {
        throw EBatchError(EBatchExit::Refused,
                          QStringLiteral("The account %1 signs in silently as %2, not as %3: run "
                                         "ucr-batch without --user to act as %2.")
                              .arg(TdtmAccess::GetWindowsUserName(), name, userOption.toUpper()));
    }
    return name;
}

void RequireAccess(TdtmAccess& access, const QString& userName, EBatchAccess need) {
    const bool submission = need == EBatchAccess::Submission;
    const QString level = access.GetAccessLevel(
        userName, QStringLiteral("RMS"), QStringLiteral("UCR"),
        submission ? QStringLiteral("UCR_AASUB") : QStringLiteral("UCR_AARUN"));
    if (need == EBatchAccess::Reports && level != u"XX") return;
    if (need != EBatchAccess::Reports && level == u"FA") return;
    const QString wanted = need == EBatchAccess::Reports ? QStringLiteral("access")
                                                         : QStringLiteral("full access (\"FA\")");
    throw EBatchError(
        EBatchExit::Refused,
        QStringLiteral("User %1 has access level \"%2\" to UCR %3; this command "
                       "needs %4. Ask the administrator of user access.")
            .arg(userName, level,
                 submission ? QStringLiteral("submission exports") : QStringLiteral("reports"),
                 wanted));
}
