// A small banded report engine. A layout is a title (first page only), a
// page header and footer, and a body of sections; each section is a list of
// rows of fixed height holding texts and ruled lines placed in millimetres,
// fixed or produced on demand by a row source. A rendering goes through the
// layout twice: a first pass only measures, to learn the page count that
// every page prints; the second composes one page at a time, hands it to
// the device (a PDF writer, a printer or the preview) and drops it, so that
// memory does not grow with the number of pages. Fonts are Arial (on Linux
// its metric twin Liberation Sans).
#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <list>
#include <vector>

class QPagedPaintDevice;
class QPainter;

struct TRbFont {
    double Points = 8;
    bool Bold = false;
};

enum class ERbAlign { Left, Center, Right, Justify };

struct TRbText {
    QRectF Box;  // millimetres from the row's top left
    QString Text;
    TRbFont Font;
    ERbAlign Align = ERbAlign::Left;
};

struct TRbLine {
    QPointF From;
    QPointF To;
    double Width = 0.2;  // millimetres
};

// One slice of a page that is never split.
class TRbRow {
public:
    TRbRow() = default;
    explicit TRbRow(double height) : FHeight(height) {}

    double Height() const { return FHeight; }
    void SetHeight(double height) { FHeight = height; }
    const std::vector<TRbText>& Texts() const { return FTexts; }
    const std::vector<TRbLine>& Lines() const { return FLines; }

    // One line of text at (X, Y), Width wide, as high as the font's line.
    void AddText(double x, double y, double width, const QString& text, TRbFont font = {},
                 ERbAlign align = ERbAlign::Left);
    // Text word-wrapped into Width, one text per line; the row grows to
    // hold it. Returns the height of the text.
    double AddMemo(double x, double y, double width, const QString& text, TRbFont font = {},
                   ERbAlign align = ERbAlign::Left);
    void AddLine(double x1, double y1, double x2, double y2, double width = 0.2);
    // A horizontal rule from X1 to X2 at Y.
    void AddRule(double x1, double x2, double y, double width = 0.2) {
        AddLine(x1, y, x2, y, width);
    }
    // Places Other's texts and lines at Offset; the row grows to hold it.
    void Merge(const TRbRow& other, QPointF offset);
    // A text or line placed as it is; the row grows to hold it.
    void Add(TRbText text);
    void Add(const TRbLine& line);

private:
    void Reach(double bottom);

    double FHeight = 0;
    std::vector<TRbText> FTexts;
    std::vector<TRbLine> FLines;
};

// The height of one line of Font, in millimetres.
double RbLineHeight(const TRbFont& font);
// Text broken into the lines it prints as in Width millimetres ("\n"
// forces a break); at least one line.
QStringList RbWrapText(const QString& text, const TRbFont& font, double width);
// The height of Text word-wrapped into Width millimetres.
double RbTextHeight(const QString& text, const TRbFont& font, double width);
// The width of Text printed on one line, in millimetres.
double RbTextWidth(const QString& text, const TRbFont& font);
// The distance from the top of a line of Font to its baseline, in
// millimetres.
double RbAscent(const TRbFont& font);

// Receives the rows a row source produces, in print order.
class IRbRowSink {
public:
    virtual ~IRbRowSink() = default;
    virtual void Add(TRbRow row) = 0;
    // True while the engine only measures (the first pass): a source may
    // then add rows that have their height but no texts or lines.
    virtual bool Measuring() const = 0;
    // Ends the group of rows added since the previous group end (see
    // TRbSection::Grouped); an empty group is ignored.
    virtual void EndGroup() = 0;
};

// Produces a section's rows on demand: every call produces them afresh,
// front to back, into Sink. A rendering calls it twice (measuring, then
// painting); the engine keeps no more than about one page of its rows.
// May throw; the rendering then stops with the exception.
using TRbRowSource = std::function<void(IRbRowSink& sink)>;

