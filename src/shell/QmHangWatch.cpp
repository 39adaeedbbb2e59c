/*
 * Watches the event loop through a ping round trip between the watcher thread and the main thread.
 * Check posts kPing and records its send time in FSentAt, and event answers it on the main thread.
 * When a ping is older than the timeout, Check sets FHung and sends SIGUSR2, so that
 * OnStackRequest fills gFrames on the main thread. Once the late ping is handled, the hang is
 * reported with that stack.
 */
#include "shell/QmHangWatch.h"

#include <execinfo.h>
#include <pthread.h>

#include <QCoreApplication>
#include <QEvent>
#include <csignal>
#include <cstdlib>

#include "shell/sysinfo_funcs.h"

namespace {

const QEvent::Type kPing = static_cast<QEvent::Type>(QEvent::registerEventType());

// The main thread's stack, taken by its own signal handler.
pthread_t gMainThread;
void* gFrames[64];
// -1 means no stack has been taken yet, and TakenStack then returns an empty list.
std::atomic<int> gFrameCount{-1};

void OnStackRequest(int) { gFrameCount.store(backtrace(gFrames, 64)); }

QStringList TakenStack() {
    const int count = gFrameCount.load();
    QStringList stack;
    char** symbols = count > 0 ? backtrace_symbols(gFrames, count) : nullptr;
    // Frame 0 is the handler, frame 1 the signal trampoline.
    for (int i = 2; symbols && i < count; ++i)
        stack << DemangledFrame(QString::fromLocal8Bit(symbols[i]));
    std::free(symbols);
    return stack;
}

}  // namespace

TQmHangWatch::TQmHangWatch(std::chrono::seconds timeout, TReport report, bool startThread)
    : FTimeout(timeout), FReport(std::move(report)) {
    gMainThread = pthread_self();
    void* warm[1];
    // The first backtrace call may load its unwinder and allocate; making that call here keeps it
    // out of the signal handler.
    backtrace(warm, 1);
    struct sigaction action {};
    action.sa_handler = OnStackRequest;
    // SA_RESTART lets system calls interrupted on the main thread resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, nullptr);
    if (startThread) FThread = std::thread(&TQmHangWatch::Run, this);
}

TQmHangWatch::~TQmHangWatch() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
}

void TQmHangWatch::Run() {
    while (!FStop) {
        Check(TClock::now());
        // Sleeping in 100 ms steps lets the destructor's join return soon after FStop is set.
        for (int i = 0; i < 10 && !FStop; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void TQmHangWatch::Check(TClock::time_point now) {
    if (!FPending.exchange(true)) {
        FSentAt = now.time_since_epoch().count();
        QCoreApplication::postEvent(this, new QEvent(kPing));
        return;
    }
    const TClock::time_point sent{TClock::duration(FSentAt.load())};
    // The exchange on FHung takes the stack once per hang, not on every later check.
    if (now - sent < FTimeout || FHung.exchange(true)) return;
    gFrameCount = -1;
    pthread_kill(gMainThread, SIGUSR2);
}

bool TQmHangWatch::event(QEvent* event) {
    if (event->type() != kPing) return QObject::event(event);
    // The send time is read before FPending is cleared, because the watcher may then post a new
    // ping and overwrite FSentAt.
    const TClock::time_point sent{TClock::duration(FSentAt.load())};
    const bool hung = FHung.exchange(false);
    FPending = false;
    if (hung) {
        TQmErrorFacts facts;
        facts.ClassName = QStringLiteral("EQmHangError");
        // For a ping sent at 0 s and handled at 12 s with a 5 s timeout, the message says 12
        // seconds and Time lies 12 seconds back.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(TClock::now() - sent).count();
        facts.Message = QStringLiteral("The program did not respond for %1 seconds.")
                            .arg(qMax<qint64>(seconds, FTimeout.count()));
        facts.Time = QDateTime::currentDateTime().addSecs(-seconds);
        facts.StackTrace = TakenStack();
        FReport(facts);
    }
    return true;
}
