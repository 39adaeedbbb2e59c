// TOffenseRecordReader: bulk reading of the offenses a pass selects, with
// their charges, persons, property and vehicles.
//
// A pass's selection is computed once: its offense numbers fill a temporary
// table on the reader's connection, and every stream of the read (offenses,
// charges, persons, property, vehicles) joins that table, ordered by the
// selected number (detail rows then by UNIQUEKEY). The rows are streamed and
// merged into one TOffenseRecord at a time, so memory does not grow with the
// selection. The read runs in one transaction, so the streams see one state
// of the records. The configuration the rows refer to (UCR offense codes of
// the charges' UCR types, Florida property types of the local ones) is read
// once per reader into hash tables instead of being joined per row.
//
// The number of statements does not depend on the number of offenses on
// SQLite; on PostgreSQL every stream is a cursor fetched kFetchRows rows at
// a time. Every value of the selection goes in as a bound parameter.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "offense_summary/OffenseRecords.h"

class TQmSQLDatabase;
class TQmSqlDialect;
class TQmTransaction;
struct TUcrHeaderChoices;

// Which date of an offense the period applies to.
enum class EOffenseDate { ReportDate, ClearDate };

// The choices of the agency and date-range dialog that select offenses:
// offenses that have a charge with a state statute number, whose number
// begins with Agency, whose date lies in the period, and, when given, in
// the county, primary area (OC_Zone) and sub-area (OC_DistGrd). An offense
// whose report date is not a date (TQmSqlDialect::NotADate) belongs to no
// period: the report-date selection takes it in every period (flagged
// RepDateUnreadable), the clear-date selection never.
struct TOffenseSelection {
    QString Agency;  // abbreviation; empty: all agencies
    QDate DateFrom;
    QDate DateTo;
    QString County;    // empty: any
    QString Zone;      // GEO_PRIMARY_AREA; empty: any
    QString District;  // GEO_LAW_SUB1; empty: any
    EOffenseDate Date = EOffenseDate::ReportDate;
    // Leaves out the offenses reported in the period (those cleared in it
    // are then counted while the reported ones are read).
    bool NotReportedInPeriod = false;

    static TOffenseSelection FromChoices(const TUcrHeaderChoices& choices, EOffenseDate date);

    // The condition over Offense (one row per offense), with the
    // parameters of Parameters().
    QString Condition(const TQmSqlDialect& dialect) const;
    QVariantMap Parameters() const;
};

// What a read takes besides the offenses and their charges.
struct TOffenseReadParts {
    bool Persons = true;
    bool Property = true;
    bool Vehicles = true;
};

// The configuration rows the offense records refer to, by key.
struct TOffenseCodeTables {
    // A Florida UCR property type a local property type is mapped to.
    struct TMappedType {
        int ReportingCode = 0;
        bool AutoPart = false;
        bool Bicycle = false;
    };
    // UCR offense codes (Hiearchy) of each UCR type (CodeID), one per row.
    QHash<qint64, std::vector<QVariant>> Hierarchy;
    // The distinct reporting codes of each local property type (key in
    // upper case), in the order first met.
    QHash<QString, std::vector<TMappedType>> PropertyTypes;
    // The description of each local property type (key in upper case).
    QHash<QString, QString> Descriptions;

    // Reads the tables through Cfg (the CFG database).
    static TOffenseCodeTables Load(TQmSQLDatabase& cfg);
};

class TOffenseRecordReader {
public:
    // Rows fetched at a time from a stream's cursor (PostgreSQL).
    static constexpr int kFetchRows = 50000;

    // Reads on Offense (the OFFENSE database) and the configuration on Cfg;
    // both must outlive the reader.
    TOffenseRecordReader(TQmSQLDatabase& offense, TQmSQLDatabase& cfg);
    ~TOffenseRecordReader();
    TOffenseRecordReader(const TOffenseRecordReader&) = delete;
    TOffenseRecordReader& operator=(const TOffenseRecordReader&) = delete;

    // Starts the read of Selection: fills the table of the selected
    // offenses. Returns their number. Ends a read still open.
    int Select(const TOffenseSelection& selection);

    // Calls OnRecord for every offense of the last Select, in the order of
    // their numbers, until it returns false; then ends the read. The record
    // is valid during the call only. Database errors, and detail rows that
    // belong to no selected offense, throw EQmError.
    void Read(const TOffenseReadParts& parts,
              const std::function<bool(const TOffenseRecord&)>& onRecord);

    // Ends the read of the last Select (nothing to do when none is open).
    void EndRead();

    // The statements of the four detail streams (charges, persons,
    // property, vehicles) on Dialect's back end, each in the order the read
    // merges them; they read the table a Select fills.
    static QStringList DetailStatements(const TQmSqlDialect& dialect);

private:
    // Reads the streams of the open read; returns the selected number of a
    // detail row left over, or empty.
    QString ReadStreams(const TOffenseReadParts& parts,
                        const std::function<bool(const TOffenseRecord&)>& onRecord);

    TQmSQLDatabase& FOffense;
    TQmSQLDatabase& FCfg;
    std::optional<TOffenseCodeTables> FCodeTables;
    std::unique_ptr<TQmTransaction> FRead;
};
