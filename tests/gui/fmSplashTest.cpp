// The splash: progress steps, step caption, identity labels, and the
// table-driven start-up behind it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <stdexcept>

#include "data_access/QmApplicationInfo.h"
#include "data_access/QmVersionInfo.h"
#include "shell/fmSplash.h"

namespace {

// InitializeObjects creates its own splash, so the tests find it among the visible top-level
// windows; a hidden splash does not count.
TfrmSplash* VisibleSplash() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* splash = qobject_cast<TfrmSplash*>(window); splash && splash->isVisible())
            return splash;
    }
    return nullptr;
}

// Each position is steps*100/Max, truncated, so 3 of 3 gives 33, 66 and 100. Further calls stay at
// 100 but still add to StepCount. The one-argument form divides by MaxSteps (10), and a Max of 0
// reads as complete at once.
TEST(Splash, StepsAdvanceTheBarAndStopAtHundred) {
    const struct {
        const char* Name;
        int Max;  // -1: the one-argument form, with MaxSteps
        int Steps;
        std::vector<int> Positions;
    } cases[] = {
        {"5 of 5", 5, 5, {20, 40, 60, 80, 100}},
        {"3 of 3, called four times", 3, 4, {33, 66, 100, 100}},
        {"MaxSteps 10", -1, 3, {10, 20, 30}},
        {"max 0 counts as complete", 0, 1, {100}},
    };
    for (const auto& c : cases) {
        TfrmSplash splash;
        EXPECT_EQ(splash.MaxSteps(), 10) << c.Name;
        std::vector<int> positions;
        for (int i = 0; i < c.Steps; ++i) {
            if (c.Max < 0) {
                splash.PrimaryStepIt(QStringLiteral("Step"));
            } else {
                splash.PrimaryStepIt(c.Max, QStringLiteral("Step"));
            }
            positions.push_back(splash.pbarPrimary->value());
        }
        EXPECT_EQ(positions, c.Positions) << c.Name;
        EXPECT_EQ(splash.StepCount(), c.Steps) << c.Name;
    }
}

TEST(Splash, StepCaptionIsTrimmedAndFramed) {
    TfrmSplash splash;
    // Leading and trailing blanks, including the tab, are trimmed before the name is framed in the
    // fixed caption text.
    splash.PrimaryStepIt(5, QStringLiteral("  Server Access \t"));
    EXPECT_EQ(splash.lblPrimaryCaption->text().toStdString(), "Initializing [Server Access]...");
}

// A new splash has this title and size, and its bar is at 0. The identity labels stay hidden until
// the first step, and the step caption stays hidden until ShowProgress.
TEST(Splash, IdentityLabelsAppearAtTheFirstStep) {
    TfrmSplash splash;
    EXPECT_EQ(splash.windowTitle().toStdString(), "Initializing...");
    EXPECT_EQ(splash.size(), QSize(531, 310));
    const QLabel* identity[] = {splash.lblPROGRAM_GROUP, splash.lblMODULE_NAME,
                                splash.lblVERSION_NO};
    for (const QLabel* label : identity)
        EXPECT_TRUE(label->isHidden()) << label->objectName().toStdString();
    EXPECT_TRUE(splash.lblPrimaryCaption->isHidden());
    EXPECT_EQ(splash.pbarPrimary->value(), 0);

    splash.PrimaryStepIt(5, QStringLiteral("Server Connection"));
    for (const QLabel* label : identity)
        EXPECT_FALSE(label->isHidden()) << label->objectName().toStdString();
    EXPECT_TRUE(splash.lblPrimaryCaption->isHidden());  // start-up shows it with ShowProgress
    splash.ShowProgress();
    EXPECT_FALSE(splash.lblPrimaryCaption->isHidden());
    EXPECT_FALSE(splash.pbarPrimary->isHidden());
}

