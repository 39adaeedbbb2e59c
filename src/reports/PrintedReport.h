// A stored report as the printed layouts read it: the header and each
// table's rows for that report only, in the order the layouts print them,
// with the state configuration's descriptions joined in.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "ucr_data/StoredRows.h"
#include "ucr_data/dmUCR.h"

// Which layout prints a report type.
enum class EPrintLayout {
    None,               // nothing is printed
    OffenseSubmission,  // the type's first 25 characters are "Offense Submission Report"
    OffenseValidation,  // the first 18 are "Offense Validation"
    ArrestSubmission,   // the first 24 are "Arrest Submission Report"
};
EPrintLayout PrintLayoutOf(const QString& reportType);

// The agency lines of the layouts' titles.
struct TPrintTitle {
    QString AgencyName;
    QString AgencyHead;
};

struct TPrintedReport {
    TUcrHeader Header;
    // Offense lines by Offense_Type, with "Classification" from the
    // offense configuration.
    std::vector<TStoredRow> Offenses;
    // Property lines by Property_Type, with "PropertyName".
    std::vector<TStoredRow> Property;
    std::vector<TStoredRow> Vehicles;
    // Arson lines by Location_Type, with "LocationName".
    std::vector<TStoredRow> Arson;
    // Arrest lines by Arrest_Type.
    std::vector<TStoredRow> Arrests;
    // Validation rows by DateRep.
    std::vector<TStoredRow> Validation;
    // The messages, ordered by their text.
    std::vector<TStoredRow> Errors;
};

// Reads report ReportNo with the tables its layout prints; empty when the
// report does not exist.
std::optional<TPrintedReport> ReadPrintedReport(const TdtmUCR& ucr, const QString& reportNo);

// The rows of the arrestee query for arrests from From to To (the query
// reopened with them), ordered by person, then arrest date, arrest number
// and UCR code within a person.
std::vector<TStoredRow> ReadArrestees(TdtmUCR& ucr, const QDate& from, const QDate& to);
