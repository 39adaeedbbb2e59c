// Test runner: a GUI application (offscreen) for the Qt SQL drivers and the
// fonts of the printed layouts, a pinned locale and time zone so that
// results do not depend on the machine.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLocale>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("TZ", "America/New_York", 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
