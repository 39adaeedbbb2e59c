// TfrmReportPreview: shows a printed layout page by page before it is
// printed. The pages are composed once, with a progress window that can
// cancel when that takes a while, into a page spool; one page is painted
// at a time, so that a report of any size previews in little memory. It
// opens maximized at whole-page zoom; the user prints the pages shown (the
// printing dialog first) or saves them as a PDF file.
// User-interface thread only.
#pragma once

#include <QDialog>
#include <memory>

#include "reports/RbLayout.h"
#include "shell/utThemeSupport.h"

class QAction;
class QLabel;
class TRbPageSpool;
class TPreviewPageView;
class TPreviewScroller;

class TfrmReportPreview : public TOrvThemeForm<QDialog> {
    Q_OBJECT
public:
    explicit TfrmReportPreview(TRbLayout layout, QWidget* parent = nullptr);
    ~TfrmReportPreview() override;

    // Composes the pages (once), with a progress window when it takes more
    // than a moment. False when the user cancelled it. Throws what the
    // composition throws (the rows could not be read, the temporary folder
    // cannot take the pages).
    bool Prepare();
    // Prepares the pages and shows the window modally, maximized at
    // whole-page zoom; shows nothing when the user cancelled.
    void Execute();
    // Writes the pages to FileName; false (after telling the user) on
    // failure.
    bool SaveAsPdf(const QString& fileName);
    int PageCount() const;
    // The page shown, 1-based; 0 before Prepare.
    int CurrentPage() const;
    // Shows page Page (1-based), clamped to the pages there are.
    void ShowPage(int page);

    QAction* actPrint = nullptr;
    QAction* actSavePdf = nullptr;
    QAction* actWholePage = nullptr;
    QAction* actPageWidth = nullptr;
    QAction* actFirst = nullptr;
    QAction* actPrevious = nullptr;
    QAction* actNext = nullptr;
    QAction* actLast = nullptr;
    QAction* actClose = nullptr;
    QLabel* lblPage = nullptr;

private:
    void CreateToolBar(class QVBoxLayout* layout);
    // Paints the prepared pages (for printing and saving).
    TRbPagePainter SpoolPainter() const;
    void PrintPages();
    void AskPdfFile();
    void ShowPageNumber();

    TRbLayout FLayout;
    std::unique_ptr<TRbPageSpool> FSpool;
    TPreviewScroller* FScroller = nullptr;
    TPreviewPageView* FView = nullptr;
};
