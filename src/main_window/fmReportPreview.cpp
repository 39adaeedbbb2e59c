#include "main_window/fmReportPreview.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"

TfrmReportPreview::TfrmReportPreview(TRbLayout layout, QWidget* parent)
    : TOrvThemeForm<QDialog>(parent), FLayout(std::move(layout)),
      FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(FLayout.Name);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    FPrinter->setPageLayout(FLayout.PageLayout());
    FPrinter->setDocName(FLayout.Name);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    CreateToolBar(layoutBox);
    pvwPages = new QPrintPreviewWidget(FPrinter.get(), this);
    pvwPages->setObjectName(QStringLiteral("pvwPages"));
    connect(pvwPages, &QPrintPreviewWidget::paintRequested, this, &TfrmReportPreview::Paint);
    connect(pvwPages, &QPrintPreviewWidget::previewChanged, this, &TfrmReportPreview::ShowPageNumber);
    layoutBox->addWidget(pvwPages, 1);
    pvwPages->fitInView();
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
    actPrint = add("actPrint", QStringLiteral("&Print..."), QKeySequence::Print);
    connect(actPrint, &QAction::triggered, this, &TfrmReportPreview::PrintPages);
    actSavePdf = add("actSavePdf", QStringLiteral("&Save as PDF..."), QKeySequence::Save);
    connect(actSavePdf, &QAction::triggered, this, &TfrmReportPreview::AskPdfFile);
    bar->addSeparator();
    actWholePage = add("actWholePage", QStringLiteral("&Whole Page"), QKeySequence());
    connect(actWholePage, &QAction::triggered, this, [this] { pvwPages->fitInView(); });
    actPageWidth = add("actPageWidth", QStringLiteral("Page &Width"), QKeySequence());
    connect(actPageWidth, &QAction::triggered, this, [this] { pvwPages->fitToWidth(); });
    bar->addSeparator();
    actPrevious = add("actPrevious", QStringLiteral("P&revious Page"), QKeySequence(Qt::Key_PageUp));
    connect(actPrevious, &QAction::triggered, this, [this] {
        pvwPages->setCurrentPage(pvwPages->currentPage() - 1);
        ShowPageNumber();
    });
    actNext = add("actNext", QStringLiteral("&Next Page"), QKeySequence(Qt::Key_PageDown));
    connect(actNext, &QAction::triggered, this, [this] {
        pvwPages->setCurrentPage(pvwPages->currentPage() + 1);
        ShowPageNumber();
    });
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(lblPage);
    bar->addSeparator();
    actClose = add("actClose", QStringLiteral("&Close"), QKeySequence(Qt::Key_Escape));
    connect(actClose, &QAction::triggered, this, &QDialog::accept);
    layout->addWidget(bar);
}

void TfrmReportPreview::Paint(QPrinter* printer) {
    // The rows are read from the database as the pages are painted; a
    // failure ends the pages here, inside the preview's own painting.
    QPainter painter(printer);
    try {
        RbPaint(FLayout, painter, [printer] { return printer->newPage(); });
    } catch (const std::exception& e) {
        QmReportException(e);
    }
}

int TfrmReportPreview::PageCount() const { return pvwPages->pageCount(); }

void TfrmReportPreview::ShowPageNumber() {
    lblPage->setText(QStringLiteral("Page %1 of %2").arg(pvwPages->currentPage()).arg(pvwPages->pageCount()));
}

void TfrmReportPreview::PrintPages() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(FLayout.PageLayout());
    printer.setDocName(FLayout.Name);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    bool printed = false;
    try {
        printed = RbRender(FLayout, printer);
    } catch (const std::exception& e) {
        QmReportException(e);
        return;
    }
    if (!printed) {
        ShowError(QStringLiteral("The report could not be sent to the printer %1. Check the printer and try again.")
                      .arg(printer.printerName()));
    }
}

void TfrmReportPreview::AskPdfFile() {
    const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"), FLayout.Name + ".pdf",
                                                          QStringLiteral("PDF files (*.pdf)"));
    if (!fileName.isEmpty()) SaveAsPdf(fileName);
}

bool TfrmReportPreview::SaveAsPdf(const QString& fileName) {
    try {
        RbWritePdf(FLayout, fileName, FLayout.Name);
        return true;
    } catch (const EQmError& e) {
        ShowError(e.Message());
        return false;
    }
}

void TfrmReportPreview::Execute() {
    pvwPages->updatePreview();
    pvwPages->fitInView();
    ShowPageNumber();
    // Maximized by state: shown before exec() the window would not be modal.
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}
