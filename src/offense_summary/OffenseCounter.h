// TOffenseCounter: the classification and counting rules of the offense
// summary, applied to one offense record at a time and counted on the lines
// of a TOffenseReport in memory.
//
// The rules are grouped by subject in their own files: classification and
// the pass dispatch, offense lines, clearances, property and vehicles,
// domestic violence, arson, and the totals. Problems found in the records
// never stop counting; each becomes a message of the report (LogError).
//
// Classification is a function of the record alone (ClassifyOffense); the
// counter keeps its result for the counting rules of the offense in work.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "offense_summary/OffenseRecords.h"
#include "offense_summary/OffenseReport.h"
#include "offense_summary/OffenseRules.h"

// The attempt test of a general offense character: its first character is
// "A", "L", "M" or "Q".
bool IsAttempted(const QString& goc);
// The largest amount of whole dollars a report's columns hold.
constexpr qint64 kMaxReportAmount = 2147483647;
// Whole dollars: 0 < x < 1 gives 1; otherwise the nearest whole number, a
// half going to the even neighbour. Amounts are taken to four decimals first.
// REQUIRES: x is finite and |x| <= kMaxReportAmount (see FitsReportAmount);
// other values give 0.
qint64 RoundValue(double x);
// Whether X is finite and its whole dollars fit a report's columns.
bool FitsReportAmount(double x);

// Table.Column as a whole number of 32 bits; 0 when missing or bad, and
// then a message naming the table and column is appended to Messages.
int SourceWholeNumber(const QVariant& value, const char* table, const char* column, QStringList& messages);

// How a money column is written.
enum class EMoney { Amount, WholeDollars };
// The whole dollars of Table.Column of the item keyed ItemKey (amounts
// rounded with RoundValue). A value that is no number, not finite or beyond
// what the report's columns hold gives 0 and a message naming the item,
// appended to Messages: the item is left out of every sum.
qint64 ItemDollars(const QVariant& value, EMoney kind, const char* table, const char* column,
                   const QString& itemKey, QStringList& messages);

// Whether the offense's stolen property holds auto parts (or a truck part
// among its vehicles), or bicycles.
bool HasAutoParts(const TOffenseRecord& record);
bool HasBicycles(const TOffenseRecord& record);

// What the charges of one offense make of it.
struct TOffenseClass {
    int Code = OffenseRules::kNoCode;  // by the most serious countable charge
    QString GeneralOffenseCode;        // of that charge
    bool DomesticViolence = false;     // the DV flag of the last charge of that code
    bool HateCrime = false;            // the HC flag of the last charge
    bool PersonCrime = false;          // that charge is a crime against persons
    int ArsonStatus = 0;               // of the last arson charge: 1 attempted, 2 committed
    qint64 Arsons = 0;                 // the counts of the arson charges

    bool Attempted() const { return IsAttempted(GeneralOffenseCode); }
};

// The class of Record by its charges (Code 9999 when none counts). Problems
// of the record are appended to Messages (without the offense number): bad
// numbers, and an offense with charges but neither a code nor an arson.
TOffenseClass ClassifyOffense(const TOffenseRecord& record, QStringList& messages);

// The victims among the offense's persons; none gives a message.
int CountVictims(const TOffenseRecord& record, QStringList& messages);
// The weapon column of the offense, if a weapon flag is set (the first of
// firearm, knife, other weapon, hands).
std::optional<EOffenseColumn> WeaponColumn(const TOffenseRecord& record);
// The robbery line of the offense's location type; 9999 and a message when
// the type is no number or names no robbery place.
int RobberyLocationCode(const TOffenseRecord& record, QStringList& messages);
// The arson line of the offense's location type; 0 and a message when the
// type is no number or names no arson line.
int ArsonLocationCode(const TOffenseRecord& record, QStringList& messages);
// The whole dollars of the offense's damaged property and vehicles; 0 and
// a message when they sum to nothing.
qint64 DamagedValue(const TOffenseRecord& record, QStringList& messages);

class TOffenseCounter {
public:
    explicit TOffenseCounter(TOffenseReport& report);

    // The record the rules read; it must stay valid while they run.
    void SetOffense(const TOffenseRecord& record);
    const TOffenseRecord& Offense() const { return *FRecord; }
    // The offense number that leads the messages of the rules run next.
    void SetMessageOffense(const QString& offenseNo) { FOffenseNo = offenseNo; }

