// The agency and preparer facts an FDLE export needs: which are missing,
// and the report's facts with the missing ones filled in.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "ucr_data/dmUCR.h"

// What stands in for a report's missing facts.
struct TReportFactSources {
    QString AgencyName;    // Org of the report's agency row
    QString AgencyORI;     // ORI of that row
    QString PreparerName;  // long name of the report's user, first name first
    QString Telephone;     // the logged-in user's telephone, as stored
};

// The fact sources of Report, as the report's agency and user give them.
using TReportFactLookup = std::function<TReportFactSources(const TUcrHeader& report)>;

// Reads the sources through dtmMastCfg and dtmAccess: the agency row whose
// abbreviation equals the report's Agency exactly, else the primary
// agency's row; the long name of the report's UserName; the logged-in
// user's telephone. Sources a module cannot give stay empty.
TReportFactSources ModuleReportFacts(const TUcrHeader& report);

// One line per fact that is empty in Report and in Sources, in the order
// "Agency Name is missing.", "Agency ORI is missing.", "Preparer Name is
// missing.", "Preparer Phone Number is missing.".
QStringList MissingExportFacts(const TUcrHeader& report, const TReportFactSources& sources);
// The message of Missing: each line followed by a line feed, then
// "Contact your RMS administrator".
QString MissingExportFactsText(const QStringList& missing);

// Report with each empty fact taken from Sources (the telephone without
// "-", "(" and ")"), cut to its column's width.
TUcrHeader WithMissingFactsFilled(const TUcrHeader& report, const TReportFactSources& sources);
