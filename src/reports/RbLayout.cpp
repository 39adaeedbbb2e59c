#include "reports/RbLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <algorithm>

#include "data_access/QmErrors.h"

namespace {

// Text is measured at this resolution, without hinting, so that the
// composed pages are the same on every device.
constexpr double kMeasureDpi = 1200;
constexpr double kMmPerInch = 25.4;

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
        const int dotsPerMeter = qRound(kMeasureDpi / kMmPerInch * 1000);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

double ToMm(double measurePixels) { return measurePixels * kMmPerInch / kMeasureDpi; }
double ToMeasurePixels(double mm) { return mm * kMeasureDpi / kMmPerInch; }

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

double RbLineHeight(const TRbFont& font) {
    return ToMm(QFontMetricsF(FontOf(font, font.Points), &MeasureDevice()).lineSpacing());
}

QStringList RbWrapText(const QString& text, const TRbFont& font, double width) {
    QString paragraphs = text;
    paragraphs.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(paragraphs, FontOf(font, font.Points), &MeasureDevice());
    QTextOption option;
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
    if (lines.isEmpty()) lines << QString();
    return lines;
}

double RbTextHeight(const QString& text, const TRbFont& font, double width) {
    return RbWrapText(text, font, width).size() * RbLineHeight(font);
}

void TRbRow::Reach(double bottom) { FHeight = std::max(FHeight, bottom); }

void TRbRow::AddText(double x, double y, double width, const QString& text, TRbFont font, ERbAlign align) {
    const double height = RbLineHeight(font);
    FTexts.push_back({QRectF(x, y, width, height), text, font, align});
    Reach(y + height);
}

double TRbRow::AddMemo(double x, double y, double width, const QString& text, TRbFont font, ERbAlign align) {
    // Broken into lines here, so that every device prints the same lines.
    const QStringList lines = RbWrapText(text, font, width);
    const double line = RbLineHeight(font);
    for (int i = 0; i < lines.size(); ++i) AddText(x, y + i * line, width, lines[i], font, align);
    return lines.size() * line;
}

void TRbRow::AddLine(double x1, double y1, double x2, double y2, double width) {
    FLines.push_back({QPointF(x1, y1), QPointF(x2, y2), width});
    Reach(std::max(y1, y2));
}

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

QPageLayout TRbLayout::PageLayout() const {
    return QPageLayout(QPageSize(QPageSize::Letter), Orientation, Margins, QPageLayout::Millimeter);
}

QSizeF TRbLayout::PrintableSize() const {
    return PageLayout().paintRect(QPageLayout::Millimeter).size();
}

namespace {

// Places rows on pages from the top down, opening pages as needed.
class TPageComposer {
public:
    explicit TPageComposer(const TRbLayout& layout) : FLayout(layout) {
        const QSizeF size = layout.PrintableSize();
        FWidth = size.width();
        FPageHeight = size.height();
        FHeaderHeight = layout.PageHeader ? layout.PageHeader(1, 1).Height() : 0;
        FFooterHeight = layout.PageFooter ? layout.PageFooter(1, 1).Height() : 0;
        StartPage();
    }

    void Place(const TRbSection& section) {
        if (section.StartsNewPage && FPageHasBody) StartPage();
        const double height = SectionHeight(section);
        if (section.KeepTogether && height > Remaining() && height <= BodyHeight()) StartPage();
        // The heading stays with the first row.
        const double opening = HeadingHeight(section) + (section.Rows.empty() ? 0 : section.Rows.front().Height());
        if (opening > Remaining() && opening <= BodyHeight() && FPageHasBody) StartPage();
        FColumn = 0;
        FColumnTop = FY;
        double lowest = FY;
        PlaceHeading(section);
        for (const TRbRow& row : section.Rows) {
            if (FY + row.Height() > Bottom() && !AtColumnTop(section)) {
                lowest = std::max(lowest, FY);
                if (FColumn + 1 < section.Columns) {
                    ++FColumn;
                    FY = FColumnTop;
                } else {
                    StartPage();
                    FColumn = 0;
                    FColumnTop = FY;
                    lowest = FY;
                }
                if (section.RepeatHeading) PlaceHeading(section);
            }
            PlaceRow(row, section);
        }
        FY = std::max(lowest, FY);
    }

    std::vector<TRbPage> Pages() && { return std::move(FPages); }

private:
    double Bottom() const { return FPageHeight - FFooterHeight; }
    double Remaining() const { return Bottom() - FY; }
    double BodyHeight() const { return Bottom() - FHeaderHeight; }
    bool AtColumnTop(const TRbSection& section) const { return FY <= FColumnTop + HeadingHeight(section); }

