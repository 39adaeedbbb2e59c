// A stored report as the printed layouts read it: the header and each
// table's rows for that report only, in the order the layouts print them,
// with the state configuration's descriptions joined in. The tables whose
// size the state's configuration bounds are read into memory; validation
// rows, messages and arrestees are streamed from the database each time
// a layout is rendered, so that they are never held all at once.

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
    // Validation rows by DateRep: those without a ClearDate (the offenses
    // listed) and those with one (the clearances).
    TStoredRowSource OpenValidation;
    TStoredRowSource ClearedValidation;
    // The messages, ordered by their text; ErrorCount of them.
    TStoredRowSource Errors;
    qint64 ErrorCount = 0;
};

// Reads report ReportNo with the tables its layout prints; empty when the
// report does not exist. The streamed tables read the module's UCR
// connection, so Ucr must outlive the result.
std::optional<TPrintedReport> ReadPrintedReport(const TdtmUCR& ucr, const QString& reportNo);

// The rows of the arrestee query for arrests from From to To (set as the
// module query's parameters), read on demand by a statement of their own
// on the query's connection (Ucr must outlive the source): ordered
// by person, then arrest date, arrest number and UCR code within a person.
// One person's rows are held at a time.
TStoredRowSource ReadArrestees(TdtmUCR& ucr, const QDate& from, const QDate& to);

// Rows of Source, which come grouped by person (kvroid), with each person's
// rows ordered by arrest date, arrest number and UCR code (a stable sort:
// the charges of one arrest stay in the source's order).
TStoredRowSource ArresteesByPerson(TStoredRowSource source);
