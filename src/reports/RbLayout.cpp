/*
 * Lays out and paints the row-based reports. TPageComposer places a TRbLayout's title, page
 * header, footer and body sections onto TRbPages, which are painted through QPainter to any paged
 * device or to a PDF written through a replacing file. Text is measured in millimetres on a fixed
 * 1200 dpi image with hinting off, so wrapping and row heights do not depend on the output device.
 * Each output composes twice: RbPageCount composes without keeping rows to learn the page count,
 * then RbForEachPage composes again and hands each finished page to a visitor. Section sources
 * therefore run once per pass.
 */
#include "reports/RbLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <deque>

#include "data_access/QmDurableFile.h"
#include "data_access/QmErrors.h"

namespace {

// Text is measured at this resolution, without hinting, so that the
// composed pages are the same on every device.
constexpr double kMeasureDpi = 1200;
constexpr double kMmPerInch = 25.4;

// Every text is Arial; all callers here pass the font's own point size.
QFont FontOf(const TRbFont& font, double points) {
    QFont qfont(QStringLiteral("Arial"));
    qfont.setPointSizeF(points);
    qfont.setBold(font.Bold);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

const QImage& MeasureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // Qt stores resolution in dots per metre: 1200 / 25.4 × 1000 ≈ 47244.
        const int dotsPerMeter = qRound(kMeasureDpi / kMmPerInch * 1000);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// At 1200 dpi one millimetre is about 47.24 measure pixels.
double ToMm(double measurePixels) { return measurePixels * kMmPerInch / kMeasureDpi; }
double ToMeasurePixels(double mm) { return mm * kMeasureDpi / kMmPerInch; }

// Left leaves the switch and returns AlignLeft below it.
int AlignmentFlags(ERbAlign align) {
    switch (align) {
        case ERbAlign::Center:
            return Qt::AlignHCenter;
        case ERbAlign::Right:
            return Qt::AlignRight;
        case ERbAlign::Justify:
            return Qt::AlignJustify;
        case ERbAlign::Left:
            break;
    }
    return Qt::AlignLeft;
}

}  // namespace

// Line spacing, which includes the font's leading, converted to millimetres.
double RbLineHeight(const TRbFont& font) {
    return ToMm(QFontMetricsF(FontOf(font, font.Points), &MeasureDevice()).lineSpacing());
}

QStringList RbWrapText(const QString& text, const TRbFont& font, double width) {
    QString paragraphs = text;
    // Newlines become Unicode line separators so QTextLayout breaks there; they are stripped from
    // each line's text afterwards.
    paragraphs.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(paragraphs, FontOf(font, font.Points), &MeasureDevice());
    QTextOption option;
    // A word longer than the width is broken anywhere rather than overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(ToMeasurePixels(width));
        QString part = paragraphs.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        lines << part.trimmed();
    }
    layout.endLayout();
    // Empty text still yields one empty line, so it takes one line's height.
    if (lines.isEmpty()) lines << QString();
    return lines;
}

double RbTextHeight(const QString& text, const TRbFont& font, double width) {
    // For example, text wrapping to 3 lines takes 3 × RbLineHeight(font).
    return RbWrapText(text, font, width).size() * RbLineHeight(font);
}

double RbTextWidth(const QString& text, const TRbFont& font) {
    return ToMm(QFontMetricsF(FontOf(font, font.Points), &MeasureDevice()).horizontalAdvance(text));
}

double RbAscent(const TRbFont& font) {
    return ToMm(QFontMetricsF(FontOf(font, font.Points), &MeasureDevice()).ascent());
}

// The height only grows; content added above the current bottom leaves it unchanged.
void TRbRow::Reach(double bottom) { FHeight = std::max(FHeight, bottom); }

void TRbRow::AddText(double x, double y, double width, const QString& text, TRbFont font,
                     ERbAlign align) {
    const double height = RbLineHeight(font);
    FTexts.push_back({QRectF(x, y, width, height), text, font, align});
    // The box is one line high whatever its width; long text is not wrapped here, which AddMemo
    // does.
    Reach(y + height);
}

