// The banded engine: how rows are placed on pages (columns, keeping
// together, headings with their first row, new pages, header and footer),
// how memos wrap, and what a PDF of it holds.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data_access/QmErrors.h"
#include "reports/PdfText.h"
#include "reports/RbLayout.h"

namespace {

// Letter portrait with 10 mm margins: 259.4 mm of height.
TRbLayout Portrait() {
    TRbLayout layout;
    layout.Name = QStringLiteral("Test");
    layout.Margins = QMarginsF(10, 10, 10, 10);
    return layout;
}

TRbSection Rows(int count, double height, const QString& prefix = QStringLiteral("row")) {
    TRbSection section;
    for (int i = 0; i < count; ++i) {
        TRbRow row(height);
        row.AddText(0, 0, 80, prefix + QString::number(i));
        row.SetHeight(height);
        section.Rows.push_back(std::move(row));
    }
    return section;
}

// Where each body row of Section landed: page index and position.
struct TPlace {
    int Page;
    QPointF At;
};
std::vector<TPlace> Places(const std::vector<TRbPage>& pages, const std::vector<TRbRow>& rows) {
    std::vector<TPlace> places;
    for (const TRbRow& row : rows) {
        for (size_t p = 0; p < pages.size(); ++p)
            for (const TRbPlacedRow& placed : pages[p].Rows)
                if (placed.Row == &row) places.push_back({static_cast<int>(p), placed.At});
    }
    return places;
}

TEST(RbCompose, ColumnsFillLeftThenRightThenTheNextPage) {
    TRbLayout layout = Portrait();
    TRbSection list = Rows(60, 10);
    list.Columns = 2;
    list.ColumnWidth = 90;
    list.RepeatHeading = true;
    list.Heading.push_back(TRbRow(5));
    layout.Body.push_back(std::move(list));
    const std::vector<TRbPage> pages = RbComposePages(layout);
    ASSERT_EQ(pages.size(), 2u);
    const std::vector<TPlace> places = Places(pages, layout.Body[0].Rows);
    ASSERT_EQ(places.size(), 60u);
    // 25 rows of 10 mm fit under the 5 mm heading in each column.
    EXPECT_EQ(places[0].At, QPointF(0, 5));
    EXPECT_EQ(places[24].At, QPointF(0, 245));
    EXPECT_EQ(places[25].At, QPointF(90, 5));
    EXPECT_EQ(places[25].Page, 0);
    EXPECT_EQ(places[49].At, QPointF(90, 245));
    EXPECT_EQ(places[50].Page, 1);
    EXPECT_EQ(places[50].At, QPointF(0, 5));
    // The heading tops every column: page 1 twice, page 2 once.
    const auto headings = [&](size_t page) {
        int count = 0;
        for (const TRbPlacedRow& placed : pages[page].Rows) count += placed.Row == &layout.Body[0].Heading[0];
        return count;
    };
    EXPECT_EQ(headings(0), 2);
    EXPECT_EQ(headings(1), 1);
}

TEST(RbCompose, SectionPlacementRules) {
    struct TCase {
        const char* Name;
        bool KeepTogether;
        bool StartsNewPage;
        double FirstHeight;  // of the section before
        int SecondRows;      // rows of 10 mm in the section after
        int ExpectedPage;    // of the second section's first row
        double ExpectedTop;
    };
    const TCase cases[] = {
        {"fits after the first", true, false, 100, 10, 0, 100},
        {"kept together moves to the next page", true, false, 200, 10, 1, 0},
        {"not kept together starts on the same page", false, false, 200, 10, 0, 200},
        {"too long to keep together starts where it is", true, false, 200, 30, 0, 200},
        {"starts a new page when asked", false, true, 20, 1, 1, 0},
    };
    for (const TCase& c : cases) {
        TRbLayout layout = Portrait();
        layout.Body.push_back(Rows(1, c.FirstHeight));
        TRbSection second = Rows(c.SecondRows, 10);
        second.KeepTogether = c.KeepTogether;
        second.StartsNewPage = c.StartsNewPage;
        layout.Body.push_back(std::move(second));
        const std::vector<TRbPage> pages = RbComposePages(layout);
        const std::vector<TPlace> places = Places(pages, layout.Body[1].Rows);
        ASSERT_FALSE(places.empty()) << c.Name;
        EXPECT_EQ(places[0].Page, c.ExpectedPage) << c.Name;
        EXPECT_DOUBLE_EQ(places[0].At.y(), c.ExpectedTop) << c.Name;
    }
}

TEST(RbCompose, HeadingNeverEndsAPage) {
    TRbLayout layout = Portrait();
    layout.Body.push_back(Rows(1, 250));
    TRbSection table = Rows(3, 10);
    table.Heading.push_back(TRbRow(5));  // fits below the 250 mm row, its first line does not
    layout.Body.push_back(std::move(table));
    const std::vector<TRbPage> pages = RbComposePages(layout);
    const std::vector<TPlace> heading = Places(pages, layout.Body[1].Heading);
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_EQ(heading[0].Page, 1);
    EXPECT_EQ(Places(pages, layout.Body[1].Rows)[0].Page, 1);
}

TEST(RbCompose, TitleFirstPageOnlyHeaderAndFooterByPage) {
    TRbLayout layout = Portrait();
    layout.Title = TRbRow(20);
    layout.HeaderOnFirstPage = false;
    layout.PageHeader = [](int page, int count) {
        TRbRow row(6);
        row.AddText(0, 0, 100, QStringLiteral("Header %1 of %2").arg(page).arg(count));
        row.SetHeight(6);
        return row;
    };
    layout.PageFooter = [](int page, int count) {
        TRbRow row(4);
        row.AddText(0, 0, 100, QStringLiteral("Footer %1 of %2").arg(page).arg(count));
        row.SetHeight(4);
        return row;
    };
    layout.Body.push_back(Rows(30, 20));
    const std::vector<TRbPage> pages = RbComposePages(layout);
    const std::vector<TPlace> places = Places(pages, layout.Body[0].Rows);
    // Page 1: title, no header, rows down to the footer (259.4 - 4).
    EXPECT_EQ(places[0].At, QPointF(0, 20));
    EXPECT_EQ(places[10].Page, 0);
    EXPECT_EQ(places[11].Page, 1);
    // Page 2: header, no title.
    EXPECT_EQ(places[11].At, QPointF(0, 6));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pages.pdf"));
    RbWritePdf(layout, file, layout.Name);
    const int count = PdfPageCount(file);
    ASSERT_EQ(count, 3);
    EXPECT_FALSE(PdfText(file, 1).contains(QStringLiteral("Header")));
    EXPECT_TRUE(PdfText(file, 1).contains(QStringLiteral("Footer 1 of 3")));
    EXPECT_TRUE(PdfText(file, 2).contains(QStringLiteral("Header 2 of 3")));
    EXPECT_TRUE(PdfText(file, 3).contains(QStringLiteral("Header 3 of 3")));
    EXPECT_TRUE(PdfText(file, 3).contains(QStringLiteral("row29")));
}

TEST(RbMemo, WrapsIntoLinesAndGrows) {
    const TRbFont font{8, false};
    const double line = RbLineHeight(font);
    EXPECT_GT(line, 2.5);
    EXPECT_LT(line, 4.0);
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    const QStringList narrow = RbWrapText(text, font, 25);
    EXPECT_GT(narrow.size(), 2);
    EXPECT_EQ(narrow.join(u' '), text);
    EXPECT_EQ(RbWrapText(text, font, 500), QStringList{text});
    EXPECT_EQ(RbWrapText(QStringLiteral("first\nsecond"), font, 500),
              (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    TRbRow row;
    const double height = row.AddMemo(0, 2, 25, text, font);
    EXPECT_DOUBLE_EQ(height, narrow.size() * line);
    EXPECT_DOUBLE_EQ(row.Height(), 2 + height);
    EXPECT_EQ(row.Texts().size(), static_cast<size_t>(narrow.size()));
}

TEST(RbPdf, UnwritableFileIsNamed) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("missing/x.pdf"));
    try {
        RbWritePdf(Portrait(), file, QStringLiteral("x"));
        FAIL() << "wrote into a missing folder";
    } catch (const EQmError& e) {
        EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
    }
}

}  // namespace
