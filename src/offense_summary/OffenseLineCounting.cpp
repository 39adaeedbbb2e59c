// Counting of reported offenses on the offense lines: the line itself with
// its weapon and stolen value, robbery by place, burglary by entry, place
// and lighting, larceny by value and motor vehicle theft by vehicle type.
#include "offense_summary/OffenseCountingSteps.h"
#include "offense_summary/OffenseRules.h"

using OffenseRules::InRange;
using OffenseRules::kNoCode;

namespace {

// The theft line of a vehicle's UCR vehicle type (reporting code), or 0.
int VehicleTheftLine(int reportingCode) {
    // Vehicle types 5 through 8 map to lines ten apart: 5 gives 710, 6 gives 720 and 8 gives 740.
    // Any other type gives 0, and CountVehicleTheft skips that vehicle without a message.
    return InRange(reportingCode, 5, 8) ? 710 + (reportingCode - 5) * 10 : 0;
}

}  // namespace

void CountOffenseLine(TOffenseInWork& offense, int code, qint64 n, TStolenVehicle* vehicle) {
    // A code that is not a line of the report adds only the index message. Nothing is counted for
    // the offense on that code.
    if (!offense.Report.Offenses.Contains(code)) {
        offense.Message(QStringLiteral("Table UCROffense Index Error!"));
        return;
    }
    QStringList& messages = offense.Tally.Messages;
    qint64 value = 0;
    if (InRange(code, 100, 399) || InRange(code, 500, 699)) {
        value = StolenValue(offense.Record, offense.Class, true, code, messages);
    } else if (InRange(code, 700, 799) && vehicle) {
        // The offense's items and non-automobile vehicles are added with the first vehicle line
        // counted. The flag is shared by the caller's loop, so later vehicles of the same offense
        // don't add them again.
        if (!vehicle->OtherPropertyCounted) {
            value += StolenValue(offense.Record, offense.Class, false, code, messages);
            vehicle->OtherPropertyCounted = true;
        }
        // An attempted theft adds no vehicle value. The StolenValue call above also gives 0 for an
        // attempt, so an attempted vehicle line adds 0 in all.
        if (!offense.Class.Attempted()) {
            value += ItemDollars(vehicle->Vehicle.Value, EMoney::WholeDollars, "OFF_Veh", "Value",
                                 vehicle->Vehicle.UniqueKey, messages);
        }
    }

    TOffenseTally& tally = offense.Tally;
    tally.Add(code, EOffenseColumn::Total_No_Offenses, n);
    // Only the first weapon set, in the order firearm, knife, other, hands, gets the N offenses. A
    // record with several weapons set is still counted in one weapon column.
    const std::optional<EOffenseColumn> weapon = WeaponColumn(offense.Record);
    if (weapon) {
        tally.Add(code, *weapon, n);
    } else if (InRange(code, 110, 299) || InRange(code, 400, 499)) {
        offense.Message(QStringLiteral("Offense Requires Weapon Selection"));
    }
    if (code == 1000 && weapon != EOffenseColumn::Hands) {
        offense.Message(QStringLiteral("Simple assault weapon must be hands"));
    }
    if (offense.Class.DomesticViolence) CountDomesticViolence(offense, code);
    // The value is added even when it is 0, after the weapon and domestic-violence counts.
    tally.Add(code, EOffenseColumn::Total_Prop_Value, value);
}

// Every person whose IsVictim holds is counted. With no victims the message is added and 0 is
// still returned.
int CountVictims(const TOffenseRecord& record, QStringList& messages) {
    int victims = 0;
    for (const TOffensePerson& person : record.Persons)
        if (person.IsVictim()) ++victims;
    if (victims == 0) messages << QStringLiteral("Person Crime - No victims for Primary Offense");
    return victims;
}

