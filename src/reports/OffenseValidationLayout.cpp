/*
 * Builds the portrait offense validation listing as an RbLayout: a first-page title with the
 * form's introduction, a page header repeating the report type, a page-number footer, and four
 * body sections in order: the facts row, the open offenses, the clearances and the error list. The
 * offenses and clearances sections are streamed. Each section's Source lambda owns its row source
 * and, when the composer runs it, visits the stored rows and emits one ruled line per row into the
 * sink. It then ends with a totals row built from sums gathered in that same pass.
 * TClearanceTotals holds those sums, both for the stream and for ClearanceTotals over rows already
 * in memory.
 */
#include "reports/OffenseValidationLayout.h"

#include "reports/LayoutBlocks.h"
#include "reports/PrintTexts.h"

namespace {

// Printable width in millimetres: portrait Letter's 215.9 mm less the two 6.35 mm margins set in
// OffenseValidationLayout. Every rule across the page spans it.
constexpr double kWidth = 203.2;
const TRbFont kText{8, false};
const TRbFont kLabel{8, true};
const TRbFont kHeading{10, true};
// Height of one list line in millimetres; ListHeading and the facts row also use it to place the
// rule under their text.
constexpr double kLine = 3.9;

// A row with no Count adds zero to every total.
qint64 CountOf(const TStoredRow& row) { return row.Number(QStringLiteral("Count")).value_or(0); }

TRbRow TitleRow(const TPrintTitle& title) {
    TRbRow row = AgencyTitle(
        title, QStringLiteral("Uniform Crime Reports Offense Validation Report"), kWidth, 0);
    // Below the three title lines, which are higher than the form allows
    // for with this platform's fonts.
    row.AddMemo(0, std::max(15.6, row.Height() + 1.5), 172, OffenseFormIntroduction(), kHeading);
    // The title row is at least 41.8 mm high, or 2 mm below its lowest content when the
    // introduction memo runs lower than that.
    row.SetHeight(std::max(row.Height() + 2, 41.8));
    return row;
}

// Bold labels across the top, a rule just under them, and the header's values 0.8 mm below the
// rule. The row's height is then fixed at 12.2 mm whatever the values.
TRbRow FactsRow(const TUcrHeader& header) {
    TRbRow row;
    const std::pair<double, const char*> labels[] = {
        {0, "Report Generation "}, {40.2, "Report Completed"}, {80.4, "Agency"},
        {101.3, "Date From"},      {127.8, "Date To"},         {147.9, "User Name"}};
    for (const auto& [x, label] : labels) row.AddText(x, 0, 40, QLatin1String(label), kLabel);
    row.AddRule(0, kWidth, kLine + 0.2);
    const double y = kLine + 0.8;
    row.AddText(0, y, 40, PrintedDateTime(header.ReportTime), kText);
    row.AddText(40.2, y, 40, PrintedDateTime(header.ReportCompleted), kText);
    // An empty or blank agency prints as "All Agencies".
    row.AddText(80.4, y, 20, PrintedAgency(header.Agency), kText);
    row.AddText(101.3, y, 22, PrintedDate(header.DateFrom), kText);
    row.AddText(124.1, y, 22, PrintedDate(header.DateTo), kText);
    row.AddText(147.9, y, 55, header.UserName, kText);
    row.SetHeight(12.2);
    return row;
}

// A list's heading and column titles, underlined.
TRbRow ListHeading(const QString& heading,
                   const std::vector<std::pair<TRbColumn, const char*>>& titles) {
    TRbRow row;
    row.AddText(0, 1, 60, heading, kHeading);
    // Column titles start 0.8 mm below the 10 pt heading line. The rule sits one list line further
    // down, and the row ends 0.3 mm past it.
    const double y = row.Height() + 0.8;
    // Each title uses its own column's x, width and alignment, which differ slightly from the body
    // columns the section's Source lays out.
    for (const auto& [column, text] : titles)
        row.AddText(column.X, y, column.Width, QLatin1String(text), kLabel, column.Align);
    row.AddRule(0, kWidth, y + kLine);
    row.SetHeight(y + kLine + 0.3);
    return row;
}

// A total of a closing line (8 pt bold) in its box of kTotalWidth that
// starts at X.
constexpr double kTotalWidth = 8;
void AddTotal(TRbRow& totals, double x, const QString& total, ERbAlign align) {
    totals.AddText(x, 1.5, kTotalWidth, total, kLabel, align);
}

// One list line followed by a rule; Description wraps.
TRbRow ListLine(const std::vector<TRbColumn>& columns, const QStringList& values) {
    // The rule goes at the height TableLine left the line, so it follows the line however many
    // wrapped lines it took.
    TRbRow row = TableLine(columns, values, {}, kLine, kText);
    row.AddRule(0, kWidth, row.Height(), 0.1);
    return row;
}

TRbSection OffensesSection(TStoredRowSource rows) {
    TRbSection section;
    // The composer redraws this heading at the top of each new page or column the list continues
    // onto.
    section.RepeatHeading = true;
    section.Heading.push_back(
        ListHeading(QStringLiteral("Offenses"), {{{0, 30, ERbAlign::Left}, "Offense Number"},
                                                 {{31.8, 17, ERbAlign::Left}, "Reported"},
                                                 {{49.5, 9, ERbAlign::Center}, "Count"},
                                                 {{61.1, 60, ERbAlign::Left}, "Description"},
                                                 {{141.3, 12, ERbAlign::Center}, "Value"},
                                                 {{158.8, 28, ERbAlign::Left}, "Weapon"}}));
    // The source is moved into the lambda, which the composer may run more than once (counting
    // pages, then painting). Count and value are locals, so each run reads the rows again and sums
    // them from zero.
    section.Source = [rows = std::move(rows)](IRbRowSink& sink) {
        // Body columns are offset slightly from the heading's. The Description and Weapon columns
        // carry the wrap flag.
        const std::vector<TRbColumn> columns = {
            {-0.8, 30.7, ERbAlign::Left},   {31.5, 18, ERbAlign::Left},
            {47.1, 11.6, ERbAlign::Center}, {60.3, 78.1, ERbAlign::Left, true},
            {141.0, 13.2, ERbAlign::Right}, {158.5, 29.6, ERbAlign::Left, true}};
        qint64 count = 0;
        qint64 value = 0;
        rows([&](const TStoredRow& row) {
            // Totals add Count and VALUE as stored, a missing value counting as zero, while the
            // line itself prints a blank for it.
            count += CountOf(row);
            value += row.Number(QStringLiteral("VALUE")).value_or(0);
            sink.Add(ListLine(columns, {row.Text(QStringLiteral("OffNo")),
                                        PrintedDateTime(row.DateTime(QStringLiteral("DateRep"))),
                                        PrintedNumber(row.Number(QStringLiteral("Count"))),
                                        row.Text(QStringLiteral("Description")),
                                        PrintedAmount(row.Number(QStringLiteral("VALUE"))),
                                        row.Text(QStringLiteral("Weapon"))}));
        });
        // The totals row follows the last line even when no rows were read; it then shows 0 and an
        // amount of "0". Its height is fixed at 7 mm below.
        TRbRow totals(6);
        totals.AddText(1.3, 1, 30, QStringLiteral("Totals:"), kHeading);
        AddTotal(totals, 50.6, QString::number(count), ERbAlign::Center);
        // The value total is right-aligned in a box from 131.4 to 148.9 mm.
        totals.AddText(131.4, 1.5, 17.5, PrintedAmount(value), kLabel, ERbAlign::Right);
        totals.SetHeight(7);
        sink.Add(std::move(totals));
    };
    return section;
}

// Each label's box runs from its own x to its value's x, so the value follows the label. For
// example, "Adult:" fills 91.8 to 101.1 mm, and the adult total's 8 mm box starts at 101.1.
TRbRow ClearanceTotalsRow(const TClearanceTotals& sums) {
    TRbRow totals(7);
    totals.AddText(1.3, 1, 30, QStringLiteral("Totals:"), kHeading);
    AddTotal(totals, 50.8, QString::number(sums.Count), ERbAlign::Center);
    const std::tuple<double, const char*, double, qint64, ERbAlign> parts[] = {
        {91.8, "Adult:", 101.1, sums.Adult, ERbAlign::Left},
        {114.0, "Juvenile:", 127.3, sums.Juvenile, ERbAlign::Left},
        {153.5, "Arrest:", 163.5, sums.Arrest, ERbAlign::Center},
        {176.2, "Exceptional:", 193.7, sums.Exceptional, ERbAlign::Center}};
    for (const auto& [labelX, label, valueX, value, align] : parts) {
        totals.AddText(labelX, 1.5, valueX - labelX, QLatin1String(label), kLabel);
        AddTotal(totals, valueX, QString::number(value), align);
    }
    totals.SetHeight(8);
    return totals;
}

TRbSection ClearancesSection(TStoredRowSource cleared) {
    TRbSection section;
    section.RepeatHeading = true;
    section.Heading.push_back(
        ListHeading(QStringLiteral("Clearances"), {{{0, 30, ERbAlign::Left}, "Offense Number"},
                                                   {{31.8, 20, ERbAlign::Left}, "Cleared"},
                                                   {{52.8, 10, ERbAlign::Center}, "Count"},
                                                   {{69.8, 60, ERbAlign::Left}, "Description"},
                                                   {{140.4, 10, ERbAlign::Center}, "A/J"},
                                                   {{158.8, 28, ERbAlign::Left}, "Clearance"}}));
    // As with offenses, the sums start at zero on each run of the source, so counting and painting
    // print the same totals.
    section.Source = [cleared = std::move(cleared)](IRbRowSink& sink) {
        const std::vector<TRbColumn> columns = {
            {-0.8, 30.7, ERbAlign::Left},    {31.5, 22, ERbAlign::Left},
            {51.8, 11.6, ERbAlign::Center},  {69.6, 61.1, ERbAlign::Left, true},
            {139.6, 11.6, ERbAlign::Center}, {158.0, 30, ERbAlign::Left}};
        TClearanceTotals sums;
        cleared([&](const TStoredRow& row) {
            sums.Add(row);
            sink.Add(ListLine(
                columns, {row.Text(QStringLiteral("OffNo")),
                          PrintedDateTime(row.DateTime(QStringLiteral("ClearDate"))),
                          PrintedNumber(row.Number(QStringLiteral("Count"))),
                          row.Text(QStringLiteral("Description")), row.Text(QStringLiteral("AJ")),
                          row.Text(QStringLiteral("Clearance"))}));
        });
        // Added after every clearance line, and also when the list is empty.
        sink.Add(ClearanceTotalsRow(sums));
    };
    return section;
}

}  // namespace

