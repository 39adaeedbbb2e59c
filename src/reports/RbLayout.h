// A small banded report engine. A layout is a title (first page only), a
// page header and footer, and a body of sections; each section is a list of
// rows of fixed height holding texts and ruled lines placed in millimetres.
// The layout is composed into pages first, so that every page knows the
// page count, then painted on any paged device: a PDF writer, a printer or
// the preview. Fonts are Arial (on Linux its metric twin Liberation Sans).
#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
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
    void AddRule(double x1, double x2, double y, double width = 0.2) { AddLine(x1, y, x2, y, width); }
    // Places Other's texts and lines at Offset; the row grows to hold it.
    void Merge(const TRbRow& other, QPointF offset);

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

// Rows laid out one below the other.
struct TRbSection {
    std::vector<TRbRow> Rows;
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
    std::vector<TRbRow> Own;  // header and footer rows of the page
};

// The layout's pages; Layout must outlive them.
std::vector<TRbPage> RbComposePages(const TRbLayout& layout);

// Paints the pages on Device (set to the layout's paper, orientation and
// margins first). False when the device cannot be painted on.
bool RbRender(const TRbLayout& layout, QPagedPaintDevice& device);
// Paints the pages with Painter, whose device is already set up; one page
// after the other with NewPage between them.
void RbPaint(const TRbLayout& layout, QPainter& painter, const std::function<bool()>& newPage);
// Writes the layout as a PDF file (replaced only once complete). Throws
// EQmError naming the file when it cannot be written.
void RbWritePdf(const TRbLayout& layout, const QString& fileName, const QString& title);
