/*
 * Builds the printed offense submission form in landscape: a facts block, property and vehicle
 * blocks side by side, an arson table, a twenty-column offense table under three title rows, and a
 * two-column error list. OffenseSubmissionLayout adds these body sections in that order, under the
 * agency title, with a page header that is left off the first page. Every table line comes from
 * TableLine in LayoutBlocks. OffenseColumns and OffenseEdges share one geometry with
 * OffenseTitles, so the values, vertical rules and spanning titles line up. Count and Amount turn
 * a stored number into its printed text.
 */
#include "reports/OffenseSubmissionLayout.h"

#include "reports/LayoutBlocks.h"
#include "reports/PrintTexts.h"

namespace {

// Equals the 279.4 mm width of a landscape Letter page less the two 12.7 mm side margins set in
// OffenseSubmissionLayout.
constexpr double kWidth = 254;
const TRbFont kText{8, false};
const TRbFont kLabel{8, true};
const TRbFont kHeading{10, true};
constexpr double kLine = 3.9;  // a table line

QString Count(const TStoredRow& row, const char* column) {
    return PrintedNumber(row.Number(QLatin1String(column)));
}

QString Amount(const TStoredRow& row, const char* column) {
    return PrintedAmount(row.Number(QLatin1String(column)));
}

// The introduction and the lines of facts.
TRbRow FactsRow(const TPrintedReport& report) {
    const TUcrHeader& header = report.Header;
    TRbRow row(52.4);
    row.AddMemo(0, 3.4, 172, OffenseFormIntroduction(), kHeading);
    row.AddText(0, 25.7, 29, QStringLiteral("Report Generation"), kLabel);
    row.AddText(29.6, 25.7, 11, QStringLiteral("Started"), kLabel);
    row.AddText(41.5, 25.7, 32, PrintedDateTime(header.ReportTime), kText);
    row.AddText(73.8, 25.7, 16.1, QStringLiteral("Completed"), kLabel, ERbAlign::Right);
    row.AddText(90.8, 25.7, 40, PrintedDateTime(header.ReportCompleted), kText);
    row.AddText(0, 29.9, 29, QStringLiteral("Date From"), kLabel);
    row.AddText(29.6, 29.9, 40, PrintedDate(header.DateFrom), kText);
    row.AddText(76.7, 29.9, 13.5, QStringLiteral("Date To"), kLabel, ERbAlign::Right);
    row.AddText(90.8, 29.9, 40, PrintedDate(header.DateTo), kText);
    row.AddText(0, 34.4, 29, QStringLiteral("Agency Used"), kLabel);
    row.AddText(29.6, 34.4, 20, PrintedAgency(header.Agency), kText);
    // The report type's text follows the agency value on the same line.
    row.AddText(49.7, 34.4, 200, PrintedTypeSuffix(header.ReportType), kText);
    row.AddText(0, 38.6, 29, QStringLiteral("User Name"), kLabel);
    row.AddText(29.6, 38.6, 40, header.UserName, kText);
    row.AddText(0, 43.1, 29, QStringLiteral("Potential Errors"), kLabel);
    // The error count comes from the report's ErrorCount, not from counting the rows of the error
    // list.
    row.AddText(29.6, 43.1, 40, QString::number(report.ErrorCount), kText);
    row.SetHeight(52.4);
    return row;
}

// Returns a ruled three-column table under a heading: property name, stolen value and recovered
// value. Its height is whatever its lines need.
TRbRow PropertyBlock(const std::vector<TStoredRow>& property) {
    const std::vector<TRbColumn> columns = {
        {0.3, 45.7, ERbAlign::Left, true}, {46.3, 28.3}, {74.9, 29.4}};
    const std::vector<double> edges = {0, 46.0, 74.6, 104.3};
    TRbRow block;
    block.AddText(0, 0, 100, QStringLiteral("Property Information/Values"), kHeading);
    const double titles = 5.2;
    block.AddRule(0, 104.3, titles);
    block.AddText(0, titles + 0.4, 45.5, QStringLiteral("Type Property"), kLabel, ERbAlign::Center);
    block.AddText(46.3, titles + 0.4, 28.3, QStringLiteral("Stolen Value"), kLabel,
                  ERbAlign::Center);
    block.AddText(74.9, titles + 0.4, 29.4, QStringLiteral("Recovered Value"), kLabel,
                  ERbAlign::Center);
    // The first data line starts under the titles. Each TableLine is merged at the running y, and
    // y grows by that line's height, so a wrapped name pushes the later lines down.
    double y = titles + kLine + 0.4;
    block.AddRule(0, 104.3, y);
    AddColumnRules(block, edges, titles, y);
    for (const TStoredRow& row : property) {
        const TRbRow line = TableLine(columns,
                                      {row.Text(QStringLiteral("PropertyName")),
                                       Amount(row, "Stolen_Value"), Amount(row, "Recovered_Value")},
                                      edges, kLine, kText);
        block.Merge(line, QPointF(0, y));
        y += line.Height();
    }
    block.SetHeight(y);
    return block;
}

// Each stored vehicle row prints as three lines, one per local or other-jurisdiction combination,
// and each line shows that column's count.
TRbRow VehicleBlock(const std::vector<TStoredRow>& vehicles) {
    const std::vector<TRbColumn> columns = {{0.0, 75.2, ERbAlign::Left}, {74.6, 19.3}};
    const std::vector<double> edges = {0, 74.6, 94.7};
    TRbRow block;
    block.AddText(0, 0, 100, QStringLiteral("Vehicle Recovery"), kHeading);
    const double titles = 5.2;
    block.AddRule(0, 94.7, titles);
    block.AddText(74.6, titles + 0.4, 20.1, QStringLiteral("Number"), kLabel, ERbAlign::Center);
    double y = titles + kLine + 0.4;
    block.AddRule(0, 94.7, y);
    AddColumnRules(block, edges, titles, y);
    const std::pair<const char*, const char*> lines[] = {
        {"Stolen Local and Recovered Locally", "Stolen_Local_Recovrd_Local"},
        {"Stolen Locally and Recovered Other Jurisdiction", "Stolen_Local_Recovrd_Other"},
        {"Stolen in Other Jurisdiction and Recovered Locally", "Stolen_Other_Recovrd_Local"}};
    for (const TStoredRow& vehicle : vehicles) {
        for (const auto& [label, column] : lines) {
            block.Merge(TableLine(columns, {QLatin1String(label), Count(vehicle, column)}, edges,
                                  kLine, kText),
                        QPointF(0, y));
            // Advances exactly one table line, since neither column wraps.
            y += kLine;
        }
    }
    block.SetHeight(y);
    return block;
}

// Seven centred columns, reused for both the arson titles and the value lines.
const std::vector<TRbColumn>& ArsonColumns() {
    static const std::vector<TRbColumn> columns = {
        {0.3, 42.6, ERbAlign::Center},   {42.9, 25.6, ERbAlign::Center},
        {68.5, 27.3, ERbAlign::Center},  {95.8, 26.4, ERbAlign::Center},
        {122.2, 28.1, ERbAlign::Center}, {150.3, 26.2, ERbAlign::Center},
        {176.5, 26.0, ERbAlign::Center}};
    return columns;
}

// The titles repeat on each page, and KeepTogether is set on the section. Lines are built with
// empty edges, so they carry no vertical rules and no rule under them. The only rule is the one
// under the titles.
TRbSection ArsonSection(const std::vector<TStoredRow>& arson) {
    TRbSection section;
    section.KeepTogether = true;
    section.RepeatHeading = true;
    TRbRow heading;
    heading.AddText(0, 2, 100, QStringLiteral("Arson"), kHeading);
    const double titles = 7.2;
    const char* const names[] = {"Location",        "Total Inhabited",   "Total Abandoned",
                                 "Attempted",       "Total Dollar Loss", "Adult Cleared",
                                 "Juvenile Cleared"};
    for (size_t i = 0; i < ArsonColumns().size(); ++i) {
        const TRbColumn& column = ArsonColumns()[i];
        heading.AddText(column.X, titles, column.Width, QLatin1String(names[i]), kLabel,
                        ERbAlign::Center);
    }
    heading.AddRule(0, 202.5, titles + kLine);
    heading.SetHeight(titles + kLine + 0.3);
    section.Heading.push_back(std::move(heading));
    for (const TStoredRow& row : arson) {
        section.Rows.push_back(
            TableLine(ArsonColumns(),
                      {row.Text(QStringLiteral("LocationName")), Count(row, "Total_Inhabited"),
                       Count(row, "Total_Abandoned"), Count(row, "Attempted"),
                       Amount(row, "Total_Dollar_Loss"), Count(row, "Adult_Cleared"),
                       Count(row, "Juvenile_Cleared")},
                      {}, kLine, kText));
    }
    return section;
}

// The twenty columns of the offense table and what each prints.
struct TOffenseColumn {
    TRbColumn Column;
    const char* Lower;    // title in the lowest title row
    const char* Value;    // the line's column; nullptr: the classification
    bool Amount = false;  // dollars
};

// Built once on first use. Column 0 wraps the classification, and the rest are right-aligned
// numbers. The order is shared by OffenseEdges, the title spans and the line values.
const std::vector<TOffenseColumn>& OffenseColumns() {
    static const std::vector<TOffenseColumn> columns = {
        {{0.0, 35.3, ERbAlign::Left, true}, "of Offense", nullptr},
        {{35.5, 10.1}, "", "Total_No_Offenses"},
        {{46.0, 10.1}, "Arrest", "Clear_by_Arrests"},
        {{56.6, 10.1}, "Except", "Clear_by_Exception"},
        {{67.2, 10.1}, "Adult", "Clear_for_Adult"},
        {{77.8, 10.1}, "Juv", "Clear_for_Juvenile"},
        {{88.6, 13.2}, "", "Total_Prop_Value", true},
        {{102.1, 11.1}, "Firearm", "Firearm"},
        {{113.5, 11.1}, "Knife", "Knife"},
        {{124.9, 11.1}, "", "OtherWeapon"},
        {{136.5, 11.1}, "Hands", "Hands"},
        {{148.2, 11.1}, "Off", "DV_Offenses"},
        {{159.8, 11.1}, "Spouse", "DV_Spouse"},
        {{171.7, 11.1}, "Parent", "DV_Parent"},
        {{183.4, 11.1}, "Child", "DV_Child"},
        {{195.0, 11.1}, "Sibling", "DV_Sibling"},
        {{206.6, 11.1}, "O Fam", "DV_Other_Family"},
        {{218.3, 11.1}, "Cohab", "DV_Cohabitant"},
        {{229.9, 11.1}, "Other", "DV_Other"},
        {{241.6, 10.8}, "Arrests", "DV_Arrests"},
    };
    return columns;
}

// Returns 21 edges for 20 columns: 0, then 0.2 mm left of each later column's X, then 252.6 as the
// table's right end.
std::vector<double> OffenseEdges() {
    std::vector<double> edges = {0};
    for (size_t i = 1; i < OffenseColumns().size(); ++i)
        edges.push_back(OffenseColumns()[i].Column.X - 0.2);
    edges.push_back(252.6);
    return edges;
}

// The three rows of column titles with their spans.
TRbRow OffenseTitles() {
    const std::vector<double> edges = OffenseEdges();
    const double row1 = 0.4, row2 = 4.3, row3 = 8.2, bottom = 12.2;
    TRbRow titles;
    titles.AddRule(0, 252.6, 0);
    const auto span = [&](int first, int last, double y, const char* text) {
        const double left = edges[first], right = edges[last + 1];
        titles.AddText(left, y, right - left, QLatin1String(text), kLabel, ERbAlign::Center);
        titles.AddRule(left, right, y + kLine - 0.2);
    };
    // Total Clearances covers columns 2 to 5, Weapon 7 to 10 and Domestic Violence 11 to 19.
    // Relationship sits under Domestic Violence, one row lower, across columns 12 to 18.
    span(2, 5, row1, "Total Clearances");
    span(7, 10, row1, "Weapon");
    span(11, 19, row1, "Domestic Violence");
    span(12, 18, row2, "Relationship Victim to Offender");
    // Single titles are split across rows: Classification sits over "of Offense", and Nbr over
    // "Off". The memos Total Num Off, Total Prop Value and Other Danger fill columns whose Lower
    // is empty.
    titles.AddText(0.5, row2, 35, QStringLiteral("Classification"), kLabel, ERbAlign::Center);
    titles.AddText(148.2, row2, 11.1, QStringLiteral("Nbr"), kLabel, ERbAlign::Center);
    titles.AddMemo(35.5, row1, 10.1, QStringLiteral("Total Num Off"), kLabel, ERbAlign::Center);
    titles.AddMemo(88.6, row1, 13.2, QStringLiteral("Total Prop Value"), kLabel, ERbAlign::Center);
    titles.AddMemo(124.9, row2, 11.1, QStringLiteral("Other Danger"), kLabel, ERbAlign::Center);
    for (const TOffenseColumn& column : OffenseColumns()) {
        // Columns with an empty Lower get their title from one of the memos above, so nothing is
        // drawn for them in row 3.
        if (*column.Lower) {
            titles.AddText(column.Column.X, row3, column.Column.Width, QLatin1String(column.Lower),
                           kLabel, ERbAlign::Center);
        }
    }
    // Column edges where no span title crosses them.
    const auto rule = [&](int edge, double top) {
        titles.AddLine(edges[edge], top, edges[edge], bottom, 0.15);
    };
    // Edges 0, 1, 2, 6, 7, 11 and 20 border or lie outside every span, so they run the full 12.2
    // mm.
    for (int edge : {0, 1, 2, 6, 7, 11, 20}) rule(edge, 0);
    // Edges inside Total Clearances and Weapon, and edge 12 where Relationship begins, start at
    // 4.1. That is where the row-1 span rules are, at 0.4 + 3.9 - 0.2.
    for (int edge : {3, 4, 5, 8, 9, 10}) rule(edge, row2 - 0.2);
    rule(12, row2 - 0.2);
    // Edges 13 to 19 start at 8.0, level with the Relationship rule at 4.3 + 3.7.
    for (int edge : {13, 14, 15, 16, 17, 18, 19}) rule(edge, row3 - 0.2);
    titles.AddRule(0, 252.6, bottom);
    titles.SetHeight(bottom);
    return titles;
}

// The heading merges the titles 3 mm down, which leaves a gap above them each time they repeat.
// Every line is one 3.9 mm table line, unless the classification wraps.
TRbSection OffenseTableSection(const std::vector<TStoredRow>& offenses) {
    TRbSection section;
    section.KeepTogether = true;
    section.RepeatHeading = true;
    TRbRow spaced(3);
    spaced.Merge(OffenseTitles(), QPointF(0, 3));
    section.Heading.push_back(std::move(spaced));
    std::vector<TRbColumn> columns;
    for (const TOffenseColumn& column : OffenseColumns()) columns.push_back(column.Column);
    const std::vector<double> edges = OffenseEdges();
    for (const TStoredRow& row : offenses) {
        QStringList values;
        for (const TOffenseColumn& column : OffenseColumns()) {
            // A null Value marks the classification column. Every other column prints its stored
            // number as a count or as dollars.
            if (!column.Value) {
                values << row.Text(QStringLiteral("Classification"));
            } else {
                values << (column.Amount ? Amount(row, column.Value) : Count(row, column.Value));
            }
        }
        section.Rows.push_back(TableLine(columns, values, edges, kLine, kText));
    }
    return section;
}

}  // namespace

