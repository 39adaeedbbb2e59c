#include "offense_summary/fmUcrOffenseReport.h"

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "main_window/fmDateRange.h"
#include "main_window/fmUCRMain.h"
#include "ucr_data/dmUCR.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

TfrmUcrOffenseReport* frmUcrOffenseReport = nullptr;

namespace {

constexpr int kGaugeHeight = TfrmUcrOffenseReport::ClientHeight() - TfrmUcrOffenseReport::PanelHeight();
constexpr int kCancelWidth = 75;
constexpr int kCancelHeight = 25;
constexpr int kCancelMargin = 4;

// Suspends the data-aware controls of the UCR store for its lifetime;
// Resume ends the suspension early. Resumes exactly once.
class TSuspendedUcrControls {
public:
    explicit TSuspendedUcrControls(TdtmUCR& ucr) : FUcr(ucr) { FUcr.SetUcrDataSource(false); }
    ~TSuspendedUcrControls() { Resume(); }
    TSuspendedUcrControls(const TSuspendedUcrControls&) = delete;
    TSuspendedUcrControls& operator=(const TSuspendedUcrControls&) = delete;

    void Resume() {
        if (!FSuspended) return;
        FSuspended = false;
        FUcr.SetUcrDataSource(true);
    }

private:
    TdtmUCR& FUcr;
    bool FSuspended = true;
};

// The dialog's choices as header choices; the run sets the kind text.
TUcrHeaderChoices ChoicesFromDialog(const TfrmDateRange& dialog) {
    TUcrHeaderChoices choices;
    choices.Agency = dialog.AgencyAbbrev();
    choices.AgencyName = dialog.AgencyName();
    choices.DateFrom = dialog.DateFrom();
    choices.DateTo = dialog.DateTo();
    choices.County = dialog.County();
    choices.PrimaryArea = dialog.Zone();
    choices.SubArea = dialog.District();
    return choices;
}

bool ConfirmSelection(const TfrmDateRange& dialog) {
    const QString text =
        VerifySelectionText(dialog.AgencyAbbrev(), dialog.DateFromText(), dialog.DateToText());
    return QmMessages().MessageDlg(text, TQmMsgDlgType::Confirmation, TQmMsgDlgButtons::OkCancel) ==
           TQmModalResult::Ok;
}

}  // namespace

TfrmUcrOffenseReport::TfrmUcrOffenseReport(QWidget* parent) : TOrvThemeForm<QWidget>(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmUcrOffenseReport"));
    setWindowTitle(QStringLiteral("Offense Report Progress"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(ClientWidth(), ClientHeight());

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(0, 0, ClientWidth(), kGaugeHeight);
    Gauge1->setToolTip(QStringLiteral("Progress Bar"));
    Gauge1->setTextVisible(false);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar { background-color: yellow; border: 1px solid gray; }"
                                         "QProgressBar::chunk { background-color: blue; }"));

    pnlDesc = new QLabel(this);
    pnlDesc->setObjectName(QStringLiteral("pnlDesc"));
    pnlDesc->setGeometry(0, kGaugeHeight, ClientWidth(), PanelHeight());
    pnlDesc->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlDesc->setAlignment(Qt::AlignCenter);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlDesc);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(ClientWidth() - kCancelWidth - kCancelMargin, (PanelHeight() - kCancelHeight) / 2,
                           kCancelWidth, kCancelHeight);
    btnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUcrOffenseReport::btnCancelClick);
}

// --- The run -------------------------------------------------------------------

void TfrmUcrOffenseReport::DoOffenseReport() {
    RunFromDialog(QStringLiteral("Offense Submission Report"), [this](const TUcrHeaderChoices& choices) {
        return TOffenseSubmissionRun(*dtmUCR).Run(choices, *this);
    });
}

void TfrmUcrOffenseReport::DoOffValidation(const QString& sType) {
    RunFromDialog(QStringLiteral("Offense Validation Report"), [this, sType](const TUcrHeaderChoices& choices) {
        return TOffenseValidationRun(*dtmUCR).Run(choices, sType, *this);
    });
}

