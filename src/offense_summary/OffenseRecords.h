// The source records the offense summary counts: one offense with its
// charges, persons, property and vehicles, as the bulk reader hands them
// over. Codes the rules read as numbers stay text or raw values here, so
// that a rule reading one can catch a value that is no number.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// One charge (OFF_AFSS) with the UCR offense code of its UCR type.
struct TOffenseCharge {
    QString GOC;        // general offense character; its first letter tells an attempt
    bool HC = false;    // hate-crime mark
    QVariant UCRType;   // whole number; 0 or empty: none
    QVariant Hiearchy;  // UCR offense code of the UCR type; 0 or empty: none
    QString FSN;        // state statute number
    QVariant Counts;    // whole number
    bool DV = false;    // domestic-violence mark
};

// One person (OFF_Per).
struct TOffensePerson {
    QString Code;         // "V": victim
    QString VicStat;      // "1" or "3": a victim that counts
    QString VicRelToOff;  // relationship code, read as a number

    bool IsVictim() const;
};

// One property item (OFF_Prp) with its Florida UCR property type.
struct TOffenseProperty {
    QString UniqueKey;
    QVariant Value;  // money
    QString Code;    // "S" stolen, "*" stolen and recovered, "D"/"B" damaged
    bool Recovered = false;
    QVariant ValRecover;  // money
    int ReportingCode = 0;  // 0: not mapped
    QString PropertyDescription;
    bool AutoPart = false;  // mapped to the auto accessories and parts type
    bool Bicycle = false;   // mapped to the bicycle type

    bool IsStolen() const;     // "S" or "*"
    bool IsRecovered() const;  // "*"
    bool IsDamaged() const;    // "D" or "B"
};

// One vehicle (OFF_Veh) with its Florida UCR property type.
struct TOffenseVehicle {
    QString UniqueKey;
    QVariant Value;  // whole dollars
    QString Code2;
    QString RecvrdCode;
    bool Recovered = false;
    QVariant ValRecover;  // money
    int ReportingCode = 0;  // 0: not mapped

    // The reporting code is neither 0 nor 15.
    bool Automobile() const { return ReportingCode != 0 && ReportingCode != 15; }
    // Recovery code not "3" and Code2 one of SV, V*, RV, ST, T*, RT.
    bool IsStolen() const;
    // Recovery code not "3" and Code2 one of SV, V*, RV.
    bool IsStolenMotorVehicle() const;
    // Code2 SV, V* or RV.
    bool IsMotorVehicleCode() const;
    // Code2 ST or T* (counts as an auto part).
    bool IsTruckPartCode() const;
    // Code2 V*, RV, RT or T*: a recovered vehicle.
    bool IsRecoveredCode() const;
    // Code2 DV.
    bool IsDamaged() const;
};

// One offense (Offense) and its detail rows, each list in UNIQUEKEY order.
struct TOffenseRecord {
    QString OffenseNo;
    QDate RepDate;
    QString RepTime;
    QDate ClearDate;
    QString ClearanceType;  // read as a number
    bool LCleared = false;
    QVariant NumOfClearances;  // whole number
    QString ClearAJ;
    QString LocationType;      // read as a number
    QString LocationStatus;    // read as a number
    QString LocationCategory;  // read as a number
    QString LightingCond;      // read as a number
    bool EntryM_01 = false;
    bool EntryM_02 = false;
    bool EntryM_04 = false;
    QVariant OC_NoPrim;  // whole number
    QString OffDesc;
    bool Weapon[4] = {false, false, false, false};  // Weapon_01 .. Weapon_04
    // ClearDate lies in the period of the read, as the database compares it.
    bool ClearedInPeriod = false;
    // Rep_Date holds a value that is not a date (TQmSqlDialect::NotADate):
    // the offense is named in the report and counted nowhere.
    bool RepDateUnreadable = false;

    std::vector<TOffenseCharge> Charges;
    std::vector<TOffensePerson> Persons;
    std::vector<TOffenseProperty> Property;
    std::vector<TOffenseVehicle> Vehicles;

    // ClearanceType is the number 9002.
    bool IsUnfounded() const;
    void ClearDetails();
};

// The message of an offense whose report date is not a date.
QString UnreadableReportDateText();

// Parse results of raw source values, the way the rules read them: null
// and the empty text give 0 (nothing entered); a value that holds no such
// number gives nothing, for the rule to report as a problem of the record.
// A whole number of 64 bits (a fractional number is rounded).
std::optional<qint64> ParseWholeNumber(const QVariant& value);
// A finite amount.
std::optional<double> ParseAmount(const QVariant& value);
// A text code read as a whole number of 32 bits.
std::optional<int> ParseCodeNumber(const QString& code);

// What a clearance type says: 9001 cleared by an arrest, 9002 unfounded,
// 9003 and 9004 cleared by exception; Other for any other number (an empty
// type reads as 0), Unreadable when it is no number (ParseCodeNumber).
enum class EClearanceKind { Unreadable, Arrest, Unfounded, Exceptional, Other };
EClearanceKind ClearanceKindOf(const QString& clearanceType);
