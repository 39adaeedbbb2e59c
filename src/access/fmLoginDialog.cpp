/*
 * Builds and runs the modal login dialog, which only collects a user name, a password and a
 * change-password request for its caller. The constructor nests the edits and the logo in pnlLogin
 * above a button row, filters keys on both edits and the check box, and hides the request row.
 * SetAllowChangePassword and font changes resize the window through UpdateLayout. Each show
 * disables a separate main form and records it, and hiding or destroying the dialog enables that
 * form again. ModalResult is true only after Login, and ShowLoginDialog reads the edits back after
 * exec returns.
 */
#include "access/fmLoginDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/utBrandArtwork.h"
#include "shell/utUpperCaseValidator.h"

namespace {

// Minimum client width. UpdateLayout makes the dialog wider only when the layout needs more than
// this.
constexpr int kClientWidth = 395;
constexpr int kBorderWidth = 5;
constexpr int kNameAndPasswordHeight = 89;
constexpr int kRequestChangePasswordHeight = 30;
constexpr int kButtonsHeight = 31;
constexpr int kEditWidth = 175;
constexpr QSize kLogoSize(133, 70);

bool IsEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// True when Ancestor is Widget or one of its parents, across windows.
bool IsWithin(const QWidget* widget, const QWidget* ancestor) {
    // Follows parentWidget links to the top, which also crosses from a dialog to the window it
    // belongs to.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == ancestor) return true;
    }
    return false;
}

QLineEdit* NewUpperCaseEdit(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    TUpperCaseValidator::Install(edit);
    return edit;
}

}  // namespace

TfrmLoginDialog::TfrmLoginDialog(QWidget* parent)
    : TOrvStartupForm(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmLoginDialog"));
    setWindowTitle(QStringLiteral("Orvane Login"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    pnlLogin = new QFrame(this);
    pnlLogin->setObjectName(QStringLiteral("pnlLogin"));
    pnlLogin->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);

    pnlNameAndPassword = new QWidget(pnlLogin);
    pnlNameAndPassword->setObjectName(QStringLiteral("pnlNameAndPassword"));
    pnlNameAndPassword->setMinimumHeight(kNameAndPasswordHeight);
    lblUserName = new QLabel(QStringLiteral("&User Name:"), pnlNameAndPassword);
    edtUserName = NewUpperCaseEdit(pnlNameAndPassword, QStringLiteral("edtUserName"));
    lblUserName->setBuddy(edtUserName);
    lblPassword = new QLabel(QStringLiteral("&Password:"), pnlNameAndPassword);
    edtPassword = NewUpperCaseEdit(pnlNameAndPassword, QStringLiteral("edtPassword"));
    // The platform's password character stands in for the Wingdings glyph.
    edtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(edtPassword);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(1);
    // The casts give the braced list one element type, so a single loop can add the labels and the
    // edits.
    for (QWidget* w : {static_cast<QWidget*>(lblUserName), static_cast<QWidget*>(edtUserName),
                       static_cast<QWidget*>(lblPassword), static_cast<QWidget*>(edtPassword)}) {
        fields->addWidget(w);
    }
    // Index 2 comes after the user name label and its edit, so 4 pixels are added above the
    // password label.
    fields->insertSpacing(2, 4);
    for (QLineEdit* edit : {edtUserName, edtPassword}) edit->setFixedWidth(kEditWidth);

    pnlLogo = new QFrame(pnlNameAndPassword);
    pnlLogo->setObjectName(QStringLiteral("pnlLogo"));
    pnlLogo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlLogo->setLineWidth(1);
    pnlLogo->setFixedSize(kLogoSize);
    // A black window colour with auto-fill paints the logo panel black behind and around the
    // image.
    QPalette black = pnlLogo->palette();
    black.setColor(QPalette::Window, Qt::black);
    pnlLogo->setPalette(black);
    pnlLogo->setAutoFillBackground(true);
    imgLogo = new QLabel(pnlLogo);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    // Inset by 1 pixel on each side, giving 131 by 68, so the 1-pixel sunken border of pnlLogo
    // stays visible.
    imgLogo->setGeometry(1, 1, kLogoSize.width() - 2, kLogoSize.height() - 2);
    imgLogo->setPixmap(TBrandArtwork::LoginLogo(imgLogo->size()));

    auto* nameAndPassword = new QHBoxLayout(pnlNameAndPassword);
    nameAndPassword->setContentsMargins(16, 4, 16, 4);
    nameAndPassword->addLayout(fields);
    nameAndPassword->addStretch(1);
    nameAndPassword->addWidget(pnlLogo, 0, Qt::AlignVCenter);

    pnlRequestChangePassword = new QWidget(pnlLogin);
    pnlRequestChangePassword->setObjectName(QStringLiteral("pnlRequestChangePassword"));
    pnlRequestChangePassword->setFixedHeight(kRequestChangePasswordHeight);
    ckRequestChangePassword =
        new QCheckBox(QStringLiteral("&Change password after login"), pnlRequestChangePassword);
    ckRequestChangePassword->setObjectName(QStringLiteral("ckRequestChangePassword"));
    auto* request = new QHBoxLayout(pnlRequestChangePassword);
    request->setContentsMargins(16, 0, 16, 0);
    request->addWidget(ckRequestChangePassword);
    request->addStretch(1);

    auto* login = new QVBoxLayout(pnlLogin);
    login->setSpacing(0);
    login->addWidget(pnlNameAndPassword);
    login->addWidget(pnlRequestChangePassword);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(kButtonsHeight);
    btnLogin = new QPushButton(QStringLiteral("&Login"), pnlButtons);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // Enter is handled per control (eventFilter), never by a default button.
    for (QPushButton* button : {btnLogin, btnCancel}) {
        button->setAutoDefault(false);
        button->setMinimumSize(75, 25);
        buttons->addWidget(button);
    }
    connect(btnLogin, &QPushButton::clicked, this, &TfrmLoginDialog::btnLoginClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLoginDialog::btnCancelClick);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    form->setSpacing(0);
    form->addWidget(pnlLogin);
    form->addWidget(pnlButtons);

    setTabOrder(edtUserName, edtPassword);
    setTabOrder(edtPassword, ckRequestChangePassword);
    setTabOrder(ckRequestChangePassword, btnLogin);
    setTabOrder(btnLogin, btnCancel);
    for (QWidget* control : {static_cast<QWidget*>(edtUserName), static_cast<QWidget*>(edtPassword),
                             static_cast<QWidget*>(ckRequestChangePassword)}) {
        control->installEventFilter(this);
    }

    // Runs last because UpdateLayout needs the form layout built above. It hides the request row
    // and fixes the first size.
    SetAllowChangePassword(false);
}

// Enables the main form again even when the dialog is destroyed without being hidden. FormClose
// does nothing when no form was disabled.
TfrmLoginDialog::~TfrmLoginDialog() { FormClose(); }

void TfrmLoginDialog::SetAllowChangePassword(bool value) {
    FAllowChangePassword = value;
    pnlRequestChangePassword->setVisible(value);
    UpdateLayout();
}

bool TfrmLoginDialog::RequestChangePassword() const { return ckRequestChangePassword->isChecked(); }

void TfrmLoginDialog::UpdateLayout() {
    // The designed width, wider when the font needs it; the height follows
    // the rows shown.
    pnlLogin->layout()->invalidate();
    // Invalidating both layouts drops cached sizes, so a newly hidden row or a larger font is
    // taken into account. activate then recomputes them before minimumSize is read.
    pnlLogin->updateGeometry();
    layout()->invalidate();
    layout()->activate();
    // Example: a needed width of 380 gives 395, and 420 gives 420. The height is always the
    // layout's minimum.
    const QSize needed = layout()->minimumSize();
    setFixedSize(std::max(kClientWidth, needed.width()), needed.height());
}

void TfrmLoginDialog::changeEvent(QEvent* event) {
    TOrvStartupForm::changeEvent(event);
    // The pnlRequestChangePassword test skips the font change sent by setFont in the constructor,
    // before the panels and layouts exist.
    if (event->type() == QEvent::FontChange && pnlRequestChangePassword) UpdateLayout();
}

bool TfrmLoginDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the user name follows the tab order to the password. Enter in the password or
        // the check box presses Login. Each handled key returns true, so the control never sees
        // it.
        if (IsEnter(key) && watched == edtUserName) {
            focusNextChild();
            return true;
        }
        if (IsEnter(key) && (watched == edtPassword || watched == ckRequestChangePassword)) {
            btnLogin->click();
            return true;
        }
        // Escape is caught only in the password edit. Elsewhere it goes to the base filter and the
        // dialog's own key handling.
        if (key->key() == Qt::Key_Escape && watched == edtPassword) {
            reject();
            return true;
        }
    }
    return TOrvStartupForm::eventFilter(watched, event);
}

