// The classification and counting rules of the offense summary: functions
// of one offense record (or one recovered item) and the lines a report has,
// returning their result and the messages they raise.
//
// The rules are grouped by subject in their own files: classification and
// the pass dispatch, offense lines, clearances, property and vehicles,
// domestic violence, arson, and the totals. Problems found in the records
// never stop counting; each becomes a message, which the run stores behind
// the offense number.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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
int SourceWholeNumber(const QVariant& value, const char* table, const char* column,
                      QStringList& messages);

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

// The stolen value an offense line of Code counts: the whole dollars of the
// offense's stolen property and vehicles (without automobiles unless
// IncludeAutos); 0 when the offense is attempted. A motor vehicle on a
// burglary (Code 500-599) gives a message.
qint64 StolenValue(const TOffenseRecord& record, const TOffenseClass& offenseClass,
                   bool includeAutos, int code, QStringList& messages);

// The relationship columns of the offense's victims, one per victim with a
// mapped relationship, in the victims' order. An offense without a victim
// gives a message.
std::vector<EOffenseColumn> DomesticRelations(const TOffenseRecord& record, QStringList& messages);
// The domestic victims of the offense behind a domestic-violence arrest.
int CountDomesticVictims(const TOffenseRecord& record, const TOffenseClass& offenseClass,
                         QStringList& messages);

// The rules of each pass. Each reads the offense (or item) and the lines
// the report has, and returns what it adds to the report.
// Pass 1: an offense reported in the period (not unfounded).
TOffenseTally CountReportedOffense(const TOffenseRecord& record, const TOffenseClass& offenseClass,
                                   const TOffenseReport& report);
// Pass 2: an offense cleared in the period (not unfounded).
TOffenseTally CountClearedOffense(const TOffenseRecord& record, const TOffenseClass& offenseClass,
                                  const TOffenseReport& report);
// Whether the recovered items of an offense of this class count (passes 3a
// and 3b): not attempted and its code in 100-799, 1000-1099 or 1700.
bool CountsRecoveries(const TOffenseClass& offenseClass);
// Passes 3a and 3b: a recovered item of such an offense.
TOffenseTally CountRecoveredProperty(const TOffenseProperty& item, const TOffenseReport& report);
TOffenseTally CountRecoveredVehicle(const TOffenseVehicle& item, const TOffenseReport& report);

// Sets the total lines of Report to the sums of their counted lines.
// Returns the message of each total that does not fit its 32-bit columns
// (that total is left as it was).
QStringList CalculateTotals(TOffenseReport& report);
