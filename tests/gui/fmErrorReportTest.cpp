// The error dialog: initial choices, the 30-second countdown, the user's
// answers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "shell/fmErrorReport.h"

namespace {

// The last value is true from the second error on. The tests expect the End button to appear only
// then.
TQmErrorDialogRequest Request(int errorNumber) {
    return {QStringLiteral("EQmDatabaseError"), QStringLiteral("The server closed the connection."),
            QStringLiteral("[Exception]\nType: EQmDatabaseError\n"), errorNumber, errorNumber >= 2};
}

// At the first error, both boxes are ticked, the End button is hidden, Continue is the default
// button and the details are closed.
TEST(ErrorReportDialog, StartsWithBothBoxesTickedAndNoEndButtonAtTheFirstError) {
    TfrmErrorReport first(Request(1));
    EXPECT_TRUE(first.chkSendReport->isChecked());
    EXPECT_TRUE(first.chkAttachScreenshot->isChecked());
    EXPECT_TRUE(first.btnTerminate->isHidden());
    EXPECT_TRUE(first.btnContinue->isDefault());
    EXPECT_TRUE(first.memDetails->isHidden());
    EXPECT_EQ(first.lblMessage->text().toStdString(), "The server closed the connection.");
    // The dialog stays above other windows.
    EXPECT_TRUE(first.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    TfrmErrorReport second(Request(2));
    EXPECT_FALSE(second.btnTerminate->isHidden());
}

TEST(ErrorReportDialog, ClosesItselfAfterThirtySecondsKeepingWhatIsTicked) {
    TfrmErrorReport dialog(Request(1));
    // The countdown starts in the constructor, before show(), with one-second ticks and 30 seconds
    // to go.
    EXPECT_TRUE(dialog.tmrCountdown->isActive());
    EXPECT_EQ(dialog.tmrCountdown->interval(), 1000);
    EXPECT_EQ(dialog.SecondsLeft(), 30);
    dialog.show();
    // CountdownTick is called directly instead of waiting for the timer, so 29 calls leave one
    // second on the label.
    for (int i = 0; i < 29; ++i) dialog.CountdownTick();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.lblCountdown->text().toStdString(), "Closes in 1 s");
    dialog.CountdownTick();
    EXPECT_FALSE(dialog.isVisible());
    // Running out of time accepts the dialog with the boxes as they stand, and with EndProgram
    // false.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TQmErrorDialogChoice choice = dialog.Choice();
    EXPECT_TRUE(choice.SendReport);
    EXPECT_TRUE(choice.AttachScreenshot);
    EXPECT_FALSE(choice.EndProgram);
}

// Typing steps, clicking a box or opening the details each stop the timer, set SecondsLeft to 0
// and hide the label. After that, a further tick no longer closes the dialog.
TEST(ErrorReportDialog, UsingTheDialogStopsTheCountdown) {
    const struct {
        const char* Name;
        std::function<void(TfrmErrorReport&)> Act;
    } cases[] = {
        {"typing the steps",
         [](TfrmErrorReport& d) { QTest::keyClicks(d.memSteps, QStringLiteral("Saved")); }},
        {"unticking the screenshot", [](TfrmErrorReport& d) { d.chkAttachScreenshot->click(); }},
        {"opening the details", [](TfrmErrorReport& d) { d.btnDetails->click(); }},
    };
    for (const auto& c : cases) {
        TfrmErrorReport dialog(Request(1));
        dialog.show();
        c.Act(dialog);
        EXPECT_FALSE(dialog.tmrCountdown->isActive()) << c.Name;
        EXPECT_EQ(dialog.SecondsLeft(), 0) << c.Name;
        EXPECT_TRUE(dialog.lblCountdown->isHidden()) << c.Name;
        dialog.CountdownTick();
        EXPECT_TRUE(dialog.isVisible()) << c.Name;
    }
}

TEST(ErrorReportDialog, AnswersOfTheUser) {
    TfrmErrorReport dialog(Request(2));
    dialog.show();
    dialog.btnDetails->click();
    EXPECT_TRUE(dialog.memDetails->isVisible());
    EXPECT_TRUE(
        dialog.memDetails->toPlainText().contains(QStringLiteral("Type: EQmDatabaseError")));
    QTest::keyClicks(dialog.memSteps, QStringLiteral("Printed a report."));
    dialog.chkAttachScreenshot->click();
    // btnTerminate also accepts the dialog, and the choice then carries EndProgram along with the
    // boxes and the typed steps.
    dialog.btnTerminate->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TQmErrorDialogChoice choice = dialog.Choice();
    EXPECT_TRUE(choice.SendReport);
    EXPECT_FALSE(choice.AttachScreenshot);
    EXPECT_TRUE(choice.EndProgram);
    EXPECT_EQ(choice.Steps.toStdString(), "Printed a report.");

    // Without sending, the screenshot and steps do not apply.
    TfrmErrorReport other(Request(1));
    // Unticking the report box disables the screenshot and steps fields, so the choice no longer
    // sends a report.
    other.chkSendReport->click();
    EXPECT_FALSE(other.chkAttachScreenshot->isEnabled());
    EXPECT_FALSE(other.memSteps->isEnabled());
    EXPECT_FALSE(other.Choice().SendReport);
}

}  // namespace
