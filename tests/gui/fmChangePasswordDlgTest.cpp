// The change-password dialog on a demo installation: mismatched and wrong
// passwords, the hidden old-password row, cancelling, unknown users and the
// temporary access module.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "access/dmAccess.h"
#include "access/fmChangePasswordDlg.h"
#include "data_access/QmErrors.h"
#include "gui/WhenModal.h"
#include "support/TestInstallation.h"

namespace {

// The name is stored in capitals. Dialog() passes it in lower case, and the name field is expected
// to show it in capitals.
const QString kUser = QStringLiteral("RECORDS.ADMIN");
// SetUp sets this password before every test, so each test starts from a known password whatever
// earlier tests changed.
const QString kOldPassword = QStringLiteral("GOOD2PASS9");
const QString kNewPassword = QStringLiteral("FRESH3PASS7");
// The comparison with the shown text is exact, so the "\r\n" line break is part of the expected
// message.
const QString kMismatch = QStringLiteral(
    "The passwords you typed do not match. Type the same \r\npassword in both text boxes.");

// The demo installation is built once and shared by the whole suite. Each test gets a fresh access
// module in the global dtmAccess, which the tests also query directly. FMessages records each
// message the dialog shows, in order, in Shown.
class ChangePasswordDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FInstall = new TTestInstallation(); }
    static void TearDownTestSuite() {
        delete FInstall;
        FInstall = nullptr;
    }

    void SetUp() override {
        dtmAccess = new TdtmAccess();
        QString message;
        // ASSERT in SetUp stops the test when the reset fails, and the returned message tells why.
        ASSERT_TRUE(dtmAccess->UpdateUserPassword(kUser, kOldPassword, message))
            << message.toStdString();
    }
    void TearDown() override {
        delete dtmAccess;
        // The global is set to null so that no test finds a deleted module through it.
        dtmAccess = nullptr;
    }

    // A shown dialog for the demo user.
    std::unique_ptr<TfrmChangePasswordDlg> Dialog(bool requireOldPassword) {
        // The dialog is shown without a modal loop, so the test can type and click into it
        // directly. The unique_ptr keeps it alive until the test ends.
        auto dialog = std::make_unique<TfrmChangePasswordDlg>();
        dialog->SetRequireOldPassword(requireOldPassword);
        dialog->SetUserName(QStringLiteral("records.admin"));
        dialog->show();
        return dialog;
    }

    // The field is cleared first, so typing replaces the old text instead of appending to it.
    // keyClicks sends one key event per character, as typing does.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    static TTestInstallation* FInstall;
    TRecordingMessages FMessages;
};

TTestInstallation* ChangePasswordDialog::FInstall = nullptr;

TEST_F(ChangePasswordDialog, MismatchWarnsAndClearsTheNewPasswords) {
    auto dialog = Dialog(false);
    EXPECT_EQ(dialog->edtUserName->text(), kUser);
    // The lower-case text still counts as a mismatch, because the two entries differ in letters
    // and not only in case.
    Type(dialog->edtNewPassword, QStringLiteral("fresh3pass7"));
    Type(dialog->edtConfirmNewPassword, QStringLiteral("other3pass7"));
    dialog->btnOK->click();

    ASSERT_EQ(FMessages.Shown.size(), 1u);
    EXPECT_EQ(FMessages.Shown[0].Kind.toStdString(), "Warning");
    EXPECT_EQ(FMessages.Shown[0].Text, kMismatch);
    EXPECT_TRUE(dialog->edtNewPassword->text().isEmpty());
    EXPECT_TRUE(dialog->edtConfirmNewPassword->text().isEmpty());
    EXPECT_EQ(dialog->focusWidget(), dialog->edtNewPassword);
    EXPECT_TRUE(dialog->isVisible());
    // The stored password is still the old one, so the refused attempt changed nothing.
    EXPECT_TRUE(dtmAccess->CheckUserPassWord(kUser, kOldPassword));
}

TEST_F(ChangePasswordDialog, WrongOldPasswordClearsAllThree) {
    auto dialog = Dialog(true);
    // With the old password required, its row is shown and the test must type the old password
    // correctly.
    EXPECT_FALSE(dialog->pnlOldPassword->isHidden());
    Type(dialog->edtOldPassword, QStringLiteral("wrong1pass"));
    Type(dialog->edtNewPassword, kNewPassword);
    Type(dialog->edtConfirmNewPassword, kNewPassword);
    dialog->btnOK->click();

    ASSERT_EQ(FMessages.Shown.size(), 1u);
    EXPECT_EQ(FMessages.Shown[0].Kind.toStdString(), "Warning");
    EXPECT_EQ(FMessages.Shown[0].Text.toStdString(), "The old password is incorrect.");
    for (QLineEdit* edit :
         {dialog->edtOldPassword, dialog->edtNewPassword, dialog->edtConfirmNewPassword}) {
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    }
    // Focus goes back to the old-password field, because that field was the wrong one.
    EXPECT_EQ(dialog->focusWidget(), dialog->edtOldPassword);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ChangePasswordDialog, EnterWalksThroughTheFieldsAndConfirms) {
    auto dialog = Dialog(true);
    // Both calls make the dialog the active window, so the key presses reach its focused field and
    // the focus checks hold.
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog.get());
    EXPECT_EQ(dialog->focusWidget(), dialog->edtOldPassword);
    // Lower-case typing of passwords that are stored in capitals still succeeds, as the later
    // check against the new password shows.
    QTest::keyClicks(dialog->edtOldPassword, kOldPassword.toLower());
    // Return in any field except the last one only moves focus on. Only Return in the confirmation
    // field submits the dialog.
    QTest::keyClick(dialog->edtOldPassword, Qt::Key_Return);
    EXPECT_EQ(dialog->focusWidget(), dialog->edtNewPassword);
    QTest::keyClicks(dialog->edtNewPassword, kNewPassword.toLower());
    QTest::keyClick(dialog->edtNewPassword, Qt::Key_Return);
    EXPECT_EQ(dialog->focusWidget(), dialog->edtConfirmNewPassword);
    QTest::keyClicks(dialog->edtConfirmNewPassword, kNewPassword.toLower());
    QTest::keyClick(dialog->edtConfirmNewPassword, Qt::Key_Return);

    EXPECT_TRUE(FMessages.Shown.empty()) << FMessages.Texts().join(u'|').toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dtmAccess->CheckUserPassWord(kUser, kNewPassword));
}

