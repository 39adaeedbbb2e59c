// TQmHangWatch: notices when the main thread's event loop stops answering.
// A watcher thread posts a ping to the main thread every second; a ping left
// unanswered for the timeout marks a hang and takes the main thread's call
// stack (through a signal handled on that thread). When the loop answers
// again, the hang is handed to the report function on the main thread.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "shell/QmErrorReport.h"

class TQmHangWatch : public QObject {
public:
    using TClock = std::chrono::steady_clock;
    using TReport = std::function<void(const TQmErrorFacts& hang)>;

    // Lives on the main thread, which must create it. StartThread false
    // leaves the checks to the caller (Check).
    TQmHangWatch(std::chrono::seconds timeout, TReport report, bool startThread = true);
    // Stops the watcher thread.
    ~TQmHangWatch() override;
    TQmHangWatch(const TQmHangWatch&) = delete;
    TQmHangWatch& operator=(const TQmHangWatch&) = delete;

    // One look at Now: posts a ping when none is pending; marks a hang and
    // takes the main thread's stack when the pending one is older than the
    // timeout. Any thread.
    void Check(TClock::time_point now);

protected:
    bool event(QEvent* event) override;

private:
    void Run();

    const std::chrono::seconds FTimeout;
    const TReport FReport;
    std::atomic<bool> FPending{false};
    std::atomic<bool> FHung{false};
    std::atomic<TClock::rep> FSentAt{0};
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
