/*
 * Builds the frameless start-up window: brand artwork with the program's identity labels over it,
 * plus a step caption and a progress bar below. The labels stay hidden until the first step, and
 * the caption and bar stay hidden until ShowProgress. InitializeObjects drives a start-up table
 * through it. It shows a splash with an hourglass, takes one step per item before creating that
 * item, and makes the first widget of an AppCreate item the main form. A closing step fills the
 * bar before the splash hides and is freed.
 */
#include "shell/fmSplash.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <memory>

#include "data_access/QmApplicationInfo.h"
#include "data_access/QmVersionInfo.h"
#include "shell/utBrandArtwork.h"

TfrmSplash* frmSplash = nullptr;

namespace {

// Every control is placed at absolute coordinates inside this fixed client area.
constexpr int kClientWidth = 531;
constexpr int kClientHeight = 310;

// Plain text format, so names containing markup show literally.
QLabel* NewLabel(QWidget* parent, const QRect& geometry, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Restores the cursor pushed by InitializeObjects, also on the way out of
// an exception.
class TOverrideCursor {
public:
    TOverrideCursor() = default;
    TOverrideCursor(const TOverrideCursor&) = delete;
    TOverrideCursor& operator=(const TOverrideCursor&) = delete;
    // Restores only when SetWait ran, so a start-up without a splash pops no cursor it never
    // pushed.
    ~TOverrideCursor() {
        if (FActive) QApplication::restoreOverrideCursor();
    }
    void SetWait() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FActive = true;
    }

private:
    bool FActive = false;
};

}  // namespace

TfrmSplash::TfrmSplash(QWidget* parent) : TOrvStartupForm(parent, Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Initializing..."));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // The brand colour feeds both the palette's text colour and the progress bar's style sheet.
    const QColor brand = TBrandArtwork::BrandColor();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, brand);
    setPalette(colours);
    setAutoFillBackground(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, kClientWidth, kClientHeight);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);

    imgArtwork = new QLabel(Panel1);
    imgArtwork->setObjectName(QStringLiteral("imgArtwork"));
    imgArtwork->setGeometry(16, 16, 497, 237);
    // The picture is requested at exactly the label's size, so it is not scaled again.
    imgArtwork->setPixmap(TBrandArtwork::SplashPicture(QSize(497, 237)));

    const QString face = QStringLiteral("Tahoma");
    // These labels overlap the top of the artwork and stay hidden until PrimaryStepIt's first
    // step.
    lblPROGRAM_GROUP = NewLabel(Panel1, QRect(8, 8, 515, 32), QFont(face, 18, QFont::Bold));
    lblPROGRAM_GROUP->setObjectName(QStringLiteral("lblPROGRAM_GROUP"));
    lblMODULE_NAME = NewLabel(Panel1, QRect(8, 40, 515, 24), QFont(face, 14, QFont::Bold));
    lblMODULE_NAME->setObjectName(QStringLiteral("lblMODULE_NAME"));
    lblVERSION_NO = NewLabel(Panel1, QRect(8, 64, 515, 18), QFont(face, 10));
    lblVERSION_NO->setObjectName(QStringLiteral("lblVERSION_NO"));
    lblPrimaryCaption = new QLabel(Panel1);
    lblPrimaryCaption->setObjectName(QStringLiteral("lblPrimaryCaption"));
    lblPrimaryCaption->setGeometry(8, 256, 513, 25);
    lblPrimaryCaption->setAlignment(Qt::AlignCenter);
    lblPrimaryCaption->setTextFormat(Qt::PlainText);
    for (QLabel* label : {lblPROGRAM_GROUP, lblMODULE_NAME, lblVERSION_NO, lblPrimaryCaption}) {
        label->hide();
    }

    pbarPrimary = new QProgressBar(Panel1);
    pbarPrimary->setObjectName(QStringLiteral("pbarPrimary"));
    pbarPrimary->setGeometry(16, 278, 500, 23);
    pbarPrimary->setRange(0, 100);
    pbarPrimary->setTextVisible(false);
    // Flat, solid fill.
    pbarPrimary->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid %1; background: white; }"
                       "QProgressBar::chunk { background-color: %1; }")
            .arg(brand.name()));
    pbarPrimary->hide();

    // Sets the identity labels from the running program and resets the step state, so a new splash
    // starts at step 0 of 10.
    FormCreate();
}

