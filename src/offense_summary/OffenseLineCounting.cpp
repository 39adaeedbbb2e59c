// Counting of reported offenses on the offense lines: the line itself with
// its weapon and stolen value, robbery by place, burglary by entry, place
// and lighting, larceny by value and motor vehicle theft by vehicle type.
#include "offense_summary/OffenseCounter.h"
#include "offense_summary/OffenseRules.h"

using OffenseRules::InRange;
using OffenseRules::kNoCode;

namespace {

// The theft line of a vehicle's UCR vehicle type (reporting code), or 0.
int VehicleTheftLine(int reportingCode) {
    return InRange(reportingCode, 5, 8) ? 710 + (reportingCode - 5) * 10 : 0;
}

}  // namespace

void TOffenseCounter::CountOffense(int code, int n) {
    TOffenseLine* line = FReport.Offenses.Find(code);
    if (!line) {
        LogError(QStringLiteral("Table UCROffense Index Error!"));
        return;
    }
    qint64 value = 0;
    if (InRange(code, 100, 399) || InRange(code, 500, 699)) {
        value = StolenValue(true, code);
    } else if (InRange(code, 700, 799)) {
        // The offense's other stolen property goes with its first vehicle;
        // each vehicle adds its own value.
        if (!FVehiclePropertyCounted) {
            value += StolenValue(false, code);
            FVehiclePropertyCounted = true;
        }
        if (!Attempted() && FVehicleInWork) {
            value += ItemDollars(FVehicleInWork->Value, EMoney::WholeDollars, "OFF_Veh", "Value",
                                 FVehicleInWork->UniqueKey);
        }
    }

    TOffenseLine& l = *line;
    l[EOffenseColumn::Total_No_Offenses] += n;
    const std::optional<EOffenseColumn> weapon = WeaponColumn();
    if (weapon) {
        l[*weapon] += n;
    } else if (InRange(code, 110, 299) || InRange(code, 400, 499)) {
        LogError(QStringLiteral("Offense Requires Weapon Selection"));
    }
    if (code == 1000 && weapon != EOffenseColumn::Hands) {
        LogError(QStringLiteral("Simple assault weapon must be hands"));
    }
    if (FClass.DomesticViolence) CountDomesticViolence(line, nullptr);
    l[EOffenseColumn::Total_Prop_Value] += value;
}

int CountVictims(const TOffenseRecord& record, QStringList& messages) {
    int victims = 0;
    for (const TOffensePerson& person : record.Persons)
        if (person.IsVictim()) ++victims;
    if (victims == 0) messages << QStringLiteral("Person Crime - No victims for Primary Offense");
    return victims;
}

std::optional<EOffenseColumn> WeaponColumn(const TOffenseRecord& record) {
    static constexpr EOffenseColumn columns[4] = {EOffenseColumn::Firearm, EOffenseColumn::Knife,
                                                  EOffenseColumn::OtherWeapon, EOffenseColumn::Hands};
    for (int i = 0; i < 4; ++i)
        if (record.Weapon[i]) return columns[i];
    return std::nullopt;
}

int RobberyLocationCode(const TOffenseRecord& record, QStringList& messages) {
    const std::optional<int> parsed = ParseCodeNumber(record.LocationType);
    if (!parsed) {
        messages << QStringLiteral("Error in determining Robbery Location");
        return kNoCode;
    }
    const int type = *parsed;
    if (InRange(type, 27000, 28999)) return 310;
    if (InRange(type, 26000, 26999)) return 350;
    switch (type) {
        case 4002: case 4003: case 4004: case 4006: case 4011: case 4017: case 4018:
            return 320;
        case 4005:
            return 330;
        case 4001:
            return 340;
        case 4008: case 4026:
            return 360;
        case 4007: case 4010: case 4014: case 4015: case 4023: case 4024: case 4025: case 4027:
        case 4028:
            return 370;
        default:
            messages << QStringLiteral("Robbery - Required Residence/Non-Residence not Selected");
            return kNoCode;
    }
}

void TOffenseCounter::LogAll(const QStringList& messages) {
    for (const QString& message : messages) LogError(message);
}

int TOffenseCounter::CountVictims() {
    QStringList messages;
    const int victims = ::CountVictims(*FRecord, messages);
    LogAll(messages);
    return victims;
}

std::optional<EOffenseColumn> TOffenseCounter::WeaponColumn() const { return ::WeaponColumn(*FRecord); }

int TOffenseCounter::RobberyLocationCode() {
    QStringList messages;
    const int code = ::RobberyLocationCode(*FRecord, messages);
    LogAll(messages);
    return code;
}

