/*
 * Provides the layout pieces shared by the submission and listing reports: ruled table lines with
 * per-cell font fitting, the agency title, the submission page header and the error list.
 * TableLine is the core. It lays out each value in its column, uses FittedFont only for values
 * that overflow, and then adds the column rules through AddColumnRules. RowsFrom turns a
 * stored-row source into a row source that is read each time a section renders, and
 * ErrorListSection builds on it.
 */
#include "reports/LayoutBlocks.h"

#include <algorithm>

#include "reports/PrintTexts.h"

namespace {
constexpr double kCellPadding = 0.8;
// What a value too wide for the usual padding keeps from the edges.
constexpr double kTightPadding = 0.3;
constexpr double kSmallestPoints = 5;
// There are 72 points to the 25.4 mm inch, so a point is about 0.3528 mm.
constexpr double kMmPerPoint = 25.4 / 72;

// True when Text fits Width millimetres without measuring it: no character
// of Latin text in these fonts is wider than 1.1 times the font's size.
bool SurelyFits(const QString& text, const TRbFont& font, double width) {
    // This is a cheap upper bound that skips measuring. For example, 10 characters at 8 pt need at
    // most 10 * 1.1 * 8 * 0.3528 = 31.0 mm. It assumes a character is never wider than 1.1 times
    // the point size.
    return text.size() * 1.1 * font.Points * kMmPerPoint <= width;
}
}  // namespace

TRbFont FittedFont(const QString& text, TRbFont font, double width) {
    // Steps down 0.5 pt at a time, and never below 5 pt, even if the text still overflows. An 8 pt
    // font takes at most six steps: 7.5, 7, and so on down to 5.
    while (font.Points > kSmallestPoints && RbTextWidth(text, font) > width)
        font.Points = std::max(kSmallestPoints, font.Points - 0.5);
    return font;
}

void AddColumnRules(TRbRow& row, const std::vector<double>& edges, double top, double bottom) {
    for (double x : edges) row.AddLine(x, top, x, bottom, 0.15);
}

// Stops at whichever list is shorter, columns or values, so any extra values are ignored.
TRbRow TableLine(const std::vector<TRbColumn>& columns, const QStringList& values,
                 const std::vector<double>& edges, double height, TRbFont font) {
    const double line = RbLineHeight(font);
    // Centres one line of text vertically in Height. Wrapped memos start at the same top and may
    // run below Height.
    const double top = (height - line) / 2;
    TRbRow row;  // as high as its texts until the end
    for (size_t i = 0; i < columns.size() && i < static_cast<size_t>(values.size()); ++i) {
        const TRbColumn& column = columns[i];
        const QString& value = values[static_cast<int>(i)];
        double width = column.Width - 2 * kCellPadding;
        if (column.Wrap) {
            row.AddMemo(column.X + kCellPadding, top, width, value, font, column.Align);
            continue;
        }
        double x = column.X + kCellPadding;
        double y = top;
        TRbFont fitted = font;
        // Text is measured only when the quick bound fails. Only values that really overflow get
        // the tight padding and a smaller font; other values keep Font and the 0.8 mm padding.
        if (!SurelyFits(value, font, width) && RbTextWidth(value, font) > width) {
            x = column.X + kTightPadding;
            width = column.Width - 2 * kTightPadding;
            fitted = FittedFont(value, font, width);
            // A smaller size keeps the line's baseline.
            y += RbAscent(font) - RbAscent(fitted);
        }
        row.AddText(x, y, width, value, fitted, column.Align);
    }
    // The row grows past Height when a text ends lower, typically a wrapped memo. The rules are
    // drawn to that bottom so they enclose it.
    const double bottom = std::max(height, row.Height() + top);
    // An empty Edges gives a line with no vertical rules and no rule under it.
    if (!edges.empty()) {
        AddColumnRules(row, edges, 0, bottom);
        row.AddRule(edges.front(), edges.back(), bottom, 0.15);
    }
    row.SetHeight(bottom);
    return row;
}

