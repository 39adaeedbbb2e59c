/*
 * Builds the printed arrest submission form as a landscape layout: a facts block, then a ruled
 * twelve-column arrest table, then a two-column error list. ArrestSubmissionLayout sets the title
 * and a page header, then places three body sections in order. FactsRow fills the facts block from
 * the report header. ArrestTableSection makes one TableLine per stored arrest row. ArrestColumns,
 * ArrestEdges and ArrestTitles share one column geometry, so the titles, the vertical rules and
 * the values line up.
 */
#include "reports/ArrestSubmissionLayout.h"

#include "reports/LayoutBlocks.h"
#include "reports/PrintTexts.h"
#include "ucr_data/UcrDerivedFields.h"

namespace {

// Equals the 279.4 mm width of a landscape Letter page less the two 19.05 mm side margins set in
// ArrestSubmissionLayout; the title, the rules and the last table edge end here.
constexpr double kWidth = 241.3;
const TRbFont kText{8, false};
const TRbFont kLabel{8, true};
const TRbFont kHeading{10, true};
const TRbFont kTable{10, false};
const TRbFont kTableTitle{10, true};

// Returns one row: the justified introduction at the top, then six label and value pairs below it.
TRbRow FactsRow(const TUcrHeader& header) {
    TRbRow row;
    row.AddMemo(
        17.7, 2.9, 167.7,
        QStringLiteral(
            "This report is based on the Florida UCR Arrest submission Report Form.\n"
            "All totals contained hereon are based upon the applicable reporting agency, "
            "statutes, and UCR codes being applied to and revied for each Arrest/Warrant report."),
        kHeading, ERbAlign::Justify);
    const std::pair<const char*, QString> facts[] = {
        {"Report Generation", PrintedDateTime(header.ReportTime)},
        {"Report Completion", PrintedDateTime(header.ReportCompleted)},
        {"Agency", PrintedAgency(header.Agency)},
        {"Date From", PrintedDate(header.DateFrom)},
        {"Date To", PrintedDate(header.DateTo)},
        {"User Name", header.UserName}};
    // Each pair sits 5.2 mm below the one before it, with the label at x 0 and the value at x
    // 30.7. Generation is at 25.7, Completion at 30.9, Agency at 36.1, Date From at 41.3, Date To
    // at 46.5 and User Name at 51.7.
    double y = 25.7;
    for (const auto& [label, value] : facts) {
        row.AddText(0, y, 30, QLatin1String(label), kLabel);
        row.AddText(30.7, y, 19, value, kText);
        y += 5.2;
    }
    // 25.7 + 2 * 5.2 = 36.1 is the Agency line, so the report type's text follows the agency value
    // at x 50.5 rather than taking a line of its own.
    row.AddText(50.5, 25.7 + 2 * 5.2, 150, PrintedTypeSuffix(header.ReportType), kText);
    return row;
}

// Column holds the geometry of the value cells, and Lower holds the title printed in the second
// title row.
struct TArrestColumn {
    TRbColumn Column;
    const char* Lower;
};

// Built once on first use. Column 0 wraps long offense descriptions. The rest are centred counts
// whose order must match the values in ArrestTableSection.
const std::vector<TArrestColumn>& ArrestColumns() {
    static const std::vector<TArrestColumn> columns = {
        {{0.5, 56.1, ERbAlign::Left, true}, ""},     {{56.9, 19.6, ERbAlign::Center}, "Arrested"},
        {{76.5, 17.2, ERbAlign::Center}, "Total"},   {{93.1, 16.9, ERbAlign::Center}, "Male"},
        {{110.3, 16.9, ERbAlign::Center}, "Female"}, {{127.0, 17.2, ERbAlign::Center}, "Total"},
        {{143.9, 16.9, ERbAlign::Center}, "Male"},   {{161.1, 16.9, ERbAlign::Center}, "Female"},
        {{177.5, 16.1, ERbAlign::Center}, "White"},  {{193.4, 16.1, ERbAlign::Center}, "Black"},
        {{209.3, 16.1, ERbAlign::Center}, "Indian"}, {{225.7, 15.3, ERbAlign::Center}, "Oriental"},
    };
    return columns;
}

// Returns 13 edges for the 12 columns: 0, then 0.2 mm left of each column's X from the second
// column on, then kWidth. For example, edges[1] is 56.9 - 0.2 = 56.7 and edges[2] is 76.3.
std::vector<double> ArrestEdges() {
    std::vector<double> edges = {0};
    for (size_t i = 1; i < ArrestColumns().size(); ++i)
        edges.push_back(ArrestColumns()[i].Column.X - 0.2);
    edges.push_back(kWidth);
    return edges;
}

// Two title rows, each one title line high plus 0.8 mm. Group titles sit in the top row and the
// per-column titles in the second.
TRbRow ArrestTitles() {
    const std::vector<double> edges = ArrestEdges();
    const double line = RbLineHeight(kTableTitle) + 0.8;
    TRbRow titles;
    titles.AddRule(0, kWidth, 0);
    // Centres Text across columns First to Last, from edges[First] to edges[Last + 1], and rules
    // under it. For example, span(2, 4) runs from 76.3 to edges[5] = 126.8.
    const auto span = [&](int first, int last, const char* text) {
        titles.AddText(edges[first], 0.4, edges[last + 1] - edges[first], QLatin1String(text),
                       kTableTitle, ERbAlign::Center);
        titles.AddRule(edges[first], edges[last + 1], line);
    };
    // OFFENSE is dropped half a row so it sits between the two title rows. In column 1, Total
    // above Arrested reads as one two-line title.
    titles.AddText(1.0, line / 2 + 0.4, 50, QStringLiteral("OFFENSE"), kTableTitle);
    titles.AddText(edges[1], 0.4, edges[2] - edges[1], QStringLiteral("Total"), kTableTitle,
                   ERbAlign::Center);
    span(2, 4, "JUVENILES");
    span(5, 7, "ADULTS");
    span(8, 11, "RACE");
    for (const TArrestColumn& column : ArrestColumns()) {
        titles.AddText(column.Column.X, line + 0.4, column.Column.Width,
                       QLatin1String(column.Lower), kTableTitle, ERbAlign::Center);
    }
    // Edges 3, 4, 6, 7 and 9 to 11 fall inside a group title, so their lines start under that
    // title's rule. Every other edge runs through both rows.
    const double bottom = 2 * line;
    for (size_t edge = 0; edge < edges.size(); ++edge) {
        const bool underSpan = edge == 3 || edge == 4 || edge == 6 || edge == 7 || edge == 9 ||
                               edge == 10 || edge == 11;
        titles.AddLine(edges[edge], underSpan ? line : 0, edges[edge], bottom, 0.15);
    }
    titles.AddRule(0, kWidth, bottom);
    titles.SetHeight(bottom);
    return titles;
}

// The table starts on a new page and repeats its titles on each page. Each line is one table-font
// line plus 1 mm, or taller where a description wraps.
TRbSection ArrestTableSection(const std::vector<TStoredRow>& arrests) {
    TRbSection section;
    section.StartsNewPage = true;
    section.RepeatHeading = true;
    section.Heading.push_back(ArrestTitles());
    std::vector<TRbColumn> columns;
    for (const TArrestColumn& column : ArrestColumns()) columns.push_back(column.Column);
    const std::vector<double> edges = ArrestEdges();
    for (const TStoredRow& row : arrests) {
        // A missing count is read as 0 and any fraction is dropped by the int cast, so the totals
        // always have a number to work from.
        const auto count = [&row](const char* column) {
            return static_cast<int>(row.Number(QLatin1String(column)).value_or(0));
        };
        // Total, juvenile and adult totals come only from the four sex counts, not from stored
        // totals.
        const TUcrArrestTotals totals =
            ArrestTotals(count("Juvenile_Male"), count("Juvenile_Female"), count("Adult_Male"),
                         count("Adult_Female"));
        // The stored counts print as stored, through PrintedNumber, so a missing value is shown
        // the way PrintedNumber shows it, even though it counts as 0 in the totals.
        const auto stored = [&row](const char* column) {
            return PrintedNumber(row.Number(QLatin1String(column)));
        };
        section.Rows.push_back(
            TableLine(columns,
                      {row.Text(QStringLiteral("Description")), QString::number(totals.TotalArr),
                       QString::number(totals.TotalJuv), stored("Juvenile_Male"),
                       stored("Juvenile_Female"), QString::number(totals.TotalAdult),
                       stored("Adult_Male"), stored("Adult_Female"), stored("Race_White"),
                       stored("Race_Black"), stored("Race_Indian"), stored("Race_Oriental")},
                      edges, RbLineHeight(kTable) + 1, kTable));
    }
    return section;
}

}  // namespace

