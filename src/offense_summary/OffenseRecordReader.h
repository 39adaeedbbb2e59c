// TOffenseRecordReader: bulk reading of the offenses a pass selects, with
// their charges, persons, property and vehicles.
//
// A read issues a fixed number of statements whatever the number of
// offenses: one count, then one statement per kind of row, each restricted
// to the selected offenses and ordered by offense number (detail rows then
// by UNIQUEKEY). The rows are streamed and merged into one TOffenseRecord
// at a time, so memory does not grow with the selection.
//
// Every value of the selection goes in as a bound parameter.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "offense_summary/OffenseRecords.h"

class TQmCustomConfigInfo;
class TQmSQLDatabase;
struct TUcrHeaderChoices;

// Which date of an offense the period applies to.
enum class EOffenseDate { ReportDate, ClearDate };

// The choices of the agency and date-range dialog that select offenses:
// offenses that have a charge with a state statute number, whose number
// begins with Agency, whose date lies in the period, and, when given, in
// the county, primary area (OC_Zone) and sub-area (OC_DistGrd).
struct TOffenseSelection {
    QString Agency;  // abbreviation; empty: all agencies
    QDate DateFrom;
    QDate DateTo;
    QString County;  // empty: any
    QString Zone;    // GEO_PRIMARY_AREA; empty: any
    QString District;  // GEO_LAW_SUB1; empty: any
    EOffenseDate Date = EOffenseDate::ReportDate;
    // Leaves out the offenses reported in the period (those cleared in it
    // are then counted while the reported ones are read).
    bool NotReportedInPeriod = false;

    static TOffenseSelection FromChoices(const TUcrHeaderChoices& choices, EOffenseDate date);

    // The condition over Offense joined to its charges (alias AFSS), with
    // the parameters of Parameters().
    QString Condition() const;
    QVariantMap Parameters() const;
};

// What a read takes besides the offenses and their charges.
struct TOffenseReadParts {
    bool Persons = true;
    bool Property = true;
    bool Vehicles = true;
};

class TOffenseRecordReader {
public:
    // Reads through connections to the OFFENSE database made from Config,
    // one per stream, opened for a read and closed after it.
    explicit TOffenseRecordReader(TQmCustomConfigInfo* config);
    ~TOffenseRecordReader();
    TOffenseRecordReader(const TOffenseRecordReader&) = delete;
    TOffenseRecordReader& operator=(const TOffenseRecordReader&) = delete;

    // The number of offenses Selection selects.
    int CountOffenses(const TOffenseSelection& selection);

    // Calls OnRecord for every selected offense, in offense-number order,
    // until it returns false. The record is valid during the call only.
    // Database errors, and detail rows that belong to no selected offense,
    // throw EQmError.
    void Read(const TOffenseSelection& selection, const TOffenseReadParts& parts,
              const std::function<bool(const TOffenseRecord&)>& onRecord);

    // Statements executed by this reader so far.
    qint64 StatementsIssued() const { return FStatements; }

private:
    std::unique_ptr<TQmSQLDatabase> NewConnection() const;

    TQmCustomConfigInfo* FConfig;  // not owned
    qint64 FStatements = 0;
};
