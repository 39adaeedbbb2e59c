// Themed base forms: system font clamp, carrying a font change into the
// controls, calendar colour repairs and the start-up form's own window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "shell/utThemeSupport.h"

namespace {

// kOldFace is the face the controls start with. kNewFace is the face passed to ApplyFont, and only
// fonts whose family matches the old face are moved to it.
const QString kOldFace = QStringLiteral("Tahoma");
const QString kNewFace = QStringLiteral("DejaVu Sans");

// Sets the size with setPointSizeF so that fractional sizes such as 8.5 pt survive into the
// comparisons.
QFont Font(const QString& face, qreal points) {
    QFont font(face);
    font.setPointSizeF(points);
    return font;
}

// ApplyFont keeps the new face but clamps its size into 8 to 9 points. A 12 pt system font becomes
// 9, a 7 pt font becomes 8, and 8, 8.5 and 9 pass unchanged.
TEST(ThemeSupport, SystemFontIsClampedToEightToNinePoints) {
    const struct {
        qreal System;
        qreal Expected;
    } cases[] = {{12, 9}, {7, 8}, {9, 9}, {8, 8}, {8.5, 8.5}};
    for (const auto& c : cases) {
        TOrvThemeForm<QWidget> form;
        form.ApplyFont(Font(kNewFace, c.System));
        EXPECT_DOUBLE_EQ(form.font().pointSizeF(), c.Expected) << "system " << c.System << " pt";
        EXPECT_EQ(form.font().family(), kNewFace);
    }
}

// ReplaceFontFace compares families without regard to case and keeps each font's distance from the
// old size. With old Tahoma 8 and new DejaVu 9, Tahoma 10 (2 above) becomes DejaVu 11 and Tahoma 7
// (1 below) becomes DejaVu 8. A font in another face is left alone and the call returns false.
TEST(ThemeSupport, ReplaceFontFaceKeepsTheSizeDifference) {
    const struct {
        const char* Name;
        QFont Font;
        QFont Expected;
        bool Replaced;
    } cases[] = {
        {"same face, 2 pt larger", Font(kOldFace, 10), Font(kNewFace, 11), true},
        {"same face, other case", Font(QStringLiteral("TAHOMA"), 8), Font(kNewFace, 9), true},
        {"same face, smaller", Font(kOldFace, 7), Font(kNewFace, 8), true},
        {"other face", Font(QStringLiteral("Courier New"), 10),
         Font(QStringLiteral("Courier New"), 10), false},
    };
    for (const auto& c : cases) {
        QFont font = c.Font;
        EXPECT_EQ(OrvTheme::ReplaceFontFace(font, Font(kOldFace, 8), Font(kNewFace, 9)), c.Replaced)
            << c.Name;
        EXPECT_EQ(font.family(), c.Expected.family()) << c.Name;
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.Expected.pointSizeF()) << c.Name;
    }
}

// The form starts at Tahoma 8, so ApplyFont with DejaVu 9 shifts each own Tahoma font by its
// offset. The 10 pt label and the plain edit become 11, and the 12 pt label inside a plain
// container becomes 13. The rich text edit keeps Tahoma 10, and the Courier label is untouched.
TEST(ThemeSupport, FormFontChangeReachesOwnFontsOnly) {
    TOrvThemeForm<QWidget> form;
    form.setFont(Font(kOldFace, 8));
    auto* larger = new QLabel(QStringLiteral("larger"), &form);
    larger->setFont(Font(kOldFace, 10));
    auto* otherFace = new QLabel(QStringLiteral("other"), &form);
    otherFace->setFont(Font(QStringLiteral("Courier New"), 10));
    auto* inherited = new QLabel(QStringLiteral("inherited"), &form);
    auto* container = new QWidget(&form);
    auto* nested = new QLabel(QStringLiteral("nested"), container);
    nested->setFont(Font(kOldFace, 12));
    auto* richEdit = new QTextEdit(&form);
    richEdit->setFont(Font(kOldFace, 10));
    auto* plainEdit = new QPlainTextEdit(&form);
    plainEdit->setFont(Font(kOldFace, 10));

    form.ApplyFont(Font(kNewFace, 9));

    const struct {
        const char* Name;
        QWidget* Control;
        QString Face;
        qreal Points;
    } expected[] = {
        {"label 2 pt larger", larger, kNewFace, 11},
        {"label in another face", otherFace, QStringLiteral("Courier New"), 10},
        {"label in a container", nested, kNewFace, 13},
        {"rich text edit", richEdit, kOldFace, 10},
        {"plain text edit", plainEdit, kNewFace, 11},
        {"label with the parent's font", inherited, kNewFace, 9},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(e.Control->font().family(), e.Face) << e.Name;
        EXPECT_DOUBLE_EQ(e.Control->font().pointSizeF(), e.Points) << e.Name;
    }
    // Widgets that never set a font must not receive an explicit one, so they keep following their
    // parent. WA_SetFont therefore stays clear on the unset label and on the container.
    EXPECT_FALSE(inherited->testAttribute(Qt::WA_SetFont));
    EXPECT_FALSE(container->testAttribute(Qt::WA_SetFont));
}

