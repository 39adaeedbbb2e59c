// The rows of one synthetic offense or arrest as the scenario builders make
// them, before the generator gives them their record number and row keys.
// A null QVariant is written as NULL.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <array>
#include <vector>

// OFFENSE.Offense without UNIQUEKEY and OffenseNo.
struct TDemoOffenseRow {
    QDate RepDate;
    QString RepTime;  // "HH:MM"
    QVariant ClearDate, ClearanceType, LCleared, NumOfClearances, ClearAJ;
    QVariant LocationType, LocationStatus, LocationCategory, LightingCond;
    QVariant EntryM01, EntryM02, EntryM04, OcNoPrim;
    QVariant OffDesc;
    std::array<QVariant, 4> Weapon;  // Weapon_01 .. Weapon_04
    QVariant County, Zone, District;
};

// OFFENSE.OFF_AFSS and ARREST.ARR_AFSS (ARR_AFSS has no HC, counts, DV).
struct TDemoChargeRow {
    QVariant FSN, GOC, HC, UCRType, Counts, DV;
};

// OFFENSE.OFF_Per.
struct TDemoPersonRow {
    QVariant Code, VicStat, VicRelToOff, LName, FName;
};

// OFFENSE.OFF_Prp.
struct TDemoPropertyRow {
    QVariant Value, Code, Recovered, ValRecover, PropertyType;
};

// OFFENSE.OFF_Veh.
struct TDemoVehicleRow {
    QVariant Value, Code2, RecvrdCode, Recovered, ValRecover, PropertyType;
};

// One offense; the detail rows in the order their keys will sort.
struct TDemoOffense {
    TDemoOffenseRow Offense;
    std::vector<TDemoChargeRow> Charges;
    std::vector<TDemoPersonRow> Persons;
    std::vector<TDemoPropertyRow> Property;
    std::vector<TDemoVehicleRow> Vehicles;
};

// The arrested person: ARREST.ARR_PER, repeated on the Arrest row.
struct TDemoArrestee {
    QVariant KVROID, Race, Sex, DOB, LName, FName, MName;
};

// One arrest without ArrestNo and row keys.
struct TDemoArrest {
    QDate ArrDate;
    QString ArrTime;  // "HH:MM"
    QVariant JailBookNo, RepOffAgency, ArrestType, WarStatus;
    QVariant County, Zone, District;
    TDemoArrestee Person;
    std::vector<TDemoChargeRow> Charges;
};
