// The counting rules of the offense submission, case by case: small sets of
// offense records run through the real engine on one installation, each
// case in its own year, checked on every stored count and every message.
#include <gtest/gtest.h>

#include <memory>

#include "offense_summary/OffenseFixture.h"
#include "offense_summary/OffenseSubmissionRun.h"
#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

namespace {

using namespace UcrTypes;
namespace PT = PropertyTypes;

using TCounts = std::map<QString, qint64>;

// One counting case holds the offenses written for it and its messages. It also holds the exact
// stored counts, keyed "table.line.column" as StoredCounts returns them, for example
// "UCROff.110.Firearm".
struct TCountCase {
    const char* Name;
    std::vector<TFixtureOffense> Offenses;
    // Offenses are reported on 1 March of the case's year (unless kLongAgo
    // or kAfterEveryPeriod)
    // and cleared on 1 June. Every nonzero count the report must hold. Total lines (offense 5001
    // to 5004, property 4 and 5000, arson 5000) are checked only when
    // CheckTotals is set.
    TCounts Counts;
    // Every message; "N: " stands for the Nth offense's number and ": ".
    QStringList Messages;
    // This flag is off by default. Most cases therefore list line counts only, and total cells are
    // erased from what is stored before comparing.
    bool CheckTotals = false;
};

// Builds columns that mark an offense cleared with the given type, adult/juvenile mark and number
// of clearances. ClearDate is only a placeholder: the test body replaces it with 1 June of the
// case's year, which puts the clearance inside the run's period.
QVariantMap Cleared(const QString& type, const QString& aj, int clearances) {
    return {{QStringLiteral("LCleared"), 1},
            {QStringLiteral("ClearanceType"), type},
            {QStringLiteral("Clear_AJ"), aj},
            {QStringLiteral("NumOfClearances"), clearances},
            {QStringLiteral("ClearDate"), QDate(1, 1, 1)}};
}

// Merges b into a copy of a, and where both hold a key, b's value wins. This is how
// ClearanceVariants sets LCleared back to 0 after Cleared has set it to 1.
QVariantMap With(QVariantMap a, const QVariantMap& b) {
    a.insert(b);
    return a;
}

// Builds burglary columns. Location category and lighting are always set. Premises are set only
// when not negative, and the entry-method column named by entry is set to 1 only when entry is
// non-empty.
QVariantMap BurglaryFacts(int premises, const char* entry, const char* category,
                          const char* lighting) {
    QVariantMap columns{{QStringLiteral("LocationCategory"), QLatin1String(category)},
                        {QStringLiteral("LightingCond"), QLatin1String(lighting)}};
    // BurglaryWithoutPremises passes -1, so OC_NoPrim is absent. That case expects property values
    // on 502, 521 and 522 but no Total_No_Offenses there, plus the premises message.
    if (premises >= 0) columns.insert(QStringLiteral("OC_NoPrim"), premises);
    // An empty entry, as in the first BurglaryMissingFacts offense, leaves every entry-method
    // column unset, and the case expects the entry-method message.
    if (*entry) columns.insert(QLatin1String(entry), 1);
    return columns;
}

// Weapon flag columns. The cases expect Weapon_01 to Weapon_04 to count as Firearm, Knife,
// OtherWeapon and Hands.
const QVariantMap kFirearm{{QStringLiteral("Weapon_01"), 1}};
const QVariantMap kKnife{{QStringLiteral("Weapon_02"), 1}};
const QVariantMap kOther{{QStringLiteral("Weapon_03"), 1}};
const QVariantMap kHands{{QStringLiteral("Weapon_04"), 1}};
// A default person, which the cases count as one victim with no DV relationship;
// DvAssaultClearedSpouseAndStranger logs that its relationship is not a DV type.
const TFixturePerson kVictim{};
// A report date before every case's period (cleared in the period all the same).
const QDate kLongAgo(1999, 6, 1);
// A report date after every case's period.
const QDate kAfterEveryPeriod(2199, 6, 1);
// A person whose first field is "1". With a DV-marked charge, the cases count this person under
// DV_Spouse.
const TFixturePerson kSpouse{QStringLiteral("1")};

// Location type and status columns. The status stays empty unless given, as in every robbery case.
QVariantMap Place(const char* locationType, const char* status = "") {
    return {{QStringLiteral("LocationType"), QLatin1String(locationType)},
            {QStringLiteral("LocationStatus"), QLatin1String(status)}};
}

// The table is built once and shared by the test body and the name generator. A case's index fixes
// its year (2001 + index) and the prefix of its offense numbers. Inserting a case therefore shifts
// the years of all later cases but keeps each year unique.
const std::vector<TCountCase>& Cases() {
    // Some cases rely on subtler rules. An offense counts once per victim, or once per stolen car,
    // so in TwoCarsOneClearance one clearance becomes 2 arrests. A robbery whose place cannot be
    // resolved logs a message plus the index error and adds nothing. In ClearanceVariants, the
    // fifth offense is reported in 1999, so it adds to clearances but not to Total_No_Offenses (5
    // of 6). The second offense's missing mark is logged, yet Clear_for_Adult still needs it: 1 +
    // 1 + 2 = 4.
    static const std::vector<TCountCase> cases = {
        {"MurderTwoVictimsWithFirearm",
         {{.Columns = kFirearm, .Charges = {{Murder}}, .Persons = {kVictim, kVictim}}},
         {{"UCROff.110.Total_No_Offenses", 2}, {"UCROff.110.Firearm", 2}},
         {}},
        {"MurderWithoutWeapon",
         {{.Charges = {{Murder}}, .Persons = {kVictim}}},
         {{"UCROff.110.Total_No_Offenses", 1}},
         {"1: Offense Requires Weapon Selection"}},
        {"AttemptedMurderAlone",
         {{.Columns = kKnife, .Charges = {{Murder, "A1"}}, .Persons = {kVictim}}},
         {{"UCROff.400.Total_No_Offenses", 1}, {"UCROff.400.Knife", 1}},
         {}},
        {"AttemptedMurderWithCommittedRape",
         {{.Columns = kHands, .Charges = {{Murder, "A"}, {Rape, "C"}}, .Persons = {kVictim}}},
         {{"UCROff.210.Total_No_Offenses", 1}, {"UCROff.210.Hands", 1}},
         {}},
        {"AttemptedRapeAndLowerCaseA",
         {{.Columns = kHands, .Charges = {{Rape, "A"}}, .Persons = {kVictim}},
          {.Columns = kFirearm, .Charges = {{Murder, "a"}}, .Persons = {kVictim}}},
         {{"UCROff.211.Total_No_Offenses", 1},
          {"UCROff.211.Hands", 1},
          {"UCROff.110.Total_No_Offenses", 1},
          {"UCROff.110.Firearm", 1}},
         {}},
        {"StalkingStatutes",
         {{.Columns = kOther, .Charges = {{AggAssault, "C", "784.048(3)"}}, .Persons = {kVictim}},
          {.Columns = kOther, .Charges = {{AggAssault, "C", "784.04"}}, .Persons = {kVictim}},
          {.Columns = kHands, .Charges = {{SimpleAssault, "C", "784.048"}}, .Persons = {kVictim}}},
         {{"UCROff.410.Total_No_Offenses", 1},
          {"UCROff.410.OtherWeapon", 1},
          {"UCROff.400.Total_No_Offenses", 1},
          {"UCROff.400.OtherWeapon", 1}},
         {"3: Threat/Intimidation or Simple Stalking Must be DV"}},
        {"SimpleAssaultWithKnife",
         {{.Columns = kKnife, .Charges = {{SimpleAssault}}, .Persons = {kVictim}}},
         {{"UCROff.1000.Total_No_Offenses", 1}, {"UCROff.1000.Knife", 1}},
         {"1: Simple assault weapon must be hands"}},
        {"AutoPartsBeforeBicycles",
         {{.Charges = {{AllOtherLarceny}},
           .Items = {{"S", 30, PT::Bicycle}, {"S", 40, PT::AutoParts}}}},
         {{"UCROff.650.Total_No_Offenses", 1},
          {"UCROff.650.Total_Prop_Value", 70},
          {"UCROff.692.Total_No_Offenses", 1},
          {"UCROff.692.Total_Prop_Value", 70},
          {"UCRPrp.15.Stolen_Value", 70}},
         {}},
        {"LarcenyValueBands",
         {{.Charges = {{Shoplifting}},
           .Items = {{"S", 49.50, PT::Television},
                     {"S", 0.40, PT::Television},
                     {"*", 0.60, PT::Television}}},
          {.Charges = {{Shoplifting}}, .Items = {{"S", 200, PT::Television}}},
          {.Charges = {{Shoplifting}}, .Items = {{"S", 50, PT::Television}}}},
         {{"UCROff.630.Total_No_Offenses", 3},
          {"UCROff.630.Total_Prop_Value", 302},
          {"UCROff.691.Total_No_Offenses", 1},
          {"UCROff.691.Total_Prop_Value", 200},
          {"UCROff.692.Total_No_Offenses", 1},
          {"UCROff.692.Total_Prop_Value", 52},
          {"UCROff.693.Total_No_Offenses", 1},
          {"UCROff.693.Total_Prop_Value", 50},
          {"UCRPrp.10.Stolen_Value", 302}},
         {"1: Property marked recovered, no recovery value"}},
        {"AttemptedAndValuelessLarceny",
         {{.Charges = {{Shoplifting, "A"}}, .Items = {{"S", 120, PT::Television}}},
          {.Charges = {{Shoplifting}}}},
         {{"UCROff.630.Total_No_Offenses", 2}, {"UCROff.693.Total_No_Offenses", 2}},
         {"1: Larceny - Property Value listed on Attempted.", "2: Larceny - No Property Value"}},
        {"ArsonOnly",
         {{.Columns = Place("4001", "7001"),
           .Charges = {{Arson, "C", "806.01", false, false, 1},
                       {Arson, "A", "806.01", false, false, 2}},
           .Vehicles = {{"DV", 4000, PT::Automobile}}}},
         {{"UCRArson.500.Total_Inhabited", 3},
          {"UCRArson.500.Attempted", 3},
          {"UCRArson.500.Total_Dollar_Loss", 4000}},
         {}},
        {"DomesticViolenceTies",
         {{.Columns = kKnife,
           .Charges = {{AggAssault, "C", "784.021", true}, {AggAssault, "C", "784.021", false}},
           .Persons = {kSpouse}},
          {.Columns = kKnife,
           .Charges = {{AggAssault, "C", "784.021", false}, {AggAssault, "C", "784.021", true}},
           .Persons = {kSpouse}}},
         {{"UCROff.400.Total_No_Offenses", 2},
          {"UCROff.400.Knife", 2},
          {"UCROff.400.DV_Spouse", 1},
          {"UCROff.400.DV_Offenses", 1}},
         {}},
        {"RobberyPlaces",
         {{.Columns = Place("26500"), .Charges = {{Robbery}}},
          {.Columns = Place("4008"), .Charges = {{Robbery}}},
          {.Columns = Place("4009"), .Charges = {{Robbery}}},
          {.Columns = Place("X1"), .Charges = {{Robbery}}},
          {.Columns = Place("27000"), .Charges = {{Robbery}}},
          {.Columns = Place("28999"), .Charges = {{Robbery}}},
          {.Columns = Place("29000"), .Charges = {{Robbery}}},
          {.Columns = Place("25999"), .Charges = {{Robbery}}}},
         {{"UCROff.350.Total_No_Offenses", 1},
          {"UCROff.360.Total_No_Offenses", 1},
          {"UCROff.310.Total_No_Offenses", 2}},
         {"3: Robbery - Required Residence/Non-Residence not Selected",
          "3: Table UCROffense Index Error!", "4: Error in determining Robbery Location",
          "4: Table UCROffense Index Error!",
          "7: Robbery - Required Residence/Non-Residence not Selected",
          "7: Table UCROffense Index Error!",
          "8: Robbery - Required Residence/Non-Residence not Selected",
          "8: Table UCROffense Index Error!"}},
        {"BurglaryForcedResidenceDaylight",
         {{.Columns = BurglaryFacts(3, "EntryM_04", "3001", "5002"),
           .Charges = {{Burglary}},
           .Items = {{"S", 350.50, PT::Television}, {"S", 0.25, PT::Bicycle}}}},
         {{"UCROff.501.Total_No_Offenses", 3},
          {"UCROff.501.Total_Prop_Value", 351},
          {"UCROff.511.Total_No_Offenses", 3},
          {"UCROff.511.Total_Prop_Value", 351},
          {"UCROff.513.Total_No_Offenses", 3},
          {"UCROff.513.Total_Prop_Value", 351},
          {"UCRPrp.10.Stolen_Value", 350},
          {"UCRPrp.15.Stolen_Value", 1}},
         {}},
        {"BurglaryWithoutPremises",
         {{.Columns = BurglaryFacts(-1, "EntryM_02", "3002", "5004"),
           .Charges = {{Burglary}},
           .Items = {{"S", 100, PT::Television}}}},
         {{"UCROff.502.Total_Prop_Value", 100},
          {"UCROff.521.Total_Prop_Value", 100},
          {"UCROff.522.Total_Prop_Value", 100},
          {"UCRPrp.10.Stolen_Value", 100}},
         {"1: Burglary - Num Prem entered not completed"}},
        {"BurglaryMissingFacts",
         {{.Columns = BurglaryFacts(1, "", "3005", "5001"), .Charges = {{Burglary}}},
          {.Columns = BurglaryFacts(1, "EntryM_01", "3001", "5009"), .Charges = {{Burglary}}},
          {.Columns = BurglaryFacts(1, "EntryM_04", "abc", "5001"), .Charges = {{Burglary}}}},
         {{"UCROff.503.Total_No_Offenses", 1},
          {"UCROff.511.Total_No_Offenses", 1},
          {"UCROff.501.Total_No_Offenses", 1}},
         {"1: Burglary - Required Entry-Method not selected",
          "1: Burglary - Required Residence/Non-Residence not selected",
          "2: Burglary - Required Lighting Condition not selected",
          "3: Cannot determine Residence Status or Lighting Conditions"}},
        {"BurglaryWithStolenCar",
         {{.Columns = BurglaryFacts(1, "EntryM_04", "3001", "5001"),
           .Charges = {{Burglary}},
           .Vehicles = {{"SV", 8000, PT::Automobile}}}},
         {{"UCROff.501.Total_No_Offenses", 1},
          {"UCROff.501.Total_Prop_Value", 8000},
          {"UCROff.511.Total_No_Offenses", 1},
          {"UCROff.511.Total_Prop_Value", 8000},
          {"UCROff.513.Total_No_Offenses", 1},
          {"UCROff.513.Total_Prop_Value", 8000},
          {"UCROff.5003.Total_No_Offenses", 1},
          {"UCROff.5003.Total_Prop_Value", 8000},
          {"UCROff.5004.Total_No_Offenses", 1},
          {"UCROff.5004.Total_Prop_Value", 8000},
          {"UCRPrp.4.Stolen_Value", 8000},
          {"UCRPrp.5.Stolen_Value", 8000},
          {"UCRPrp.5000.Stolen_Value", 8000}},
         {"1: Stolen vehicle entered on burglary report"},
         true},
        {"VehicleTheftTwoCarsAndTruck",
         {{.Charges = {{VehicleTheft}},
           .Items = {{"S", 300, PT::Television}},
           .Vehicles = {{"SV", 5000, PT::Automobile},
                        {"SV", 7000, PT::Automobile},
                        {"SV", 3000, PT::Pickup}}}},
         {{"UCROff.710.Total_No_Offenses", 2},
          {"UCROff.710.Total_Prop_Value", 12300},
          {"UCROff.720.Total_No_Offenses", 1},
          {"UCROff.720.Total_Prop_Value", 3000},
          {"UCRPrp.10.Stolen_Value", 300},
          {"UCRPrp.5.Stolen_Value", 12000},
          {"UCRPrp.6.Stolen_Value", 3000}},
         {}},
        {"VehicleTheftOddVehicles",
         {{.Charges = {{VehicleTheft}}, .Vehicles = {{"SV", 5000, PT::Automobile, "3"}}},
          {.Charges = {{VehicleTheft}}, .Vehicles = {{"SV", 5000, ""}}},
          {.Charges = {{VehicleTheft}}}},
         {},
         {"2: Vehicle type not selected", "2: No Vehicle Type",
          "3: Stolen Vehicle Report, No Vehicle Listed"}},
        {"ThreatWithoutDvClearedInPeriod",
         {{.Columns = Cleared("9001", "A", 1), .Charges = {{Intimidation}}, .Persons = {kVictim}}},
         {{"UCROff.1700.Clear_by_Arrests", 1}, {"UCROff.1700.Clear_for_Adult", 1}},
         {"1: Threat/Intimidation or Simple Stalking Must be DV"}},
        {"UnfoundedUncodedAndHateCrime",
         {{.Columns = {{"ClearanceType", "9002"}}, .Charges = {{Murder}}, .Persons = {kVictim}},
          {.Columns = {{"OffDesc", "Loud party"}}, .Charges = {{0}}},
          {.Charges = {{Drugs, "C", "893.13", false, true}}}},
         {},
         {"2: No UCR Codes given for Offense: [Loud party]", "3: Is Hate Crime Related"}},
        {"AttemptedRobberyWithUnmappedItem",
         {{.Columns = Place("4001"),
           .Charges = {{Robbery, "A"}},
           .Items = {{"S", 75, PT::Unmapped}}}},
         {{"UCROff.340.Total_No_Offenses", 1}},
         {"1: Property type Widget is not mapped to a valid Florida UCR Property Type."}},
        {"BankRobberyClearedByArrest",
         {{.Columns = With(With(Place("4008"), kFirearm), Cleared("9001", "A", 2)),
           .Charges = {{Robbery}},
           .Items = {{"S", 500, PT::Currency}}}},
         {{"UCROff.360.Total_No_Offenses", 1},
          {"UCROff.360.Firearm", 1},
          {"UCROff.360.Total_Prop_Value", 500},
          {"UCROff.360.Clear_by_Arrests", 2},
          {"UCROff.360.Clear_for_Adult", 2},
          {"UCROff.5001.Total_No_Offenses", 1},
          {"UCROff.5001.Firearm", 1},
          {"UCROff.5001.Total_Prop_Value", 500},
          {"UCROff.5001.Clear_by_Arrests", 2},
          {"UCROff.5001.Clear_for_Adult", 2},
          {"UCROff.5004.Total_No_Offenses", 1},
          {"UCROff.5004.Total_Prop_Value", 500},
          {"UCROff.5004.Clear_by_Arrests", 2},
          {"UCROff.5004.Clear_for_Adult", 2},
          {"UCRPrp.1.Stolen_Value", 500},
          {"UCRPrp.5000.Stolen_Value", 500}},
         {},
         true},
        {"ClearanceVariants",
         {{.Columns = With(kHands, Cleared("9003", "J", 1)),
           .Charges = {{SimpleAssault}},
           .Persons = {kVictim}},
          {.Columns = With(kHands, Cleared("9003", "", 1)),
           .Charges = {{SimpleAssault}},
           .Persons = {kVictim}},
          {.Columns = With(kHands, Cleared("9005", "A", 1)),
           .Charges = {{SimpleAssault}},
           .Persons = {kVictim}},
          {.Columns = With(With(kHands, Cleared("9001", "A", 1)), {{"LCleared", 0}}),
           .Charges = {{SimpleAssault}},
           .Persons = {kVictim}},
          {.RepDate = kLongAgo,
           .Columns = With(kHands, Cleared("9001", "A", 1)),
           .Charges = {{SimpleAssault}}},
          {.Columns = With(kHands, Cleared("9004", "A", 2)),
           .Charges = {{SimpleAssault}},
           .Persons = {kVictim}}},
         {{"UCROff.1000.Total_No_Offenses", 5},
          {"UCROff.1000.Hands", 5},
          {"UCROff.1000.Clear_by_Exception", 4},
          {"UCROff.1000.Clear_by_Arrests", 1},
          {"UCROff.1000.Clear_for_Juvenile", 1},
          {"UCROff.1000.Clear_for_Adult", 4}},
         {"2: Clearance not marked Adult or Juvenile", "3: Clearance not Arrest or Exceptional"}},
        {"TwoCarsOneClearance",
         {{.Columns = Cleared("9001", "A", 1),
           .Charges = {{VehicleTheft}},
           .Vehicles = {{"SV", 1000, PT::Automobile}, {"SV", 1000, PT::Automobile}}}},
         {{"UCROff.710.Total_No_Offenses", 2},
          {"UCROff.710.Total_Prop_Value", 2000},
          {"UCROff.710.Clear_by_Arrests", 2},
          {"UCROff.710.Clear_for_Adult", 2},
          {"UCRPrp.5.Stolen_Value", 2000}},
         {}},
        {"DvAssaultClearedSpouseAndStranger",
         {{.Columns = With(kKnife, Cleared("9001", "A", 1)),
           .Charges = {{AggAssault, "C", "784.021", true}},
           .Persons = {kSpouse, kVictim}}},
         {{"UCROff.400.Total_No_Offenses", 2},
          {"UCROff.400.Knife", 2},
          {"UCROff.400.DV_Spouse", 1},
          {"UCROff.400.DV_Offenses", 1},
          {"UCROff.400.Clear_by_Arrests", 1},
          {"UCROff.400.Clear_for_Adult", 1},
          {"UCROff.400.DV_Arrests", 1}},
         {"1: Person Crime - Relationship is not DV type"}},
        {"DvAssaultWifeAndSon",
         {{.Columns = kKnife,
           .Charges = {{AggAssault, "C", "784.021", true}},
           .Persons = {kSpouse, {QStringLiteral("6")}}}},
         {{"UCROff.400.Total_No_Offenses", 2},
          {"UCROff.400.Knife", 2},
          {"UCROff.400.DV_Spouse", 1},
          {"UCROff.400.DV_Child", 1},
          {"UCROff.400.DV_Offenses", 2}},
         {}},
        {"DvRelationships13And1049AndNoVictim",
         {{.Columns = kKnife,
           .Charges = {{AggAssault, "C", "784.021", true}},
           .Persons = {kVictim}},
          {.Columns = With(kKnife, Cleared("9001", "A", 1)),
           .Charges = {{AggAssault, "C", "784.021", true}},
           .Persons = {{QStringLiteral("1049")}}},
          {.Columns = kKnife,
           .Charges = {{AggAssault, "C", "784.021", true}},
           .Persons = {{QStringLiteral("1"), QStringLiteral("W")}}}},
         {{"UCROff.400.Total_No_Offenses", 2},
          {"UCROff.400.Knife", 2},
          {"UCROff.400.DV_Other", 1},
          {"UCROff.400.DV_Offenses", 1},
          {"UCROff.400.Clear_by_Arrests", 1},
          {"UCROff.400.Clear_for_Adult", 1}},
         {"2: Person Crime - Relationship is not DV type",
          "3: Person Crime - No victims for Primary Offense", "3: DV - No victim found"}},
        {"RecoveredItems",
         {{.Columns = BurglaryFacts(1, "EntryM_04", "3001", "5001"),
           .Charges = {{Burglary}},
           .Items = {{"*", 200, PT::Television, 150},
                     {"*", 50, PT::Television},
                     {"S", 80, PT::Television, 60}}}},
         {{"UCROff.501.Total_No_Offenses", 1},
          {"UCROff.501.Total_Prop_Value", 330},
          {"UCROff.511.Total_No_Offenses", 1},
          {"UCROff.511.Total_Prop_Value", 330},
          {"UCROff.513.Total_No_Offenses", 1},
          {"UCROff.513.Total_Prop_Value", 330},
          {"UCRPrp.10.Stolen_Value", 330},
          {"UCRPrp.10.Recovered_Value", 150}},
         {"1: Property marked recovered, no recovery value"}},
        {"RecoveredCars",
         {{.Charges = {{VehicleTheft}},
           .Vehicles = {{"V*", 6000, PT::Automobile, "2", 6000},
                        {"V*", 3000, PT::Automobile, "3", 3000},
                        {"V*", 2000, PT::Automobile, "X", 1500},
                        {"V*", 1000, PT::Automobile, "1", 0}}}},
         {{"UCROff.710.Total_No_Offenses", 3},
          {"UCROff.710.Total_Prop_Value", 9000},
          {"UCRPrp.5.Stolen_Value", 9000},
          {"UCRPrp.5.Recovered_Value", 7500},
          {"UCRVeh.0.Stolen_Local_Recovrd_Local", 1},
          {"UCRVeh.0.Stolen_Local_Recovrd_Other", 1},
          {"UCRVeh.0.Stolen_Other_Recovrd_Local", 1}},
         {"1: Vehicle Recovery code invalid", "1: Vehicle marked recovered, no recovery value"}},
        {"Arsons",
         {{.Columns = Place("4001", "7001"),
           .Charges = {{Arson, "C", "806.01", false, false, 2}},
           .Vehicles = {{"DV", 4000, PT::Automobile}}},
          {.Columns = Place("4001", "7001"),
           .Charges = {{Arson, "A", "806.01", false, false, 2}},
           .Vehicles = {{"DV", 4000, PT::Automobile}}},
          {.Columns = Place("4001", "7003"),
           .Charges = {{Arson}},
           .Vehicles = {{"DV", 4000, PT::Automobile}}},
          {.Columns = Place("4002", "7002"), .Charges = {{Arson, "C", "806.01", false, false, 2}}},
          {.Columns = With(Place("4009", "7001"), Cleared("9001", "A", 1)), .Charges = {{Arson}}},
          {.Columns = With(Place("26001", "7001"), Cleared("9001", "J", 1)),
           .Charges = {{Arson, "C", "806.01", false, false, 3}}},
          {.Columns = With(BurglaryFacts(1, "EntryM_04", "3001", "5001"), Place("26001", "7002")),
           .Charges = {{Burglary}, {Arson}},
           .Items = {{"B", 500, PT::Television}}}},
         {{"UCRArson.500.Total_Inhabited", 4},
          {"UCRArson.500.Attempted", 2},
          {"UCRArson.500.Total_Dollar_Loss", 8000},
          {"UCRArson.500.Total_Abandoned", 2},
          {"UCRArson.100.Total_Inhabited", 3},
          {"UCRArson.100.Juvenile_Cleared", 3},
          {"UCRArson.100.Total_Abandoned", 1},
          {"UCRArson.100.Total_Dollar_Loss", 500},
          {"UCROff.501.Total_No_Offenses", 1},
          {"UCROff.511.Total_No_Offenses", 1},
          {"UCROff.513.Total_No_Offenses", 1},
          {"UCRArson.5000.Total_Inhabited", 7},
          {"UCRArson.5000.Total_Abandoned", 3},
          {"UCRArson.5000.Attempted", 2},
          {"UCRArson.5000.Total_Dollar_Loss", 8500},
          {"UCRArson.5000.Juvenile_Cleared", 3},
          {"UCROff.5003.Total_No_Offenses", 1},
          {"UCROff.5004.Total_No_Offenses", 1}},
         {"3: Arson Location Status not Inhabited or Abandoned",
          "4: Arson - No Damaged Property Value", "5: Arson Location Type Not Valid",
          "6: Arson - No Damaged Property Value"},
         true},
        {"ManslaughterOnlyInDvTotal",
         {{.Columns = kFirearm,
           .Charges = {{Manslaughter, "C", "782.07", true}},
           .Persons = {kSpouse}}},
         {{"UCROff.120.Total_No_Offenses", 1},
          {"UCROff.120.Firearm", 1},
          {"UCROff.120.DV_Spouse", 1},
          {"UCROff.120.DV_Offenses", 1},
          {"UCROff.5002.DV_Spouse", 1},
          {"UCROff.5002.DV_Offenses", 1}},
         {},
         true},
        {"VehicleTypeTotals",
         {{.Charges = {{VehicleTheft}},
           .Vehicles = {{"SV", 3000, PT::Automobile},
                        {"SV", 500, QStringLiteral("1vIuT2vzYPuuNbtiufgjTd")}}}},
         {{"UCROff.710.Total_No_Offenses", 1},
          {"UCROff.710.Total_Prop_Value", 3000},
          {"UCROff.730.Total_No_Offenses", 1},
          {"UCROff.730.Total_Prop_Value", 500},
          {"UCROff.5003.Total_No_Offenses", 2},
          {"UCROff.5003.Total_Prop_Value", 3500},
          {"UCROff.5004.Total_No_Offenses", 2},
          {"UCROff.5004.Total_Prop_Value", 3500},
          {"UCRPrp.4.Stolen_Value", 3500},
          {"UCRPrp.5.Stolen_Value", 3000},
          {"UCRPrp.7.Stolen_Value", 500},
          {"UCRPrp.5000.Stolen_Value", 3500}},
         {},
         true},
        {"ThreatRecoveriesCount",
         {{.Charges = {{Intimidation}},
           .Persons = {kVictim},
           .Items = {{"*", 100, PT::Television, 80}},
           .Vehicles = {{"V*", 5000, PT::Automobile, "1", 4000}}}},
         {{"UCRPrp.10.Recovered_Value", 80},
          {"UCRPrp.5.Recovered_Value", 4000},
          {"UCRVeh.0.Stolen_Local_Recovrd_Local", 1}},
         {"1: Threat/Intimidation or Simple Stalking Must be DV"}},
        {"ReportedAfterThePeriodClearedInIt",
         {{.RepDate = kAfterEveryPeriod,
           .Columns = With(kHands, Cleared("9001", "J", 1)),
           .Charges = {{SimpleAssault}},
           .Persons = {kVictim}}},
         {{"UCROff.1000.Clear_by_Arrests", 1}, {"UCROff.1000.Clear_for_Juvenile", 1}},
         {}},
        {"OffenseNumbersWithoutRegardToCase",
         {{.Columns = kFirearm,
           .Charges = {{Murder}},
           .Persons = {kVictim},
           .Items = {{"S", 100, PT::Currency}},
           .DetailsInLowerCase = true},
          {.Columns = kKnife,
           .Charges = {{AggAssault}},
           .Persons = {kVictim},
           .DetailsInLowerCase = true},
          {.Columns = kHands, .Charges = {{SimpleAssault}}, .Persons = {kVictim}}},
         {{"UCROff.110.Total_No_Offenses", 1},
          {"UCROff.110.Firearm", 1},
          {"UCROff.110.Total_Prop_Value", 100},
          {"UCROff.400.Total_No_Offenses", 1},
          {"UCROff.400.Knife", 1},
          {"UCROff.1000.Total_No_Offenses", 1},
          {"UCROff.1000.Hands", 1},
          {"UCRPrp.1.Stolen_Value", 100}},
         {}},
    };
    return cases;
}

// One "cell = value" per line, for readable failures.
std::string Describe(const TCounts& counts) {
    // std::map iterates in key order, so two maps with the same cells give the same text, and a
    // failure shows each differing cell on its own line.
    std::string text;
    for (const auto& [cell, value] : counts)
        text += cell.toStdString() + " = " + std::to_string(value) + "\n";
    return text;
}

// One message per line, in the list's own order.
std::string Describe(const QStringList& messages) { return messages.join(u'\n').toStdString(); }

bool IsTotalCell(const QString& cell) {
    static const QStringList totals = {"UCROff.5001.",  "UCROff.5002.", "UCROff.5003.",
                                       "UCROff.5004.",  "UCRPrp.4.",    "UCRPrp.5000.",
                                       "UCRArson.5000."};
    for (const QString& t : totals)
        if (cell.startsWith(t)) return true;
    return false;
}

// The parameter is an index into Cases(). The installation and the UCR module are static and
// created once for the whole suite, so offenses written by earlier cases stay in the store. This
// is why every case runs in a year of its own.
class OffenseCountingTest : public ::testing::TestWithParam<size_t> {
protected:
    // The unmapped property type is added to the installation before the UCR module is created.
    static void SetUpTestSuite() {
        FSite = new TTestInstallation();
        AddUnmappedPropertyType(*FSite);
        FUcr = new TdtmUCR();
    }
    // The objects are deleted in reverse order of creation, and the pointers are reset to null so
    // no dangling pointer is left behind.
    static void TearDownTestSuite() {
        delete FUcr;
        delete FSite;
        FUcr = nullptr;
        FSite = nullptr;
    }

