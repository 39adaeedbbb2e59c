#include "shell/fmUcrRunProgress.h"

#include "data_access/QmMessages.h"
#include "main_window/fmDateRange.h"
#include "main_window/fmUCRMain.h"
#include "ucr_data/DataModules.h"
#include "ucr_data/dmUCR.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kGaugeHeight = TfrmUcrRunProgress::ClientHeight() - TfrmUcrRunProgress::PanelHeight();
constexpr int kCancelWidth = 75;
constexpr int kCancelMargin = 4;

}  // namespace

TSuspendedUcrControls::TSuspendedUcrControls(TdtmUCR& ucr) : FUcr(ucr) { FUcr.SetUcrDataSource(false); }

void TSuspendedUcrControls::Resume() {
    if (!FSuspended) return;
    FSuspended = false;
    FUcr.SetUcrDataSource(true);
}

TUcrHeaderChoices ChoicesFromDialog(const TfrmDateRange& dialog) {
    TUcrHeaderChoices choices;
    choices.Agency = dialog.AgencyAbbrev();
    choices.AgencyName = dialog.AgencyName();
    choices.DateFrom = dialog.DateFrom();
    choices.DateTo = dialog.DateTo();
    choices.County = dialog.County();
    choices.PrimaryArea = dialog.Zone();
    choices.SubArea = dialog.District();
    choices.Facts = SignedInHeaderFacts();
    return choices;
}

bool ConfirmSelection(const TfrmDateRange& dialog) {
    const QString text = VerifySelectionText(dialog.AgencyAbbrev(), dialog.DateFromText(), dialog.DateToText());
    return QmMessages().MessageDlg(text, TQmMsgDlgType::Confirmation, TQmMsgDlgButtons::OkCancel) ==
           TQmModalResult::Ok;
}

TfrmUcrRunProgress::TfrmUcrRunProgress(QWidget* parent, const QString& caption, int clientWidth, int panelFrame,
                                       int cancelHeight)
    : TOrvThemeForm<QWidget>(parent, Qt::Window) {
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(clientWidth, ClientHeight());

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(0, 0, clientWidth, kGaugeHeight);
    Gauge1->setToolTip(QStringLiteral("Progress Bar"));
    Gauge1->setTextVisible(false);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar { background-color: yellow; border: 1px solid gray; }"
                                         "QProgressBar::chunk { background-color: blue; }"));

    pnlDesc = new QLabel(this);
    pnlDesc->setObjectName(QStringLiteral("pnlDesc"));
    pnlDesc->setGeometry(0, kGaugeHeight, clientWidth, PanelHeight());
    pnlDesc->setFrameStyle(panelFrame);
    pnlDesc->setAlignment(Qt::AlignCenter);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlDesc);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(clientWidth - kCancelWidth - kCancelMargin, (PanelHeight() - cancelHeight) / 2,
                           kCancelWidth, cancelHeight);
    btnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUcrRunProgress::btnCancelClick);
}

bool TfrmUcrRunProgress::BeginRun() {
    if (FRunning) return false;
    FRunning = true;
    FCancelRequested = false;
    return true;
}

void TfrmUcrRunProgress::btnCancelClick() { RequestCancel(); }

void TfrmUcrRunProgress::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    event->setAccepted(canClose);
}

void TfrmUcrRunProgress::FormCloseQuery(bool& canClose) {
    RequestCancel();
    canClose = true;
}

void TfrmUcrRunProgress::RequestCancel() {
    pnlDesc->setText(QStringLiteral("Canceling...."));
    FCancelRequested = true;
    QCoreApplication::processEvents();
}

void TfrmUcrRunProgress::BeginPass(const QString& caption, int maximum, bool show) {
    if (!caption.isEmpty()) setWindowTitle(caption);
    Gauge1->setMaximum(maximum);
    FPendingPosition = 0;
    if (show) ShowCentred();
    Flush();
}

void TfrmUcrRunProgress::Step(const QString& panelText, int position) {
    FPendingText = panelText;
    FPendingPosition = position;
    if (position >= Gauge1->maximum() || FlushDue()) Flush();
}

void TfrmUcrRunProgress::SetPanelText(const QString& text) {
    FPendingText = text;
    Flush();
}

bool TfrmUcrRunProgress::CancelRequested() {
    if (FlushDue()) Flush();
    return FCancelRequested;
}

void TfrmUcrRunProgress::ShowCentred() {
    if (const QWidget* mainForm = frmUcrMain ? frmUcrMain : OrvTheme::ApplicationMainForm()) {
        move(mainForm->geometry().center() - rect().center());
    }
    show();
    raise();
}

void TfrmUcrRunProgress::OfferFinalReport(const QString& reportNo, const QString& text) {
    if (frmUcrMain) frmUcrMain->RefreshReportList(reportNo);
    const TQmModalResult answer = QmMessages().MessageDlg(text + QStringLiteral("View Final Report?"),
                                                          TQmMsgDlgType::Information, TQmMsgDlgButtons::YesNo);
    if (answer == TQmModalResult::Yes && frmUcrMain) frmUcrMain->btnPrint->click();
}

bool TfrmUcrRunProgress::FlushDue() const {
    return !FSinceFlush.isValid() || FSinceFlush.elapsed() >= FlushIntervalMs();
}

void TfrmUcrRunProgress::Flush() {
    // A requested cancel keeps "Canceling...." on the panel.
    if (!FCancelRequested) pnlDesc->setText(FPendingText);
    Gauge1->setValue(FPendingPosition);
    QCoreApplication::processEvents();
    FSinceFlush.restart();
}