double TRbRow::AddMemo(double x, double y, double width, const QString& text, TRbFont font,
                       ERbAlign align) {
    // Broken into lines here, so that every device prints the same lines.
    const QStringList lines = RbWrapText(text, font, width);
    const double line = RbLineHeight(font);
    for (int i = 0; i < lines.size(); ++i) AddText(x, y + i * line, width, lines[i], font, align);
    // Returns the memo's height, its line count times the line height. The row itself grows
    // through each AddText.
    return lines.size() * line;
}

void TRbRow::AddLine(double x1, double y1, double x2, double y2, double width) {
    FLines.push_back({QPointF(x1, y1), QPointF(x2, y2), width});
    // A line's width does not count toward the row's height; only its lower end does.
    Reach(std::max(y1, y2));
}

// Copies the other row's texts and lines shifted by Offset. This row then reaches at least
// Offset.y plus the other's height, even when that height was set beyond its content.
void TRbRow::Merge(const TRbRow& other, QPointF offset) {
    for (TRbText text : other.FTexts) {
        text.Box.translate(offset);
        FTexts.push_back(std::move(text));
    }
    for (TRbLine line : other.FLines) {
        line.From += offset;
        line.To += offset;
        FLines.push_back(line);
    }
    Reach(offset.y() + other.FHeight);
}

void TRbRow::Add(TRbText text) {
    // Unlike AddText, the box is taken as given, so its own height counts.
    Reach(text.Box.bottom());
    FTexts.push_back(std::move(text));
}

void TRbRow::Add(const TRbLine& line) {
    Reach(std::max(line.From.y(), line.To.y()));
    FLines.push_back(line);
}

QPageLayout TRbLayout::PageLayout() const {
    // Every layout prints on Letter; only orientation and margins vary.
    return QPageLayout(QPageSize(QPageSize::Letter), Orientation, Margins, QPageLayout::Millimeter);
}

QSizeF TRbLayout::PrintableSize() const {
    return PageLayout().paintRect(QPageLayout::Millimeter).size();
}

namespace {

// Thrown out of a row source to stop a composition its visitor ended.
struct TStopComposing {};

// A row waiting to be placed: one of a section's fixed rows, or a
// produced row owned here until its page takes it.
struct TPendingRow {
    // Fixed points into a section's rows, which the layout owns; Own holds a row a source
    // produced.
    const TRbRow* Fixed = nullptr;
    TRbRow Own;
    const TRbRow& Row() const { return Fixed ? *Fixed : Own; }
};

// Places rows on pages from the top down, opening pages as needed. A
// section (or group) is decided once enough of its rows are known: all of
// them when it is kept together (or more than a page of them), else its
// first row; until then its rows wait, so that at most about a page of
// rows is held. A finished page gets its title, header and footer and is
// handed to the visitor; with no visitor (measuring) rows are placed but
// never kept.
class TPageComposer : public IRbRowSink {
public:
    using TVisitor = std::function<bool(TRbPage&, int)>;

    TPageComposer(const TRbLayout& layout, int pageCount, TVisitor visit,
                  TRbMeasureProgress progress = {})
        : FLayout(layout),
          FPageCount(pageCount),
          FVisit(std::move(visit)),
          FProgress(std::move(progress)) {
        const QSizeF size = layout.PrintableSize();
        FPageHeight = size.height();
        // Each of these is called once with (1, 1), so every page reserves the same header and
        // footer space.
        FHeaderHeight = layout.PageHeader ? layout.PageHeader(1, 1).Height() : 0;
        FFooterHeight = layout.PageFooter ? layout.PageFooter(1, 1).Height() : 0;
        // Page 0 is opened at once, reserving the title's height.
        StartPage();
    }

    // Places every section; false when the visitor stopped.
    bool Run() {
        // TStopComposing, thrown when progress or the visitor says stop, unwinds through any
        // running Source back to here.
        try {
            for (const TRbSection& section : FLayout.Body) Place(section);
            // The last page is finished here even when it holds no body rows.
            FinishPage();
        } catch (const TStopComposing&) {
            return false;
        }
        return true;
    }

    // FPageIndex starts at −1 and the constructor opens page 0, so this is at least 1.
    int Pages() const { return FPageIndex + 1; }

    // Rows from a section's Source take the same wait-or-place path as its fixed rows.
    void Add(TRbRow row) override {
        TPendingRow pending;
        pending.Own = std::move(row);
        Take(std::move(pending));
    }

