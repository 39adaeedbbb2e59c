// TfrmReportPreview: shows a printed layout page by page before it is
// printed. It opens maximized at whole-page zoom; the user prints from it
// (the printing dialog first) or saves the pages as a PDF file.
// User-interface thread only.
#pragma once

#include <QDialog>
#include <memory>

#include "reports/RbLayout.h"
#include "shell/utThemeSupport.h"

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;

class TfrmReportPreview : public TOrvThemeForm<QDialog> {
    Q_OBJECT
public:
    explicit TfrmReportPreview(TRbLayout layout, QWidget* parent = nullptr);
    ~TfrmReportPreview() override;

    // Shows the window modally, maximized at whole-page zoom.
    void Execute();
    // Writes the pages to FileName; false (after telling the user) on
    // failure.
    bool SaveAsPdf(const QString& fileName);
    int PageCount() const;

    QPrintPreviewWidget* pvwPages = nullptr;
    QAction* actPrint = nullptr;
    QAction* actSavePdf = nullptr;
    QAction* actWholePage = nullptr;
    QAction* actPageWidth = nullptr;
    QAction* actPrevious = nullptr;
    QAction* actNext = nullptr;
    QAction* actClose = nullptr;
    QLabel* lblPage = nullptr;

private:
    void CreateToolBar(class QVBoxLayout* layout);
    void Paint(QPrinter* printer);
    void PrintPages();
    void AskPdfFile();
    void ShowPageNumber();

    TRbLayout FLayout;
    std::unique_ptr<QPrinter> FPrinter;
};
