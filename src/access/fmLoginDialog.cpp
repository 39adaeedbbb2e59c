#include "access/fmLoginDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/utBrandArtwork.h"
#include "shell/utUpperCaseValidator.h"

namespace {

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
    lblUserName = new QLabel(QStringLiteral("&User Name:"), pnlNameAndPassword);
    lblUserName->setGeometry(16, 6, kEditWidth, 16);
    edtUserName = NewUpperCaseEdit(pnlNameAndPassword, QStringLiteral("edtUserName"));
    edtUserName->setGeometry(16, 22, kEditWidth, 22);
    lblUserName->setBuddy(edtUserName);
    lblPassword = new QLabel(QStringLiteral("&Password:"), pnlNameAndPassword);
    lblPassword->setGeometry(16, 48, kEditWidth, 16);
    edtPassword = NewUpperCaseEdit(pnlNameAndPassword, QStringLiteral("edtPassword"));
    edtPassword->setGeometry(16, 64, kEditWidth, 22);
    // The platform's password character stands in for the Wingdings glyph.
    edtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(edtPassword);

    pnlLogo = new QFrame(pnlNameAndPassword);
    pnlLogo->setObjectName(QStringLiteral("pnlLogo"));
    pnlLogo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlLogo->setLineWidth(1);
    QPalette black = pnlLogo->palette();
    black.setColor(QPalette::Window, Qt::black);
    pnlLogo->setPalette(black);
    pnlLogo->setAutoFillBackground(true);
    imgLogo = new QLabel(pnlLogo);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(1, 1, kLogoSize.width() - 2, kLogoSize.height() - 2);
    imgLogo->setPixmap(TBrandArtwork::LoginLogo(imgLogo->size()));

    pnlRequestChangePassword = new QWidget(pnlLogin);
    pnlRequestChangePassword->setObjectName(QStringLiteral("pnlRequestChangePassword"));
    ckRequestChangePassword =
        new QCheckBox(QStringLiteral("&Change password after login"), pnlRequestChangePassword);
    ckRequestChangePassword->setObjectName(QStringLiteral("ckRequestChangePassword"));
    ckRequestChangePassword->setGeometry(16, 5, 300, 20);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    btnLogin = new QPushButton(QStringLiteral("&Login"), pnlButtons);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter is handled per control (eventFilter), never by a default button.
    for (QPushButton* button : {btnLogin, btnCancel}) button->setAutoDefault(false);
    connect(btnLogin, &QPushButton::clicked, this, &TfrmLoginDialog::btnLoginClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLoginDialog::btnCancelClick);

    setTabOrder(edtUserName, edtPassword);
    setTabOrder(edtPassword, ckRequestChangePassword);
    setTabOrder(ckRequestChangePassword, btnLogin);
    setTabOrder(btnLogin, btnCancel);
    for (QWidget* control : {static_cast<QWidget*>(edtUserName), static_cast<QWidget*>(edtPassword),
                             static_cast<QWidget*>(ckRequestChangePassword)}) {
        control->installEventFilter(this);
    }

    SetAllowChangePassword(false);
}

TfrmLoginDialog::~TfrmLoginDialog() { FormClose(); }

void TfrmLoginDialog::SetAllowChangePassword(bool value) {
    FAllowChangePassword = value;
    pnlRequestChangePassword->setVisible(value);
    UpdateLayout();
}

bool TfrmLoginDialog::RequestChangePassword() const { return ckRequestChangePassword->isChecked(); }

void TfrmLoginDialog::UpdateLayout() {
    const int bevel = pnlLogin->frameWidth();
    const int innerWidth = kClientWidth - 2 * kBorderWidth;
    const int rowWidth = innerWidth - 2 * bevel;
    pnlNameAndPassword->setGeometry(bevel, bevel, rowWidth, kNameAndPasswordHeight);
    pnlLogo->setGeometry(rowWidth - kLogoSize.width() - 16,
                         (kNameAndPasswordHeight - kLogoSize.height()) / 2, kLogoSize.width(),
                         kLogoSize.height());
    pnlRequestChangePassword->setGeometry(bevel, bevel + kNameAndPasswordHeight, rowWidth,
                                          kRequestChangePasswordHeight);
    const int loginHeight = kNameAndPasswordHeight +
                            (FAllowChangePassword ? kRequestChangePasswordHeight : 0) + 2 * bevel;
    pnlLogin->setGeometry(kBorderWidth, kBorderWidth, innerWidth, loginHeight);
    pnlButtons->setGeometry(kBorderWidth, kBorderWidth + loginHeight, innerWidth, kButtonsHeight);
    btnCancel->setGeometry(innerWidth - 75, 6, 75, 25);
    btnLogin->setGeometry(innerWidth - 2 * 75 - 8, 6, 75, 25);
    setFixedSize(kClientWidth, loginHeight + kButtonsHeight + 2 * kBorderWidth);
}

bool TfrmLoginDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(key) && watched == edtUserName) {
            focusNextChild();
            return true;
        }
        if (IsEnter(key) && (watched == edtPassword || watched == ckRequestChangePassword)) {
            btnLogin->click();
            return true;
        }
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
    FormClose();
    TOrvStartupForm::hideEvent(event);
}

void TfrmLoginDialog::FormShow() {
    // A main form that owns this dialog is left alone: disabling it would
    // disable the dialog too, and the modal dialog blocks it anyway.
    QWidget* mainForm = OrvTheme::ApplicationMainForm();
    if (mainForm && mainForm != this && !IsWithin(this, mainForm) && mainForm->isEnabled()) {
        mainForm->setEnabled(false);
        FDisabledMainForm = mainForm;
    }
    xbModalResult = false;
    edtUserName->setFocus();
}

void TfrmLoginDialog::FormClose() {
    if (FDisabledMainForm) FDisabledMainForm->setEnabled(true);
    FDisabledMainForm = nullptr;
}

void TfrmLoginDialog::btnLoginClick() {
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
    userName = dialog.edtUserName->text();
    password = dialog.edtPassword->text();
    requestChangePassword = dialog.RequestChangePassword();
    return dialog.ModalResult();
}