qint64 TOffenseCounter::StolenValue(bool includeAutos, int code) {
    return StolenItemsValue(includeAutos, true, code);
}

qint64 TOffenseCounter::StolenItemsValue(bool includeAutos, bool excludeAttempts, int code) {
    const bool none = excludeAttempts && Attempted();
    qint64 sum = 0;
    for (const TOffenseProperty& item : FRecord->Property) {
        if (item.IsStolen() && !none) sum += ItemDollars(item.Value, EMoney::Amount, "OFF_Prp", "Value", item.UniqueKey);
    }
    for (const TOffenseVehicle& vehicle : FRecord->Vehicles) {
        if (!FVehicleMsgShown && FVehicleMsgShownFor != FOffenseNo && InRange(code, 500, 599) &&
            vehicle.IsMotorVehicleCode()) {
            FVehicleMsgShown = true;
            FVehicleMsgShownFor = FOffenseNo;
            LogError(QStringLiteral("Stolen vehicle entered on burglary report"));
        }
        if (vehicle.IsStolen() && !none && (includeAutos || !vehicle.Automobile())) {
            sum += ItemDollars(vehicle.Value, EMoney::WholeDollars, "OFF_Veh", "Value", vehicle.UniqueKey);
        }
    }
    return sum;
}

void TOffenseCounter::CountBurglaryLines(const QString& prefix,
                                         const std::function<void(int)>& countLine) {
    const TOffenseRecord& r = *FRecord;
    const int entry = r.EntryM_04 ? 501 : r.EntryM_02 ? 502 : r.EntryM_01 ? 503 : 0;
    if (entry != 0) {
        countLine(entry);
    } else {
        LogError(prefix + QStringLiteral("Required Entry-Method not selected"));
    }
    const QString cannotDetermine = QStringLiteral("Cannot determine Residence Status or Lighting Conditions");
    const std::optional<int> category = ParseCodeNumber(r.LocationCategory);
    if (!category) {
        LogError(cannotDetermine);
        return;
    }
    const int place = *category == 3001 ? 511 : InRange(*category, 3002, 3004) ? 521 : 0;
    if (place == 0) {
        LogError(prefix + QStringLiteral("Required Residence/Non-Residence not selected"));
        return;
    }
    countLine(place);
    const std::optional<int> lighting = ParseCodeNumber(r.LightingCond);
    if (!lighting) {
        LogError(cannotDetermine);
        return;
    }
    const int offset = *lighting == 5004                  ? 1
                       : InRange(*lighting, 5001, 5003) ? 2
                       : *lighting == 5007                ? 3
                                                          : 0;
    if (offset != 0) {
        countLine(place + offset);
    } else {
        LogError(prefix + QStringLiteral("Required Lighting Condition not selected"));
    }
}

void TOffenseCounter::CountBurglary() {
    const int premises = SourceWholeNumber(FRecord->OC_NoPrim, "Offense", "OC_NoPrim");
    if (premises < 1) LogError(QStringLiteral("Burglary - Num Prem entered not completed"));
    CountBurglaryLines(QStringLiteral("Burglary - "),
                       [this, premises](int line) { CountOffense(line, premises); });
}

void TOffenseCounter::CountLarcenyValueLines(const std::function<void(int)>& countLine) {
    const qint64 value = StolenValue(true, -1);
    if (Attempted()) {
        countLine(693);
        if (StolenItemsValue(true, false, -1) > 0) {
            LogError(QStringLiteral("Larceny - Property Value listed on Attempted."));
        }
    } else if (value >= 200) {
        countLine(691);
    } else if (value > 50) {
        countLine(692);
    } else if (value >= 0) {
        countLine(693);
    }
    if (value == 0 && !Attempted()) LogError(QStringLiteral("Larceny - No Property Value"));
}

void TOffenseCounter::CountLarcenyValue() {
    CountLarcenyValueLines([this](int line) { CountOffense(line, 1); });
}

void TOffenseCounter::CountVehicleTheft(bool clearance) {
    if (FRecord->Vehicles.empty()) {
        LogError(QStringLiteral("Stolen Vehicle Report, No Vehicle Listed"));
        return;
    }
    for (const TOffenseVehicle& vehicle : FRecord->Vehicles) {
        FVehicleInWork = &vehicle;
        if (vehicle.IsStolenMotorVehicle() && vehicle.Automobile()) {
            const int line = VehicleTheftLine(vehicle.ReportingCode);
            if (line == 0) continue;
            if (clearance) {
                CountClearance(line);
            } else {
                CountOffense(line, 1);
            }
        } else if (vehicle.ReportingCode == 0) {
            LogError(QStringLiteral("Vehicle type not selected"));
        }
    }
    FVehicleInWork = nullptr;
}
