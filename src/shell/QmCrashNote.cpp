/*
 * Records fatal errors as a small text note that a later run reads back. InstallFatalErrorHandlers
 * prepares everything the signal handler needs ahead of time: the note path as bytes, an alternate
 * stack and a loaded unwinder. RefreshCrashNoteUserFields keeps a byte copy of the user fields
 * current. Whichever handler fires first writes the note and sets gNoteWritten; the signal path
 * uses raw write() calls, and the terminate path builds facts with Qt and uses WriteCrashNote.
 * TakeCrashNote parses the "Key=value" lines back into facts and deletes the note.
 */
#include "shell/QmCrashNote.h"

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "shell/QuelmarkEurekaProcs7.h"
#include "shell/sysinfo_funcs.h"

namespace {

// Empty until InstallFatalErrorHandlers runs; both handlers write nothing while it is empty.
char gNotePath[PATH_MAX] = {};
// Set by the first handler to write, so a second fatal error cannot overwrite the note. For
// example, OnTerminate calls std::abort, which raises SIGABRT; OnFatalSignal then finds the flag
// set and only re-raises.
volatile sig_atomic_t gNoteWritten = 0;
// The handler runs on this stack so that a SIGSEGV caused by stack overflow still has room to
// write the note.
alignas(16) char gSignalStack[64 * 1024];
// The user fields as note lines ("Field=QMUserName=..."), written only while
// gFieldsBusy is set; the signal handler skips them then.
char gFieldLines[1024] = {};
std::atomic<int> gFieldsBusy{0};

// Both the list of signals installed and the names written to the note; any other number is
// written as "signal".
const struct {
    int Number;
    const char* Name;
} kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGILL, "SIGILL"},
    {SIGFPE, "SIGFPE"},   {SIGABRT, "SIGABRT"},
};

// Async-signal-safe writers.
void WriteText(int fd, const char* text) {
    // write() may write fewer bytes than asked, so the loop continues from where it stopped; zero
    // or an error ends it rather than spinning.
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Formats without allocation by filling the buffer from its end. For example, -42 becomes v = 42,
// then '2', '4' and '-' are placed, and "-42" is written.
void WriteNumber(int fd, long long value) {
    char digits[24];
    int i = sizeof digits - 1;
    digits[i] = '\0';
    const bool negative = value < 0;
    // The negation is done in unsigned arithmetic, so the smallest long long does not overflow.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        digits[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && i > 1);
    if (negative) digits[--i] = '-';
    WriteText(fd, digits + i);
}

void OnFatalSignal(int number) {
    if (!gNoteWritten && gNotePath[0]) {
        gNoteWritten = 1;
        const int fd = open(gNotePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const char* name = "signal";
            for (const auto& s : kFatalSignals) {
                if (s.Number == number) name = s.Name;
            }
            WriteText(fd, "Class=");
            WriteText(fd, name);
            WriteText(fd, "\nMessage=The program received the fatal signal ");
            WriteNumber(fd, number);
            WriteText(fd, " (");
            WriteText(fd, name);
            WriteText(fd, ").\nTime=");
            WriteNumber(fd, static_cast<long long>(time(nullptr)));
            WriteText(fd, "\n");
            // Skipped while RefreshCrashNoteUserFields is copying, so the note never holds
            // half-copied field text.
            if (gFieldsBusy.load() == 0) WriteText(fd, gFieldLines);
            void* frames[64];
            // The frames are those of the handler and the code it interrupted, written straight to
            // the file descriptor.
            backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
            close(fd);
        }
    }
    // The handler was reset on entry: the signal now takes its default action.
    raise(number);
}

// Runs in normal context, so it may allocate and use Qt, unlike the signal handler.
[[noreturn]] void OnTerminate() {
    if (!gNoteWritten && gNotePath[0]) {
        gNoteWritten = 1;
        TQmErrorFacts facts = CurrentExceptionFacts();
        // Captured now so the next run reports this run's user fields and not its own current
        // ones.
        facts.CustomData = QmErrorReportCustomData();
        WriteCrashNote(QFile::decodeName(gNotePath), facts);
    }
    std::abort();
}

// Every value must stay on one line because TakeCrashNote reads the note line by line; an embedded
// newline would turn the rest into a stack frame.
QString OneLine(QString text) { return text.replace(u'\n', u' ').replace(u'\r', u' '); }

const QLatin1String kFieldPrefix("Field=");

QString FieldLines(const QStringList& customData) {
    QString lines;
    for (const QString& line : customData) lines += kFieldPrefix + OneLine(line) + u'\n';
    return lines;
}

}  // namespace

