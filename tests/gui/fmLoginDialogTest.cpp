// The login dialog: upper-case input, Enter and Escape, the change-password
// row and the caption of ShowLoginDialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "access/fmLoginDialog.h"
#include "gui/WhenModal.h"

namespace {

// Shows Dialog modelessly and makes it the active window, as exec() would.
void ShowActive(TfrmLoginDialog& dialog) {
    dialog.show();
    dialog.activateWindow();
    // Setting the active window explicitly makes the dialog active at once, so the focus checks
    // and key clicks behave as they would under exec().
    QApplication::setActiveWindow(&dialog);
}

// Both edits turn typed letters to upper case, and the password edit also masks its echo.
TEST(LoginDialog, TypedLettersArriveInUpperCase) {
    TfrmLoginDialog dialog;
    ShowActive(dialog);
    const struct {
        QLineEdit* Edit;
        const char* Typed;
        const char* Expected;
    } cases[] = {{dialog.edtUserName, "jsmith", "JSMITH"},
                 {dialog.edtPassword, "se3cret", "SE3CRET"}};
    for (const auto& c : cases) {
        QTest::keyClicks(c.Edit, QString::fromLatin1(c.Typed));
        EXPECT_EQ(c.Edit->text().toStdString(), c.Expected);
    }
    // Typing in the middle keeps the cursor behind the new letter.
    dialog.edtUserName->setCursorPosition(1);
    QTest::keyClicks(dialog.edtUserName, QStringLiteral("x"));
    EXPECT_EQ(dialog.edtUserName->text().toStdString(), "JXSMITH");
    EXPECT_EQ(dialog.edtUserName->cursorPosition(), 2);
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
}

// Enter in the user name leaves the dialog open without confirming. Enter, or keypad Enter, in the
// password or on the change-password box accepts. Escape rejects from either edit.
TEST(LoginDialog, EnterAndEscape) {
    const struct {
        const char* Name;
        std::function<QWidget*(TfrmLoginDialog&)> Control;
        Qt::Key Key;
        bool StaysOpen;
        bool Confirmed;
    } cases[] = {
        {"Enter in user name", [](TfrmLoginDialog& d) { return d.edtUserName; }, Qt::Key_Return,
         true, false},
        {"Enter in password", [](TfrmLoginDialog& d) { return d.edtPassword; }, Qt::Key_Return,
         false, true},
        {"keypad Enter in password", [](TfrmLoginDialog& d) { return d.edtPassword; },
         Qt::Key_Enter, false, true},
        {"Enter on change-password box",
         [](TfrmLoginDialog& d) { return d.ckRequestChangePassword; }, Qt::Key_Return, false, true},
        {"Escape in password", [](TfrmLoginDialog& d) { return d.edtPassword; }, Qt::Key_Escape,
         false, false},
        {"Escape in user name", [](TfrmLoginDialog& d) { return d.edtUserName; }, Qt::Key_Escape,
         false, false},
    };
    for (const auto& c : cases) {
        TfrmLoginDialog dialog;
        // The change-password row is enabled so its check box exists visibly and can take the
        // focus for its case.
        dialog.SetAllowChangePassword(true);
        ShowActive(dialog);
        QWidget* control = c.Control(dialog);
        control->setFocus();
        QTest::keyClick(control, c.Key);
        EXPECT_EQ(dialog.isVisible(), c.StaysOpen) << c.Name;
        // ModalResult reports whether the entry was confirmed. QDialog::result is compared only
        // after a close, since an open dialog has no final result.
        EXPECT_EQ(dialog.ModalResult(), c.Confirmed) << c.Name;
        if (!c.StaysOpen) {
            EXPECT_EQ(dialog.result(), c.Confirmed ? QDialog::Accepted : QDialog::Rejected)
                << c.Name;
        }
    }
}

TEST(LoginDialog, EnterInUserNameMovesToPassword) {
    TfrmLoginDialog dialog;
    ShowActive(dialog);
    // Focus starts in the user name.
    EXPECT_EQ(dialog.focusWidget(), dialog.edtUserName);
    QTest::keyClick(dialog.edtUserName, Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), dialog.edtPassword);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(LoginDialog, WithoutChangePasswordTheDialogIsThirtyPixelsLower) {
    TfrmLoginDialog dialog;
    dialog.SetAllowChangePassword(true);
    const int withRow = dialog.height();
    EXPECT_FALSE(dialog.pnlRequestChangePassword->isHidden());
    dialog.SetAllowChangePassword(false);
    // Hiding the change-password row takes exactly 30 pixels off the height, while the width of
    // 395 and the logo size of 133 by 70 stay the same.
    EXPECT_EQ(withRow - dialog.height(), 30);
    EXPECT_TRUE(dialog.pnlRequestChangePassword->isHidden());
    EXPECT_EQ(dialog.width(), 395);
    EXPECT_EQ(dialog.pnlLogo->size(), QSize(133, 70));
}

TEST(LoginDialog, ShowLoginDialogReturnsTheEntry) {
    QString caption;
    WhenModal<TfrmLoginDialog>([&caption](TfrmLoginDialog* dialog) {
        caption = dialog->windowTitle();
        EXPECT_FALSE(dialog->pnlRequestChangePassword->isHidden());
        QTest::keyClicks(dialog->edtUserName, QStringLiteral("jdoe"));
        QTest::keyClicks(dialog->edtPassword, QStringLiteral("pass9"));
        dialog->ckRequestChangePassword->setChecked(true);
        QTest::keyClick(dialog->edtPassword, Qt::Key_Return);
    });
    QString userName, password;
    bool requestChange = false;
    // The true argument shows the change-password row. The caption is a fixed prefix followed by
    // the given text. The entries come back upper-cased through the out parameters, along with the
    // check box state.
    EXPECT_TRUE(ShowLoginDialog(QStringLiteral("Uniform Crime Reports"), true, userName, password,
                                requestChange));
    EXPECT_EQ(caption.toStdString(), "Orvane Login: Uniform Crime Reports");
    EXPECT_EQ(userName.toStdString(), "JDOE");
    EXPECT_EQ(password.toStdString(), "PASS9");
    EXPECT_TRUE(requestChange);
}

TEST(LoginDialog, ShowLoginDialogCancelled) {
    WhenModal<TfrmLoginDialog>([](TfrmLoginDialog* dialog) {
        QTest::keyClicks(dialog->edtUserName, QStringLiteral("jdoe"));
        dialog->btnCancel->click();
    });
    QString userName, password;
    // requestChange starts true to prove that a cancelled dialog writes false into it.
    bool requestChange = true;
    EXPECT_FALSE(ShowLoginDialog(QStringLiteral("UCR"), false, userName, password, requestChange));
    EXPECT_FALSE(requestChange);
}

TEST(LoginDialog, MainWindowIsDisabledWhileTheDialogShows) {
    QMainWindow main;
    TfrmLoginDialog dialog;
    // The dialog takes no parent here because the main window is not the active window.
    EXPECT_EQ(dialog.parentWidget(), nullptr);  // the main window is not active
    // A plain show(), not exec(), is already enough to disable the main window, and Cancel enables
    // it again.
    dialog.show();
    EXPECT_FALSE(main.isEnabled());
    dialog.btnCancel->click();
    EXPECT_TRUE(main.isEnabled());
}

}  // namespace