    // With no visitor the composer only counts pages.
    bool Measuring() const override { return !FVisit; }

    void EndGroup() override {
        // Ends a group only in a grouped section whose open group has rows, so repeated or early
        // calls change nothing.
        if (FSection->Grouped && FOpen && FGroupRows > 0) CloseGroup();
    }

private:
    // Fixed rows come before produced rows, and both join the section's first group.
    void Place(const TRbSection& section) {
        FSection = &section;
        BeginGroup();
        for (const TRbRow& row : section.Rows) {
            TPendingRow pending;
            pending.Fixed = &row;
            Take(std::move(pending));
        }
        if (section.Source) section.Source(*this);
        // A grouped section's rows after the last group end form one more
        // group; an ungrouped section is placed even without rows.
        if (FOpen && (!section.Grouped || FGroupRows > 0)) CloseGroup();
        FSection = nullptr;
    }

    void BeginGroup() {
        FOpen = true;
        FDecided = false;
        FGroupRows = 0;
        // The waiting height starts with the heading's, so the keep-together test counts it.
        FWaitingHeight = HeadingHeight(*FSection);
    }

    void Take(TPendingRow row) {
        if (!FOpen) BeginGroup();
        ++FGroupRows;
        // Once the group is decided, rows go straight onto the page; before that they queue in
        // FWaiting.
        if (FDecided) {
            PlaceBodyRow(row);
            return;
        }
        FWaitingHeight += row.Row().Height();
        FWaiting.push_back(std::move(row));
        // Kept together: wait for the whole group unless it is higher
        // than a page, when it cannot be kept together anyway.
        if (!FSection->KeepTogether || FWaitingHeight > BodyHeight()) Decide(false);
    }

    void CloseGroup() {
        if (!FDecided) Decide(true);
        // Moves below the deepest column reached, so what follows starts under every column of a
        // multi-column section.
        FY = std::max(FLowest, FY);
        FOpen = false;
    }

    // Where the section or group starts; Complete: every row is waiting.
    void Decide(bool complete) {
        const TRbSection& section = *FSection;
        FDecided = true;
        // Breaks only when the page already has body, so a section starting a fresh page does not
        // leave an empty one.
        if (section.StartsNewPage && FPageHasBody) StartPage();
        const double height = FWaitingHeight;
        // A complete kept-together group that misses the space left but fits an empty page starts
        // a new page. One taller than a page stays where it is and breaks row by row.
        if (section.KeepTogether && complete && height > Remaining() && height <= BodyHeight())
            StartPage();
        // The heading stays with the first row.
        const double opening =
            HeadingHeight(section) + (FWaiting.empty() ? 0 : FWaiting.front().Row().Height());
        // For example, with 10 mm left, a 5 mm heading and an 8 mm first row need 13 mm, so the
        // page breaks before the heading.
        if (opening > Remaining() && opening <= BodyHeight() && FPageHasBody) StartPage();
        FColumn = 0;
        FColumnTop = FY;
        FLowest = FY;
        PlaceHeading();
        // The queue is moved out before placing, leaving FWaiting empty for the group's later
        // rows.
        std::deque<TPendingRow> waiting = std::move(FWaiting);
        FWaiting.clear();
        for (TPendingRow& row : waiting) PlaceBodyRow(row);
    }

    void PlaceBodyRow(TPendingRow& row) {
        const TRbSection& section = *FSection;
        // A row that does not fit moves to the next column or page. A row already first under its
        // column's heading is placed even if it runs past the bottom, so no row forces endless
        // breaks.
        if (FY + row.Row().Height() > Bottom() && !AtColumnTop()) {
            FLowest = std::max(FLowest, FY);
            // Columns fill left to right, each from the same top; FLowest keeps the deepest bottom
            // reached.
            if (FColumn + 1 < section.Columns) {
                ++FColumn;
                FY = FColumnTop;
            } else {
                StartPage();
                FColumn = 0;
                FColumnTop = FY;
                FLowest = FY;
            }
            if (section.RepeatHeading) PlaceHeading();
        }
        PlaceRow(row);
    }

