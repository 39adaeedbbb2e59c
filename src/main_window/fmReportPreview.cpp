/*
 * Shows a composed report layout as pages on screen, and sends the same pages to a printer or to a
 * PDF file. TfrmReportPreview composes the layout once into a page spool in Prepare. It then hands
 * the spool to TPreviewPageView, which paints only the current page into a cached image.
 * TPreviewScroller holds that view, sizes it for the zoom, and calls back into the dialog through
 * TurnPage when the wheel runs past either end of a page. Printing and PDF writing replay the same
 * spool through SpoolPainter instead of composing again, so Prepare must have succeeded before any
 * of them does anything.
 */
#include "main_window/fmReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "reports/RbPageSpool.h"

namespace {
constexpr double kMmPerInch = 25.4;
// Taken off both sides of each viewport dimension; SizeFor and SheetRect clamp the result to at
// least one pixel, so a viewport narrower than 24 pixels still gives a valid size.
constexpr int kPageGap = 12;  // pixels of background around the page
// A composition that takes longer shows its progress.
constexpr int kProgressAfterMs = 1000;
}  // namespace

// Paints one page of the spool as a sheet of paper on a grey background:
// the whole page in the window, or the page's width with the window
// scrolling down it. The page is drawn once into an image at the screen's
// resolution and kept while the page, size and zoom stay.
class TPreviewPageView : public QWidget {
public:
    // The grey comes from the palette with auto-fill on, so everything outside the sheet is
    // painted before paintEvent runs and paintEvent draws only the shadow and the page. The paper
    // layout is fixed for the view's life; it decides both the aspect ratio and the printable
    // offset of every render.
    TPreviewPageView(const QPageLayout& paper, QWidget* parent) : QWidget(parent), FPaper(paper) {
        setObjectName(QStringLiteral("pvwPages"));
        setAutoFillBackground(true);
        QPalette shade = palette();
        shade.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(shade);
    }

    // The view does not own the spool; the dialog's unique_ptr does. Clearing the image makes the
    // next paint render again from the new spool.
    void SetSpool(const TRbPageSpool* spool) {
        FSpool = spool;
        FImage = QImage();
        update();
    }
    // Index is 0-based and unchecked here; ShowPage clamps it before calling.
    void SetPage(int index) {
        FPage = index;
        FImage = QImage();
        update();
    }
    int Page() const { return FPage; }
    bool PageWidth() const { return FPageWidth; }
    // Only records the mode; the caller must refit the view (FitView) for the new size to take
    // effect, as the zoom actions do.
    void SetPageWidth(bool on) { FPageWidth = on; }

    // The widget's size for a viewport of Viewport: the viewport itself at
    // whole-page zoom; at page width as high as the page then is.
    QSize SizeFor(QSize viewport) const {
        // At page width, the height follows the paper's aspect ratio. For example, an A4 sheet
        // (210 by 297 mm) in an 800-pixel viewport gets width 776, height ceil(776 * 297 / 210) =
        // 1098, plus 24 of gap, giving 800 by 1122.
        if (!FPageWidth) return viewport;
        const QSizeF paper = FPaper.fullRect(QPageLayout::Millimeter).size();
        const double width = std::max(1, viewport.width() - 2 * kPageGap);
        return QSize(viewport.width(),
                     int(std::ceil(width * paper.height() / paper.width())) + 2 * kPageGap);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Without pages only the auto-filled grey background shows.
        if (!FSpool || FSpool->PageCount() == 0) return;
        const QRect sheet = SheetRect();
        // The shadow is drawn first and offset 3 pixels, so the page image covers all of it except
        // the right and bottom edges.
        painter.fillRect(sheet.translated(3, 3), QColor(0x40, 0x40, 0x40));
        const qreal ratio = devicePixelRatioF();
        // The image is re-rendered when there is none, when the page changed, or when the sheet's
        // device-pixel size changed (resize, zoom, moving to a screen with another ratio).
        // RenderPage multiplies the same way, so an unchanged sheet matches and reuses the cache.
        if (FImage.isNull() || FImage.size() != sheet.size() * ratio || FImagePage != FPage)
            RenderPage(sheet.size(), ratio);
        painter.drawImage(sheet.topLeft(), FImage);
    }

private:
    // The sheet of paper, centred, as large as the zoom allows.
    QRect SheetRect() const {
        // Whole page uses the smaller of the two scales; page width uses the width scale. For
        // example, A4 in an 800 by 600 window: the room is 776 by 576, the scales are 3.70 and
        // 1.94, and 1.94 wins. That gives a sheet of about 407 by 576, centred at left 196.
        const QSizeF paper = FPaper.fullRect(QPageLayout::Millimeter).size();
        const QRectF room = QRectF(rect()).adjusted(kPageGap, kPageGap, -kPageGap, -kPageGap);
        const double scale =
            FPageWidth ? room.width() / paper.width()
                       : std::min(room.width() / paper.width(), room.height() / paper.height());
        const QSize size(std::max(1, int(paper.width() * scale)),
                         std::max(1, int(paper.height() * scale)));
        // At page width the sheet starts at the top gap, because the widget itself is as tall as
        // the page and scrolls.
        const int top =
            FPageWidth ? kPageGap : int(room.top() + (room.height() - size.height()) / 2);
        return QRect(QPoint(int(room.left() + (room.width() - size.width()) / 2), top), size);
    }