// Rows laid out one below the other.
struct TRbSection {
    std::vector<TRbRow> Rows;
    // Rows produced on demand, placed after Rows.
    TRbRowSource Source;
    // The source's rows come in groups, each placed like a section of its
    // own with this section's settings (a group kept together, a heading
    // above each group).
    bool Grouped = false;
    // Printed above the section's rows, and again at the top of every page
    // or column the section continues on.
    std::vector<TRbRow> Heading;
    bool RepeatHeading = false;
    // Rows flow down the first column, then the next, then onto the next
    // page.
    int Columns = 1;
    double ColumnWidth = 0;
    // Starts on a new page when it does not fit on the rest of the page but
    // fits on an empty one.
    bool KeepTogether = false;
    bool StartsNewPage = false;
};

struct TRbLayout {
    QString Name;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF Margins;  // millimetres; Letter paper
    TRbRow Title;       // first page only, above the page header
    bool HeaderOnFirstPage = true;
    // Page Page of PageCount; empty functions print nothing.
    std::function<TRbRow(int page, int pageCount)> PageHeader;
    std::function<TRbRow(int page, int pageCount)> PageFooter;
    std::vector<TRbSection> Body;

    QPageLayout PageLayout() const;
    // Width and height inside the margins, in millimetres.
    QSizeF PrintableSize() const;
};

// A composed page: rows and where their top left corners go.
struct TRbPlacedRow {
    const TRbRow* Row;
    QPointF At;
};
struct TRbPage {
    std::vector<TRbPlacedRow> Rows;
    // Rows the page owns: produced rows, the page header and footer (a
    // list: they keep their addresses when added to and moved).
    std::list<TRbRow> Own;
};

// Told the number of pages a measuring pass has opened so far; returns
// false to stop the pass.
using TRbMeasureProgress = std::function<bool(int pages)>;

// The number of pages of Layout: a pass that measures rows and places
// them, keeping none. -1 when Progress stopped it.
int RbPageCount(const TRbLayout& layout, const TRbMeasureProgress& progress = {});
// Composes the pages of Layout one at a time, PageCount of them (from
// RbPageCount), and hands each to Visit with its index (0-based) before
// composing the next; the page is dropped when Visit returns unless Visit
// moved it away. Visit returns false to stop; so does this then. Layout
// must outlive each page handed over.
bool RbForEachPage(const TRbLayout& layout, int pageCount,
                   const std::function<bool(TRbPage& page, int index)>& visit);
// Every page of the layout at once (small layouts and tests); Layout must
// outlive them.
std::vector<TRbPage> RbComposePages(const TRbLayout& layout);

// Paints the pages with Painter, whose device is already set up; one page
// after the other with NewPage between them. Returns the pages painted.
int RbPaint(const TRbLayout& layout, QPainter& painter, const std::function<bool()>& newPage);
// Paints one composed page with Painter at its device's resolution.
void RbPaintPage(QPainter& painter, const TRbPage& page);
// Paints pages with a painter on the device of the caller, NewPage between
// pages; returns the pages painted.
using TRbPagePainter = std::function<int(QPainter& painter, const std::function<bool()>& newPage)>;
// Paints the pages PaintPages paints on Device (a printer), set to
// PageLayout first. False when the device cannot be painted on.
bool RbRenderPages(const TRbPagePainter& paintPages, const QPageLayout& pageLayout,
                   QPagedPaintDevice& device);
// Writes the layout as a PDF file, written beside it and moved into place
// once complete and synced (see TReplacingFile). Throws EQmError naming
// the file when it cannot be written, or when it names something other
// than a regular file (a folder, device, FIFO or socket), which is left
// untouched. Returns the number of pages written.
int RbWritePdf(const TRbLayout& layout, const QString& fileName, const QString& title);
// RbWritePdf of the pages PaintPages paints on paper of PageLayout.
int RbWritePdfPages(const TRbPagePainter& paintPages, const QPageLayout& pageLayout,
                    const QString& fileName, const QString& title);
// Throws the EQmError RbWritePdf throws when FileName names no regular
// file, so that a command can refuse it before any work.
void RbCheckPdfFile(const QString& fileName);