template <typename Run>
bool TfrmUcrOffenseReport::RunFromDialog(const QString& reportName, Run run) {
    if (FRunning || !dtmUCR || !frmDateRange) return false;
    FRunning = true;
    const auto endRun = qScopeGuard([this] { FRunning = false; });
    FCancelRequested = false;
    if (frmDateRange->exec() != QDialog::Accepted) return false;
    if (!ConfirmSelection(*frmDateRange)) return false;

    TSuspendedUcrControls controls(*dtmUCR);
    decltype(run(TUcrHeaderChoices())) result;
    try {
        const auto hideWindow = qScopeGuard([this] { hide(); });
        TQmBusyCursor busy;
        QCoreApplication::processEvents();
        result = run(ChoicesFromDialog(*frmDateRange));
    } catch (const EQmError& e) {
        controls.Resume();
        ShowError(QStringLiteral("The ") + reportName + QStringLiteral(" was not created; nothing was stored.\n") +
                  e.Message() + QStringLiteral("\nPlease correct the problem and run the report again."));
        return false;
    }
    // The report list is to show the new report.
    if (result.Outcome == EOffenseRunOutcome::Completed) controls.Resume();
    ReportOutcome(result);
    return true;
}

void TfrmUcrOffenseReport::ReportOutcome(const TOffenseRunResult& result) {
    switch (result.Outcome) {
        case EOffenseRunOutcome::Cancelled:
            return;
        case EOffenseRunOutcome::NothingSelected:
            ShowMessage(result.Counters.Text() + QStringLiteral("No Report Generated."));
            return;
        case EOffenseRunOutcome::Completed:
            break;
    }
    OfferFinalReport(result.ReportNo, result.Counters.Text());
}

void TfrmUcrOffenseReport::ReportOutcome(const TValidationRunResult& result) {
    if (result.Outcome == EOffenseRunOutcome::Completed) OfferFinalReport(result.ReportNo, result.Text());
}

void TfrmUcrOffenseReport::OfferFinalReport(const QString& reportNo, const QString& text) {
    if (frmUcrMain) frmUcrMain->RefreshReportList(reportNo);
    const TQmModalResult answer = QmMessages().MessageDlg(text + QStringLiteral("View Final Report?"),
                                                          TQmMsgDlgType::Information, TQmMsgDlgButtons::YesNo);
    if (answer == TQmModalResult::Yes && frmUcrMain) frmUcrMain->btnPrint->click();
}

// --- Cancel request ------------------------------------------------------------

void TfrmUcrOffenseReport::btnCancelClick() { RequestCancel(); }

void TfrmUcrOffenseReport::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    event->setAccepted(canClose);
}

void TfrmUcrOffenseReport::FormCloseQuery(bool& canClose) {
    RequestCancel();
    canClose = true;
}

void TfrmUcrOffenseReport::RequestCancel() {
    pnlDesc->setText(QStringLiteral("Canceling...."));
    FCancelRequested = true;
    QCoreApplication::processEvents();
}

// --- Progress ------------------------------------------------------------------

void TfrmUcrOffenseReport::BeginPass(const QString& caption, int maximum, bool show) {
    if (!caption.isEmpty()) setWindowTitle(caption);
    Gauge1->setMaximum(maximum);
    FPendingPosition = 0;
    if (show) ShowCentred();
    Flush();
}

void TfrmUcrOffenseReport::Step(const QString& panelText, int position) {
    FPendingText = panelText;
    FPendingPosition = position;
    if (position >= Gauge1->maximum() || FlushDue()) Flush();
}

void TfrmUcrOffenseReport::SetPanelText(const QString& text) {
    FPendingText = text;
    Flush();
}

bool TfrmUcrOffenseReport::CancelRequested() {
    if (FlushDue()) Flush();
    return FCancelRequested;
}

void TfrmUcrOffenseReport::ShowCentred() {
    if (const QWidget* mainForm = frmUcrMain ? frmUcrMain : OrvTheme::ApplicationMainForm()) {
        move(mainForm->geometry().center() - rect().center());
    }
    show();
    raise();
}

bool TfrmUcrOffenseReport::FlushDue() const {
    return !FSinceFlush.isValid() || FSinceFlush.elapsed() >= FlushIntervalMs();
}

void TfrmUcrOffenseReport::Flush() {
    // A requested cancel keeps "Canceling...." on the panel.
    if (!FCancelRequested) pnlDesc->setText(FPendingText);
    Gauge1->setValue(FPendingPosition);
    QCoreApplication::processEvents();
    FSinceFlush.restart();
}
