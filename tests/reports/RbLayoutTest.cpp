// The banded engine: how rows are placed on pages (columns, keeping
// together, headings with their first row, new pages, header and footer),
// rows produced on demand and composed one page at a time, how memos wrap,
// and what a PDF of it holds and where it may be written.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "data_access/QmErrors.h"
#include "reports/PdfText.h"
#include "reports/RbLayout.h"
#include "reports/RbPageSpool.h"
#include "support/SpecialFiles.h"
#include "support/TestMounts.h"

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
        for (const TRbPlacedRow& placed : pages[page].Rows)
            count += placed.Row == &layout.Body[0].Heading[0];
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
    const QString text =
        QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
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

// Page N of M in a footer of 4 mm.
void NumberPages(TRbLayout& layout) {
    layout.PageFooter = [](int page, int count) {
        TRbRow row(4);
        row.AddText(0, 0, 100, QStringLiteral("Page %1 of %2").arg(page).arg(count));
        row.SetHeight(4);
        return row;
    };
}

// A row Height high whose text is Text.
TRbRow TextRow(const QString& text, double height) {
    TRbRow row(height);
    row.AddText(0, 0, 80, text);
    row.SetHeight(height);
    return row;
}

// What a composition placed, page by page: each row's position and text.
QStringList Placements(const std::vector<TRbPage>& pages) {
    QStringList placed;
    for (size_t p = 0; p < pages.size(); ++p) {
        for (const TRbPlacedRow& row : pages[p].Rows) {
            const QString text =
                row.Row->Texts().empty() ? QString() : row.Row->Texts().front().Text;
            placed
                << QStringLiteral("%1 %2,%3 %4").arg(p).arg(row.At.x()).arg(row.At.y()).arg(text);
        }
    }
    return placed;
}

// A section of rows produced on demand composes exactly as the same rows
// given as fixed rows, and a grouped source as one section per group.
TEST(RbStream, SourceRowsComposeAsFixedRows) {
    struct TCase {
        const char* Name;
        int Columns;
        bool KeepTogether;
        bool RepeatHeading;
        int GroupSize;  // 0: one section; else groups of 1 to GroupSize rows
        int Rows;
        double Before;  // height of the section before
    };
    const TCase cases[] = {
        {"plain list over pages", 1, false, false, 0, 120, 100},
        {"two columns, heading repeated", 2, true, true, 0, 150, 30},
        {"kept together, moves to the next page", 1, true, false, 0, 20, 200},
        {"kept together, higher than a page", 1, true, true, 0, 90, 200},
        {"groups kept together", 1, true, false, 7, 400, 50},
        {"groups with headings in two columns", 2, true, true, 4, 300, 10},
    };
    for (const TCase& c : cases) {
        const auto height = [](int i) { return 3.0 + (i * 7) % 5; };
        const auto groupEnds = [&](int i) {
            return c.GroupSize > 0 && (i * 13) % c.GroupSize == 0;
        };
        TRbSection settings;
        settings.Columns = c.Columns;
        settings.ColumnWidth = 90;
        settings.KeepTogether = c.KeepTogether;
        settings.RepeatHeading = c.RepeatHeading;
        settings.Heading.push_back(TextRow(QStringLiteral("heading"), 6));

        TRbLayout fixed = Portrait();
        NumberPages(fixed);
        fixed.Body.push_back(Rows(1, c.Before, QStringLiteral("before")));
        fixed.Body.push_back(settings);
        for (int i = 0; i < c.Rows; ++i) {
            fixed.Body.back().Rows.push_back(TextRow(QStringLiteral("row%1").arg(i), height(i)));
            if (groupEnds(i) && i + 1 < c.Rows) fixed.Body.push_back(settings);
        }
        fixed.Body.push_back(Rows(3, 8, QStringLiteral("after")));

        TRbLayout streamed = Portrait();
        NumberPages(streamed);
        streamed.Body.push_back(Rows(1, c.Before, QStringLiteral("before")));
        TRbSection source = settings;
        source.Grouped = c.GroupSize > 0;
        source.Source = [&](IRbRowSink& sink) {
            for (int i = 0; i < c.Rows; ++i) {
                sink.Add(TextRow(QStringLiteral("row%1").arg(i), height(i)));
                if (groupEnds(i)) sink.EndGroup();
            }
        };
        streamed.Body.push_back(std::move(source));
        streamed.Body.push_back(Rows(3, 8, QStringLiteral("after")));

        const std::vector<TRbPage> expected = RbComposePages(fixed);
        const std::vector<TRbPage> actual = RbComposePages(streamed);
        EXPECT_GT(expected.size(), 1u) << c.Name;
        EXPECT_EQ(actual.size(), expected.size()) << c.Name;
        EXPECT_EQ(Placements(actual), Placements(expected)) << c.Name;
        EXPECT_EQ(RbPageCount(streamed), static_cast<int>(expected.size())) << c.Name;
    }
}