std::optional<EOffenseColumn> WeaponColumn(const TOffenseRecord& record) {
    static constexpr EOffenseColumn columns[4] = {EOffenseColumn::Firearm, EOffenseColumn::Knife,
                                                  EOffenseColumn::OtherWeapon,
                                                  EOffenseColumn::Hands};
    for (int i = 0; i < 4; ++i)
        if (record.Weapon[i]) return columns[i];
    return std::nullopt;
}

// An unparsable location type gives kNoCode and a message. The ranges are tested before the
// switch: 27500 gives 310, 26010 gives 350, 4005 gives 330 and 4001 gives 340. Any unlisted type
// adds the residence message and gives kNoCode.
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
        case 4002:
        case 4003:
        case 4004:
        case 4006:
        case 4011:
        case 4017:
        case 4018:
            return 320;
        case 4005:
            return 330;
        case 4001:
            return 340;
        case 4008:
        case 4026:
            return 360;
        case 4007:
        case 4010:
        case 4014:
        case 4015:
        case 4023:
        case 4024:
        case 4025:
        case 4027:
        case 4028:
            return 370;
        default:
            messages << QStringLiteral("Robbery - Required Residence/Non-Residence not Selected");
            return kNoCode;
    }
}

namespace {

// The whole dollars of the offense's stolen items; None: 0 whatever they hold.
qint64 StolenItemsValue(const TOffenseRecord& record, bool includeAutos, bool none, int code,
                        QStringList& messages) {
    // None only zeroes what is added. Both loops still run, so the burglary vehicle message is
    // raised for attempts too.
    qint64 sum = 0;
    for (const TOffenseProperty& item : record.Property) {
        if (item.IsStolen() && !none)
            sum += ItemDollars(item.Value, EMoney::Amount, "OFF_Prp", "Value", item.UniqueKey,
                               messages);
    }
    bool burglaryVehicleSeen = false;
    for (const TOffenseVehicle& vehicle : record.Vehicles) {
        // This fires for codes 500–599 when any motor vehicle is listed, stolen or not, and only
        // once per call. A code of -1 never raises it.
        if (!burglaryVehicleSeen && InRange(code, 500, 599) && vehicle.IsMotorVehicleCode()) {
            burglaryVehicleSeen = true;
            messages << QStringLiteral("Stolen vehicle entered on burglary report");
        }
        // With IncludeAutos false, automobiles are left out. Vehicle theft lines then add each
        // automobile's value on its own line.
        if (vehicle.IsStolen() && !none && (includeAutos || !vehicle.Automobile())) {
            sum += ItemDollars(vehicle.Value, EMoney::WholeDollars, "OFF_Veh", "Value",
                               vehicle.UniqueKey, messages);
        }
    }
    return sum;
}

}  // namespace

qint64 StolenValue(const TOffenseRecord& record, const TOffenseClass& offenseClass,
                   bool includeAutos, int code, QStringList& messages) {
    // An attempted offense has None set, so its stolen value is always 0.
    return StolenItemsValue(record, includeAutos, offenseClass.Attempted(), code, messages);
}

void CountBurglaryLines(TOffenseInWork& offense, const QString& prefix,
                        const std::function<void(int)>& countLine) {
    const TOffenseRecord& r = offense.Record;
    const int entry = r.EntryM_04 ? 501 : r.EntryM_02 ? 502 : r.EntryM_01 ? 503 : 0;
    if (entry != 0) {
        countLine(entry);
    } else {
        offense.Message(prefix + QStringLiteral("Required Entry-Method not selected"));
    }
    const QString cannotDetermine =
        QStringLiteral("Cannot determine Residence Status or Lighting Conditions");
    // When the category cannot be parsed, the place and lighting lines are both skipped. That
    // message carries no prefix.
    const std::optional<int> category = ParseCodeNumber(r.LocationCategory);
    if (!category) {
        offense.Message(cannotDetermine);
        return;
    }
    // Category 3001 gives 511 and 3002–3004 give 521. The lighting line is the place plus an
    // offset: category 3002 with lighting 5004 counts 521 and then 522, and 3001 with 5007 counts
    // 511 and then 514.
    const int place = *category == 3001 ? 511 : InRange(*category, 3002, 3004) ? 521 : 0;
    if (place == 0) {
        offense.Message(prefix + QStringLiteral("Required Residence/Non-Residence not selected"));
        return;
    }
    countLine(place);
    const std::optional<int> lighting = ParseCodeNumber(r.LightingCond);
    if (!lighting) {
        offense.Message(cannotDetermine);
        return;
    }
    const int offset = *lighting == 5004                ? 1
                       : InRange(*lighting, 5001, 5003) ? 2
                       : *lighting == 5007              ? 3
                                                        : 0;
    if (offset != 0) {
        countLine(place + offset);
    } else {
        offense.Message(prefix + QStringLiteral("Required Lighting Condition not selected"));
    }
}

