/*
 * Builds and runs a modal dialog that sets a new password for one user through the global access
 * module dtmAccess. The constructor stacks five panels in a fixed-size layout and filters keys on
 * the three password edits, so Enter steps through them. The setters then fill in the user, the
 * message and the old-password rule, and each show clears the edits. OK checks the old password
 * when it is required, then the match of the two new entries, then asks dtmAccess to store the
 * password; only success accepts. ShowChangePasswordDialog supplies a temporary access module when
 * none exists and keeps it installed while the dialog lives.
 */
#include "access/fmChangePasswordDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "access/dmAccess.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "shell/utUpperCaseValidator.h"

namespace {

constexpr int kBorderWidth = 8;
// Width left for the message label and the button row inside the form margins: 346 - 2 * 8 = 330.
constexpr int kContentWidth = 346 - 2 * kBorderWidth;
constexpr int kEditWidth = 200;

bool IsEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Wraps Text in single quotes and doubles each quote inside it, so AB'C becomes 'AB''C'. Text is
// taken by value so that replace changes only the copy.
QString QuotedStr(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// A row panel of fixed Height: one label and edit per entry of Rows, the
// labels on the left, the edits kEditWidth wide on the right; the edits
// move into the panel.
QWidget* NewRowPanel(QWidget* parent, const QString& name, int height,
                     const std::vector<std::pair<QString, QLineEdit*>>& rows) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setFixedHeight(height);
    // Column 1 holds no widgets but takes all spare width, so the labels stay at the left and the
    // edits are pushed to the right edge. Every row stretches equally, so the 70-pixel panel gives
    // each of its two rows about 35 pixels.
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto& [caption, edit] : rows) {
        auto* label = new QLabel(caption, panel);
        label->setBuddy(edit);
        // Reparenting takes the edit away from the Owner it was created with. The buddy link lets
        // the & mnemonic in each caption move focus to its edit.
        edit->setParent(panel);
        edit->setFixedWidth(kEditWidth);
        grid->addWidget(label, row, 0, Qt::AlignVCenter);
        grid->addWidget(edit, row, 2, Qt::AlignVCenter);
        grid->setRowStretch(row, 1);
        ++row;
    }
    return panel;
}

// A masked, upper-casing edit owned by Owner (NewRowPanel moves it into its row).
QLineEdit* NewPasswordEdit(QWidget* owner, const QString& name) {
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(name);
    // The platform's password character stands in for the Wingdings glyph.
    edit->setEchoMode(QLineEdit::Password);
    TUpperCaseValidator::Install(edit);
    return edit;
}

}  // namespace

