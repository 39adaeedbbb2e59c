// A main thread that stops answering its event loop is reported once it
// answers again; one that answers is not. Times are given, not waited for.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "shell/QmHangWatch.h"

namespace {

using namespace std::chrono_literals;

class HangWatch : public ::testing::Test {
protected:
    std::vector<TQmErrorFacts> FReports;
    TQmHangWatch FWatch{60s, [this](const TQmErrorFacts& hang) { FReports.push_back(hang); },
                        false};
    const TQmHangWatch::TClock::time_point FStart = TQmHangWatch::TClock::now();
};

TEST_F(HangWatch, AnsweredPingsAreNoHang) {
    FWatch.Check(FStart);
    QCoreApplication::processEvents();
    FWatch.Check(FStart + 61s);  // a new ping, not an old one
    QCoreApplication::processEvents();
    FWatch.Check(FStart + 122s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(FReports.empty());
}

TEST_F(HangWatch, UnansweredPingIsReportedWhenTheLoopAnswers) {
    FWatch.Check(FStart);
    FWatch.Check(FStart + 59s);
    FWatch.Check(FStart + 61s);  // takes this thread's stack
    FWatch.Check(FStart + 62s);  // the same hang
    EXPECT_TRUE(FReports.empty()) << "reported on the main thread once it answers";
    QCoreApplication::processEvents();
    ASSERT_EQ(FReports.size(), 1u);
    EXPECT_EQ(FReports[0].ClassName.toStdString(), "EQmHangError");
    EXPECT_EQ(FReports[0].Message.toStdString(), "The program did not respond for 60 seconds.");
    EXPECT_GE(FReports[0].StackTrace.size(), 2);
    // The watch goes on: an answered ping after the hang is no new report.
    FWatch.Check(FStart + 63s);
    QCoreApplication::processEvents();
    EXPECT_EQ(FReports.size(), 1u);
}

}  // namespace