    static TTestInstallation* FSite;
    static TdtmUCR* FUcr;
};

TTestInstallation* OffenseCountingTest::FSite = nullptr;
TdtmUCR* OffenseCountingTest::FUcr = nullptr;

// Writes the case's offenses, runs one submission over the case's whole year for agency GPD, and
// then compares the stored counts and messages with the case's own.
TEST_P(OffenseCountingTest, StoresTheExpectedCountsAndMessages) {
    const size_t index = GetParam();
    const TCountCase& c = Cases()[index];
    // For example, index 0 runs in 2001 and index 12 (RobberyPlaces) runs in 2013.
    const int year = 2001 + static_cast<int>(index);
    // Collects the offense numbers in table order so that "N: " prefixes can be resolved below.
    QStringList numbers;
    for (size_t i = 0; i < c.Offenses.size(); ++i) {
        TFixtureOffense offense = c.Offenses[i];
        // An offense number is GPD, the two-digit case index, a dash and the one-based position.
        // For example, the third offense of case 12 is "GPD12-3".
        offense.OffenseNo =
            QStringLiteral("GPD%1-%2").arg(index, 2, 10, QLatin1Char('0')).arg(i + 1);
        // The two sentinel dates are kept, which puts such reports before or after the period
        // while their clearance date still falls inside it.
        if (offense.RepDate != kLongAgo && offense.RepDate != kAfterEveryPeriod)
            offense.RepDate = QDate(year, 3, 1);
        // Only offenses built with Cleared carry ClearDate. An offense whose columns name
        // ClearanceType alone, like the 9002 murder in UnfoundedUncodedAndHateCrime, gets no
        // clearance date.
        if (offense.Columns.contains(QStringLiteral("ClearDate")))
            offense.Columns.insert(QStringLiteral("ClearDate"), QDate(year, 6, 1));
        WriteFixtureOffense(*FSite, offense);
        numbers << offense.OffenseNo;
    }

    TUcrHeaderChoices choices;
    choices.Agency = QStringLiteral("GPD");
    // The period is the case's whole calendar year, which contains both the 1 March report dates
    // and the 1 June clearance dates.
    choices.DateFrom = QDate(year, 1, 1);
    choices.DateTo = QDate(year, 12, 31);
    choices.Facts.Preparer = TUcrPreparer{QStringLiteral("CLERK"), QStringLiteral("Pat Clerk"),
                                          QStringLiteral("8505550100")};
    TQuietProgress progress;
    const TOffenseRunResult result = TOffenseSubmissionRun(*FUcr).Run(choices, progress);
    // If the run does not complete, this case stops before any comparison.
    ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);

