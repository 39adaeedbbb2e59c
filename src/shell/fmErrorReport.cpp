/*
 * Builds the error dialog from a TQmErrorDialogRequest; once it closes, the caller reads the
 * user's answers through Choice. A one-second timer counts FSecondsLeft down from
 * kAutoCloseSeconds and accepts the dialog at zero. Toggling either check box, typing in the steps
 * box or opening Details stops the countdown and sets FSecondsLeft to zero. Continue, the end of
 * the countdown and Terminate all accept the dialog; only Terminate sets FEndProgram.
 */
#include "shell/fmErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

TfrmErrorReport::TfrmErrorReport(const TQmErrorDialogRequest& request, QWidget* parent)
    : TOrvThemeForm<QDialog>(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmErrorReport"));
    setWindowTitle(QApplication::applicationName());
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    lblIcon = new QLabel(this);
    lblIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    lblIcon->setAlignment(Qt::AlignTop);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    // Plain text shows the error message literally.
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setText(request.Message);
    lblMessage->setMinimumWidth(360);
    auto* top = new QHBoxLayout;
    top->addWidget(lblIcon);
    top->addWidget(lblMessage, 1);

    chkSendReport = new QCheckBox(QStringLiteral("&Send this error report"), this);
    chkSendReport->setObjectName(QStringLiteral("chkSendReport"));
    chkSendReport->setChecked(true);
    chkAttachScreenshot = new QCheckBox(QStringLiteral("&Attach a screenshot"), this);
    chkAttachScreenshot->setObjectName(QStringLiteral("chkAttachScreenshot"));
    // Both boxes start ticked, so a dialog closed by the countdown hands back both choices ticked.
    chkAttachScreenshot->setChecked(true);
    auto* stepsCaption =
        new QLabel(QStringLiteral("What were you doing when the error happened?"), this);
    memSteps = new QPlainTextEdit(this);
    memSteps->setObjectName(QStringLiteral("memSteps"));
    // Tab moves focus on instead of inserting a tab character.
    memSteps->setTabChangesFocus(true);
    memSteps->setFixedHeight(60);
    stepsCaption->setBuddy(memSteps);

    memDetails = new QPlainTextEdit(this);
    memDetails->setObjectName(QStringLiteral("memDetails"));
    memDetails->setReadOnly(true);
    memDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    memDetails->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memDetails->setPlainText(request.Details);
    memDetails->setMinimumSize(560, 220);
    // Hidden until Details is pressed; the fixed-size layout then grows the dialog.
    memDetails->hide();

    lblCountdown = new QLabel(this);
    lblCountdown->setObjectName(QStringLiteral("lblCountdown"));
    btnDetails = new QPushButton(QStringLiteral("&Details >>"), this);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    btnTerminate = new QPushButton(QStringLiteral("&Terminate Program"), this);
    btnTerminate->setObjectName(QStringLiteral("btnTerminate"));
    btnTerminate->setVisible(request.OfferEndProgram);
    btnContinue = new QPushButton(QStringLiteral("&Continue"), this);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    btnContinue->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDetails);
    buttons->addWidget(lblCountdown, 1);
    buttons->addWidget(btnTerminate);
    buttons->addWidget(btnContinue);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chkSendReport);
    layout->addWidget(chkAttachScreenshot);
    layout->addWidget(stepsCaption);
    layout->addWidget(memSteps);
    layout->addWidget(memDetails, 1);
    layout->addLayout(buttons);
    // The dialog's size follows the layout's size hint, so showing or hiding memDetails resizes
    // the window, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Unticking "Send" disables the screenshot choice and the steps box.
    connect(chkSendReport, &QCheckBox::toggled, chkAttachScreenshot, &QWidget::setEnabled);
    connect(chkSendReport, &QCheckBox::toggled, memSteps, &QWidget::setEnabled);
    // These connections are made after the boxes were ticked, so setting the start state does not
    // stop the countdown.
    for (QCheckBox* box : {chkSendReport, chkAttachScreenshot}) {
        connect(box, &QCheckBox::toggled, this, &TfrmErrorReport::StopCountdown);
    }
    connect(memSteps, &QPlainTextEdit::textChanged, this, &TfrmErrorReport::StopCountdown);
    connect(btnDetails, &QPushButton::clicked, this, &TfrmErrorReport::ToggleDetails);
    connect(btnContinue, &QPushButton::clicked, this, &QDialog::accept);
    // Accepted like Continue, but Choice then reports EndProgram as true.
    connect(btnTerminate, &QPushButton::clicked, this, [this] {
        FEndProgram = true;
        accept();
    });

    tmrCountdown = new QTimer(this);
    tmrCountdown->setObjectName(QStringLiteral("tmrCountdown"));
    tmrCountdown->setInterval(1000);
    connect(tmrCountdown, &QTimer::timeout, this, &TfrmErrorReport::CountdownTick);
    // The countdown starts at construction, and ShowCountdown shows "Closes in 30 s" at once.
    tmrCountdown->start();
    ShowCountdown();
}

TQmErrorDialogChoice TfrmErrorReport::Choice() const {
    TQmErrorDialogChoice choice;
    choice.SendReport = chkSendReport->isChecked();
    choice.AttachScreenshot = chkAttachScreenshot->isChecked();
    choice.Steps = memSteps->toPlainText();
    choice.EndProgram = FEndProgram;
    return choice;
}

void TfrmErrorReport::CountdownTick() {
    // After StopCountdown has zeroed the counter, any further ticks do nothing. From 1 the counter
    // drops to 0, and the timer stops before accept.
    if (FSecondsLeft <= 0) return;
    --FSecondsLeft;
    ShowCountdown();
    if (FSecondsLeft == 0) {
        tmrCountdown->stop();
        accept();
    }
}

void TfrmErrorReport::StopCountdown() {
    tmrCountdown->stop();
    // Zeroing the counter also hides the label and makes later ticks no-ops.
    FSecondsLeft = 0;
    ShowCountdown();
}

void TfrmErrorReport::ShowCountdown() {
    lblCountdown->setVisible(FSecondsLeft > 0);
    lblCountdown->setText(QStringLiteral("Closes in %1 s").arg(FSecondsLeft));
}

// Opening or closing the details stops the countdown, and the button's arrows show which way the
// next press goes.
void TfrmErrorReport::ToggleDetails() {
    StopCountdown();
    memDetails->setVisible(!memDetails->isVisible());
    btnDetails->setText(memDetails->isVisible() ? QStringLiteral("<< &Details")
                                                : QStringLiteral("&Details >>"));
}
