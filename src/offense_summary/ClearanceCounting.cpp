// Counting of the clearances of offenses cleared in the period.
#include "offense_summary/OffenseCounter.h"
#include "offense_summary/OffenseRules.h"

using OffenseRules::InRange;

void TOffenseCounter::CountClearance(int code) {
    const TOffenseRecord& r = *FRecord;
    if (!r.LCleared) return;
    // A vehicle line counts once per vehicle.
    const int n = InRange(code, 700, 799) ? 1 : SourceWholeNumber(r.NumOfClearances, "Offense", "NumOfClearances");
    TOffenseLine* line = FReport.Offenses.Find(code);
    if (!line) return;
    TOffenseLine& l = *line;
    if (const std::optional<int> type = ParseCodeNumber(r.ClearanceType); !type) {
        LogError(QStringLiteral("Cannot determine Clearance Type"));
    } else {
        switch (*type) {
            case 9001:
                l[EOffenseColumn::Clear_by_Arrests] += n;
                if (FClass.DomesticViolence) l[EOffenseColumn::DV_Arrests] += CountDomesticVictims();
                break;
            case 9003:
            case 9004:
                l[EOffenseColumn::Clear_by_Exception] += n;
                break;
            default:
                LogError(QStringLiteral("Clearance not Arrest or Exceptional"));
                break;
        }
    }
    if (r.ClearAJ == u"A") {
        l[EOffenseColumn::Clear_for_Adult] += n;
    } else if (r.ClearAJ == u"J") {
        l[EOffenseColumn::Clear_for_Juvenile] += n;
    } else {
        LogError(QStringLiteral("Clearance not marked Adult or Juvenile"));
    }
}

void TOffenseCounter::CountBurglaryClearance() {
    CountBurglaryLines(QStringLiteral("Burglary Clearance - "),
                       [this](int line) { CountClearance(line); });
}

void TOffenseCounter::CountLarcenyValueClearance() {
    CountLarcenyValueLines([this](int line) { CountClearance(line); });
}