    static double HeadingHeight(const TRbSection& section) {
        double height = 0;
        for (const TRbRow& row : section.Heading) height += row.Height();
        return height;
    }
    static double SectionHeight(const TRbSection& section) {
        double height = HeadingHeight(section);
        for (const TRbRow& row : section.Rows) height += row.Height();
        return height;
    }

    void PlaceHeading(const TRbSection& section) {
        for (const TRbRow& row : section.Heading) PlaceRow(row, section);
    }

    void PlaceRow(const TRbRow& row, const TRbSection& section) {
        FPages.back().Rows.push_back({&row, QPointF(FColumn * section.ColumnWidth, FY)});
        FY += row.Height();
        FPageHasBody = true;
    }

    void StartPage() {
        FPages.emplace_back();
        FPageHasBody = false;
        FY = 0;
        if (FPages.size() == 1) FY += FLayout.Title.Height();
        if (FPages.size() > 1 || FLayout.HeaderOnFirstPage) FY += FHeaderHeight;
    }

    const TRbLayout& FLayout;
    std::vector<TRbPage> FPages;
    double FWidth = 0;
    double FPageHeight = 0;
    double FHeaderHeight = 0;
    double FFooterHeight = 0;
    double FY = 0;
    double FColumnTop = 0;
    int FColumn = 0;
    bool FPageHasBody = false;
};

// Paints in device pixels, Scale of them to the millimetre, with fonts at
// their point size on the device.
void PaintRow(QPainter& painter, const TRbRow& row, QPointF at, double scale) {
    for (const TRbLine& line : row.Lines()) {
        painter.setPen(QPen(Qt::black, line.Width * scale, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine((line.From + at) * scale, (line.To + at) * scale);
    }
    painter.setPen(Qt::black);
    for (const TRbText& text : row.Texts()) {
        painter.setFont(FontOf(text.Font, text.Font.Points));
        const QRectF box = text.Box.translated(at);
        painter.drawText(QRectF(box.topLeft() * scale, box.size() * scale),
                         AlignmentFlags(text.Align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text.Text);
    }
}

}  // namespace

std::vector<TRbPage> RbComposePages(const TRbLayout& layout) {
    TPageComposer composer(layout);
    for (const TRbSection& section : layout.Body) composer.Place(section);
    std::vector<TRbPage> pages = std::move(composer).Pages();
    const int count = static_cast<int>(pages.size());
    const double bottom = layout.PrintableSize().height();
    for (int i = 0; i < count; ++i) {
        TRbPage& page = pages[i];
        // Header and footer rows are owned by the page; reserve first so
        // that the pointers stay valid.
        page.Own.reserve(3);
        double top = 0;
        if (i == 0) {
            page.Rows.push_back({&layout.Title, QPointF(0, 0)});
            top = layout.Title.Height();
        }
        if (layout.PageHeader && (i > 0 || layout.HeaderOnFirstPage)) {
            page.Own.push_back(layout.PageHeader(i + 1, count));
            page.Rows.push_back({&page.Own.back(), QPointF(0, top)});
        }
        if (layout.PageFooter) {
            page.Own.push_back(layout.PageFooter(i + 1, count));
            page.Rows.push_back({&page.Own.back(), QPointF(0, bottom - page.Own.back().Height())});
        }
    }
    return pages;
}

void RbPaint(const TRbLayout& layout, QPainter& painter, const std::function<bool()>& newPage) {
    const double scale = painter.device()->logicalDpiY() / kMmPerInch;
    const std::vector<TRbPage> pages = RbComposePages(layout);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !newPage()) return;
        for (const TRbPlacedRow& placed : pages[i].Rows) PaintRow(painter, *placed.Row, placed.At, scale);
    }
}

bool RbRender(const TRbLayout& layout, QPagedPaintDevice& device) {
    device.setPageLayout(layout.PageLayout());
    QPainter painter;
    if (!painter.begin(&device)) return false;
    RbPaint(layout, painter, [&device] { return device.newPage(); });
    return painter.end();
}

void RbWritePdf(const TRbLayout& layout, const QString& fileName, const QString& title) {
    QSaveFile file(fileName);
    const auto fail = [&](const QString& reason) {
        return EQmError(QStringLiteral("Cannot write the PDF file %1: %2").arg(fileName, reason));
    };
    if (!file.open(QIODevice::WriteOnly)) throw fail(file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Uniform Crime Reporting"));
        if (!RbRender(layout, writer)) throw fail(QStringLiteral("the page could not be painted"));
    }
    if (!file.commit()) throw fail(file.errorString());
}