// AJ and Clearance are compared case-sensitively and untrimmed, so a row with "a" or "arrest" adds
// only to Count.
void TClearanceTotals::Add(const TStoredRow& clearance) {
    const qint64 count = CountOf(clearance);
    const QString aj = clearance.Field(QStringLiteral("AJ")).Value().toString();
    const QString kind = clearance.Field(QStringLiteral("Clearance")).Value().toString();
    Count += count;
    if (aj == u"A") Adult += count;
    if (aj == u"J") Juvenile += count;
    if (kind == u"Arrest") Arrest += count;
    if (kind == u"Exceptional") Exceptional += count;
}

// The same sums the clearances section gathers while streaming, here for rows already in a vector;
// an empty vector gives all zeros.
TClearanceTotals ClearanceTotals(const std::vector<TStoredRow>& clearances) {
    TClearanceTotals totals;
    for (const TStoredRow& row : clearances) totals.Add(row);
    return totals;
}

TRbLayout OffenseValidationLayout(const TPrintedReport& report, const TPrintTitle& title) {
    TRbLayout layout;
    layout.Name = report.Header.ReportType;
    layout.Orientation = QPageLayout::Portrait;
    layout.Margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    layout.Title = TitleRow(title);
    // The report-type line is also printed under the title on page one, and its height is reserved
    // there.
    layout.HeaderOnFirstPage = true;
    const QString type = report.Header.ReportType;
    // The composer calls this once with (1, 1) only to learn its height and reserves that on every
    // page, so the height must not depend on the page numbers; here it is fixed at 4.8 mm. The
    // report type is captured by value.
    layout.PageHeader = [type](int, int) {
        TRbRow row(4.8);
        row.AddText(0, 0, kWidth, type, kHeading);
        row.SetHeight(4.8);
        return row;
    };
    // N of M comes from the page count the composer was given. The 60 mm box starts at 92.3 mm,
    // placing the left-aligned text near the middle.
    layout.PageFooter = [](int page, int pageCount) {
        TRbRow row(4.5);
        row.AddText(92.3, 0, 60, PrintedPageNumber(page, pageCount), TRbFont{10, false});
        row.SetHeight(4.5);
        return row;
    };
    TRbSection facts;
    facts.Rows.push_back(FactsRow(report.Header));
    layout.Body.push_back(std::move(facts));
    // These sections keep the streamed sources by value; the sources read the module's connection
    // only when the layout is rendered.
    layout.Body.push_back(OffensesSection(report.OpenValidation));
    layout.Body.push_back(ClearancesSection(report.ClearedValidation));
    // The 2 and 101.6 give two error columns, each half of kWidth.
    layout.Body.push_back(ErrorListSection(report.Errors,
                                           QStringLiteral("Potential Errors in Report Process"), 2,
                                           101.6, TRbFont{7, false}, true));
    return layout;
}
