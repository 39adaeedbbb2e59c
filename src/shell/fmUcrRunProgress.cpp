/*
 * Runs submission runs behind a progress window: a gauge over a label panel with a Cancel button
 * placed by hand. BeginRun and EndRun bracket a run and keep one going across all windows through
 * the static FRunGoing. Between them the run calls BeginPass, Step, SetPanelText and
 * CancelRequested. These store pending text and position, and Flush pushes them to the controls at
 * most every FlushIntervalMs, except that each pass's first and last rows are always shown.
 * Cancel, Escape and the close box set the cancel request that the run polls. The free functions
 * turn the date-range dialog's choices into header choices and a confirmation text.
 */
#include "shell/fmUcrRunProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "main_window/fmDateRange.h"
#include "main_window/fmUCRMain.h"
#include "ucr_data/DataModules.h"
#include "ucr_data/dmUCR.h"

namespace {

// 42 - 32 = 10: the gauge takes the client height above the panel.
constexpr int kGaugeHeight = TfrmUcrRunProgress::ClientHeight() - TfrmUcrRunProgress::PanelHeight();
constexpr int kCancelWidth = 75;
constexpr int kCancelMargin = 4;
constexpr int kExposeWaitMs = 500;

}  // namespace

TSuspendedUcrControls::TSuspendedUcrControls(TdtmUCR& ucr) : FUcr(ucr) {
    // Suspension starts on construction; FSuspended starts true, so Resume has something to undo.
    FUcr.SetUcrDataSource(false);
}

void TSuspendedUcrControls::Resume() {
    // The guard makes a Resume followed by the destructor re-enable the data source only once.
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
    // The dialog's Zone and District become the primary and secondary area.
    choices.PrimaryArea = dialog.Zone();
    choices.SubArea = dialog.District();
    choices.Facts = SignedInHeaderFacts();
    return choices;
}

QString SelectionText(const TfrmDateRange& dialog) {
    QString text = VerifySelectionText(dialog.AgencyAbbrev(), dialog.DateFrom(), dialog.DateTo());
    const auto addLine = [&text](const QString& name, const QString& fallbackName,
                                 const QString& value) {
        // Choices left empty add no line; an empty level name falls back, e.g. "Primary Area: 12".
        if (value.isEmpty()) return;
        text += u'\n' + (name.isEmpty() ? fallbackName : name) + QStringLiteral(": ") + value;
    };
    addLine(QStringLiteral("County"), {}, dialog.County());
    addLine(dialog.PrimaryGeoName(), QStringLiteral("Primary Area"), dialog.Zone());
    addLine(dialog.SubGeo1Name(), QStringLiteral("Secondary Area"), dialog.District());
    return text;
}

bool ConfirmSelection(const TfrmDateRange& dialog) {
    const QString text = SelectionText(dialog);
    // Any answer other than OK, such as Cancel or Escape, gives false.
    return QmMessages().MessageDlg(text, TQmMsgDlgType::Confirmation, TQmMsgDlgButtons::OkCancel) ==
           TQmModalResult::Ok;
}

// Shared by every progress window; non-null exactly while some run is between BeginRun and EndRun.
const TfrmUcrRunProgress* TfrmUcrRunProgress::FRunGoing = nullptr;

TfrmUcrRunProgress::TfrmUcrRunProgress(QWidget* parent, const QString& caption, int clientWidth,
                                       int panelFrame, int cancelHeight)
    : TOrvThemeForm<QWidget>(parent, Qt::Window), FCaption(caption), FCancelHeight(cancelHeight) {
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // Shown over the main window, which takes no input while it shows.
    setWindowModality(Qt::WindowModal);

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setMinimumHeight(kGaugeHeight);
    Gauge1->setToolTip(QStringLiteral("Progress Bar"));
    Gauge1->setTextVisible(false);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setStyleSheet(
        QStringLiteral("QProgressBar { background-color: yellow; border: 1px solid gray; }"
                       "QProgressBar::chunk { background-color: blue; }"));

    pnlDesc = new QLabel(this);
    pnlDesc->setObjectName(QStringLiteral("pnlDesc"));
    pnlDesc->setFrameStyle(panelFrame);
    pnlDesc->setAlignment(Qt::AlignCenter);
    pnlDesc->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The filter re-places the hand-positioned Cancel button whenever the panel resizes.
    pnlDesc->installEventFilter(this);

    // The button is a child of the panel, not of the layout, so FitPanel and PlaceCancel size and
    // position it.
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlDesc);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUcrRunProgress::btnCancelClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Gauge1, 1);
    layout->addWidget(pnlDesc);
    FitPanel();
    resize(clientWidth, ClientHeight());
}