void TfrmSplash::FormCreate() {
    pbarPrimary->setValue(0);
    SetFileName(QApplication::applicationFilePath());
    FMaxSteps = 10;
    xiPrimaryStepCnt = 0;
}

void TfrmSplash::ShowProgress() {
    lblPrimaryCaption->show();
    pbarPrimary->show();
}

void TfrmSplash::PrimaryStepIt(int iMax, const QString& sCaption) {
    // Only the first step reveals the identity labels; the immediate repaint shows them while
    // start-up keeps the event loop busy.
    if (xiPrimaryStepCnt == 0) {
        lblPROGRAM_GROUP->show();
        lblMODULE_NAME->show();
        lblVERSION_NO->show();
        repaint();
    }
    ++xiPrimaryStepCnt;
    lblPrimaryCaption->setText(QStringLiteral("Initializing [") + sCaption.trimmed() +
                               QStringLiteral("]..."));
    lblPrimaryCaption->repaint();
    // Example: with MaxSteps 4, steps 1 to 4 give 25, 50, 75, 100; qint64 keeps steps * 100 from
    // overflowing int; the clamp holds extra steps at 100.
    const int position =
        iMax > 0 ? static_cast<int>(qint64(xiPrimaryStepCnt) * 100 / iMax) : pbarPrimary->maximum();
    pbarPrimary->setValue(std::clamp(position, pbarPrimary->minimum(), pbarPrimary->maximum()));
    // Without this, the new caption and bar value would not appear until start-up returns to the
    // event loop.
    QApplication::processEvents();
}

void TfrmSplash::PrimaryStepIt(const QString& sCaption) { PrimaryStepIt(FMaxSteps, sCaption); }

void TfrmSplash::SetModuleName(const QString& value) {
    FModuleName = value;
    lblMODULE_NAME->setText(value);
}

void TfrmSplash::SetProgramGroup(const QString& value) {
    FProgramGroup = value;
    lblPROGRAM_GROUP->setText(value);
}

void TfrmSplash::SetFileName(const QString& file) {
    FFileName = file;
    // The version facts are read from File itself and are used only where the
    // application-information record is empty.
    const TQmVersionInfo version(file);
    const TQmApplicationInfo& info = QmApplicationInfo();
    SetModuleName(info.LongGroupName().isEmpty() ? version.ProductName() : info.LongGroupName());
    SetProgramGroup(info.LongName().isEmpty() ? version.FileDescription() : info.LongName());
    lblVERSION_NO->setText(QStringLiteral("Version ") + version.FileVersion());
}

void TfrmSplash::InitializeObjects(const std::vector<TQmCreationItem>& items, bool showSplash) {
    // Returns before any splash or cursor exists.
    if (items.empty()) return;
    std::unique_ptr<TfrmSplash> splash;
    TOverrideCursor cursor;  // declared after the splash: restored before it is freed
    if (showSplash) {
        splash = std::make_unique<TfrmSplash>();
        cursor.SetWait();
        splash->show();
        splash->ShowProgress();
        // One step per item plus the closing one: 3 items give MaxSteps 4, and the closing step
        // reaches 100.
        splash->SetMaxSteps(static_cast<int>(items.size()) + 1);
    }
    for (const TQmCreationItem& item : items) {
        if (splash) splash->PrimaryStepIt(item.Caption);
        // An item without a factory still takes its step but creates nothing.
        QObject* created = item.Create ? item.Create(qApp) : nullptr;
        // Only the first widget created by an AppCreate item becomes the main form; later ones are
        // skipped because a main form then exists.
        if (item.AppCreate && created && created->isWidgetType() &&
            !OrvTheme::ApplicationMainForm()) {
            OrvTheme::SetApplicationMainForm(static_cast<QWidget*>(created));
        }
    }
    if (splash) {
        // The closing step repeats the last caption and brings the bar to 100 before hiding.
        splash->PrimaryStepIt(items.back().Caption);
        splash->hide();
    }
}