    // The image is sized in device pixels, so it stays sharp on high-ratio screens. The
    // dots-per-metre value is pixels per millimetre times 1000; for example, 407 pixels across 210
    // mm gives about 1.94 px/mm, or 1938 dots per metre.
    void RenderPage(QSize sheet, qreal ratio) {
        const QSize pixels = sheet * ratio;
        FImage = QImage(pixels, QImage::Format_RGB32);
        FImage.fill(Qt::white);
        FImagePage = FPage;
        // The image's resolution makes the page's millimetres its pixels.
        const double pixelsPerMm =
            pixels.width() / FPaper.fullRect(QPageLayout::Millimeter).width();
        FImage.setDotsPerMeterX(int(std::lround(pixelsPerMm * 1000)));
        FImage.setDotsPerMeterY(int(std::lround(pixelsPerMm * 1000)));
        QPainter painter(&FImage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF printable = FPaper.paintRect(QPageLayout::Millimeter);
        // Moves the origin to the printable area's corner, so the page's content starts at the
        // paper's margins.
        painter.translate(printable.topLeft() * pixelsPerMm);
        // A page that fails to paint shows its error text on the sheet instead. The image is still
        // kept for this page, so the failure is not retried until the page or size changes.
        try {
            RbPaintPage(painter, FSpool->Page(FPage));
        } catch (const std::exception& e) {
            // Reset so the error text is laid out in the image's own pixels, not offset by the
            // margin translation.
            painter.resetTransform();
            painter.drawText(QRect(QPoint(0, 0), pixels).adjusted(20, 20, -20, -20),
                             Qt::TextWordWrap, QString::fromUtf8(e.what()));
        }
        painter.end();
        // Set after painting so that drawImage places the image at its logical size and fills
        // exactly the sheet rectangle.
        FImage.setDevicePixelRatio(ratio);
    }

    const QPageLayout FPaper;
    const TRbPageSpool* FSpool = nullptr;
    int FPage = 0;
    bool FPageWidth = false;
    QImage FImage;
    // -1 matches no page, so the first paint always renders.
    int FImagePage = -1;
};

// The scrolling frame of the page view: keeps the view sized to its zoom,
// and turns the page when the wheel goes on past the top or the bottom.
class TPreviewScroller : public QScrollArea {
public:
    // The widget is not resizable, so the scroll area does not stretch the view to the viewport.
    // FitView sets its size instead, which lets page width be taller than the viewport and scroll.
    TPreviewScroller(TPreviewPageView* view, QWidget* parent) : QScrollArea(parent), FView(view) {
        setObjectName(QStringLiteral("scbPages"));
        setWidget(view);
        setWidgetResizable(false);
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setFrameShape(QFrame::NoFrame);
    }

    // Turns Step pages on; false when there is no such page.
    std::function<bool(int step)> TurnPage;

    // maximumViewportSize is the room with no scroll bars. At page width, the vertical bar's width
    // is reserved in advance.
    void FitView() {
        // Twice: the first fit may add or remove the scroll bar.
        for (int i = 0; i < 2; ++i)
            FView->resize(FView->SizeFor(maximumViewportSize() - QSize(ScrollBarWidth(), 0)));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        FitView();
    }

    // Past the end means scrolling down at the bottom or up at the top. At whole-page zoom the
    // bar's maximum is 0, so every wheel movement counts as past the end and turns pages.
    void wheelEvent(QWheelEvent* event) override {
        QScrollBar* bar = verticalScrollBar();
        const int delta = event->angleDelta().y();
        const bool pastEnd =
            (delta < 0 && bar->value() >= bar->maximum()) || (delta > 0 && bar->value() <= 0);
        if (!pastEnd || !TurnPage) {
            // Ordinary scrolling discards any partly collected turn, so it cannot add to a later
            // one.
            FTurn = 0;
            QScrollArea::wheelEvent(event);
            return;
        }
        // A notch of a wheel turns a page; a touchpad's small steps add up.
        FTurn += delta;
        if (std::abs(FTurn) < 120) return;
        // A negative delta (wheel toward the user) moves to the next page. For example, three
        // touchpad events of -40 add up to -120 and turn one page forward.
        const int step = FTurn < 0 ? 1 : -1;
        FTurn = 0;
        // After the turn, the new page shows from its top when going forward and from its bottom
        // when going back, so reading continues across the page edge.
        if (TurnPage(step)) bar->setValue(step > 0 ? 0 : bar->maximum());
    }

private:
    int ScrollBarWidth() const {
        // At whole-page zoom no scroll bar is expected, so nothing is reserved.
        return FView->PageWidth() ? verticalScrollBar()->sizeHint().width() : 0;
    }