    // Stores the offense number, ": " and Text as a report message (while
    // LogErrors).
    void LogError(const QString& text);
    bool LogErrors() const { return FLogErrors; }
    void SetLogErrors(bool on) { FLogErrors = on; }
    // Lets the next burglary show its vehicle message again.
    void ResetVehicleMessage() { FVehicleMsgShown = false; }

    // Source values read as numbers. A value that holds no such number is a
    // problem of the record: it becomes a message that names the source
    // table and column (the offense number leads every message), and the
    // rules go on as if the value were missing.
    // Table.Column as a whole number of 32 bits; 0 when missing or bad.
    int SourceWholeNumber(const QVariant& value, const char* table, const char* column);
    // ItemDollars, its message logged.
    qint64 ItemDollars(const QVariant& value, EMoney kind, const char* table, const char* column,
                       const QString& itemKey);

    // --- Classification and dispatch ---------------------------------------
    // Classifies the offense in work (ClassifyOffense), logs its messages
    // and keeps the class for the rules.
    const TOffenseClass& Classify();
    const TOffenseClass& Class() const { return FClass; }
    // Pass 1 for an offense reported in the period (not unfounded): resets
    // the offense's state, classifies and counts it. Returns the code.
    int CountReportedOffense();
    // Pass 2 for an offense cleared in the period (not unfounded).
    void CountClearedOffense();
    // Whether the recovered items of an offense of this code count (passes
    // 3a and 3b): not attempted and in 100-799, 1000-1099 or 1700.
    bool CountsRecoveries(int code) const;

    // --- Offense lines -----------------------------------------------------
    void CountOffense(int code, int n);
    int CountVictims();
    // The weapon column of the offense, if a weapon flag is set.
    std::optional<EOffenseColumn> WeaponColumn() const;
    int RobberyLocationCode();
    qint64 StolenValue(bool includeAutos, int code);
    void CountBurglary();
    void CountLarcenyValue();
    void CountVehicleTheft(bool clearance);

    // --- Clearances --------------------------------------------------------
    void CountClearance(int code);
    void CountBurglaryClearance();
    void CountLarcenyValueClearance();

    // --- Property and vehicles ---------------------------------------------
    void CountStolenProperty();
    void CountRecoveredProperty(const TOffenseProperty& item);
    void CountRecoveredVehicle(const TOffenseVehicle& item);

    // --- Domestic violence -------------------------------------------------
    // Victims with a mapped relationship. Counting mode (Line set): adds
    // each to its relationship column and DV_Offenses of Line. Listing mode
    // (List set): appends "," and the column name's short form to List.
    int CountDomesticViolence(TOffenseLine* line, QString* list);
    int CountDomesticVictims();

    // --- Arson -------------------------------------------------------------
    int ArsonLocationCode();
    qint64 DamagedValue();
    void CountArson(int status);
    void CountArsonClearance();

    // --- Totals ------------------------------------------------------------
    void CalculateTotals();

private:
    bool Attempted() const { return FClass.Attempted(); }
    // Logs each of Messages (LogError).
    void LogAll(const QStringList& messages);
    // The entry, place and lighting lines of a burglary, each given to
    // CountLine; Prefix starts the messages ("Burglary - " or "Burglary
    // Clearance - ").
    void CountBurglaryLines(const QString& prefix, const std::function<void(int)>& countLine);
    // The value line of a larceny, given to CountLine.
    void CountLarcenyValueLines(const std::function<void(int)>& countLine);
    // Sum of the stolen items' rounded values; ExcludeAttempts: 0 when attempted.
    qint64 StolenItemsValue(bool includeAutos, bool excludeAttempts, int code);

    TOffenseReport& FReport;
    const TOffenseRecord* FRecord = nullptr;
    // State of the offense in work.
    bool FLogErrors = true;
    QString FOffenseNo;
    TOffenseClass FClass;
    bool FVehiclePropertyCounted = false;
    QString FVehicleMsgShownFor;  // the offense of the last vehicle message
    bool FVehicleMsgShown = false;
    const TOffenseVehicle* FVehicleInWork = nullptr;  // during CountVehicleTheft
};
