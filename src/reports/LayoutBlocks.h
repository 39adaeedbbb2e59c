// Building blocks the printed layouts share: ruled table lines, the
// agency title, the two-line introduction and the error list.
#pragma once

#include <QStringList>
#include <vector>

#include "reports/PrintedReport.h"
#include "reports/RbLayout.h"

struct TRbColumn {
    double X;
    double Width;
    ERbAlign Align = ERbAlign::Right;
    bool Wrap = false;  // long values wrap and the line grows
};

// Rows made from the rows of Source, one or more each (Make adds them to
// the sink), produced afresh whenever the section's rows are asked for.
TRbRowSource RowsFrom(TStoredRowSource source,
                      std::function<void(const TStoredRow& row, IRbRowSink& sink)> make);

// A table line Height high, higher only where a wrapping value needs it:
// each value in its column, kept 0.8 mm from the column's edges (a value
// that does not wrap and is wider than that comes to 0.3 mm of them, and is
// set smaller when it still does not fit, see FittedFont), vertical rules
// at Edges, a rule under the line.
TRbRow TableLine(const std::vector<TRbColumn>& columns, const QStringList& values,
                 const std::vector<double>& edges, double height, TRbFont font = {});
// Font, or a smaller size of it (in half points, down to 5 pt) when Text
// is wider than Width millimetres at Font's size.
TRbFont FittedFont(const QString& text, TRbFont font, double width);
// Vertical rules at Edges from Top to Bottom of Row.
void AddColumnRules(TRbRow& row, const std::vector<double>& edges, double top, double bottom);

// The three title lines, 14 pt bold, centred across Width: agency name,
// agency head and Caption.
TRbRow AgencyTitle(const TPrintTitle& title, const QString& caption, double width, double height);

// The page header of the submission forms from page 2 on: the form's
// name, the agency, the period, the type's scope and "Page N of M" ending at
// Right. DateFromX and DateToX place the two dates.
TRbRow SubmissionPageHeader(const TUcrHeader& header, int page, int pageCount, double dateFromX,
                            double dateToX, double right);

// The two sentences above a submission's facts.
QString OffenseFormIntroduction();

// The messages in Columns columns of ColumnWidth, under Heading repeated at
// the top of every column; each message wraps and grows. Errors is read
// each time the section is rendered.
TRbSection ErrorListSection(TStoredRowSource errors, const QString& heading, int columns,
                            double columnWidth, TRbFont textFont, bool ruleUnderHeading);
