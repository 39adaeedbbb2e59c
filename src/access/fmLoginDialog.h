// TfrmLoginDialog: asks for user name and password, and offers to change
// the password after login. Collects input only; the access module does
// the login. ShowLoginDialog is its one entry point.
#pragma once

#include <QPointer>
#include <QString>

#include "shell/utThemeSupport.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TfrmLoginDialog : public TOrvStartupForm {
    Q_OBJECT
public:
    // Creation handler included: AllowChangePassword false.
    explicit TfrmLoginDialog(QWidget* parent = nullptr);
    ~TfrmLoginDialog() override;

    // True only when the user confirmed with Login.
    bool ModalResult() const { return xbModalResult; }

    bool AllowChangePassword() const { return FAllowChangePassword; }
    // Shows the "change password after login" row exactly when Value, and
    // resizes the dialog to its content.
    void SetAllowChangePassword(bool value);
    // Whether the change-password check box is ticked.
    bool RequestChangePassword() const;

    // Designed controls, owned by the form.
    QFrame* pnlLogin = nullptr;
    QWidget* pnlNameAndPassword = nullptr;
    QLabel* lblUserName = nullptr;
    QLineEdit* edtUserName = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QFrame* pnlLogo = nullptr;
    QLabel* imgLogo = nullptr;
    QWidget* pnlRequestChangePassword = nullptr;
    QCheckBox* ckRequestChangePassword = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void btnLoginClick();
    void btnCancelClick();
    // Fixes the size to the designed width (wider when the font needs it)
    // and the height of the rows shown.
    void UpdateLayout();

    bool xbModalResult = false;
    bool FAllowChangePassword = false;
    QPointer<QWidget> FDisabledMainForm;  // the main form disabled while shown
};

// Shows the login dialog modally with the caption "Orvane Login: " +
// Caption and the change-password choice when AllowChangePassword. Gives
// back the user name, the password and the change request as entered
// (upper case); returns true when the user chose Login.
bool ShowLoginDialog(const QString& caption, bool allowChangePassword, QString& userName,
                     QString& password, bool& requestChangePassword);