TEST(Splash, IdentityFromVersionStampUnlessTheRecordIsFilled) {
    const TQmVersionInfo version;
    {
        TfrmSplash splash;
        EXPECT_EQ(splash.lblPROGRAM_GROUP->text(), version.FileDescription());
        EXPECT_EQ(splash.lblMODULE_NAME->text(), version.ProductName());
        // By default the labels come from the executable's version stamp. The version has four
        // dotted parts and is prefixed with "Version ".
        EXPECT_EQ(splash.lblVERSION_NO->text(), QStringLiteral("Version ") + version.FileVersion());
        EXPECT_EQ(version.FileVersion().count(QLatin1Char('.')), 3);
        EXPECT_FALSE(version.FileDescription().isEmpty());
    }
    // Once the shared application info is filled, the long name shows in lblPROGRAM_GROUP and the
    // group name in lblMODULE_NAME, and the ProgramGroup and ModuleName getters report the same.
    QmApplicationInfo().SetLongName(QStringLiteral("Host Module"));
    QmApplicationInfo().SetLongGroupName(QStringLiteral("Host Group"));
    {
        TfrmSplash splash;
        EXPECT_EQ(splash.lblPROGRAM_GROUP->text().toStdString(), "Host Module");
        EXPECT_EQ(splash.lblMODULE_NAME->text().toStdString(), "Host Group");
        EXPECT_EQ(splash.ProgramGroup().toStdString(), "Host Module");
        EXPECT_EQ(splash.ModuleName().toStdString(), "Host Group");
    }
    // The application info is shared process-wide, so it is cleared for later tests. Using EXPECT
    // above, not ASSERT, lets this line run even after a failure.
    QmApplicationInfo().Clear();
}

TEST(Splash, InitializeObjectsStepsOncePerItemAndOnceMore) {
    std::vector<int> positions;
    QStringList captions;
    const auto record = [&] {
        TfrmSplash* splash = VisibleSplash();
        if (!splash) return;
        // The first call reads the bar, which is already 25 because the step for First comes
        // before its creation. It then subscribes, so Second, Third and the closing step add 50,
        // 75 and 100 (three items plus one step gives 100/4 = 25 each).
        if (positions.empty()) {
            positions.push_back(splash->pbarPrimary->value());
            QObject::connect(splash->pbarPrimary, &QProgressBar::valueChanged,
                             [&](int value) { positions.push_back(value); });
        }
        // Only the two factory items call record, so just their captions are collected. The
        // override cursor is set while items are created.
        captions << splash->lblPrimaryCaption->text();
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    };
    QObject* first = nullptr;
    QObject* second = nullptr;
    QObject* third = nullptr;
    std::vector<TQmCreationItem> items = {
        {[&](QObject* owner) {
             // The second item has no factory, only a slot, so InitializeObjects creates its
             // object itself and no caption is recorded for it.
             record();
             return first = new QObject(owner);
         },
         QStringLiteral("First"), false},
        {second, QStringLiteral("Second"), false},
        {[&](QObject* owner) {
             record();
             return third = new QObject(owner);
         },
         QStringLiteral("Third"), false},
    };

    TfrmSplash::InitializeObjects(items, true);

    EXPECT_EQ(positions, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Initializing [First]..."),
                                     QStringLiteral("Initializing [Third]...")}));
    for (QObject* created : {first, second, third}) {
        ASSERT_NE(created, nullptr);
        // Each created object is owned by qApp, so the test deletes them itself to keep later
        // tests clean.
        EXPECT_EQ(created->parent(), qApp);
        delete created;
    }
    // After the items are done, the splash is gone and the override cursor has been removed.
    EXPECT_EQ(VisibleSplash(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Splash, InitializeObjectsCleansUpWhenACreationFails) {
    std::vector<TQmCreationItem> items = {
        {[](QObject*) -> QObject* { throw std::runtime_error("creation failed"); },
         QStringLiteral("Broken"), false},
    };
    // The exception from a factory reaches the caller, and the splash and cursor are still cleaned
    // up.
    EXPECT_THROW(TfrmSplash::InitializeObjects(items, true), std::runtime_error);
    EXPECT_EQ(VisibleSplash(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Splash, InitializeObjectsWithoutItemsShowsNothing) {
    // With no items, neither a splash nor a busy cursor appears.
    TfrmSplash::InitializeObjects({}, true);
    EXPECT_EQ(VisibleSplash(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Splash, InitializeObjectsMakesTheFirstAppCreatedWindowTheMainForm) {
    QWidget* first = nullptr;
    QMainWindow* second = nullptr;
    std::vector<TQmCreationItem> items = {{first, QStringLiteral("First"), true},
                                          {second, QStringLiteral("Second"), true}};
    // With the splash off, the first created window flagged true becomes the main form. The second
    // flagged window gets no parent, and deleting the main form clears ApplicationMainForm.
    TfrmSplash::InitializeObjects(items, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(OrvTheme::ApplicationMainForm(), first);
    EXPECT_EQ(second->parentWidget(), nullptr);
    delete second;
    delete first;
    EXPECT_EQ(OrvTheme::ApplicationMainForm(), nullptr);
}

}  // namespace