bool TfrmLoginDialog::event(QEvent* event) {
    // FormActivate: refresh and repaint.
    if (event->type() == QEvent::WindowActivate) update();
    return TOrvStartupForm::event(event);
}

void TfrmLoginDialog::showEvent(QShowEvent* event) {
    TOrvStartupForm::showEvent(event);
    FormShow();
}

void TfrmLoginDialog::hideEvent(QHideEvent* event) {
    // FormClose runs before the base handler, so the main form is enabled again as the dialog goes
    // away.
    FormClose();
    TOrvStartupForm::hideEvent(event);
}

void TfrmLoginDialog::FormShow() {
    // A main form that owns this dialog is left alone: disabling it would
    // disable the dialog too, and the modal dialog blocks it anyway.
    QWidget* mainForm = OrvTheme::ApplicationMainForm();
    // The form is disabled only when it is another window, is not a parent of this dialog, and is
    // still enabled. A form that was already disabled is therefore never enabled by FormClose.
    if (mainForm && mainForm != this && !IsWithin(this, mainForm) && mainForm->isEnabled()) {
        mainForm->setEnabled(false);
        FDisabledMainForm = mainForm;
    }
    // Reset on each show, so a Login from an earlier exec does not carry over.
    xbModalResult = false;
    edtUserName->setFocus();
}

void TfrmLoginDialog::FormClose() {
    // Clearing the pointer makes the destructor's call after hideEvent do nothing. QPointer is
    // already null if the main form was deleted.
    if (FDisabledMainForm) FDisabledMainForm->setEnabled(true);
    FDisabledMainForm = nullptr;
}

void TfrmLoginDialog::btnLoginClick() {
    // Set before accept, so ModalResult is true only on this path. Cancel, Escape and closing the
    // window leave it false.
    xbModalResult = true;
    accept();
}

void TfrmLoginDialog::btnCancelClick() { reject(); }

bool ShowLoginDialog(const QString& caption, bool allowChangePassword, QString& userName,
                     QString& password, bool& requestChangePassword) {
    TfrmLoginDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Orvane Login: ") + caption);
    dialog.SetAllowChangePassword(allowChangePassword);
    dialog.exec();
    // The edits are read whatever the result, while the dialog on the stack still exists. Callers
    // must check the return value to tell Login from Cancel.
    userName = dialog.edtUserName->text();
    password = dialog.edtPassword->text();
    requestChangePassword = dialog.RequestChangePassword();
    return dialog.ModalResult();
}
