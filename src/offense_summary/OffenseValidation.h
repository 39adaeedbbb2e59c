// The description rules of the offense validation listing: which category
// an offense falls in, how it is described for that category, and the
// listing entry of an offense reported or cleared in the period.
//
// The rules read the offense a TOffenseCounter holds and reuse its
// classification and counting rules (ClassifyOffense, CountVictims,
// RobberyLocationCode, WeaponColumn, StolenValue, CountDomesticViolence in
// listing mode, DamagedValue); their problems become messages of the
// counter's report while its error log is on.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class TOffenseCounter;

namespace OffenseValidation {

// The category that lists every offense by the category of its code.
inline const QString kAllCategories = QStringLiteral("All Categories");

// Every category a listing can be run for, in menu order.
const QStringList& Categories();
bool IsCategory(const QString& category);

// The category of a classified offense code ("All Categories" when the code
// belongs to none).
QString CategoryOfCode(int code);

// The place of a robbery line (310 .. 370), or "Error Cannot Determine".
QString RobberyPlace(int line);

}  // namespace OffenseValidation

// One row of the listing (UCRVal). Entries of reported offenses carry
// Value and Weapon; entries of cleared ones ClearDate, AJ and Clearance.
struct TValidationEntry {
    QString OffNo;
    std::optional<qint64> Value;
    QString Description;
    QString Weapon;  // empty: none
    QDate DateRep;
    QDate ClearDate;    // invalid: not a clearance entry
    QString AJ;         // empty: not a clearance entry
    QString Clearance;  // empty: not a clearance entry
    qint64 Count = 0;
};

// The description rules over the offense Counter holds.
class TOffenseDescriber {
public:
    // Counter and OffenseDescriptions (the configured description of each
    // offense line, by Offense_Type) must outlive the describer.
    TOffenseDescriber(TOffenseCounter& counter, const QHash<int, QString>& offenseDescriptions);

    // "Forced", "Not-Forced" or "Attempted Only", then ", To Residence" or
    // ",Non-Residence", then ",Daylight", ",Night" or ",Unknown Lighting";
    // each missing fact is left out with its message.
    QString DescribeBurglary();
    // The stolen motor vehicles by type ("1Other Agency Rec, 2Automobile(s)");
    // Count: the vehicles of the agency's own, by type.
    QString DescribeVehicles(qint64& count);
    // Classifies the offense with the error log off and describes it for
    // Category; an "All Categories" Category comes back as the category of
    // the offense's code. Empty: the offense is not listed under Category.
    QString DescribeOffense(QString& category, qint64& count);

    // The entry of an offense reported in the period for the listing of
    // Category; none when it is not listed. REQUIRES: not unfounded.
    std::optional<TValidationEntry> ReportedEntry(const QString& category);
    // The entry of an offense cleared in the period; nothing is logged
    // while the offense is described. REQUIRES: not unfounded.
    std::optional<TValidationEntry> ClearedEntry(const QString& category);

private:
    // The description of a classified offense of Code for Category.
    QString Describe(const QString& category, int code, qint64& count);
    // Listing-mode relationships for a domestic-violence category; empty
    // (with its message) when no victim has a mapped relationship.
    QString DomesticRelationships(qint64& count);
    QString DescribeArson();

    TOffenseCounter& FCounter;
    const QHash<int, QString>& FOffenseDescriptions;
};