// The FormCreate steps at the end must run after the layout is built, because SetPasswordMessage
// and SetRequireOldPassword show, hide or size panels that exist only by then.
TfrmChangePasswordDlg::TfrmChangePasswordDlg(QWidget* parent)
    : TOrvThemeForm<QDialog>(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmChangePasswordDlg"));
    setWindowTitle(QStringLiteral("Change Password"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    pnlMessage = new QWidget(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    auto* messageLayout = new QVBoxLayout(pnlMessage);
    messageLayout->setContentsMargins(0, 0, 0, 8);
    lblMessage = new QLabel(QStringLiteral("Your password has expired. Please enter a new one."),
                            pnlMessage);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    // Plain text makes a message that contains < or & appear literally instead of being read as
    // rich text.
    lblMessage->setTextFormat(Qt::PlainText);
    messageLayout->addWidget(lblMessage);

    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    // The user name is display only: read-only and without focus, Tab skips it, and SetUserName is
    // the one way to change it.
    edtUserName->setReadOnly(true);
    edtUserName->setFocusPolicy(Qt::NoFocus);
    pnlUserName = NewRowPanel(this, QStringLiteral("pnlUserName"), 32,
                              {{QStringLiteral("User Name"), edtUserName}});

    edtOldPassword = NewPasswordEdit(this, QStringLiteral("edtOldPassword"));
    pnlOldPassword = NewRowPanel(this, QStringLiteral("pnlOldPassword"), 32,
                                 {{QStringLiteral("&Old Password"), edtOldPassword}});

    edtNewPassword = NewPasswordEdit(this, QStringLiteral("edtNewPassword"));
    edtConfirmNewPassword = NewPasswordEdit(this, QStringLiteral("edtConfirmNewPassword"));
    pnlNewPassword =
        NewRowPanel(this, QStringLiteral("pnlNewPassword"), 70,
                    {{QStringLiteral("&New Password"), edtNewPassword},
                     {QStringLiteral("&Confirm New Password"), edtConfirmNewPassword}});

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(38);
    pnlButtons->setMinimumWidth(kContentWidth);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), pnlButtons);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* button : {btnOK, btnCancel}) {
        button->setMinimumSize(75, 25);
        buttons->addWidget(button, 0, Qt::AlignBottom);
    }
    connect(btnOK, &QPushButton::clicked, this, &TfrmChangePasswordDlg::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    form->setSpacing(0);
    // SetFixedSize makes the dialog follow its layout's size, so hiding the message or
    // old-password panel shrinks the window instead of leaving a gap.
    form->setSizeConstraint(QLayout::SetFixedSize);
    for (QWidget* panel : {pnlMessage, pnlUserName, pnlOldPassword, pnlNewPassword, pnlButtons}) {
        form->addWidget(panel);
    }

    // Tab runs from the old password to the new one, the confirmation, OK and Cancel. The user
    // name edit takes no focus, so it is not in the chain.
    setTabOrder(edtOldPassword, edtNewPassword);
    setTabOrder(edtNewPassword, edtConfirmNewPassword);
    setTabOrder(edtConfirmNewPassword, btnOK);
    setTabOrder(btnOK, btnCancel);
    // With this filter, eventFilter can turn Enter in these edits into a move to the next edit or
    // a click on OK.
    for (QLineEdit* edit : {edtOldPassword, edtNewPassword, edtConfirmNewPassword}) {
        edit->installEventFilter(this);
    }

    // FormCreate.
    FUserName.clear();
    SetPasswordMessage(QString());
    SetRequireOldPassword(true);
}

void TfrmChangePasswordDlg::SetUserName(const QString& userName) {
    // The existence check needs the module, so a missing module is an error rather than a skipped
    // check. The name is upper-cased before it is checked and stored, so abc is looked up and
    // shown as ABC.
    if (!dtmAccess) throw EQmError(QStringLiteral("The access module is not available."));
    const QString upper = userName.toUpper();
    if (!dtmAccess->CheckUserExists(upper)) {
        throw EQmError(QStringLiteral("User ") + QuotedStr(upper) +
                       QStringLiteral(" does not exist."));
    }
    // Only a user that dtmAccess knows is stored. When the method throws, FUserName and the edit
    // keep their earlier values.
    FUserName = upper;
    edtUserName->setText(upper);
}

void TfrmChangePasswordDlg::SetRequireOldPassword(bool value) {
    FRequireOldPassword = value;
    // Because the layout has a fixed size, hiding the row also shortens the dialog by the row's 32
    // pixels. FRequireOldPassword alone decides whether btnOKClick checks the old password.
    pnlOldPassword->setVisible(value);
}

void TfrmChangePasswordDlg::SetPasswordMessage(const QString& message) {
    FPasswordMessage = message;
    lblMessage->setText(message);
    pnlMessage->setVisible(!message.isEmpty());
    UpdateMessageHeight();
}

void TfrmChangePasswordDlg::UpdateMessageHeight() {
    if (!lblMessage) return;  // font set while the form is being built
    lblMessage->setFixedWidth(kContentWidth);
    // heightForWidth gives the height of the wrapped text at 330 pixels, or -1 when the height
    // does not depend on width; max turns that -1 into 0.
    lblMessage->setFixedHeight(std::max(lblMessage->heightForWidth(kContentWidth), 0));
}

bool TfrmChangePasswordDlg::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the Enter key, so the edit never sees it. Other keys, and Enter in
    // other objects, go to the base filter.
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
        if (watched == edtOldPassword) {
            edtNewPassword->setFocus();
            return true;
        }
        if (watched == edtNewPassword) {
            edtConfirmNewPassword->setFocus();
            return true;
        }
        if (watched == edtConfirmNewPassword) {
            // click() runs btnOKClick through the clicked signal, so Enter in the confirmation
            // edit checks the input exactly as pressing OK does.
            btnOK->click();
            return true;
        }
    }
    return TOrvThemeForm<QDialog>::eventFilter(watched, event);
}

