// Fatal errors leave a note that the next start reports: a fatal signal and
// std::terminate in a child process, the note read back in the parent.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>

#include "data_access/QmErrors.h"
#include "shell/QmCrashNote.h"
#include "shell/QuelmarkEurekaProcs7.h"

namespace {

// Checks the crash-note path end to end: each fatal case runs in a forked child that installs the
// fatal-error handlers with a note path, and the parent then takes the note back with
// TakeCrashNote and checks the facts it holds. RefreshCrashNoteUserFields copies the user fields
// before the crash, so the note reports the crashed run and not the one that reads it. A direct
// write and take checks that the message gains a prefix and loses its newlines, and that mangled
// stack symbols are demangled on read.
[[noreturn]] void ThrowInjected() { throw EQmError(QStringLiteral("Injected fatal fault")); }

// An exception leaving a noexcept function ends the process through std::terminate.
void EscapeNoexcept() noexcept { ThrowInjected(); }

// Runs Fault in a child process with the handlers installed; returns the
// signal that ended the child (0 when it exited).
int SignalOfChild(const QString& note, const std::function<void()>& fault) {
    // fork gives the fault its own process, so the fatal signal ends only the child and the test
    // runner goes on.
    const pid_t child = fork();
    if (child == 0) {
        // A zero core limit keeps the raised signals from leaving core files behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        InstallFatalErrorHandlers(note);
        fault();
        // _exit ends a child whose fault returned without running atexit handlers or test
        // teardown; the parent then sees status 0 and the signal check fails.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WTERMSIG gives the signal that ended the child; equality with the raised signal shows that
    // the handler passed it on to its default action instead of swallowing it.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(CrashNote, FatalSignalLeavesANoteAndKeepsItsDefaultAction) {
    const struct {
        const char* Name;
        int Signal;
        const char* Class;
    } cases[] = {{"segmentation fault", SIGSEGV, "SIGSEGV"},
                 {"bus error", SIGBUS, "SIGBUS"},
                 {"abort", SIGABRT, "SIGABRT"}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString note = dir.filePath(QStringLiteral("CrashNote.txt"));
        EXPECT_EQ(SignalOfChild(note, [&] { raise(c.Signal); }), c.Signal) << c.Name;
        const std::optional<TQmErrorFacts> facts = TakeCrashNote(note);
        ASSERT_TRUE(facts.has_value()) << c.Name;
        EXPECT_EQ(facts->ClassName.toStdString(), c.Class) << c.Name;
        EXPECT_TRUE(facts->Message.contains(QStringLiteral("signal %1 ").arg(c.Signal)))
            << facts->Message.toStdString();
        // The note's time may lie up to ten minutes either side of now, so a slow run still
        // passes.
        EXPECT_LE(std::abs(facts->Time.secsTo(QDateTime::currentDateTime())), 600) << c.Name;
        EXPECT_FALSE(facts->StackTrace.isEmpty()) << c.Name;
        // TakeCrashNote removes the file, so a second take finds nothing and each note is reported
        // at most once.
        EXPECT_FALSE(QFile::exists(note)) << "the note is taken once";
        EXPECT_FALSE(TakeCrashNote(note).has_value());
    }
}

TEST(CrashNote, SignalNoteCarriesTheUserFieldsOfTheCrashedRun) {
    const QStringList savedNames = QmErrorFieldNames();
    const QStringList savedValues = QmErrorFieldValues();
    QmErrorFieldNames() = {QStringLiteral("QMUserName"), QStringLiteral("QMFullName")};
    QmErrorFieldValues() = {QStringLiteral("CLERK"), QString(60, u'F')};
    // The second refresh picks up the user name changed in place through QmErrorInfo after the
    // lists were first copied.
    RefreshCrashNoteUserFields();
    QmErrorInfo().SetUserName(QStringLiteral("CLERK2"));  // a change in place is seen too
    RefreshCrashNoteUserFields();
    QTemporaryDir dir;
    const QString note = dir.filePath(QStringLiteral("CrashNote.txt"));
    EXPECT_EQ(SignalOfChild(note, [] { raise(SIGSEGV); }), SIGSEGV);
    // The next run starts before any login.
    QmErrorFieldNames() = {QStringLiteral("QMUserName")};
    QmErrorFieldValues() = {QStringLiteral("UNKNOWN")};
    // The lists were reset before this take, so matching values show that the note keeps what was
    // copied before the crash.
    const std::optional<TQmErrorFacts> facts = TakeCrashNote(note);
    ASSERT_TRUE(facts.has_value());
    // The 60-character full name comes back cut to 50.
    const QStringList expected = {QStringLiteral("QMUserName=CLERK2"),
                                  QStringLiteral("QMFullName=") + QString(50, u'F')};
    EXPECT_EQ(facts->CustomData, expected);
    const QString log = BuildErrorReport(*facts).ToText();
    EXPECT_TRUE(log.contains(QStringLiteral("[Custom Data]\nQMUserName=CLERK2\n")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("UNKNOWN")));
    // Restores the shared global lists and refreshes again so later tests see the original fields.
    QmErrorFieldNames() = savedNames;
    QmErrorFieldValues() = savedValues;
    RefreshCrashNoteUserFields();
}

TEST(CrashNote, TerminateWritesTheExceptionBeforeTheAbort) {
    QTemporaryDir dir;
    const QString note = dir.filePath(QStringLiteral("CrashNote.txt"));
    // The noexcept escape calls std::terminate, whose abort ends the child with SIGABRT.
    EXPECT_EQ(SignalOfChild(note, [] { EscapeNoexcept(); }), SIGABRT);
    const std::optional<TQmErrorFacts> facts = TakeCrashNote(note);
    ASSERT_TRUE(facts.has_value());
    // The abort that follows does not overwrite the note.
    EXPECT_EQ(facts->ClassName.toStdString(), "EQmError");
    EXPECT_TRUE(facts->Message.endsWith(QStringLiteral("Injected fatal fault")))
        << facts->Message.toStdString();
}

TEST(CrashNote, WrittenAndTakenBack) {
    QTemporaryDir dir;
    const QString note = dir.filePath(QStringLiteral("CrashNote.txt"));
    TQmErrorFacts written;
    written.ClassName = QStringLiteral("EQmDatabaseError");
    written.Message = QStringLiteral("two\nlines");
    // A fixed whole-second time checks that the written time comes back unchanged.
    written.Time = QDateTime::fromSecsSinceEpoch(1800000000);
    written.CustomData = {QStringLiteral("QMUserName=CLERK"), QStringLiteral("QMState=FL")};
    written.StackTrace = {
        QStringLiteral("frame 1"),
        QStringLiteral("/usr/lib/libQt6Core.so.6(_ZN16QCoreApplication4execEv+0x98)[0x7f16]")};
    WriteCrashNote(note, written);
    const std::optional<TQmErrorFacts> read = TakeCrashNote(note);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->ClassName, written.ClassName);
    // On take, the message gains a prefix about the previous run and its newline becomes a space.
    EXPECT_EQ(read->Message.toStdString(), "The program ended in its previous run: two lines");
    EXPECT_EQ(read->Time, written.Time);
    EXPECT_EQ(read->CustomData, written.CustomData);
    // Mangled symbols inside a frame are demangled on read, while plain frames pass through
    // unchanged.
    EXPECT_EQ(
        read->StackTrace,
        (QStringList{
            QStringLiteral("frame 1"),
            QStringLiteral("/usr/lib/libQt6Core.so.6(QCoreApplication::exec()+0x98)[0x7f16]")}));
}

}  // namespace
