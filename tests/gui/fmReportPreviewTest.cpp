// The preview window: its pages composed once, turned by the toolbar, the
// keys and the wheel, painted one at a time, printed and saved as shown;
// a long composition shows its progress and can be cancelled.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include "data_access/QmErrors.h"
#include "main_window/fmReportPreview.h"
#include "reports/PdfText.h"

namespace {

// Rows of 10 mm, "Row N" and the word Words, produced on demand; Reads
// counts the times they were produced.
TRbLayout Listing(int rows, const QString* words, int* reads = nullptr, int sleepMs = 0) {
    TRbLayout layout;
    layout.Name = QStringLiteral("Listing");
    layout.Margins = QMarginsF(10, 10, 10, 10);
    TRbSection body;
    body.Source = [=](IRbRowSink& sink) {
        if (reads) ++*reads;
        for (int i = 0; i < rows; ++i) {
            if (sleepMs) QThread::msleep(sleepMs);
            TRbRow row(10);
            row.AddText(0, 0, 150, QStringLiteral("Row %1 %2").arg(i + 1).arg(*words),
                        TRbFont{12, true});
            row.SetHeight(10);
            sink.Add(std::move(row));
        }
    };
    layout.Body.push_back(std::move(body));
    return layout;
}

void Wheel(QWidget* target, int delta) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

TEST(ReportPreview, PagesTurnByTheToolbarAndTheWheel) {
    const QString words = QStringLiteral("listed");
    TfrmReportPreview preview(Listing(130, &words));
    EXPECT_EQ(preview.PageCount(), 0);
    ASSERT_TRUE(preview.Prepare());
    preview.resize(900, 700);
    preview.show();
    ASSERT_EQ(preview.PageCount(), 6);  // 25 rows of 10 mm a page
    const auto at = [&](int page, bool first, bool last) {
        EXPECT_EQ(preview.CurrentPage(), page);
        EXPECT_EQ(preview.lblPage->text(), QStringLiteral("Page %1 of 6").arg(page));
        EXPECT_EQ(preview.actFirst->isEnabled(), !first) << page;
        EXPECT_EQ(preview.actPrevious->isEnabled(), !first) << page;
        EXPECT_EQ(preview.actNext->isEnabled(), !last) << page;
        EXPECT_EQ(preview.actLast->isEnabled(), !last) << page;
    };
    at(1, true, false);
    preview.actNext->trigger();
    at(2, false, false);
    preview.actLast->trigger();
    at(6, false, true);
    preview.actNext->trigger();
    at(6, false, true);
    preview.actPrevious->trigger();
    at(5, false, false);
    preview.actFirst->trigger();
    at(1, true, false);

    // Whole page: the wheel turns the page at once.
    auto* scroller = preview.findChild<QScrollArea*>(QStringLiteral("scbPages"));
    ASSERT_NE(scroller, nullptr);
    Wheel(scroller->viewport(), -120);
    at(2, false, false);
    Wheel(scroller->viewport(), 120);
    at(1, true, false);
    Wheel(scroller->viewport(), 120);
    at(1, true, false);

    // Page width: the wheel scrolls down the page, then turns it.
    preview.actPageWidth->trigger();
    QScrollBar* bar = scroller->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    Wheel(scroller->viewport(), -120);
    EXPECT_GT(bar->value(), 0);
    at(1, true, false);
    bar->setValue(bar->maximum());
    Wheel(scroller->viewport(), -120);
    at(2, false, false);
    EXPECT_EQ(bar->value(), 0);
    // On the last page the wheel at the bottom stays there.
    preview.actLast->trigger();
    bar->setValue(bar->maximum());
    Wheel(scroller->viewport(), -120);
    at(6, false, true);
    EXPECT_EQ(bar->value(), bar->maximum());
    preview.actWholePage->trigger();
    EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);
}

// Each page is painted as a sheet of paper with its own rows.
TEST(ReportPreview, ThePageShownIsPaintedOnASheet) {
    const QString words = QStringLiteral("painted");
    TfrmReportPreview preview(Listing(60, &words));
    ASSERT_TRUE(preview.Prepare());
    preview.resize(900, 700);
    preview.show();
    auto* view = preview.findChild<QWidget*>(QStringLiteral("pvwPages"));
    ASSERT_NE(view, nullptr);
    const auto shot = [&] { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage first = shot();
    const QRgb centre = first.pixel(first.width() / 2, first.height() / 2);
    EXPECT_EQ(qGray(centre), 255) << "the sheet is white";
    EXPECT_LT(qGray(first.pixel(2, 2)), 200) << "the background is grey";
    int ink = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) ink += qGray(first.pixel(x, y)) < 60;
    EXPECT_GT(ink, 50) << "the rows are printed";
    preview.actNext->trigger();
    EXPECT_NE(shot(), first);
    preview.actPrevious->trigger();
    EXPECT_EQ(shot(), first);
}

// What is printed or saved is what was previewed: the rows are read twice
// while the pages are prepared and never again.
TEST(ReportPreview, SavedPagesAreThePagesShown) {
    QString words = QStringLiteral("previewed");
    int reads = 0;
    TfrmReportPreview preview(Listing(60, &words, &reads));
    ASSERT_TRUE(preview.Prepare());
    EXPECT_EQ(reads, 2);
    words = QStringLiteral("changed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    ASSERT_TRUE(preview.SaveAsPdf(pdf));
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(PdfPageCount(pdf), preview.PageCount());
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Row 60 previewed"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("changed")));
}

// A composition that takes a while shows its progress; Cancel ends it and
// nothing is shown.
TEST(ReportPreview, ALongCompositionShowsProgressAndCanBeCancelled) {
    const QString words = QStringLiteral("slow");
    TfrmReportPreview preview(Listing(100000, &words, nullptr, 1));
    QString label;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(widget);
            if (!progress || !progress->isVisible()) continue;
            label = progress->labelText();
            progress->cancel();
        }
    });
    cancel.start(50);
    EXPECT_FALSE(preview.Prepare());
    EXPECT_TRUE(label.startsWith(QStringLiteral("Counting the pages: "))) << label.toStdString();
    EXPECT_EQ(preview.PageCount(), 0);
    preview.Execute();  // cancelled again at once: shows nothing
    EXPECT_FALSE(preview.isVisible());
}

// Rows that cannot be read fail the preparation; the caller says why.
TEST(ReportPreview, RowsThatCannotBeReadFailThePreparation) {
    TRbLayout layout;
    layout.Name = QStringLiteral("Failing");
    TRbSection body;
    body.Source = [](IRbRowSink&) {
        throw EQmDatabaseError(QStringLiteral("The server went away."));
    };
    layout.Body.push_back(std::move(body));
    TfrmReportPreview preview(std::move(layout));
    EXPECT_THROW(preview.Prepare(), EQmDatabaseError);
    EXPECT_EQ(preview.PageCount(), 0);
}

}  // namespace