void TfrmUcrRunProgress::FitPanel() {
    const QSize button(std::max(kCancelWidth, btnCancel->sizeHint().width()),
                       std::max(FCancelHeight, btnCancel->sizeHint().height()));
    btnCancel->resize(button);
    // The text stays clear of the button at the panel's right end.
    pnlDesc->setContentsMargins(0, 0, button.width() + 2 * kCancelMargin, 0);
    // Example with a 23-pixel button, frame 1 and a 13-pixel font: max(32, 27, 19) = 32.
    pnlDesc->setFixedHeight(
        std::max({PanelHeight(), button.height() + 2 * pnlDesc->frameWidth() + 2,
                  pnlDesc->fontMetrics().height() + 2 * pnlDesc->frameWidth() + 4}));
    PlaceCancel();
}

void TfrmUcrRunProgress::PlaceCancel() {
    btnCancel->move(pnlDesc->width() - btnCancel->width() - kCancelMargin,
                    (pnlDesc->height() - btnCancel->height()) / 2);
}

bool TfrmUcrRunProgress::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlDesc && event->type() == QEvent::Resize) PlaceCancel();
    return TOrvThemeForm<QWidget>::eventFilter(watched, event);
}

void TfrmUcrRunProgress::changeEvent(QEvent* event) {
    TOrvThemeForm<QWidget>::changeEvent(event);
    // setFont in the constructor sends FontChange before btnCancel exists; the check skips fitting
    // until then.
    if (event->type() == QEvent::FontChange && btnCancel) FitPanel();
}

bool TfrmUcrRunProgress::BeginRun() {
    // One run at a time, of whichever kind: a second would run inside the
    // first and hold it up until it ends.
    if (FRunning || FRunGoing) return false;
    FRunning = true;
    FRunGoing = this;
    FCancelRequested = false;
    FQuietCancel = false;
    // Nothing of the previous run stays on show.
    setWindowTitle(FCaption);
    // Clears the gauge and any "Canceling...." from the previous run.
    ResetProgress(100);
    return true;
}

void TfrmUcrRunProgress::ShowStarting() {
    // A one-row maximum with no pass; the gauge stays at 0 until the first pass begins.
    ResetProgress(1);
    FPendingText = QStringLiteral("Selecting the records of the period...");
    Flush();
    ShowCentred();
}

void TfrmUcrRunProgress::EndRun() {
    FRunning = false;
    // Clears the shared marker only if this window set it, leaving another window's run untouched.
    if (FRunGoing == this) FRunGoing = nullptr;
    emit runEnded();
}

void TfrmUcrRunProgress::CancelRun() {
    FQuietCancel = true;
    // Sets FQuietCancel first, so ReportCancelled stays silent for this run.
    RequestCancel();
}

void TfrmUcrRunProgress::ReportCancelled(const QString& reportName) {
    if (FQuietCancel) return;
    ShowMessage(QStringLiteral("The ") + reportName +
                QStringLiteral(" was cancelled; nothing was stored."));
}

void TfrmUcrRunProgress::ReportFailed(const QString& reportName, const EQmError& e) {
    QString text = QStringLiteral("The ") + reportName +
                   QStringLiteral(" was not created; nothing was stored.\n") + e.Message();
    // Only a lost connection leaves out the request to correct the problem.
    if (!dynamic_cast<const EQmConnectionLostError*>(&e))
        text += QStringLiteral("\nPlease correct the problem and run the report again.");
    ShowError(text);
}

void TfrmUcrRunProgress::ResetProgress(int maximum, TRunPass pass) {
    FPendingText.clear();
    FPendingPosition = 0;
    FPass = pass;
    FPassMaximum = maximum;
    pnlDesc->clear();
    // Inside a pass the gauge works in thousandths of the whole run; outside a pass, in rows of
    // Maximum.
    Gauge1->setMaximum(pass.Count > 0 ? 1000 : maximum);
    Gauge1->setValue(GaugeValue(0));
    // The first step of a pass is shown at once.
    FFlushNext = true;
}