// A rendering reads a source twice, measuring, then painting, and hands
// each page over before the source has produced much more than that page's
// rows: pages are never all held at once. The page count is right on the
// first and the last page.
TEST(RbStream, ReadsTheSourceTwiceAndHandsPagesOverWhileReading) {
    constexpr int kRows = 1000;
    constexpr int kRowsPerPage = 25;  // of 10 mm above a 4 mm footer
    int reads = 0;
    int produced = 0;
    TRbLayout layout = Portrait();
    NumberPages(layout);
    TRbSection list;
    list.Source = [&](IRbRowSink& sink) {
        ++reads;
        for (produced = 0; produced < kRows;) {
            ++produced;
            sink.Add(TextRow(QStringLiteral("row%1").arg(produced), 10));
        }
    };
    layout.Body.push_back(std::move(list));

    int pages = 0;
    RbForEachPage(layout, RbPageCount(layout), [&](TRbPage& page, int index) {
        EXPECT_EQ(index, pages);
        ++pages;
        if (index + 1 < kRows / kRowsPerPage) {
            // This page's rows and the first row of the next.
            EXPECT_LE(produced, (index + 1) * kRowsPerPage + 1) << "page " << index;
        }
        EXPECT_LE(page.Rows.size(), static_cast<size_t>(kRowsPerPage + 2));  // title, footer
        return true;
    });
    EXPECT_EQ(pages, kRows / kRowsPerPage);
    EXPECT_EQ(reads, 2);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listing.pdf"));
    reads = 0;
    EXPECT_EQ(RbWritePdf(layout, file, layout.Name), 40);
    EXPECT_EQ(reads, 2);
    ASSERT_EQ(PdfPageCount(file), 40);
    EXPECT_TRUE(PdfText(file, 1).contains(QStringLiteral("Page 1 of 40")));
    EXPECT_TRUE(PdfText(file, 1).contains(QStringLiteral("row25")));
    EXPECT_TRUE(PdfText(file, 40).contains(QStringLiteral("Page 40 of 40")));
    EXPECT_TRUE(PdfText(file, 40).contains(QStringLiteral("row1000")));

    // A visitor that stops ends the reading.
    reads = 0;
    pages = 0;
    RbForEachPage(layout, 40, [&](TRbPage&, int) { return ++pages < 3; });
    EXPECT_EQ(pages, 3);
    EXPECT_LE(produced, 3 * kRowsPerPage + 1);
}