    double Bottom() const { return FPageHeight - FFooterHeight; }
    double Remaining() const { return Bottom() - FY; }
    double BodyHeight() const { return Bottom() - FHeaderHeight; }
    // True while nothing but the heading has been placed in the column.
    bool AtColumnTop() const { return FY <= FColumnTop + HeadingHeight(*FSection); }

    static double HeadingHeight(const TRbSection& section) {
        double height = 0;
        for (const TRbRow& row : section.Heading) height += row.Height();
        return height;
    }

    void PlaceHeading() {
        for (const TRbRow& row : FSection->Heading) {
            TPendingRow heading;
            heading.Fixed = &row;
            PlaceRow(heading);
        }
    }

    void PlaceRow(TPendingRow& row) {
        const double height = row.Row().Height();
        if (FVisit) {
            // The x is the column's offset of ColumnWidth per column; the y is the running
            // position.
            const QPointF at(FColumn * FSection->ColumnWidth, FY);
            if (row.Fixed) {
                FPage.Rows.push_back({row.Fixed, at});
            } else {
                // A produced row is moved into the page's own rows and placed by its address
                // there.
                FPage.Own.push_back(std::move(row.Own));
                FPage.Rows.push_back({&FPage.Own.back(), at});
            }
        }
        FY += height;
        FPageHasBody = true;
    }

    void StartPage() {
        if (FPageIndex >= 0) FinishPage();
        ++FPageIndex;
        // Progress is asked before each page after the first; false stops composing.
        if (FProgress && FPageIndex > 0 && !FProgress(FPageIndex)) throw TStopComposing();
        FPageHasBody = false;
        FY = 0;
        // Body on page 0 starts under the title, and under the header on every page that prints
        // one.
        if (FPageIndex == 0) FY += FLayout.Title.Height();
        if (FPageIndex > 0 || FLayout.HeaderOnFirstPage) FY += FHeaderHeight;
    }

    // Adds the title, header and footer to the page and hands it over.
    void FinishPage() {
        // When measuring nothing is kept, so FPage stays empty.
        if (!FVisit) return;
        TRbPage page = std::move(FPage);
        FPage = TRbPage();
        const int number = FPageIndex + 1;
        double top = 0;
        if (FPageIndex == 0) {
            page.Rows.push_back({&FLayout.Title, QPointF(0, 0)});
            top = FLayout.Title.Height();
        }
        if (FLayout.PageHeader && (FPageIndex > 0 || FLayout.HeaderOnFirstPage)) {
            page.Own.push_back(FLayout.PageHeader(number, FPageCount));
            page.Rows.push_back({&page.Own.back(), QPointF(0, top)});
        }
        if (FLayout.PageFooter) {
            page.Own.push_back(FLayout.PageFooter(number, FPageCount));
            // The footer is anchored to the bottom of the printable area by its own height.
            page.Rows.push_back(
                {&page.Own.back(), QPointF(0, FPageHeight - page.Own.back().Height())});
        }
        if (!FVisit(page, FPageIndex)) throw TStopComposing();
    }

    const TRbLayout& FLayout;
    const int FPageCount;
    const TVisitor FVisit;
    const TRbMeasureProgress FProgress;
    TRbPage FPage;
    int FPageIndex = -1;
    double FPageHeight = 0;
    double FHeaderHeight = 0;
    double FFooterHeight = 0;
    double FY = 0;
    double FColumnTop = 0;
    double FLowest = 0;
    int FColumn = 0;
    bool FPageHasBody = false;

