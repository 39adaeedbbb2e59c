/*
 * Builds the arrestee listing: one line per stored row under a page header of titles and the date
 * range, with a printed-on footer on every page. Rows come from a TStoredRowSource that
 * PersonGroups reads each time the layout renders. Consecutive rows with the same kvroid form one
 * group, which is kept together and closed by a rule. ArresteeLine carries the previous line's
 * values in a list, so that name, birth date, MNI number and arrest number are printed only when
 * they change.
 */
#include "reports/ArresteeLayout.h"

#include <QLocale>

#include "reports/PrintTexts.h"

namespace {

// Equals the 279.4 mm width of a landscape Letter page less the two 6.35 mm side margins set in
// ArresteeLayout.
constexpr double kWidth = 266.7;
const TRbFont kText{8, false};
const TRbFont kLabel{8, true};
constexpr double kLine = 3.8;

// The heading at the top, two parallel rules, then the column titles, with the two-word titles as
// centred memos.
TRbRow PageHeader(const QString& dateRange) {
    TRbRow row;
    row.AddText(102.4, 0, 48.7, QStringLiteral("ARRESTEE REPORT"), TRbFont{14, true},
                ERbAlign::Center);
    row.AddText(64.8, 6.6, 123.3, QStringLiteral("Date Range: ") + dateRange, TRbFont{12, true},
                ERbAlign::Center);
    row.AddRule(0, kWidth, 13.2, 0.25);
    row.AddRule(0, kWidth, 14.0, 0.25);
    const std::pair<double, const char*> titles[] = {
        {0, "NAME"},     {63.5, "DOB"},        {82.5, "MNI NO"},      {113.0, "GENDER"},
        {128.6, "RACE"}, {147.9, "ARREST NO"}, {177.0, "JAILBOOK NO"}};
    for (const auto& [x, text] : titles) row.AddText(x, 20.1, 28, QLatin1String(text), kLabel);
    // ARREST DATE and UCR CODE start 3.4 mm above the single-word titles, which leaves them room
    // to wrap onto two lines and still end on the same baseline area above the rule at 23.5.
    row.AddMemo(205.0, 16.7, 16, QStringLiteral("ARREST DATE"), kLabel, ERbAlign::Center);
    row.AddMemo(226.1, 16.7, 12, QStringLiteral("UCR CODE"), kLabel, ERbAlign::Center);
    row.AddRule(0, kWidth, 23.5);
    row.SetHeight(25.7);
    return row;
}

// Draws a double rule, then the printing time on the left and the "page of pages" text
// right-aligned at 247.4 mm.
TRbRow PageFooter(const QDateTime& printedOn, int page, int pageCount) {
    TRbRow row;
    row.AddRule(0, kWidth, 0.3, 0.25);
    row.AddRule(0, kWidth, 1.1, 0.25);
    row.AddText(0, 1.8, 15.5, QStringLiteral("Printed On:"), kLabel, ERbAlign::Right);
    row.AddText(16.5, 1.8, 50, PrintedDateTime(printedOn), kLabel);
    row.AddText(207.4, 1.8, 40, PrintedPageNumber(page, pageCount), kLabel, ERbAlign::Right);
    return row;
}

QString PrintedDay(const TStoredRow& row, const char* column) {
    return PrintedDate(row.DateTime(QLatin1String(column)).date());
}

// One line of the listing; Above holds the name, birth date, MNI number
// and arrest number of the line above, blank where they repeat.
TRbRow ArresteeLine(const TStoredRow& row, QStringList& above) {
    // kvroid prints in the MNI NO column, and it is also the key that PersonGroups groups on.
    const QString kvroid = row.Text(QStringLiteral("kvroid"));
    const QStringList repeated = {row.Text(QStringLiteral("FullName")), PrintedDay(row, "dob"),
                                  kvroid, row.Text(QStringLiteral("ARRESTNO"))};
    // A column is left blank only when the line above exists and has the same text there. For
    // example, a second charge on the same arrest leaves name, DOB, MNI number and arrest number
    // blank, but still prints sex, race, jail book, date and UCR.
    const auto shown = [&](int column) {
        return above.size() > column && above[column] == repeated[column] ? QString()
                                                                          : repeated[column];
    };
    TRbRow line(kLine);
    line.AddText(0, 0.3, 61.4, shown(0), kText);
    line.AddText(62.2, 0.3, 18, shown(1), kText);
    line.AddText(81.2, 0.3, 30, shown(2), kText);
    line.AddText(113.0, 0.3, 14, row.Text(QStringLiteral("sex")), kText);
    line.AddText(128.3, 0.3, 14, row.Text(QStringLiteral("race")), kText);
    line.AddText(144.7, 0.3, 31, shown(3), kText);
    line.AddText(177.0, 0.3, 27, row.Text(QStringLiteral("JAILBOOKNO")), kText);
    line.AddText(205.6, 0.3, 20, PrintedDay(row, "ARR_DATE"), kText);
    line.AddText(229.9, 0.3, 15, row.Text(QStringLiteral("UCR")), kText);
    line.SetHeight(kLine);
    // Must follow the texts, so the next line compares against this line's values rather than its
    // own.
    above = repeated;
    return line;
}

// Said under the titles when the date range holds no arrest.
TRbRow NoArrestsLine() {
    TRbRow line(2 * kLine);
    line.AddText(0, kLine / 2, 200, QStringLiteral("No arrests were made in this date range."),
                 kText);
    line.SetHeight(2 * kLine);
    return line;
}

TRbRow GroupRule() {
    TRbRow rule(1.5);
    rule.AddRule(0, 249.5, 0.7);
    rule.SetHeight(1.5);
    return rule;
}

// One group per person, in the query's order, each kept together and
// closed by a rule.
TRbSection PersonGroups(TStoredRowSource rows) {
    TRbSection section;
    section.Grouped = true;
    section.KeepTogether = true;
    section.Source = [rows = std::move(rows)](IRbRowSink& sink) {
        QString person;
        bool open = false;
        QStringList above;
        rows([&](const TStoredRow& row) {
            const QString kvroid = row.Text(QStringLiteral("kvroid"));
            // Closes the previous person's group and clears Above, so the first line of the next
            // person prints every column.
            if (open && kvroid != person) {
                sink.Add(GroupRule());
                sink.EndGroup();
                above.clear();
            }
            open = true;
            person = kvroid;
            // Every line is one line high: measuring needs no texts.
            sink.Add(sink.Measuring() ? TRbRow(kLine) : ArresteeLine(row, above));
        });
        // With no rows there is no group to close. Only the message line is added.
        if (!open) sink.Add(sink.Measuring() ? TRbRow(2 * kLine) : NoArrestsLine());
        if (open) {
            sink.Add(GroupRule());
            sink.EndGroup();
        }
    };
    return section;
}

}  // namespace

// The first page also gets the header. Both the header and the footer lambdas copy their values,
// so the layout does not depend on the caller's strings.
TRbLayout ArresteeLayout(TStoredRowSource rows, const QString& dateRange,
                         const QDateTime& printedOn) {
    TRbLayout layout;
    layout.Name = QStringLiteral("Arrestee Report");
    layout.Orientation = QPageLayout::Landscape;
    layout.Margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    layout.HeaderOnFirstPage = true;
    layout.PageHeader = [dateRange](int, int) { return PageHeader(dateRange); };
    layout.PageFooter = [printedOn](int page, int pageCount) {
        return PageFooter(printedOn, page, pageCount);
    };
    layout.Body.push_back(PersonGroups(std::move(rows)));
    return layout;
}
