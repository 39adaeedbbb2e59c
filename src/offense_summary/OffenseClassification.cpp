// Classification of an offense by its charges, and the dispatch of the
// classified offense to the counting rules of each pass.
#include <cmath>
#include <limits>

#include "offense_summary/OffenseCountingSteps.h"
#include "offense_summary/OffenseRules.h"

using OffenseRules::InRange;
using OffenseRules::kNoCode;

namespace {

// UCR types of the crimes against persons.
bool IsPersonCrimeType(int ucrType) {
    // The UCR types that set PersonCrime when their charge becomes the most serious one.
    switch (ucrType) {
        case 570:
        case 571:
        case 572:
        case 573:
        case 574:
        case 577:
        case 590:
        case 602:
            return true;
        default:
            return false;
    }
}

// Matches by the first seven characters, so longer statute numbers under this one match too; a
// shorter string never does.
bool IsStalkingStatute(const QString& fsn) { return fsn.left(7) == u"784.048"; }

}  // namespace

bool IsAttempted(const QString& goc) {
    // An empty code, as for a class with no counted charge, is not attempted.
    if (goc.isEmpty()) return false;
    const QChar c = goc.front();
    return c == u'A' || c == u'L' || c == u'M' || c == u'Q';
}

bool FitsReportAmount(double x) {
    return std::isfinite(x) && std::fabs(x) <= static_cast<double>(kMaxReportAmount);
}

// Examples: 0.4 gives 1; 2.5 gives tenThousandths 25000, whole 2, rest 5000 and stays 2 since 2 is
// even; 3.5 gives 4; -3.5 gives whole -3, rest -5000 and becomes -4; -0.4 gives 0.
qint64 RoundValue(double x) {
    // Outside this range x * 10000 could overflow the rounding below.
    if (!FitsReportAmount(x)) return 0;
    // Only positive fractions are raised to 1, so a few cents still count as a dollar instead of
    // vanishing.
    if (x > 0 && x < 1) return 1;
    const qint64 tenThousandths = std::llround(x * 10000.0);
    // Integer division truncates toward zero, so rest carries the sign of x, and the two tests
    // below handle positive and negative halves apart.
    qint64 whole = tenThousandths / 10000;
    const qint64 rest = tenThousandths % 10000;
    const bool odd = whole % 2 != 0;
    if (rest > 5000 || (rest == 5000 && odd)) ++whole;
    if (rest < -5000 || (rest == -5000 && odd)) --whole;
    return whole;
}

int SourceWholeNumber(const QVariant& value, const char* table, const char* column,
                      QStringList& messages) {
    // Only values that parse and fit an int are taken; anything else gives a message and 0, the
    // same 0 a real zero gives.
    const std::optional<qint64> number = ParseWholeNumber(value);
    if (number && *number >= std::numeric_limits<int>::min() &&
        *number <= std::numeric_limits<int>::max())
        return static_cast<int>(*number);
    messages << QStringLiteral(
                    "%1.%2 '%3' is not a whole number the report can count; read as missing.")
                    .arg(QLatin1String(table), QLatin1String(column), value.toString());
    return 0;
}

qint64 ItemDollars(const QVariant& value, EMoney kind, const char* table, const char* column,
                   const QString& itemKey, QStringList& messages) {
    // Shown is the value as written when it is no number, else the number.
    const auto leftOut = [&](const QString& shown, const char* what) {
        messages << QStringLiteral("%1.%2 %3 of item %4 %5; the item is left out of the totals.")
                        .arg(QLatin1String(table), QLatin1String(column), shown, itemKey,
                             QLatin1String(what));
        return 0;
    };
    // Unparsed values are shown quoted as written; a parsed number out of range is shown as the
    // number, with 15 significant digits for amounts.
    const QString asWritten = u'\'' + value.toString() + u'\'';
    if (kind == EMoney::WholeDollars) {
        const std::optional<qint64> dollars = ParseWholeNumber(value);
        if (!dollars) return leftOut(asWritten, "is not a whole number of dollars");
        // Whole dollars skip RoundValue but meet the same range limit as amounts.
        if (*dollars > kMaxReportAmount || *dollars < -kMaxReportAmount)
            return leftOut(QString::number(*dollars), "is beyond what the report can hold");
        return *dollars;
    }
    const std::optional<double> amount = ParseAmount(value);
    if (!amount) return leftOut(asWritten, "is not an amount");
    if (!FitsReportAmount(*amount))
        return leftOut(QString::number(*amount, 'g', 15), "is beyond what the report can hold");
    return RoundValue(*amount);
}

bool HasAutoParts(const TOffenseRecord& record) {
    // Property must be both stolen and an auto part, while any vehicle with a truck part code
    // counts whether stolen or not.
    for (const TOffenseProperty& p : record.Property)
        if (p.IsStolen() && p.AutoPart) return true;
    for (const TOffenseVehicle& v : record.Vehicles)
        if (v.IsTruckPartCode()) return true;
    return false;
}

bool HasBicycles(const TOffenseRecord& record) {
    for (const TOffenseProperty& p : record.Property)
        if (p.IsStolen() && p.Bicycle) return true;
    return false;
}