    TCounts stored = StoredCounts(*FUcr, result.ReportNo);
    if (!c.CheckTotals)
        std::erase_if(stored, [](const auto& cell) { return IsTotalCell(cell.first); });
    // Counts are compared as text. Equality requires the stored counts to hold exactly the listed
    // cells, so any extra cell fails the case.
    EXPECT_EQ(Describe(stored), Describe(c.Counts));

    QStringList expected;
    // Each expected "N: text" becomes the Nth offense number followed by ": text". For example, in
    // RobberyPlaces "4: Error in determining Robbery Location" becomes "GPD12-4: Error in
    // determining Robbery Location". A prefix that reads as 0 leaves just ": text".
    for (const QString& m : c.Messages) {
        const int colon = m.indexOf(u':');
        const int n = m.left(colon).toInt();
        expected << (n > 0 ? numbers[n - 1] : QString()) + m.mid(colon);
    }
    // The expected texts are sorted, so the comparison requires StoredMessages to return them in
    // that same sorted order.
    expected.sort();
    EXPECT_EQ(Describe(StoredMessages(*FUcr, result.ReportNo)), Describe(expected));
    // The run's own message count must match too, so every expected message has to be both stored
    // and counted.
    EXPECT_EQ(result.MessageCount, expected.size());
}

// One instance per case index, named by the case's Name. The names are unique and made only of
// letters and digits, which gtest accepts as they are.
INSTANTIATE_TEST_SUITE_P(Cases, OffenseCountingTest, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(Cases()[info.param].Name);
                         });

}  // namespace
