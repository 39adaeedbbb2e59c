// Domestic-violence relationships of an offense's victims, and the victims
// behind a domestic-violence arrest.
#include "offense_summary/OffenseCountingSteps.h"
#include "offense_summary/OffenseRules.h"

using OffenseRules::InRange;

namespace {

// The relationship column of a victim's relationship to the offender.
std::optional<EOffenseColumn> RelationshipColumn(int relation) {
    // Unlisted relations give no column, and DomesticRelations then skips that victim without a
    // message.
    switch (relation) {
        case 1:
        case 2:
        case 1001:
        case 1002:
        case 1003:
        case 1004:
        case 1005:
        case 1006:
            return EOffenseColumn::DV_Spouse;
        case 3:
        case 12:
        case 1020:
        case 1037:
        case 1042:
            return EOffenseColumn::DV_Cohabitant;
        case 4:
        case 7:
        case 1007:
        case 1008:
        case 1013:
        case 1014:
            return EOffenseColumn::DV_Parent;
        case 5:
        case 1009:
        case 1010:
            return EOffenseColumn::DV_Sibling;
        case 6:
        case 8:
        case 1011:
        case 1012:
        case 1015:
        case 1016:
            return EOffenseColumn::DV_Child;
        case 9:
        case 10:
        case 1017:
        case 1018:
            return EOffenseColumn::DV_Other_Family;
        case 11:
        case 1019:
        case 1049:
            return EOffenseColumn::DV_Other;
        default:
            return std::nullopt;
    }
}

// Relationships that make an arrest a domestic-violence arrest (1049 counts
// as DV_Other but is not one of them).
bool IsDomesticRelationForArrest(int relation) {
    // Every relation accepted here is mapped by RelationshipColumn, and every mapped relation
    // except 1049 is accepted.
    return InRange(relation, 1, 12) || InRange(relation, 1001, 1020) || relation == 1037 ||
           relation == 1042;
}

}  // namespace

// An unreadable relationship gives a message and an unmapped number is skipped silently, so the
// result can be empty even when victims exist; persons who are not victims are ignored.
std::vector<EOffenseColumn> DomesticRelations(const TOffenseRecord& record, QStringList& messages) {
    std::vector<EOffenseColumn> columns;
    bool victimSeen = false;
    for (const TOffensePerson& person : record.Persons) {
        if (!person.IsVictim()) continue;
        victimSeen = true;
        std::optional<EOffenseColumn> column;
        if (const std::optional<int> relation = ParseCodeNumber(person.VicRelToOff)) {
            column = RelationshipColumn(*relation);
        } else {
            messages << QStringLiteral("Cannot determine Victim/Offender Relationship");
        }
        // Only victims with a column enter the result, in the persons' order.
        if (column) columns.push_back(*column);
    }
    if (!victimSeen) messages << QStringLiteral("DV - No victim found");
    return columns;
}

void CountDomesticViolence(TOffenseInWork& offense, int code) {
    // Each mapped victim adds 1 to its column and 1 to DV_Offenses: a spouse and a child victim
    // give DV_Spouse +1, DV_Child +1 and DV_Offenses +2.
    for (const EOffenseColumn column : DomesticRelations(offense.Record, offense.Tally.Messages)) {
        offense.Tally.Add(code, column, 1);
        offense.Tally.Add(code, EOffenseColumn::DV_Offenses, 1);
    }
}

// Counts the victims whose relationship makes the arrest domestic; CountClearance adds this count
// to DV_Arrests.
int CountDomesticVictims(const TOffenseRecord& record, const TOffenseClass& offenseClass,
                         QStringList& messages) {
    int count = 0;
    bool otherVictimSeen = false;
    for (const TOffensePerson& person : record.Persons) {
        if (!person.IsVictim()) continue;
        // A relationship that is no number is not a domestic one.
        const std::optional<int> relation = ParseCodeNumber(person.VicRelToOff);
        // Example: relation 1049 maps to DV_Other for the relationship columns, yet here it makes
        // the victim non-domestic.
        const bool domestic = relation && IsDomesticRelationForArrest(*relation);
        if (domestic) {
            ++count;
            continue;
        }
        // Each non-domestic victim of a person crime gives its own message, so two such victims
        // give it twice.
        otherVictimSeen = true;
        if (offenseClass.PersonCrime)
            messages << QStringLiteral("Person Crime - Relationship is not DV type");
    }
    // This message needs an offense with no victims at all; victims who are all non-domestic give
    // count 0 without it.
    if (count == 0 && !otherVictimSeen) {
        messages << QStringLiteral("Person Crime - No victims for Primary Offense");
    }
    return count;
}
