// Counting of arsons by the kind of property burned, and of their clearances.
#include "offense_summary/OffenseCountingSteps.h"
#include "offense_summary/OffenseRules.h"

using OffenseRules::InRange;

namespace {

// The arson line of a location type, or 0.
int ArsonLine(int type) {
    // Explicit cases are tried before the ranges below, so 28010 gives 900 although it sits
    // between the two 28000 ranges that give 1000, and 4007 and 4010 give 600 though they
    // neighbour the 500 ranges.
    switch (type) {
        case 26001:
        case 26006:
        case 26007:
        case 26009:
        case 26010:
        case 26012:
            return 100;
        case 26002:
        case 26003:
        case 26004:
        case 26005:
        case 26008:
            return 200;
        case 4029:
            return 300;
        case 4025:
            return 400;
        case 4008:
        case 4011:
        case 4026:
        case 4027:
            return 500;
        case 4007:
        case 4010:
        case 4019:
        case 4023:
        case 4024:
            return 600;
        case 4014:
        case 4028:
            return 700;
        case 28010:
            return 900;
        case 26013:
            return 1000;
        default:
            break;
    }
    if (InRange(type, 4001, 4006) || InRange(type, 4015, 4018)) return 500;
    if (InRange(type, 27001, 27004)) return 800;
    if (InRange(type, 28001, 28009) || InRange(type, 28011, 28013)) return 1000;
    return 0;
}

}  // namespace

// Two messages separate an unreadable location type from a readable one with no arson line; both
// give 0, which CountArson and CountArsonClearance take as nothing to count.
int ArsonLocationCode(const TOffenseRecord& record, QStringList& messages) {
    const std::optional<int> type = ParseCodeNumber(record.LocationType);
    if (!type) {
        messages << QStringLiteral("Cannot determine Arson Location Type");
        return 0;
    }
    const int line = ArsonLine(*type);
    if (line == 0) messages << QStringLiteral("Arson Location Type Not Valid");
    return line;
}

// Property values are read as amounts and rounded, vehicle values as whole dollars; an unreadable
// item adds 0 through ItemDollars, with its own message.
qint64 DamagedValue(const TOffenseRecord& record, QStringList& messages) {
    qint64 sum = 0;
    for (const TOffenseProperty& item : record.Property)
        if (item.IsDamaged())
            sum += ItemDollars(item.Value, EMoney::Amount, "OFF_Prp", "Value", item.UniqueKey,
                               messages);
    for (const TOffenseVehicle& vehicle : record.Vehicles) {
        if (vehicle.IsDamaged())
            sum += ItemDollars(vehicle.Value, EMoney::WholeDollars, "OFF_Veh", "Value",
                               vehicle.UniqueKey, messages);
    }
    // A zero sum, even one where every damaged value was unreadable, gives this message; any
    // nonzero sum is returned, and CountArson adds only a positive one.
    if (sum == 0) {
        messages << QStringLiteral("Arson - No Damaged Property Value");
        return 0;
    }
    return sum;
}

void CountArson(TOffenseInWork& offense) {
    const TOffenseRecord& r = offense.Record;
    QStringList& messages = offense.Tally.Messages;
    const int code = ArsonLocationCode(r, messages);
    // With no location line the status is not even read.
    if (code == 0) return;
    std::optional<EArsonColumn> column;
    const std::optional<int> structure = ParseCodeNumber(r.LocationStatus);
    if (!structure) {
        offense.Message(QStringLiteral("Cannot determine Arson Location Status"));
    } else if (*structure == 7001) {
        column = EArsonColumn::Total_Inhabited;
    } else if (*structure == 7002) {
        column = EArsonColumn::Total_Abandoned;
    } else {
        offense.Message(QStringLiteral("Arson Location Status not Inhabited or Abandoned"));
    }
    // Without a structure column, or when the report has no line for this code, nothing is
    // counted, not even damage, and no message is raised here.
    if (!column || !offense.Report.Arsons.Contains(code)) return;
    const qint64 arsons = offense.Class.Arsons;
    offense.Tally.Add(code, *column, arsons);
    // An attempted arson (status 1) is counted twice: in its structure column and again in
    // Attempted.
    if (offense.Class.ArsonStatus == 1) offense.Tally.Add(code, EArsonColumn::Attempted, arsons);
    // Damage is read only after the arsons are counted, so its message arises only for counted
    // offenses.
    const qint64 damage = DamagedValue(r, messages);
    if (damage > 0) offense.Tally.Add(code, EArsonColumn::Total_Dollar_Loss, damage);
}

void CountArsonClearance(TOffenseInWork& offense) {
    const TOffenseRecord& r = offense.Record;
    // The location status is not checked here, so a clearance needs only the arson line.
    if (!r.LCleared) return;
    const int code = ArsonLocationCode(r, offense.Tally.Messages);
    if (code == 0) return;
    // CountArson skips a missing line silently, but a cleared arson whose line is absent gives a
    // message.
    if (!offense.Report.Arsons.Contains(code)) {
        offense.Message(QStringLiteral("Unknown Arson table error, please retry report"));
        return;
    }
    const qint64 arsons = offense.Class.Arsons;
    if (r.ClearAJ == u"A") {
        offense.Tally.Add(code, EArsonColumn::Adult_Cleared, arsons);
    } else if (r.ClearAJ == u"J") {
        offense.Tally.Add(code, EArsonColumn::Juvenile_Cleared, arsons);
    } else {
        offense.Message(QStringLiteral("Arson Clearance not marked Adult or Juvenile"));
    }
}