// The hidden files a write leaves beside its target, if any.
QStringList HiddenFiles(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::Hidden | QDir::Files | QDir::System | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

// A folder, device, FIFO or socket is never replaced by the PDF: refused
// with a message naming it, left as it was, nothing written beside it;
// also through a symbolic link. A regular file is replaced and keeps its
// permissions; a link to one stays a link.
TEST(RbPdf, OnlyRegularFilesAreWritten) {
    QTemporaryDir dir;
    TRbLayout layout = Portrait();
    layout.Body.push_back(Rows(3, 10));
    std::vector<TSpecialFile> targets = MakeSpecialFiles(QDir(dir.path()));
    ASSERT_GE(targets.size(), 3u);
    const QString link = dir.filePath(QStringLiteral("link-to-fifo"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("fifo")), link));
    targets.push_back({"link to a FIFO", link, S_IFLNK});
    for (const TSpecialFile& target : targets) {
        for (const bool checkOnly : {false, true}) {
            try {
                if (checkOnly) {
                    RbCheckPdfFile(target.Path);
                } else {
                    RbWritePdf(layout, target.Path, layout.Name);
                }
                ADD_FAILURE() << target.Name << " was written";
            } catch (const EQmError& e) {
                EXPECT_TRUE(e.Message().contains(target.Path)) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(QStringLiteral("not a regular file")))
                    << e.Message().toStdString();
            }
            EXPECT_EQ(FileTypeOf(target.Path), target.Type) << target.Name;
        }
    }
    EXPECT_EQ(FileTypeOf(dir.filePath(QStringLiteral("fifo"))), static_cast<mode_t>(S_IFIFO));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());
    EXPECT_EQ(HiddenFiles(dir.path()), QStringList());

    const QString regular = dir.filePath(QStringLiteral("report.pdf"));
    {
        QFile old(regular);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_TRUE(
        QFile::setPermissions(regular, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString linked = dir.filePath(QStringLiteral("link-to-report.pdf"));
    ASSERT_TRUE(QFile::link(regular, linked));
    RbWritePdf(layout, linked, layout.Name);
    EXPECT_EQ(FileTypeOf(linked), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(PdfPageCount(regular), 1);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(regular).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(HiddenFiles(dir.path()), QStringList());
}

// On a full disk (a small tmpfs, mounted when the tests run as root) the
// write fails naming the full disk, and the earlier PDF stays as it was:
// for a PDF that fits in the write buffer and for one of many pages.
TEST(RbPdf, FullDiskKeepsTheEarlierFile) {
    if (const QString why = TTestMount::Unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    struct TCase {
        const char* Name;
        int Rows;
    };
    for (const TCase c : {TCase{"one page", 1}, TCase{"many pages", 3000}}) {
        QTemporaryDir dir;
        const auto disk = TTestMount::Tmpfs(dir.path(), QStringLiteral("256k"));
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        TRbLayout earlier = Portrait();
        earlier.Body.push_back(Rows(1, 10, QStringLiteral("earlier")));
        RbWritePdf(earlier, file, earlier.Name);
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        const QByteArray before = read.readAll();
        read.close();
        TTestMount::Fill(dir.path());
        TRbLayout next = Portrait();
        next.Body.push_back(Rows(c.Rows, 10, QStringLiteral("next")));
        try {
            RbWritePdf(next, file, next.Name);
            ADD_FAILURE() << c.Name << ": written on a full disk";
        } catch (const EQmError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("full"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
        }
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), before) << c.Name;
        read.close();
        EXPECT_EQ(HiddenFiles(dir.path()), QStringList()) << c.Name;
    }
}

// --- Page spool --------------------------------------------------------------

// Every detail of composed pages: each row's place and height, each text's
// box, words, font and alignment, each line's ends and width.
QStringList PageDetails(const std::vector<TRbPage>& pages) {
    QStringList details;
    for (size_t p = 0; p < pages.size(); ++p) {
        for (const TRbPlacedRow& placed : pages[p].Rows) {
            const TRbRow& row = *placed.Row;
            details << QStringLiteral("page %1 row at %2,%3 high %4")
                           .arg(p)
                           .arg(placed.At.x())
                           .arg(placed.At.y())
                           .arg(row.Height());
            for (const TRbText& t : row.Texts()) {
                details << QStringLiteral("text %1,%2 %3x%4 '%5' %6pt bold %7 align %8")
                               .arg(t.Box.x())
                               .arg(t.Box.y())
                               .arg(t.Box.width())
                               .arg(t.Box.height())
                               .arg(t.Text)
                               .arg(t.Font.Points)
                               .arg(t.Font.Bold)
                               .arg(static_cast<int>(t.Align));
            }
            for (const TRbLine& l : row.Lines()) {
                details << QStringLiteral("line %1,%2 %3,%4 width %5")
                               .arg(l.From.x())
                               .arg(l.From.y())
                               .arg(l.To.x())
                               .arg(l.To.y())
                               .arg(l.Width);
            }
        }
    }
    return details;
}

// A layout of many pages with a title, header, footer and a streamed body
// whose rows differ in every detail the spool keeps.
TRbLayout SpooledLayout(int rows, int* reads = nullptr) {
    TRbLayout layout = Portrait();
    layout.Title.AddText(5, 1, 120, QStringLiteral("Title ünïcode"), TRbFont{14, true},
                         ERbAlign::Center);
    layout.PageHeader = [](int page, int count) {
        TRbRow row;
        row.AddText(0, 0, 60, QStringLiteral("header %1/%2").arg(page).arg(count),
                    TRbFont{9, false}, ERbAlign::Right);
        row.AddRule(0, 190, 5, 0.4);
        return row;
    };
    NumberPages(layout);
    TRbSection body;
    body.Source = [rows, reads](IRbRowSink& sink) {
        if (reads) ++*reads;
        for (int i = 0; i < rows; ++i) {
            TRbRow row(4.5 + i % 3);
            row.AddText(1 + i % 4, 0.5, 70, QStringLiteral("row %1").arg(i),
                        TRbFont{7.5 + i % 2, i % 3 == 0}, static_cast<ERbAlign>(i % 4));
            row.AddLine(0, 0, 30 + i % 7, 2 + i % 2, 0.1 + (i % 5) * 0.1);
            sink.Add(std::move(row));
        }
    };
    layout.Body.push_back(std::move(body));
    return layout;
}

std::vector<TRbPage> SpooledPages(const TRbPageSpool& spool) {
    std::vector<TRbPage> pages;
    for (int i = 0; i < spool.PageCount(); ++i) pages.push_back(spool.Page(i));
    return pages;
}

// The spool gives back every page exactly as composed, in any order, and
// the PDF written from it is the PDF of the layout; the file it keeps the
// pages in has no name, so nothing is left in the folder at any time.
TEST(RbSpool, GivesBackEveryPageAsComposed) {
    QTemporaryDir folder;
    const TRbLayout layout = SpooledLayout(300);
    QStringList seen;
    const auto spool = TRbPageSpool::Compose(layout, folder.path(), [&](int, int) {
        seen << QDir(folder.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        return true;
    });
    ASSERT_NE(spool, nullptr);
    const std::vector<TRbPage> expected = RbComposePages(layout);
    ASSERT_GT(expected.size(), 3u);
    EXPECT_EQ(spool->PageCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(PageDetails(SpooledPages(*spool)), PageDetails(expected));
    const TRbPage last = spool->Page(spool->PageCount() - 1);
    EXPECT_EQ(PageDetails({spool->Page(1)}), PageDetails({RbComposePages(layout)[1]}));
    EXPECT_EQ(PageDetails({last}), PageDetails({std::move(RbComposePages(layout).back())}));
    EXPECT_THROW(spool->Page(spool->PageCount()), EQmError);
    EXPECT_TRUE(seen.isEmpty()) << seen.join(u' ').toStdString();

    const QString fromLayout = folder.filePath(QStringLiteral("layout.pdf"));
    const QString fromSpool = folder.filePath(QStringLiteral("spool.pdf"));
    RbWritePdf(layout, fromLayout, layout.Name);
    EXPECT_EQ(RbWritePdfPages(
                  [&](QPainter& painter, const std::function<bool()>& newPage) {
                      return spool->Paint(painter, newPage);
                  },
                  layout.PageLayout(), fromSpool, layout.Name),
              spool->PageCount());
    EXPECT_EQ(PdfPageCount(fromSpool), spool->PageCount());
    EXPECT_EQ(PdfText(fromSpool), PdfText(fromLayout));
}

// Progress counts the pages, then tells each page composed of the total;
// the rows are read twice and never again for showing or printing. Either
// pass stops when told to, and no spool comes back.
TEST(RbSpool, ProgressCountsThenComposesAndCanStop) {
    QTemporaryDir folder;
    int reads = 0;
    const TRbLayout layout = SpooledLayout(300, &reads);
    std::vector<std::pair<int, int>> calls;
    const auto spool = TRbPageSpool::Compose(layout, folder.path(), [&](int pages, int total) {
        calls.emplace_back(pages, total);
        return true;
    });
    ASSERT_NE(spool, nullptr);
    const int count = spool->PageCount();
    std::vector<std::pair<int, int>> expected;
    for (int i = 1; i < count; ++i) expected.emplace_back(i, -1);
    for (int i = 1; i <= count; ++i) expected.emplace_back(i, count);
    EXPECT_EQ(calls, expected);
    SpooledPages(*spool);
    EXPECT_EQ(reads, 2);

    for (const int total : {-1, count}) {
        int composed = 0;
        const auto stopped = TRbPageSpool::Compose(layout, folder.path(), [&](int pages, int of) {
            if (of == total) ++composed;
            return !(of == total && pages == 2);
        });
        EXPECT_EQ(stopped, nullptr) << total;
        EXPECT_EQ(composed, 2) << total;
    }
}

// A temporary folder that cannot take the pages gives a message that says
// why and that the report was not previewed.
TEST(RbSpool, AFolderThatCannotTakeThePagesIsNamed) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone"));
    try {
        TRbPageSpool::Compose(SpooledLayout(10), missing);
        ADD_FAILURE() << "spooled into a missing folder";
    } catch (const EQmError& e) {
        EXPECT_TRUE(e.Message().contains(missing)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("The report was not previewed.")))
            << e.Message().toStdString();
    }
    if (const QString why = TTestMount::Unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const auto disk = TTestMount::Tmpfs(dir.path(), QStringLiteral("256k"));
    TTestMount::Fill(dir.path(), 16 * 1024);
    try {
        TRbPageSpool::Compose(SpooledLayout(20000), dir.path());
        ADD_FAILURE() << "spooled onto a full disk";
    } catch (const EQmError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("is full"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("The report was not previewed.")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("filler")});
}

}  // namespace
