// TfrmChangePasswordDlg: sets a new password for a user, with or without
// proving the old one. Checks and stores the password through dtmAccess.
// ShowChangePasswordDialog is its one entry point.
#pragma once

#include <QString>

#include "shell/utThemeSupport.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TfrmChangePasswordDlg : public TOrvThemeForm<QDialog> {
    Q_OBJECT
public:
    // Creation handler included: no user, no message, old password required.
    explicit TfrmChangePasswordDlg(QWidget* parent = nullptr);

    QString UserName() const { return FUserName; }
    // Stores UserName upper-cased and shows it. Throws EQmError
    // "User 'NAME' does not exist." when dtmAccess does not know the user.
    // REQUIRES: dtmAccess exists.
    void SetUserName(const QString& userName);
    bool RequireOldPassword() const { return FRequireOldPassword; }
    // Shows the old-password row exactly when Value.
    void SetRequireOldPassword(bool value);
    QString PasswordMessage() const { return FPasswordMessage; }
    // Shows Message above the fields; an empty one hides the message row.
    void SetPasswordMessage(const QString& message);

    // Designed controls, owned by the form.
    QWidget* pnlMessage = nullptr;
    QLabel* lblMessage = nullptr;
    QWidget* pnlUserName = nullptr;
    QLineEdit* edtUserName = nullptr;
    QWidget* pnlOldPassword = nullptr;
    QLineEdit* edtOldPassword = nullptr;
    QWidget* pnlNewPassword = nullptr;
    QLineEdit* edtNewPassword = nullptr;
    QLineEdit* edtConfirmNewPassword = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void btnOKClick();
    void ClearNewPasswords();
    void UpdateMessageHeight();

    QString FUserName;
    bool FRequireOldPassword = true;
    QString FPasswordMessage;
};

// Shows the dialog modally for UserName; true when the password was
// changed, false on Cancel or close. Without an access module a temporary
// TdtmAccess serves as dtmAccess for the call. Throws EQmError when the
// user does not exist (and whatever creating the temporary module throws).
bool ShowChangePasswordDialog(const QString& userName, bool requireOldPassword,
                              const QString& message);