void TfrmChangePasswordDlg::changeEvent(QEvent* event) {
    TOrvThemeForm<QDialog>::changeEvent(event);
    if (event->type() == QEvent::FontChange) UpdateMessageHeight();
}

void TfrmChangePasswordDlg::showEvent(QShowEvent* event) {
    TOrvThemeForm<QDialog>::showEvent(event);
    FormShow();
}

void TfrmChangePasswordDlg::FormShow() {
    // Every show starts with empty edits, so nothing typed in an earlier attempt is reused. Focus
    // then goes to the first visible password edit.
    edtOldPassword->clear();
    ClearNewPasswords();
    (FRequireOldPassword ? edtOldPassword : edtNewPassword)->setFocus();
}

void TfrmChangePasswordDlg::ClearNewPasswords() {
    edtNewPassword->clear();
    edtConfirmNewPassword->clear();
}

void TfrmChangePasswordDlg::btnOKClick() {
    // Checks run in order, and each failure warns, clears and refocuses without closing the
    // dialog: first the old password (only when it is required), then the match of the two new
    // entries, then the update itself.
    if (FRequireOldPassword && !dtmAccess->CheckUserPassWord(FUserName, edtOldPassword->text())) {
        ShowWarning(QStringLiteral("The old password is incorrect."));
        // A wrong old password also clears both new edits, since they were typed in the same
        // attempt.
        edtOldPassword->clear();
        ClearNewPasswords();
        edtOldPassword->setFocus();
        return;
    }
    if (edtNewPassword->text() != edtConfirmNewPassword->text()) {
        ShowWarning(
            QStringLiteral("The passwords you typed do not match. Type the same \r\n"
                           "password in both text boxes."));
        ClearNewPasswords();
        edtNewPassword->setFocus();
        return;
    }
    QString message;
    // On failure UpdateUserPassword fills message with its reason, which becomes the warning. On
    // success accept ends exec with Accepted.
    if (dtmAccess->UpdateUserPassword(FUserName, edtNewPassword->text(), message)) {
        accept();
        return;
    }
    ShowWarning(message);
    ClearNewPasswords();
    edtNewPassword->setFocus();
}

bool ShowChangePasswordDialog(const QString& userName, bool requireOldPassword,
                              const QString& message) {
    // Locals are destroyed in reverse order: the dialog first, then installation, which resets
    // dtmAccess, then the temporary module. So the global never points at a freed module, and a
    // module that already existed is never touched.
    std::unique_ptr<TdtmAccess> temporary;
    if (!dtmAccess) temporary = std::make_unique<TdtmAccess>();
    // Clears the global reference again before the temporary module goes.
    struct TInstallation {
        bool Active = false;
        ~TInstallation() {
            if (Active) dtmAccess = nullptr;
        }
    } installation;
    if (temporary) {
        dtmAccess = temporary.get();
        installation.Active = true;
    }
    TfrmChangePasswordDlg dialog;
    // The message and the old-password rule are set before SetUserName, which may throw. A throw
    // destroys the dialog before it is shown and still resets dtmAccess as described above.
    dialog.SetPasswordMessage(message);
    dialog.SetRequireOldPassword(requireOldPassword);
    dialog.SetUserName(userName);
    return dialog.exec() == QDialog::Accepted;
}