    // The section being placed and its open group.
    const TRbSection* FSection = nullptr;
    bool FOpen = false;
    bool FDecided = false;
    qint64 FGroupRows = 0;
    double FWaitingHeight = 0;
    std::deque<TPendingRow> FWaiting;
};

// Paints in device pixels, Scale of them to the millimetre, with fonts at
// their point size on the device.
void PaintRow(QPainter& painter, const TRbRow& row, QPointF at, double scale) {
    for (const TRbLine& line : row.Lines()) {
        // Pen widths are millimetres scaled like positions; flat caps keep rules from extending
        // past their ends.
        painter.setPen(QPen(Qt::black, line.Width * scale, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine((line.From + at) * scale, (line.To + at) * scale);
    }
    painter.setPen(Qt::black);
    for (const TRbText& text : row.Texts()) {
        painter.setFont(FontOf(text.Font, text.Font.Points));
        const QRectF box = text.Box.translated(at);
        // Each text is drawn as one line from the top of its box without clipping, so text wider
        // than its box spills over instead of being cut.
        painter.drawText(
            QRectF(box.topLeft() * scale, box.size() * scale),
            AlignmentFlags(text.Align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
            text.Text);
    }
}

}  // namespace

int RbPageCount(const TRbLayout& layout, const TRbMeasureProgress& progress) {
    TPageComposer composer(layout, 0, nullptr, progress);
    // Returns −1 when progress stopped it. A count of 0 is passed because no pages are handed out.
    return composer.Run() ? composer.Pages() : -1;
}

bool RbForEachPage(const TRbLayout& layout, int pageCount,
                   const std::function<bool(TRbPage& page, int index)>& visit) {
    // PageCount is only handed to the header and footer callbacks as M.
    TPageComposer composer(layout, pageCount, visit);
    return composer.Run();
}

std::vector<TRbPage> RbComposePages(const TRbLayout& layout) {
    std::vector<TRbPage> pages;
    // Composes twice, counting first, and keeps every page; fixed rows in the pages still point
    // into Layout.
    RbForEachPage(layout, RbPageCount(layout), [&pages](TRbPage& page, int) {
        pages.push_back(std::move(page));
        return true;
    });
    return pages;
}

void RbPaintPage(QPainter& painter, const TRbPage& page) {
    // Millimetres to device pixels from the device's logical vertical resolution; for example, 300
    // dpi gives about 11.8 pixels per mm.
    const double scale = painter.device()->logicalDpiY() / kMmPerInch;
    for (const TRbPlacedRow& placed : page.Rows) PaintRow(painter, *placed.Row, placed.At, scale);
}

int RbPaint(const TRbLayout& layout, QPainter& painter, const std::function<bool()>& newPage) {
    int painted = 0;
    RbForEachPage(layout, RbPageCount(layout), [&](TRbPage& page, int index) {
        // NewPage is called before each page after the first; false stops painting. The result
        // counts pages painted.
        if (index > 0 && !newPage()) return false;
        RbPaintPage(painter, page);
        painted = index + 1;
        return true;
    });
    return painted;
}

bool RbRenderPages(const TRbPagePainter& paintPages, const QPageLayout& pageLayout,
                   QPagedPaintDevice& device) {
    // Returns false when the painter cannot begin or end; the count the page painter returns is
    // ignored.
    device.setPageLayout(pageLayout);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    paintPages(painter, [&device] { return device.newPage(); });
    return painter.end();
}

namespace {
const char kPdfFile[] = "the PDF file";
}

void RbCheckPdfFile(const QString& fileName) {
    // Requires the target to be a regular file, reporting failures as concerning the PDF file.
    TReplacingFile::RequireRegularTarget(fileName, QLatin1String(kPdfFile));
}

int RbWritePdf(const TRbLayout& layout, const QString& fileName, const QString& title) {
    return RbWritePdfPages(
        [&layout](QPainter& painter, const std::function<bool()>& newPage) {
            return RbPaint(layout, painter, newPage);
        },
        layout.PageLayout(), fileName, title);
}

int RbWritePdfPages(const TRbPagePainter& paintPages, const QPageLayout& pageLayout,
                    const QString& fileName, const QString& title) {
    // The PDF goes into a replacing file that is committed only after painting ended without
    // error; every failure throws before Commit.
    TReplacingFile file(fileName, QLatin1String(kPdfFile));
    int pages = 0;
    {
        QPdfWriter writer(&file.Device());
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Uniform Crime Reporting"));
        writer.setPageLayout(pageLayout);
        QPainter painter;
        if (!painter.begin(&writer))
            throw file.Failure(QStringLiteral("the page could not be painted"));
        pages = paintPages(painter, [&writer] { return writer.newPage(); });
        if (!painter.end()) throw file.Failure(QStringLiteral("the page could not be painted"));
    }
    // The writer and painter are destroyed at the end of the block above, before the file is
    // committed.
    file.Commit();
    return pages;
}