void CountBurglary(TOffenseInWork& offense) {
    // A count under 1 adds a message, but counting goes on. Each burglary line then gets that same
    // count, 0 or less.
    const int premises = offense.WholeNumber(offense.Record.OC_NoPrim, "Offense", "OC_NoPrim");
    if (premises < 1) offense.Message(QStringLiteral("Burglary - Num Prem entered not completed"));
    CountBurglaryLines(offense, QStringLiteral("Burglary - "), [&offense, premises](int line) {
        CountOffenseLine(offense, line, premises);
    });
}

void CountLarcenyValueLines(TOffenseInWork& offense, const std::function<void(int)>& countLine) {
    QStringList& messages = offense.Tally.Messages;
    // Code -1 keeps the burglary vehicle message from firing here. For an attempt the value is 0,
    // so the check below sums again with None off to find any value listed anyway.
    const qint64 value = StolenValue(offense.Record, offense.Class, true, -1, messages);
    const bool attempted = offense.Class.Attempted();
    if (attempted) {
        countLine(693);
        if (StolenItemsValue(offense.Record, true, false, -1, messages) > 0) {
            offense.Message(QStringLiteral("Larceny - Property Value listed on Attempted."));
        }
    } else if (value >= 200) {
        countLine(691);
    } else if (value > 50) {
        countLine(692);
    } else if (value >= 0) {
        countLine(693);
    }
    // A completed larceny with no value is still counted on 693 above, and this message is added
    // as well.
    if (value == 0 && !attempted) offense.Message(QStringLiteral("Larceny - No Property Value"));
}

void CountLarcenyValue(TOffenseInWork& offense) {
    CountLarcenyValueLines(offense, [&offense](int line) { CountOffenseLine(offense, line, 1); });
}

void CountVehicleTheft(TOffenseInWork& offense, bool clearance) {
    // With no vehicles listed, no theft line or clearance is counted.
    if (offense.Record.Vehicles.empty()) {
        offense.Message(QStringLiteral("Stolen Vehicle Report, No Vehicle Listed"));
        return;
    }
    // One flag covers all of the offense's vehicles for this call. That is how the other property
    // is added only with the first counted vehicle.
    bool otherPropertyCounted = false;
    for (const TOffenseVehicle& vehicle : offense.Record.Vehicles) {
        // Only stolen motor vehicles that are automobiles are counted. Such a vehicle with type 0
        // is skipped silently by the line check. The message goes only to vehicles outside this
        // test whose type is 0.
        if (vehicle.IsStolenMotorVehicle() && vehicle.Automobile()) {
            const int line = VehicleTheftLine(vehicle.ReportingCode);
            if (line == 0) continue;
            // With Clearance the line gets a clearance instead, and no value is read.
            if (clearance) {
                CountClearance(offense, line);
            } else {
                TStolenVehicle stolen{vehicle, otherPropertyCounted};
                CountOffenseLine(offense, line, 1, &stolen);
            }
        } else if (vehicle.ReportingCode == 0) {
            offense.Message(QStringLiteral("Vehicle type not selected"));
        }
    }
}