void TfrmUcrRunProgress::btnCancelClick() { RequestCancel(); }

void TfrmUcrRunProgress::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    // The close is always accepted, after the run has been asked to stop.
    event->setAccepted(canClose);
}

void TfrmUcrRunProgress::FormCloseQuery(bool& canClose) {
    RequestCancel();
    canClose = true;
}

void TfrmUcrRunProgress::RequestCancel() {
    pnlDesc->setText(QStringLiteral("Canceling...."));
    FCancelRequested = true;
    // Lets the new panel text paint at once.
    QCoreApplication::processEvents();
}

int TfrmUcrRunProgress::GaugeValue(int position) const {
    return FPass.Count > 0 ? RunProgressPermille(FPass, position, FPassMaximum) : position;
}

void TfrmUcrRunProgress::BeginPass(const QString& caption, int maximum, bool show, TRunPass pass) {
    if (!caption.isEmpty()) setWindowTitle(caption);
    ResetProgress(maximum, pass);
    if (show) ShowCentred();
    Flush();
    // Flush cleared the flag, so setting it again makes the pass's first Step show at once as
    // well.
    FFlushNext = true;
}

void TfrmUcrRunProgress::Step(const QString& panelText, int position) {
    FPendingText = panelText;
    FPendingPosition = position;
    // Example: with a maximum of 500, row 1 flushes because FFlushNext is set, row 500 flushes
    // because it is the last, and rows between flush only after 50 ms.
    if (FFlushNext || position >= FPassMaximum || FlushDue()) Flush();
}

void TfrmUcrRunProgress::SetPanelText(const QString& text) {
    FPendingText = text;
    Flush();
}

bool TfrmUcrRunProgress::CancelRequested() {
    // Polling cancel also serves as a throttled flush, so a run that steps rarely still gets its
    // window repainted and its Cancel click handled.
    if (FlushDue()) Flush();
    return FCancelRequested;
}

void TfrmUcrRunProgress::ShowCentred() {
    if (const QWidget* mainForm = frmUcrMain ? frmUcrMain : OrvTheme::ApplicationMainForm()) {
        // Centres over the UCR main window, or else the application's main form, or stays where it
        // is when neither exists.
        move(mainForm->geometry().center() - rect().center());
    }
    show();
    raise();
    PaintNow();
}

void TfrmUcrRunProgress::WidenForText() {
    const int missing = pnlDesc->sizeHint().width() - pnlDesc->width();
    if (missing <= 0) return;
    const QScreen* s = screen();
    const int available = s ? s->availableGeometry().width() : width() + missing;
    // Example: a 600-pixel text in a 450-pixel window gives missing = 150 and a width of min(600,
    // available).
    resize(std::min(width() + missing, available), height());
}

void TfrmUcrRunProgress::PaintNow() {
    // A window just shown is painted once the window system exposes it;
    // the run's first read must not leave it blank.
    QElapsedTimer waited;
    waited.start();
    // Waits at most 500 ms, processing only non-input events.
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmUcrRunProgress::OfferFinalReport(const QString& reportNo, const QString& text) {
    if (frmUcrMain) frmUcrMain->RefreshReportList(reportNo);
    const TQmModalResult answer =
        QmMessages().MessageDlg(text + QStringLiteral("View Final Report?"),
                                TQmMsgDlgType::Information, TQmMsgDlgButtons::YesNo);
    if (answer == TQmModalResult::Yes && frmUcrMain) frmUcrMain->btnPrint->click();
}

bool TfrmUcrRunProgress::FlushDue() const {
    // An unstarted timer counts as due, so the first check flushes.
    return !FSinceFlush.isValid() || FSinceFlush.elapsed() >= FlushIntervalMs();
}

void TfrmUcrRunProgress::Flush() {
    FFlushNext = false;
    // A requested cancel keeps "Canceling...." on the panel.
    if (!FCancelRequested) pnlDesc->setText(FPendingText);
    WidenForText();
    // GaugeValue converts the row into the gauge's scale, thousandths inside a pass.
    Gauge1->setValue(GaugeValue(FPendingPosition));
    QCoreApplication::processEvents();
    // Restarting after the event processing measures the interval from the end of this flush.
    FSinceFlush.restart();
}
