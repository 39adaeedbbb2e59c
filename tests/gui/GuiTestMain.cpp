// Runner of the widget tests: the desktop program's application object
// (it reports exceptions escaping event handlers) on the offscreen
// platform, a pinned locale and time zone.
#include <gtest/gtest.h>

#include <QLocale>
#include <cstdlib>

#include "main_window/fmUCRMain.h"
#include "shell/utErrorReporting.h"

int main(int argc, char** argv) {
    setenv("TZ", "America/New_York", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TQmReportingApplication app(argc, argv);
    // Windows keep no size between tests unless a test asks.
    TfrmUcrMain::SetPlacementFile({});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
