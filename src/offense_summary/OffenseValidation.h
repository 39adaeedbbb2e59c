// The description rules of the offense validation listing: which category
// an offense falls in, how it is described for that category, and the
// listing entry of an offense reported or cleared in the period.
//
// The rules reuse the classification and counting rules (ClassifyOffense,
// CountVictims, RobberyLocationCode, WeaponColumn, StolenValue,
// DomesticRelations, DamagedValue) and return the problems they find.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

struct TOffenseRecord;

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

// The description rules of the listing.
class TOffenseDescriber {
public:
    // OffenseDescriptions (the configured description of each offense
    // line, by Offense_Type) must outlive the describer.
    explicit TOffenseDescriber(const QHash<int, QString>& offenseDescriptions);

    // The entry of an offense reported in the period for the listing of
    // Category; none when it is not listed. Problems found are appended to
    // Messages (without the offense number). REQUIRES: not unfounded.
    std::optional<TValidationEntry> ReportedEntry(const TOffenseRecord& record,
                                                  const QString& category,
                                                  QStringList& messages) const;
    // The entry of an offense cleared in the period; only the clearance's
    // own problems are appended to Messages, not those met while the
    // offense is described. REQUIRES: not unfounded.
    std::optional<TValidationEntry> ClearedEntry(const TOffenseRecord& record,
                                                 const QString& category,
                                                 QStringList& messages) const;

private:
    const QHash<int, QString>& FOffenseDescriptions;
};
