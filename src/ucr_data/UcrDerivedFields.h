// Derived (calculated) fields of the UCR store: the FDLE line numbers of
// report lines, the period letter and year of a report, the arrest totals
// and the display texts of the header. Pure functions; thread-safe.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "data_access/QmErrors.h"

// Raised when an arrest total does not fit a signed 32-bit integer.
class EUcrIntegerOverflow : public EQmError {
public:
    using EQmError::EQmError;
};

// "S" when DateTo lies in January to June, "A" for July to December;
// empty for an invalid date.
QString ReportingPeriod(const QDate& dateTo);
// The four-digit year of DateTo; 0 for an invalid date.
int ReportingYear(const QDate& dateTo);

// Offense line of an offense code; 0 when the code has none.
int UCROffenseType(int offenseType);
// Domestic-violence line of an offense code; empty when it has none.
std::optional<int> DV_OffenseType(int offenseType);
// Arson line of a location code; empty when it has none.
std::optional<int> UCRLocationType(int locationType);
// Arrest line of an arrest code; empty when it has none.
std::optional<int> UCRArrestType(int arrestType);

struct TUcrArrestTotals {
    int TotalJuv = 0;
    int TotalAdult = 0;
    int TotalArr = 0;
};
// TotalJuv = juvenile male + female, TotalAdult = adult male + female,
// TotalArr = both. Throws EUcrIntegerOverflow when a sum leaves the signed
// 32-bit range.
TUcrArrestTotals ArrestTotals(int juvenileMale, int juvenileFemale, int adultMale, int adultFemale);

// The header's Agency as displayed: "ALL" for the empty abbreviation.
QString AgencyDisplayText(const QString& agency);

// The number with every "-", "(" and ")" removed; other characters,
// spaces included, stay. The result is not cut.
QString StripPhoneNumber(const QString& phoneNumber);

// The geography suffix of a report kind text: "   County: " and the county,
// then "  " PrimaryName ": " and the area, then "  " SubName ": " and the
// sub-area; each part only when its choice is not empty.
QString ReportTypeSuffix(const QString& county, const QString& primaryName,
                         const QString& primaryArea, const QString& subName,
                         const QString& subArea);

// Text cut to at most Size characters (Size < 0: unchanged).
QString CutToSize(const QString& text, int size);
