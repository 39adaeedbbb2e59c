// Counting of arsons by the kind of property burned, and of their clearances.
#include "offense_summary/OffenseCounter.h"
#include "offense_summary/OffenseRules.h"

using OffenseRules::InRange;

namespace {

// The arson line of a location type, or 0.
int ArsonLine(int type) {
    switch (type) {
        case 26001: case 26006: case 26007: case 26009: case 26010: case 26012:
            return 100;
        case 26002: case 26003: case 26004: case 26005: case 26008:
            return 200;
        case 4029:
            return 300;
        case 4025:
            return 400;
        case 4008: case 4011: case 4026: case 4027:
            return 500;
        case 4007: case 4010: case 4019: case 4023: case 4024:
            return 600;
        case 4014: case 4028:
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

qint64 DamagedValue(const TOffenseRecord& record, QStringList& messages) {
    qint64 sum = 0;
    for (const TOffenseProperty& item : record.Property)
        if (item.IsDamaged())
            sum += ItemDollars(item.Value, EMoney::Amount, "OFF_Prp", "Value", item.UniqueKey, messages);
    for (const TOffenseVehicle& vehicle : record.Vehicles) {
        if (vehicle.IsDamaged())
            sum += ItemDollars(vehicle.Value, EMoney::WholeDollars, "OFF_Veh", "Value", vehicle.UniqueKey, messages);
    }
    if (sum == 0) {
        messages << QStringLiteral("Arson - No Damaged Property Value");
        return 0;
    }
    return sum;
}

int TOffenseCounter::ArsonLocationCode() {
    QStringList messages;
    const int line = ::ArsonLocationCode(*FRecord, messages);
    LogAll(messages);
    return line;
}

qint64 TOffenseCounter::DamagedValue() {
    QStringList messages;
    const qint64 value = ::DamagedValue(*FRecord, messages);
    LogAll(messages);
    return value;
}

void TOffenseCounter::CountArson(int status) {
    const int code = ArsonLocationCode();
    if (code == 0) return;
    std::optional<EArsonColumn> column;
    const std::optional<int> structure = ParseCodeNumber(FRecord->LocationStatus);
    if (!structure) {
        LogError(QStringLiteral("Cannot determine Arson Location Status"));
    } else if (*structure == 7001) {
        column = EArsonColumn::Total_Inhabited;
    } else if (*structure == 7002) {
        column = EArsonColumn::Total_Abandoned;
    } else {
        LogError(QStringLiteral("Arson Location Status not Inhabited or Abandoned"));
    }
    if (!column) return;
    TArsonLine* line = FReport.Arsons.Find(code);
    if (!line) return;
    (*line)[*column] += FClass.Arsons;
    if (status == 1) (*line)[EArsonColumn::Attempted] += FClass.Arsons;
    const qint64 damage = DamagedValue();
    if (damage > 0) (*line)[EArsonColumn::Total_Dollar_Loss] += damage;
}

void TOffenseCounter::CountArsonClearance() {
    if (!FRecord->LCleared) return;
    const int code = ArsonLocationCode();
    if (code == 0) return;
    TArsonLine* line = FReport.Arsons.Find(code);
    if (!line) {
        LogError(QStringLiteral("Unknown Arson table error, please retry report"));
        return;
    }
    if (FRecord->ClearAJ == u"A") {
        (*line)[EArsonColumn::Adult_Cleared] += FClass.Arsons;
    } else if (FRecord->ClearAJ == u"J") {
        (*line)[EArsonColumn::Juvenile_Cleared] += FClass.Arsons;
    } else {
        LogError(QStringLiteral("Arson Clearance not marked Adult or Juvenile"));
    }
}