// Each calendar role is judged on its own, and only a white colour is replaced. White Base takes
// the system Base, and white HighlightedText takes the system HighlightedText. A yellow role
// survives as it is.
TEST(ThemeSupport, WhiteCalendarColoursBecomeSystemColours) {
    QPalette system;
    system.setColor(QPalette::Base, QColor(236, 240, 245));
    system.setColor(QPalette::HighlightedText, QColor(20, 20, 20));
    const QColor white(Qt::white);
    const QColor yellow(Qt::yellow);
    const struct {
        const char* Name;
        QColor Base, Title, ExpectedBase, ExpectedTitle;
    } cases[] = {
        {"white month and title", white, white, system.color(QPalette::Base),
         system.color(QPalette::HighlightedText)},
        {"yellow month", yellow, white, yellow, system.color(QPalette::HighlightedText)},
        {"yellow title", white, yellow, system.color(QPalette::Base), yellow},
    };
    for (const auto& c : cases) {
        QDateEdit picker;
        // The calendar popup is switched on so that the date edit has a calendar widget to repair.
        // The ASSERT ends the case if there is none.
        picker.setCalendarPopup(true);
        QCalendarWidget* calendar = picker.calendarWidget();
        ASSERT_NE(calendar, nullptr);
        QPalette palette = calendar->palette();
        palette.setColor(QPalette::Base, c.Base);
        palette.setColor(QPalette::HighlightedText, c.Title);
        calendar->setPalette(palette);

        OrvTheme::FixCalendarColors(&picker, system);

        EXPECT_EQ(calendar->palette().color(QPalette::Base), c.ExpectedBase) << c.Name;
        EXPECT_EQ(calendar->palette().color(QPalette::HighlightedText), c.ExpectedTitle) << c.Name;
    }
}

// With no main window present, the start-up form has no parent, is a top-level Qt::Window and asks
// for a taskbar entry of its own.
TEST(ThemeSupport, StartupFormIsItsOwnWindowWithoutAnActiveMainWindow) {
    TOrvStartupForm form;
    EXPECT_EQ(form.parentWidget(), nullptr);
    EXPECT_EQ(form.windowType(), Qt::Window);
    EXPECT_TRUE(TOrvStartupForm::NeedsOwnTaskbarEntry());
}

// A live QMainWindow is returned without being registered. A registered widget takes precedence
// while it lives, and after its destruction the lookup falls back to the main window. Once that
// window is deleted, the lookup returns null.
TEST(ThemeSupport, RegisteredMainFormWinsAndClearsItself) {
    auto* main = new QMainWindow;
    EXPECT_EQ(OrvTheme::ApplicationMainForm(), main);
    {
        QWidget registered;
        OrvTheme::SetApplicationMainForm(&registered);
        EXPECT_EQ(OrvTheme::ApplicationMainForm(), &registered);
    }
    EXPECT_EQ(OrvTheme::ApplicationMainForm(), main);
    delete main;
    EXPECT_EQ(OrvTheme::ApplicationMainForm(), nullptr);
}

}  // namespace