// Returns the three title lines at 0, one line and two lines down. The row is kept at least Height
// high, or three lines if that is more.
TRbRow AgencyTitle(const TPrintTitle& title, const QString& caption, double width, double height) {
    const TRbFont font{14, true};
    const double line = RbLineHeight(font);
    TRbRow row(height);
    row.AddText(0, 0, width, title.AgencyName, font, ERbAlign::Center);
    row.AddText(0, line, width, title.AgencyHead, font, ERbAlign::Center);
    row.AddText(0, 2 * line, width, caption, font, ERbAlign::Center);
    row.SetHeight(std::max(height, 3 * line));
    return row;
}

TRbRow SubmissionPageHeader(const TUcrHeader& header, int page, int pageCount, double dateFromX,
                            double dateToX, double right) {
    const TRbFont text{8, false};
    const TRbFont label{8, true};
    TRbRow row;
    row.AddText(0, 0, 75, QStringLiteral("Uniform Crime Reports Form"), TRbFont{10, true});
    row.AddText(76.5, 0.6, 12, QStringLiteral("Agency:"), label);
    row.AddText(88.9, 0.6, 22, PrintedAgency(header.Agency), text);
    row.AddText(111.4, 0.6, dateFromX - 111.4, QStringLiteral("Date From:"), label);
    row.AddText(dateFromX, 0.6, 18, PrintedDate(header.DateFrom), text);
    row.AddText(146.3, 0.6, dateToX - 146.3, QStringLiteral("Date To:"), label);
    row.AddText(dateToX, 0.6, 16, PrintedDate(header.DateTo), text);
    row.AddText(175.7, 0.6, right - 30 - 175.7, PrintedTypeSuffix(header.ReportType), text);
    row.AddText(right - 30, 0.6, 30, PrintedPageNumber(page, pageCount), label, ERbAlign::Right);
    return row;
}

QString OffenseFormIntroduction() {
    return QStringLiteral(
        "This report is based on the Florida UCR Offense submission Report Form.\n"
        "All totals contained hereon are based upon the applicable statutes and modus operandi "
        "being applied to "
        "and reviewed for each offense report.");
}

// Source and Make are moved into the returned function. Each call of it reads Source again and
// calls Make once per stored row with the same sink.
TRbRowSource RowsFrom(TStoredRowSource source,
                      std::function<void(const TStoredRow& row, IRbRowSink& sink)> make) {
    return [source = std::move(source), make = std::move(make)](IRbRowSink& sink) {
        source([&](const TStoredRow& row) { make(row, sink); });
    };
}

// Every column gets the same heading, and each message wraps in ColumnWidth less 2 mm.
// KeepTogether is set on the section.
TRbSection ErrorListSection(TStoredRowSource errors, const QString& heading, int columns,
                            double columnWidth, TRbFont textFont, bool ruleUnderHeading) {
    TRbSection section;
    section.Columns = columns;
    section.ColumnWidth = columnWidth;
    section.RepeatHeading = true;
    section.KeepTogether = true;
    const TRbFont headingFont{8, true};
    TRbRow title;
    title.AddText(0, 1.5, columnWidth - 2, heading, headingFont);
    // This must come after the heading text, because the rule's y is read from the row's height so
    // far.
    if (ruleUnderHeading) title.AddRule(0, columnWidth - 2, title.Height() + 0.3);
    title.SetHeight(title.Height() + 1);
    section.Heading.push_back(std::move(title));
    section.Source = RowsFrom(
        std::move(errors), [columnWidth, textFont](const TStoredRow& error, IRbRowSink& sink) {
            TRbRow row;
            row.AddMemo(0, 0.2, columnWidth - 2, error.Text(QStringLiteral("Error")), textFont);
            row.SetHeight(row.Height() + 0.4);
            sink.Add(std::move(row));
        });
    return section;
}