    TPreviewPageView* FView;
    int FTurn = 0;
};

TfrmReportPreview::TfrmReportPreview(TRbLayout layout, QWidget* parent)
    : TOrvThemeForm<QDialog>(parent), FLayout(std::move(layout)) {
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(FLayout.Name);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    CreateToolBar(layoutBox);
    FView = new TPreviewPageView(FLayout.PageLayout(), this);
    FScroller = new TPreviewScroller(FView, this);
    // ShowPage clamps, so the page number is compared rather than trusted. At the last page,
    // ShowPage(last + 1) leaves the page unchanged and returns false; before Prepare, CurrentPage
    // stays 0 and the result is false too.
    FScroller->TurnPage = [this](int step) {
        const int before = CurrentPage();
        ShowPage(before + step);
        return CurrentPage() != before;
    };
    layoutBox->addWidget(FScroller, 1);
    // Before Prepare this shows "Page 0 of 0" and disables all four page commands.
    ShowPageNumber();
}

TfrmReportPreview::~TfrmReportPreview() = default;

void TfrmReportPreview::CreateToolBar(QVBoxLayout* layout) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbrPreview"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [&](const char* name, const QString& text, const QKeySequence& key) {
        QAction* action = bar->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        return action;
    };
    // A change of zoom refits the view and returns to the top of the page.
    const auto zoom = [this](bool pageWidth) {
        FView->SetPageWidth(pageWidth);
        FScroller->FitView();
        FScroller->verticalScrollBar()->setValue(0);
    };
    actPrint = add("actPrint", QStringLiteral("&Print..."), QKeySequence::Print);
    connect(actPrint, &QAction::triggered, this, &TfrmReportPreview::PrintPages);
    actSavePdf = add("actSavePdf", QStringLiteral("&Save as PDF..."), QKeySequence::Save);
    connect(actSavePdf, &QAction::triggered, this, &TfrmReportPreview::AskPdfFile);
    bar->addSeparator();
    actWholePage = add("actWholePage", QStringLiteral("&Whole Page"), QKeySequence());
    connect(actWholePage, &QAction::triggered, this, [zoom] { zoom(false); });
    actPageWidth = add("actPageWidth", QStringLiteral("Page &Width"), QKeySequence());
    connect(actPageWidth, &QAction::triggered, this, [zoom] { zoom(true); });
    bar->addSeparator();
    actFirst =
        add("actFirst", QStringLiteral("&First Page"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    connect(actFirst, &QAction::triggered, this, [this] { ShowPage(1); });
    actPrevious =
        add("actPrevious", QStringLiteral("P&revious Page"), QKeySequence(Qt::Key_PageUp));
    connect(actPrevious, &QAction::triggered, this, [this] { ShowPage(CurrentPage() - 1); });
    actNext = add("actNext", QStringLiteral("&Next Page"), QKeySequence(Qt::Key_PageDown));
    connect(actNext, &QAction::triggered, this, [this] { ShowPage(CurrentPage() + 1); });
    actLast = add("actLast", QStringLiteral("&Last Page"), QKeySequence(Qt::CTRL | Qt::Key_End));
    connect(actLast, &QAction::triggered, this, [this] { ShowPage(PageCount()); });
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(lblPage);
    bar->addSeparator();
    actClose = add("actClose", QStringLiteral("&Close"), QKeySequence(Qt::Key_Escape));
    connect(actClose, &QAction::triggered, this, &QDialog::accept);
    layout->addWidget(bar);
}

// A second call returns at once and keeps the pages already composed.
bool TfrmReportPreview::Prepare() {
    if (FSpool) return true;
    // A range of 0 to 0 shows a busy bar until the composition reports a total.
    QProgressDialog progress(QStringLiteral("Counting the pages..."), QStringLiteral("Cancel"), 0,
                             0, parentWidget());
    progress.setWindowTitle(FLayout.Name);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(kProgressAfterMs);
    QElapsedTimer started;
    started.start();
    qint64 told = 0;
    // Called by the composition with the pages done so far and the total, or a negative total
    // while pages are still being counted. Its result is false once Cancel has been pressed.
    const auto report = [&](int pages, int total) {
        // Often enough to look alive; not so often that it slows the pages.
        if (started.elapsed() - told < 100) return true;
        told = started.elapsed();
        // The window is shown here as well, because the dialog's own minimum-duration timer only
        // runs once setValue is called; this shows it after a second even while only the label
        // changes.
        if (!progress.isVisible() && told >= kProgressAfterMs) progress.show();
        if (total < 0) {
            progress.setLabelText(QStringLiteral("Counting the pages: %1...").arg(pages));
        } else {
            if (progress.maximum() != total) progress.setRange(0, total);
            progress.setLabelText(
                QStringLiteral("Preparing page %1 of %2...").arg(pages).arg(total));
        }
        progress.setValue(total < 0 ? 0 : pages);
        // Lets the window repaint and lets the Cancel button be pressed while the composition
        // holds this thread.
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    {
        // The busy cursor is scoped to the composition, so it is gone again before the first page
        // is shown.
        TQmBusyCursor busy;
        FSpool = TRbPageSpool::Compose(FLayout, QDir::tempPath(), report);
    }
    // A null spool is taken as a cancelled composition.
    if (!FSpool) return false;
    FView->SetSpool(FSpool.get());
    ShowPage(1);
    return true;
}

int TfrmReportPreview::PageCount() const { return FSpool ? FSpool->PageCount() : 0; }

// The view counts pages from 0; the dialog shows and takes them from 1.
int TfrmReportPreview::CurrentPage() const { return FSpool ? FView->Page() + 1 : 0; }

void TfrmReportPreview::ShowPage(int page) {
    if (!FSpool) return;
    // For example, with 5 pages, ShowPage(9) shows page 5 (view index 4) and ShowPage(0) shows
    // page 1. The max(1, ...) keeps the clamp's bounds in order when there are no pages.
    FView->SetPage(std::clamp(page, 1, std::max(1, PageCount())) - 1);
    ShowPageNumber();
}

void TfrmReportPreview::ShowPageNumber() {
    lblPage->setText(QStringLiteral("Page %1 of %2").arg(CurrentPage()).arg(PageCount()));
    // On page 1, First and Previous are off; on the last page, Next and Last are off. With no
    // pages, all four are off.
    actFirst->setEnabled(CurrentPage() > 1);
    actPrevious->setEnabled(CurrentPage() > 1);
    actNext->setEnabled(CurrentPage() < PageCount());
    actLast->setEnabled(CurrentPage() < PageCount());
}

TRbPagePainter TfrmReportPreview::SpoolPainter() const {
    // Captures this, so the painter may only be used while the dialog lives. The callback asks for
    // each new page while the spool replays.
    return [this](QPainter& painter, const std::function<bool()>& newPage) {
        return FSpool->Paint(painter, newPage);
    };
}

void TfrmReportPreview::PrintPages() {
    if (!FSpool) return;
    QPrinter printer(QPrinter::HighResolution);
    // The report's paper is set before the dialog opens, so the dialog starts from it.
    printer.setPageLayout(FLayout.PageLayout());
    printer.setDocName(FLayout.Name);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    bool printed = false;
    try {
        TQmBusyCursor busy;
        printed = RbRenderPages(SpoolPainter(), FLayout.PageLayout(), printer);
    } catch (const std::exception& e) {
        // An exception is reported and ends the command; a false result instead names the printer.
        QmReportException(e);
        return;
    }
    if (!printed) {
        ShowError(
            QStringLiteral(
                "The report could not be sent to the printer %1. Check the printer and try again.")
                .arg(printer.printerName()));
    }
}

void TfrmReportPreview::AskPdfFile() {
    // Suggests the layout's name as the file name; an empty result means the user cancelled.
    const QString fileName =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"), FLayout.Name + ".pdf",
                                     QStringLiteral("PDF files (*.pdf)"));
    if (!fileName.isEmpty()) SaveAsPdf(fileName);
}

bool TfrmReportPreview::SaveAsPdf(const QString& fileName) {
    if (!FSpool) return false;
    // Only EQmError is caught here; any other exception goes to the caller.
    try {
        TQmBusyCursor busy;
        RbWritePdfPages(SpoolPainter(), FLayout.PageLayout(), fileName, FLayout.Name);
        return true;
    } catch (const EQmError& e) {
        ShowError(e.Message());
        return false;
    }
}

void TfrmReportPreview::Execute() {
    if (!Prepare()) return;
    // Most of the screen where no window manager maximizes it.
    if (const QScreen* shown = screen()) resize(shown->availableGeometry().size() * 0.9);
    // Maximized by state: shown before exec() the window would not be modal.
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}