TEST_F(ChangePasswordDialog, OldPasswordRowHiddenWhenNotRequired) {
    auto dialog = Dialog(false);
    EXPECT_TRUE(dialog->pnlOldPassword->isHidden());
    EXPECT_EQ(dialog->focusWidget(), dialog->edtNewPassword);
    // With the row hidden, the old-password field is not checked, so any text left in it is
    // ignored.
    dialog->edtOldPassword->setText(QStringLiteral("ANYTHING"));  // does not matter
    Type(dialog->edtNewPassword, kNewPassword);
    Type(dialog->edtConfirmNewPassword, kNewPassword);
    dialog->btnOK->click();
    EXPECT_TRUE(FMessages.Shown.empty()) << FMessages.Texts().join(u'|').toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(ChangePasswordDialog, MessageRowShowsOnlyWithAMessage) {
    TfrmChangePasswordDlg dialog;
    EXPECT_TRUE(dialog.pnlMessage->isHidden());
    dialog.SetPasswordMessage(QStringLiteral("Your password has expired. Please enter a new one."));
    EXPECT_FALSE(dialog.pnlMessage->isHidden());
    EXPECT_EQ(dialog.lblMessage->text().toStdString(),
              "Your password has expired. Please enter a new one.");
    // An empty message hides the row again, so the same dialog can be reused without a message.
    dialog.SetPasswordMessage(QString());
    EXPECT_TRUE(dialog.pnlMessage->isHidden());
}

TEST_F(ChangePasswordDialog, CancelOrCloseReturnsFalse) {
    // Each case runs its own modal showing through ShowChangePasswordDialog. All three ways of
    // closing must return false.
    const struct {
        const char* Name;
        std::function<void(TfrmChangePasswordDlg*)> Close;
    } cases[] = {
        {"Cancel button", [](TfrmChangePasswordDlg* d) { d->btnCancel->click(); }},
        {"close box", [](TfrmChangePasswordDlg* d) { d->close(); }},
        {"Escape",
         [](TfrmChangePasswordDlg* d) { QTest::keyClick(d->edtNewPassword, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        WhenModal<TfrmChangePasswordDlg>([&c](TfrmChangePasswordDlg* dialog) {
            // A new password is typed first, so each case also shows that closing throws the typed
            // input away; the final check confirms the old password still holds.
            QTest::keyClicks(dialog->edtNewPassword, kNewPassword);
            c.Close(dialog);
        });
        EXPECT_FALSE(ShowChangePasswordDialog(kUser, false, QString())) << c.Name;
    }
    EXPECT_TRUE(dtmAccess->CheckUserPassWord(kUser, kOldPassword));
}

TEST_F(ChangePasswordDialog, UnknownUserRaises) {
    try {
        ShowChangePasswordDialog(QStringLiteral("nobody"), false, QString());
        FAIL() << "no error raised";
    } catch (const EQmError& e) {
        // The error names the user in capitals, even though the call passed "nobody" in lower
        // case.
        EXPECT_EQ(e.Message().toStdString(), "User 'NOBODY' does not exist.");
    }
    // No modal dialog is left open after the error.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ChangePasswordDialog, TemporaryAccessModuleServesTheCall) {
    // The global is cleared first, so ShowChangePasswordDialog has no module to use and must
    // provide one for the length of the call.
    delete dtmAccess;
    dtmAccess = nullptr;
    TdtmAccess* during = nullptr;
    WhenModal<TfrmChangePasswordDlg>([&during](TfrmChangePasswordDlg* dialog) {
        during = dtmAccess;
        QTest::keyClicks(dialog->edtNewPassword, kNewPassword);
        QTest::keyClicks(dialog->edtConfirmNewPassword, kNewPassword);
        dialog->btnOK->click();
    });
    EXPECT_TRUE(
        ShowChangePasswordDialog(kUser, false, QStringLiteral("Please change your password.")));
    // A module existed while the dialog was open, yet the global is null again once the call
    // returns.
    EXPECT_NE(during, nullptr);
    EXPECT_EQ(dtmAccess, nullptr);

    // A new module reads the stored data again, so this check proves the change was saved and not
    // merely held in the temporary module.
    dtmAccess = new TdtmAccess();
    EXPECT_TRUE(dtmAccess->CheckUserPassWord(kUser, kNewPassword));
}

}  // namespace
