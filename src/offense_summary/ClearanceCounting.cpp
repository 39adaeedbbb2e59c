// Counting of the clearances of offenses cleared in the period.
#include "offense_summary/OffenseCountingSteps.h"
#include "offense_summary/OffenseRules.h"

using OffenseRules::InRange;

// N clearances go to the arrest or exception column and again to the adult or juvenile column of
// line Code.
void CountClearance(TOffenseInWork& offense, int code) {
    const TOffenseRecord& r = offense.Record;
    if (!r.LCleared) return;
    // A vehicle line counts once per vehicle.
    const int n = InRange(code, 700, 799)
                      ? 1
                      : offense.WholeNumber(r.NumOfClearances, "Offense", "NumOfClearances");
    // A line the report lacks counts nothing and raises no message.
    if (!offense.Report.Offenses.Contains(code)) return;
    TOffenseTally& tally = offense.Tally;
    switch (ClearanceKindOf(r.ClearanceType)) {
        case EClearanceKind::Unreadable:
            offense.Message(QStringLiteral("Cannot determine Clearance Type"));
            break;
        case EClearanceKind::Arrest:
            tally.Add(code, EOffenseColumn::Clear_by_Arrests, n);
            if (offense.Class.DomesticViolence) {
                // The DV arrest column gets the number of domestic victims, not N.
                tally.Add(code, EOffenseColumn::DV_Arrests, CountDomesticVictims(r, offense.Class, tally.Messages));
            }
            break;
        case EClearanceKind::Exceptional:
            tally.Add(code, EOffenseColumn::Clear_by_Exception, n);
            break;
        case EClearanceKind::Unfounded:
        case EClearanceKind::Other:
            offense.Message(QStringLiteral("Clearance not Arrest or Exceptional"));
            break;
    }
    // Adult or juvenile is counted whatever the clearance kind, even when the kind gave only a
    // message.
    if (r.ClearAJ == u"A") {
        tally.Add(code, EOffenseColumn::Clear_for_Adult, n);
    } else if (r.ClearAJ == u"J") {
        tally.Add(code, EOffenseColumn::Clear_for_Juvenile, n);
    } else {
        offense.Message(QStringLiteral("Clearance not marked Adult or Juvenile"));
    }
}

void CountBurglaryClearance(TOffenseInWork& offense) {
    // Each line the burglary walker yields gets its own CountClearance, with N read anew each
    // time.
    CountBurglaryLines(offense, QStringLiteral("Burglary Clearance - "),
                       [&offense](int line) { CountClearance(offense, line); });
}

void CountLarcenyValueClearance(TOffenseInWork& offense) {
    // The larceny value line is cleared the same way, through CountClearance.
    CountLarcenyValueLines(offense, [&offense](int line) { CountClearance(offense, line); });
}
