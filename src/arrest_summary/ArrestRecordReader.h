// TArrestRecordReader: bulk reading of the arrests a pass selects, with
// their persons and charges, in the order of the arrest report (arrest
// date, person number, arrest time, then arrest number).
//
// The selection is computed once into a temporary table of arrest numbers
// with their place in that order; the arrests and the charges are then two
// streams joined to that table and merged one arrest at a time, as the
// offense reader does, inside one read transaction. The hierarchy codes of
// the charges' UCR types come from the offense reader's code tables.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "arrest_summary/ArrestReport.h"
#include "offense_summary/OffenseRecordReader.h"

class TQmSQLDatabase;
class TQmSqlDialect;
class TQmTransaction;
struct TUcrHeaderChoices;

// Which arrests a pass selects.
enum class EArrestPass {
    Reported,         // with a reporting agency that begins with the abbreviation
    NoAgency,         // without a reporting agency (regular report)
    NoAgencyJailBook  // without a reporting agency, jail-book report's paper types
};

// The arrests of the dialog's choices: the pass's agency and paper-type
// test, an arrest date in the period and, when given, the county, primary
// area (OC_Zone) and sub-area (OC_DistGrd). Only arrests with a person.
// An arrest whose arrest date is not a date (TQmSqlDialect::NotADate)
// belongs to no period: every period's selection takes it, flagged
// ArrDateUnreadable.
struct TArrestSelection {
    QString Agency;  // abbreviation; empty: all agencies
    QDate DateFrom;
    QDate DateTo;
    QString County;
    QString Zone;
    QString District;
    EArrestPass Pass = EArrestPass::Reported;

    static TArrestSelection FromChoices(const TUcrHeaderChoices& choices, EArrestPass pass);

    // The condition over Arrest AS A (and ARR_PER AS AP), with Parameters().
    QString Condition(const TQmSqlDialect& dialect) const;
    QVariantMap Parameters() const;
};

class TArrestRecordReader {
public:
    // Reads on Arrest (the ARREST database) and the configuration on Cfg;
    // both must outlive the reader.
    TArrestRecordReader(TQmSQLDatabase& arrest, TQmSQLDatabase& cfg);
    ~TArrestRecordReader();
    TArrestRecordReader(const TArrestRecordReader&) = delete;
    TArrestRecordReader& operator=(const TArrestRecordReader&) = delete;

    // Starts the read of Selection; returns the number of arrests selected.
    int Select(const TArrestSelection& selection);

    // Calls OnRecord for every selected arrest in report order until it
    // returns false; then ends the read. With Charges false the records
    // come without charges. The record is valid during the call only.
    void Read(bool charges, const std::function<bool(const TArrestRecord&)>& onRecord);

    void EndRead();

private:
    bool ReadStreams(bool charges, const std::function<bool(const TArrestRecord&)>& onRecord);

    TQmSQLDatabase& FArrest;
    TQmSQLDatabase& FCfg;
    std::optional<TOffenseCodeTables> FCodeTables;
    std::unique_ptr<TQmTransaction> FRead;
};