TRbLayout OffenseSubmissionLayout(const TPrintedReport& report, const TPrintTitle& title) {
    TRbLayout layout;
    layout.Name = QStringLiteral("Offense Submission Report");
    layout.Orientation = QPageLayout::Landscape;
    layout.Margins = QMarginsF(12.7, 6.35, 12.7, 6.35);
    // The title gets at least 19.05 mm of space, or three title lines if those need more.
    layout.Title = AgencyTitle(
        title, QStringLiteral("Uniform Crime Reports Offense Submission Report"), kWidth, 19.05);
    layout.HeaderOnFirstPage = false;
    const TUcrHeader header = report.Header;
    layout.PageHeader = [header](int page, int pageCount) {
        // The header is fixed at 4.8 mm whatever its texts measure. The page number ends at
        // kWidth.
        TRbRow row = SubmissionPageHeader(header, page, pageCount, 127.5, 159.0, kWidth);
        row.SetHeight(4.8);
        return row;
    };

    TRbSection detail;
    detail.Rows.push_back(FactsRow(report));
    // The property block is at x 0 and the vehicle block at x 128.3, both starting at the top. The
    // row takes the taller of the two plus 2 mm.
    TRbRow blocks;
    blocks.Merge(PropertyBlock(report.Property), QPointF(0, 0));
    blocks.Merge(VehicleBlock(report.Vehicles), QPointF(128.3, 0));
    blocks.SetHeight(blocks.Height() + 2);
    detail.Rows.push_back(std::move(blocks));
    layout.Body.push_back(std::move(detail));
    layout.Body.push_back(ArsonSection(report.Arson));
    layout.Body.push_back(OffenseTableSection(report.Offenses));
    TRbSection errors =
        ErrorListSection(report.Errors, QStringLiteral("Potential Errors in Report Processing"), 2,
                         127, kText, false);
    layout.Body.push_back(std::move(errors));
    return layout;
}