TOffenseClass ClassifyOffense(const TOffenseRecord& record, QStringList& messages) {
    TOffenseClass result;
    // No charges give the default class, Code kNoCode, without the no-code message below.
    if (record.Charges.empty()) return result;

    int& best = result.Code;
    for (const TOffenseCharge& charge : record.Charges) {
        const QString& goc = charge.GOC;
        // Set before the skip below, so the last charge decides HateCrime even when it is not
        // countable.
        result.HateCrime = charge.HC;
        const int ucrType = SourceWholeNumber(charge.UCRType, "OFF_AFSS", "UCRType", messages);
        const int hierarchy =
            SourceWholeNumber(charge.Hiearchy, "CfgUcrNibrsChoices", "Hiearchy", messages);
        if (ucrType == 0 || hierarchy == 0) continue;

        // The lowest code wins; some hierarchies move to another code by the charge's attempt
        // flag, its statute or the offense's property.
        int code = hierarchy;
        switch (hierarchy) {
            case 110:
                if (IsAttempted(goc)) code = 400;
                break;
            case 210:
                if (IsAttempted(goc)) code = 211;
                break;
            case 400:
                if (IsStalkingStatute(charge.FSN)) code = 410;
                break;
            case 690:
                if (HasAutoParts(record)) {
                    // Auto parts win over bicycles when both are present.
                    code = 650;
                } else if (HasBicycles(record)) {
                    code = 660;
                }
                break;
            case 900:
                result.ArsonStatus = IsAttempted(goc) ? 1 : 2;
                result.Arsons += SourceWholeNumber(charge.Counts, "OFF_AFSS", "counts", messages);
                // An arson charge fills the arson fields but never becomes the best code; while no
                // other charge has counted, kNoCode still passes the <= test below and sets
                // DomesticViolence.
                code = kNoCode;
                break;
            case 1000:
                if (IsStalkingStatute(charge.FSN)) code = 1001;
                break;
            default:
                break;
        }
        // Strict less keeps the general offense code and PersonCrime of the first charge of the
        // lowest code. Example: hierarchy 210 with an attempt code, then 120, gives best 211 and
        // then 120.
        if (code < best) {
            best = code;
            result.GeneralOffenseCode = goc;
            result.DomesticViolence = false;
            result.PersonCrime = IsPersonCrimeType(ucrType);
        }
        // Taken from every charge equal to the best, so the last such charge decides
        // DomesticViolence.
        if (code <= best) result.DomesticViolence = charge.DV;
    }
    // Charges that were all skipped, with no arson among them, give this message.
    if (best == kNoCode && result.ArsonStatus == 0) {
        messages << QStringLiteral("No UCR Codes given for Offense: [") + record.OffDesc + u']';
    }
    return result;
}

TOffenseTally CountReportedOffense(const TOffenseRecord& record, const TOffenseClass& offenseClass,
                                   const TOffenseReport& report) {
    TOffenseTally tally;
    TOffenseInWork offense{record, offenseClass, report, tally};
    const int code = offenseClass.Code;
    // These lines count once per victim; robbery, larceny and vehicle lines count once.
    if (InRange(code, 100, 299) || InRange(code, 400, 499) || code == 1000) {
        const int victims = CountVictims(record, tally.Messages);
        CountOffenseLine(offense, code, victims);
    } else if (InRange(code, 300, 399)) {
        // Robbery counts on the line of its location, not on its own code.
        CountOffenseLine(offense, RobberyLocationCode(record, tally.Messages), 1);
    } else if (InRange(code, 500, 599)) {
        CountBurglary(offense);
    } else if (InRange(code, 600, 699)) {
        CountOffenseLine(offense, code, 1);
        CountLarcenyValue(offense);
    } else if (InRange(code, 700, 799)) {
        CountVehicleTheft(offense, false);
    } else if (code == 1001 || code == 1700) {
        if (offenseClass.DomesticViolence) {
            const int victims = CountVictims(record, tally.Messages);
            CountOffenseLine(offense, code, victims);
        } else {
            offense.Message(QStringLiteral("Threat/Intimidation or Simple Stalking Must be DV"));
        }
    }

    // Arson is counted apart from the code dispatch, so an offense whose only charges are arson,
    // with Code kNoCode, still reaches CountArson.
    if (offenseClass.ArsonStatus != 0) CountArson(offense);
    if (offenseClass.HateCrime) offense.Message(QStringLiteral("Is Hate Crime Related"));
    // Stolen property is counted for 100-399 and 500-799, leaving out 400-499 and the 1000s.
    if (InRange(code, 100, 399) || InRange(code, 500, 799)) CountStolenProperty(offense);
    return tally;
}

TOffenseTally CountClearedOffense(const TOffenseRecord& record, const TOffenseClass& offenseClass,
                                  const TOffenseReport& report) {
    TOffenseTally tally;
    TOffenseInWork offense{record, offenseClass, report, tally};
    const int code = offenseClass.Code;
    // Whole ranges are taken here, so 1001 or 1700 is cleared without the DV condition of pass 1.
    if (InRange(code, 100, 299) || InRange(code, 400, 499) || InRange(code, 1000, 1099) ||
        InRange(code, 1700, 1799)) {
        CountClearance(offense, code);
    } else if (InRange(code, 300, 399)) {
        CountClearance(offense, RobberyLocationCode(record, tally.Messages));
    } else if (InRange(code, 500, 599)) {
        CountBurglaryClearance(offense);
    } else if (InRange(code, 600, 699)) {
        CountClearance(offense, code);
        CountLarcenyValueClearance(offense);
    } else if (InRange(code, 700, 799)) {
        CountVehicleTheft(offense, true);
    }

    // As in pass 1, a cleared arson is counted apart from the code.
    if (offenseClass.ArsonStatus != 0) CountArsonClearance(offense);
    return tally;
}

bool CountsRecoveries(const TOffenseClass& offenseClass) {
    const int code = offenseClass.Code;
    // An arson-only class has an empty general offense code and Code kNoCode, so it is not
    // attempted but falls in no range and gives false.
    return !offenseClass.Attempted() &&
           (InRange(code, 100, 799) || InRange(code, 1000, 1099) || code == 1700);
}