void InstallFatalErrorHandlers(const QString& notePath) {
    const QByteArray path = QFile::encodeName(notePath);
    // Copies at most PATH_MAX - 1 bytes, so the zeroed last byte keeps the path terminated; a
    // longer path is cut.
    std::strncpy(gNotePath, path.constData(), sizeof gNotePath - 1);
    // The first backtrace() loads its unwinder; in a signal handler it must not.
    void* frames[1];
    // A one-frame call is enough to load the unwinder.
    backtrace(frames, 1);
    stack_t stack{};
    stack.ss_sp = gSignalStack;
    stack.ss_size = sizeof gSignalStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    // SA_RESETHAND restores the default action on entry and SA_NODEFER leaves the signal
    // unblocked, so the handler's raise() ends the process with the signal's own status;
    // SA_ONSTACK selects gSignalStack.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const auto& s : kFatalSignals) sigaction(s.Number, &action, nullptr);
    std::set_terminate(OnTerminate);
}

void RefreshCrashNoteUserFields() {
    static QStringList names;
    static QStringList values;
    // The static copies share data with the current lists only until those are replaced, so this
    // compares identity, not contents.
    if (names.isSharedWith(QmErrorFieldNames()) && values.isSharedWith(QmErrorFieldValues()))
        return;
    names = QmErrorFieldNames();
    values = QmErrorFieldValues();
    const QByteArray lines = FieldLines(QmErrorReportCustomData()).toUtf8();
    gFieldsBusy.store(1);
    // Text beyond 1023 bytes is dropped, keeping room for the terminator.
    const size_t size = std::min(sizeof gFieldLines - 1, static_cast<size_t>(lines.size()));
    std::memcpy(gFieldLines, lines.constData(), size);
    gFieldLines[size] = '\0';
    gFieldsBusy.store(0);
}

void WriteCrashNote(const QString& path, const TQmErrorFacts& facts) {
    // QSaveFile writes to a temporary file and replaces Path only on commit, so a failed write
    // leaves no partial note.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    // The time is written as seconds since the epoch, the same form the signal handler writes.
    QString text = QStringLiteral("Class=%1\nMessage=%2\nTime=%3\n")
                       .arg(OneLine(facts.ClassName), OneLine(facts.Message))
                       .arg(facts.Time.toSecsSinceEpoch());
    text += FieldLines(facts.CustomData);
    for (const QString& frame : facts.StackTrace) text += OneLine(frame) + u'\n';
    file.write(text.toUtf8());
    file.commit();
}

std::optional<TQmErrorFacts> TakeCrashNote(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // SkipEmptyParts drops the blank piece after the final newline.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    file.close();
    // Removed as soon as it is read, so each note yields at most one report.
    file.remove();
    TQmErrorFacts facts;
    for (const QString& line : lines) {
        // Only the first Class, Message and Time lines fill their fields; repeats fall through to
        // the stack trace. Field lines are always collected, and every other line, including the
        // backtrace output, becomes a demangled frame.
        if (line.startsWith(QLatin1String("Class=")) && facts.ClassName.isEmpty()) {
            facts.ClassName = line.mid(6);
        } else if (line.startsWith(QLatin1String("Message=")) && facts.Message.isEmpty()) {
            facts.Message = line.mid(8);
        } else if (line.startsWith(kFieldPrefix)) {
            facts.CustomData << line.mid(kFieldPrefix.size());
        } else if (line.startsWith(QLatin1String("Time=")) && !facts.Time.isValid()) {
            // A time that is not a number parses as 0, which gives a valid time at the epoch.
            facts.Time = QDateTime::fromSecsSinceEpoch(line.mid(5).toLongLong());
        } else {
            facts.StackTrace << DemangledFrame(line);
        }
    }
    if (facts.ClassName.isEmpty()) facts.ClassName = QStringLiteral("unknown");
    facts.Message = QStringLiteral("The program ended in its previous run: ") + facts.Message;
    return facts;
}
