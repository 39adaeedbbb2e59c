// Geometry of the timed message window.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "shell/fmTimedMessage.h"

namespace {

TEST(TimedMessage, GeometryGrowsWithTheMessage) {
    // A fixed font and point size make the letter height and text widths in this test
    // reproducible.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    const QFontMetrics metrics(font);
    const int h = metrics.size(Qt::TextSingleLine, QStringLiteral("A")).height();
    ASSERT_GT(h, 0);

    // A message between two and three window widths long.
    QString longMessage;
    // Sentences are added until the text is wider than two window widths, and the assertion below
    // checks that it is still narrower than three.
    while (metrics.horizontalAdvance(longMessage) <= 2 * kTimedMessageWidth) {
        longMessage += QStringLiteral("Invalid login attempt for this account. ");
    }
    ASSERT_LT(metrics.horizontalAdvance(longMessage), 3 * kTimedMessageWidth);

    // Short and empty messages both get three letter heights of text, and the long one gets five.
    // The window is 450 wide and four letter heights plus 22 taller than the text. For example,
    // with h = 15 a short message gives 45 and a 450 by 127 window. The label sits 10 pixels in,
    // at 430 = 450 - 2*10 wide.
    const struct {
        const char* Name;
        QString Message;
        int Lines;  // L in units of h
    } cases[] = {
        {"short", QStringLiteral("Invalid user name or password."), 3},
        {"empty", QString(), 3},
        {"two to three widths", longMessage, 5},
    };
    for (const auto& c : cases) {
        const TTimedMessageGeometry g = TimedMessageGeometry(metrics, c.Message);
        EXPECT_EQ(g.LetterHeight, h) << c.Name;
        EXPECT_EQ(g.TextHeight, c.Lines * h) << c.Name;
        EXPECT_EQ(g.WindowSize, QSize(450, c.Lines * h + 4 * h + 22)) << c.Name;
        EXPECT_EQ(g.LabelRect, QRect(10, 10, 430, c.Lines * h)) << c.Name;
    }
}

}  // namespace