// The page header is left off page 1, which carries the Title and the facts instead. The table
// then opens on a new page.
TRbLayout ArrestSubmissionLayout(const TPrintedReport& report, const TPrintTitle& title) {
    TRbLayout layout;
    layout.Name = QStringLiteral("Arrest Submission Report");
    layout.Orientation = QPageLayout::Landscape;
    layout.Margins = QMarginsF(19.05, 12.7, 19.05, 12.7);
    layout.Title = AgencyTitle(
        title, QStringLiteral("Uniform Crime Reports Arrest Submission Report"), kWidth, 18.3);
    layout.HeaderOnFirstPage = false;
    // The header is copied so the page-header lambda owns its own copy. That copy stays valid for
    // as long as the layout does, independent of Report.
    const TUcrHeader header = report.Header;
    layout.PageHeader = [header](int page, int pageCount) {
        TRbRow row = SubmissionPageHeader(header, page, pageCount, 128.3, 159.8, 241.6);
        // Keeps the header at least 4.2 mm high, even when its texts measure less.
        row.SetHeight(std::max(row.Height(), 4.2));
        return row;
    };
    TRbSection facts;
    facts.Rows.push_back(FactsRow(report.Header));
    layout.Body.push_back(std::move(facts));
    layout.Body.push_back(ArrestTableSection(report.Arrests));
    // Two columns of kWidth / 2 = 120.65 mm, in 8 pt text, with no rule under the heading.
    TRbSection errors =
        ErrorListSection(report.Errors, QStringLiteral("Potential Errors in Report Processing"), 2,
                         kWidth / 2, kText, false);
    layout.Body.push_back(std::move(errors));
    return layout;
}
