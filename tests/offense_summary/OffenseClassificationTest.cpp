// Rules that are functions of one offense record, returning their result
// and the record's problems as messages: classification by the charges,
// victims, weapon, robbery place, arson line and damaged value.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "offense_summary/OffenseCounting.h"

namespace {

// One charge row as Record copies it into TOffenseCharge. UCRType and Hierarchy are QVariant so
// that a row can carry text instead of a number, which is how the last table case reaches the
// read-as-missing path. Counts defaults to 1, and only the arson rows raise it; there it becomes
// the result's Arsons, so Counts 3 gives Arsons 3.
struct TCharge {
    const char* Goc;
    QVariant UCRType;
    QVariant Hierarchy;
    const char* Fsn = "";
    bool Dv = false;
    bool Hc = false;
    QVariant Counts = 1;
};

// One table row holds the inputs (the charges and at most one stolen item) and every field
// ClassifyOffense must return, with the exact messages in order. The rows expect Code 9999 with an
// empty Goc whenever no charge yields a code: the empty, uncoded, arson-only and bad-number rows.
struct TClassCase {
    const char* Name;
    std::vector<TCharge> Charges;
    const char* Stolen;  // "": no property; "parts" / "bicycle": one stolen item of that type
    int Code;
    const char* Goc;
    bool Dv;
    bool Hc;
    bool PersonCrime;
    int ArsonStatus;
    qint64 Arsons;
    std::vector<std::string> Messages;
};

// Builds the record a case describes. OffenseNo and OffDesc are fixed, and OffDesc is the text the
// rows expect inside "No UCR Codes given for Offense: [THEFT]". Charges keep the table's order,
// which the rows about the last charge depend on.
TOffenseRecord Record(const TClassCase& c) {
    TOffenseRecord record;
    record.OffenseNo = QStringLiteral("GPD1");
    record.OffDesc = QStringLiteral("THEFT");
    for (const TCharge& charge : c.Charges) {
        TOffenseCharge row;
        row.GOC = QLatin1String(charge.Goc);
        row.UCRType = charge.UCRType;
        row.Hiearchy = charge.Hierarchy;
        row.FSN = QLatin1String(charge.Fsn);
        row.DV = charge.Dv;
        row.HC = charge.Hc;
        row.Counts = charge.Counts;
        record.Charges.push_back(row);
    }
    // Only a non-empty Stolen adds an item, always with code "S". "parts" sets AutoPart and
    // "bicycle" sets Bicycle, and the same larceny charge (587, 690) then classifies as 650 or
    // 660.
    if (std::string(c.Stolen) != "") {
        TOffenseProperty item;
        item.Code = QStringLiteral("S");
        item.AutoPart = std::string(c.Stolen) == "parts";
        item.Bicycle = std::string(c.Stolen) == "bicycle";
        record.Property.push_back(item);
    }
    return record;
}

// Some rows are best read together. An "A" charge of murder becomes 400, and one of rape becomes
// 211. The stalking statute in Fsn turns 400 into 410 and 1000 into 1001. With two charges, 400
// wins over 690, and its Goc "A" comes with it. Both the Dv and Hc results follow the last charge,
// even when that charge has no code. Arson rows leave the code at 9999, or at the other charge's
// 500, and report ArsonStatus 1 for "A" and 2 for "C".
const TClassCase kCases[] = {
    {"no charges", {}, "", 9999, "", false, false, false, 0, 0, {}},
    {"murder", {{"C", 570, 110}}, "", 110, "C", false, false, true, 0, 0, {}},
    {"attempted murder is aggravated assault",
     {{"A", 570, 110}},
     "",
     400,
     "A",
     false,
     false,
     true,
     0,
     0,
     {}},
    {"attempted rape", {{"L", 580, 210}}, "", 211, "L", false, false, false, 0, 0, {}},
    {"aggravated stalking statute",
     {{"C", 571, 400, "784.048(3)"}},
     "",
     410,
     "C",
     false,
     false,
     true,
     0,
     0,
     {}},
    {"simple stalking statute",
     {{"C", 571, 1000, "784.048(2)"}},
     "",
     1001,
     "C",
     false,
     false,
     true,
     0,
     0,
     {}},
    {"larceny of auto parts", {{"C", 587, 690}}, "parts", 650, "C", false, false, false, 0, 0, {}},
    {"larceny of a bicycle", {{"C", 587, 690}}, "bicycle", 660, "C", false, false, false, 0, 0, {}},
    {"most serious charge wins",
     {{"C", 587, 690, "", true}, {"A", 570, 400, "", false}},
     "",
     400,
     "A",
     false,
     false,
     true,
     0,
     0,
     {}},
    {"domestic violence of the last charge at the winning code",
     {{"C", 570, 400, "", false}, {"C", 570, 400, "", true}},
     "",
     400,
     "C",
     true,
     false,
     true,
     0,
     0,
     {}},
    {"hate crime mark of the last charge",
     {{"C", 570, 400, "", false, true}, {"C", 0, 0, "", false, false}},
     "",
     400,
     "C",
     false,
     false,
     true,
     0,
     0,
     {}},
    {"arson counts, attempted",
     {{"A", 600, 900, "", false, false, 3}},
     "",
     9999,
     "",
     false,
     false,
     false,
     1,
     3,
     {}},
    {"arson beside a burglary",
     {{"C", 600, 900, "", false, false, 2}, {"C", 592, 500}},
     "",
     500,
     "C",
     false,
     false,
     false,
     2,
     2,
     {}},
    {"no code",
     {{"C", 0, 0}},
     "",
     9999,
     "",
     false,
     false,
     false,
     0,
     0,
     {"No UCR Codes given for Offense: [THEFT]"}},
    {"bad numbers are read as missing",
     {{"C", QVariant(QStringLiteral("x")), 110}, {"C", 570, QVariant(QStringLiteral("abc"))}},
     "",
     9999,
     "",
     false,
     false,
     false,
     0,
     0,
     {"OFF_AFSS.UCRType 'x' is not a whole number the report can count; read as missing.",
      "CfgUcrNibrsChoices.Hiearchy 'abc' is not a whole number the report can count; read as "
      "missing.",
      "No UCR Codes given for Offense: [THEFT]"}},
};

// Each test instance gets one whole TClassCase as its parameter.
class Classification : public ::testing::TestWithParam<TClassCase> {};

// Messages start empty, so the comparison covers exactly what one ClassifyOffense call appends.
// They are converted to std::string so that a mismatch prints both lists, order included.
TEST_P(Classification, OfTheRecordAlone) {
    const TClassCase& c = GetParam();
    const TOffenseRecord record = Record(c);
    QStringList messages;
    const TOffenseClass result = ClassifyOffense(record, messages);
    EXPECT_EQ(result.Code, c.Code);
    EXPECT_EQ(result.GeneralOffenseCode.toStdString(), c.Goc);
    EXPECT_EQ(result.DomesticViolence, c.Dv);
    EXPECT_EQ(result.HateCrime, c.Hc);
    EXPECT_EQ(result.PersonCrime, c.PersonCrime);
    EXPECT_EQ(result.ArsonStatus, c.ArsonStatus);
    EXPECT_EQ(result.Arsons, c.Arsons);
    std::vector<std::string> texts;
    for (const QString& m : messages) texts.push_back(m.toStdString());
    EXPECT_EQ(texts, c.Messages);
}

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// becomes '_'. For example, "arson counts, attempted" becomes "arson_counts__attempted". The names
// must still be unique after this mapping.
INSTANTIATE_TEST_SUITE_P(Cases, Classification, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.Name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// A tally's counts go to the lines the report has (others are dropped) and
// its messages behind the offense number, each text once.
TEST(OffenseTally, AddsToTheReportsLinesAndLogsBehindTheOffenseNumber) {
    // Lines exist only for offense 110, property 4, arson 100 and one vehicle line. Offense 120
    // has no line, so its count of 7 is dropped without any message.
    TOffenseReport report;
    report.Offenses.Append(110, QStringLiteral("K1"));
    report.Properties.Append(4, QStringLiteral("K2"));
    report.Arsons.Append(100, QStringLiteral("K3"));
    report.Vehicle.emplace_back();
    TOffenseTally tally;
    // Two adds to the same cell sum, so 2 + 3 gives the 5 checked below.
    tally.Add(110, EOffenseColumn::Firearm, 2);
    tally.Add(110, EOffenseColumn::Firearm, 3);
    tally.Add(120, EOffenseColumn::Total_No_Offenses, 7);
    tally.Add(4, EPropertyColumn::Stolen_Value, 250);
    tally.Add(100, EArsonColumn::Attempted, 1);
    tally.Add(EVehicleColumn::Stolen_Other_Recovrd_Local, 1);
    // The two texts differ only in letter case, and only the first reaches Errors, so repeated
    // texts are matched without regard to case.
    tally.Messages << QStringLiteral("Offense Requires Weapon Selection")
                   << QStringLiteral("offense requires weapon selection");
    report.Add(tally, QStringLiteral("24-0001"));
    // An empty tally under another offense number adds no count and no message.
    report.Add(TOffenseTally{}, QStringLiteral("24-0002"));

    EXPECT_EQ(report.Offenses.Find(110)->Values[static_cast<int>(EOffenseColumn::Firearm)], 5);
    EXPECT_EQ(report.Offenses.Find(120), nullptr);
    EXPECT_EQ((*report.Properties.Find(4))[EPropertyColumn::Stolen_Value], 250);
    EXPECT_EQ((*report.Arsons.Find(100))[EArsonColumn::Attempted], 1);
    EXPECT_EQ((*report.VehicleLine())[EVehicleColumn::Stolen_Other_Recovrd_Local], 1);
    EXPECT_EQ(report.Errors.Messages(),
              QStringList{QStringLiteral("24-0001: Offense Requires Weapon Selection")});
}

// The pass rules read the report's lines without changing them: what an
// offense adds depends only on the record, its class and which lines exist.
TEST(OffenseTally, ReportedOffenseCountsOnlyOnLinesThatExist) {
    // Two persons, both code "V" with status "1", count as two victims. Weapon[0] is the flag that
    // WeaponColumn maps to Firearm.
    TOffenseRecord record;
    record.OffenseNo = QStringLiteral("24-0001");
    TOffensePerson victim;
    victim.Code = QStringLiteral("V");
    victim.VicStat = QStringLiteral("1");
    record.Persons = {victim, victim};
    record.Weapon[0] = true;
    TOffenseClass assault;
    assault.Code = 400;

    TOffenseReport withLine;
    withLine.Offenses.Append(400, QStringLiteral("K"));
    // Counting only reads withLine, and the tally changes the report only through Add. The tally
    // must therefore come back without messages before it is added.
    const TOffenseTally counted = CountReportedOffense(record, assault, withLine);
    ASSERT_EQ(counted.Messages, QStringList{});
    withLine.Add(counted, record.OffenseNo);
    const TOffenseLine& line = *withLine.Offenses.Find(400);
    // One offense and one firearm count per victim, so two victims give 2 in each column.
    EXPECT_EQ(line[EOffenseColumn::Total_No_Offenses], 2);
    EXPECT_EQ(line[EOffenseColumn::Firearm], 2);

    const TOffenseReport withoutLine;
    const TOffenseTally missing = CountReportedOffense(record, assault, withoutLine);
    EXPECT_TRUE(missing.Counts.empty());
    EXPECT_EQ(missing.Messages, QStringList{QStringLiteral("Table UCROffense Index Error!")});
}

struct TRobberyCase {
    const char* LocationType;
    int Code;
    bool Message;
};

// Location types 27000 to 28999 give 310 and 26000 to 26999 give 350, and both ends of each range
// are tested. The listed four-digit types map to 320 through 370: 4002 and 4018 share 320, and
// 4008 and 4026 share 360. Any other type, including empty and non-numeric text, gives 9999 and
// exactly one message.
TEST(RobberyLocationCode, ByLocationType) {
    const TRobberyCase cases[] = {
        {"27000", 310, false}, {"28999", 310, false}, {"29000", 9999, true}, {"26999", 350, false},
        {"26000", 350, false}, {"25999", 9999, true}, {"4002", 320, false},  {"4018", 320, false},
        {"4005", 330, false},  {"4001", 340, false},  {"4008", 360, false},  {"4026", 360, false},
        {"4028", 370, false},  {"4009", 9999, true},  {"", 9999, true},      {"RES", 9999, true},
    };
    for (const TRobberyCase& c : cases) {
        TOffenseRecord record;
        record.LocationType = QLatin1String(c.LocationType);
        QStringList messages;
        EXPECT_EQ(RobberyLocationCode(record, messages), c.Code) << c.LocationType;
        EXPECT_EQ(messages.size(), c.Message ? 1 : 0) << c.LocationType;
    }
}

// Zero victims is the only outcome that logs, always the same one message. A person with code "W",
// or a "V" with status "2" or empty, is not counted.
TEST(CountVictims, VictimsOfTheRecord) {
    // Persons as code and victim status: a victim is "V" with status 1 or 3.
    const struct {
        std::vector<std::pair<const char*, const char*>> Codes;
        int Victims;
    } cases[] = {{{}, 0},
                 {{{"W", "1"}, {"V", "2"}, {"V", ""}}, 0},
                 {{{"V", "1"}}, 1},
                 {{{"V", "3"}, {"W", "1"}, {"V", "1"}}, 2}};
    for (const auto& c : cases) {
        TOffenseRecord record;
        for (const auto& [code, status] : c.Codes) {
            TOffensePerson person;
            person.Code = QLatin1String(code);
            person.VicStat = QLatin1String(status);
            record.Persons.push_back(person);
        }
        QStringList messages;
        EXPECT_EQ(CountVictims(record, messages), c.Victims) << c.Codes.size();
        EXPECT_EQ(messages,
                  c.Victims == 0
                      ? QStringList{QStringLiteral("Person Crime - No victims for Primary Offense")}
                      : QStringList())
            << c.Codes.size();
    }
}

// The flags are checked in the order Firearm, Knife, OtherWeapon, Hands, and the first set flag
// wins, so all four set gives Firearm. With none set, there is no column.
TEST(WeaponColumn, FirstFlagSet) {
    const struct {
        bool Flags[4];
        std::optional<EOffenseColumn> Column;
    } cases[] = {
        {{false, false, false, false}, std::nullopt},
        {{true, true, true, true}, EOffenseColumn::Firearm},
        {{false, true, true, false}, EOffenseColumn::Knife},
        {{false, false, true, true}, EOffenseColumn::OtherWeapon},
        {{false, false, false, true}, EOffenseColumn::Hands},
    };
    // The row number is streamed into each failure because these rows have no names.
    int row = 0;
    for (const auto& c : cases) {
        TOffenseRecord record;
        for (int i = 0; i < 4; ++i) record.Weapon[i] = c.Flags[i];
        EXPECT_EQ(WeaponColumn(record), c.Column) << row++;
    }
}

// Each listed type maps to one arson line from 100 to 1000; 28013 and 26013 both give 1000. An
// unlisted numeric type and a non-numeric one both return 0, but they log different messages.
TEST(ArsonLocationCode, ByLocationType) {
    const struct {
        const char* LocationType;
        int Line;
        const char* Message;
    } cases[] = {
        {"26001", 100, ""},
        {"26002", 200, ""},
        {"4029", 300, ""},
        {"4025", 400, ""},
        {"4001", 500, ""},
        {"4018", 500, ""},
        {"4019", 600, ""},
        {"4028", 700, ""},
        {"27004", 800, ""},
        {"28010", 900, ""},
        {"28013", 1000, ""},
        {"26013", 1000, ""},
        {"27005", 0, "Arson Location Type Not Valid"},
        {"ABC", 0, "Cannot determine Arson Location Type"},
    };
    for (const auto& c : cases) {
        TOffenseRecord record;
        record.LocationType = QLatin1String(c.LocationType);
        QStringList messages;
        EXPECT_EQ(ArsonLocationCode(record, messages), c.Line) << c.LocationType;
        // Joining with '|' makes an empty list compare equal to "" and would expose any second
        // message.
        EXPECT_EQ(messages.join(u'|').toStdString(), c.Message) << c.LocationType;
    }
}

// Only property coded "D" or "B" and vehicles coded "DV" count as damaged; "S" and "SV" rows are
// ignored. The second row expects 2101 from 100.4 + 0.5 + 2000 = 2100.9. A total of zero logs the
// no-damaged-value message. A value that is not an amount drops that item and logs a message
// naming its UniqueKey.
TEST(DamagedValue, DamagedPropertyAndVehicles) {
    const struct {
        const char* Name;
        std::vector<std::pair<const char*, QVariant>> Property;  // code, value
        std::vector<std::pair<const char*, QVariant>> Vehicles;  // code, whole dollars
        qint64 Value;
        std::vector<std::string> Messages;
    } cases[] = {
        {"nothing damaged", {{"S", 500.0}}, {}, 0, {"Arson - No Damaged Property Value"}},
        {"property and vehicles",
         {{"D", 100.4}, {"B", 0.5}, {"S", 900.0}},
         {{"DV", 2000}, {"SV", 50}},
         2101,
         {}},
        {"a bad value leaves the item out",
         {{"D", QVariant(QStringLiteral("lots"))}, {"D", 10.0}},
         {},
         10,
         {"OFF_Prp.Value 'lots' of item P0 is not an amount; the item is left out of the totals."}},
    };
    for (const auto& c : cases) {
        TOffenseRecord record;
        // One counter serves both lists, so keys stay distinct across property and vehicles, and
        // the bad item in the third row is P0.
        int key = 0;
        for (const auto& [code, value] : c.Property) {
            TOffenseProperty item;
            item.UniqueKey = QStringLiteral("P%1").arg(key++);
            item.Code = QLatin1String(code);
            item.Value = value;
            record.Property.push_back(item);
        }
        for (const auto& [code, value] : c.Vehicles) {
            TOffenseVehicle vehicle;
            vehicle.UniqueKey = QStringLiteral("V%1").arg(key++);
            vehicle.Code2 = QLatin1String(code);
            vehicle.Value = value;
            record.Vehicles.push_back(vehicle);
        }
        QStringList messages;
        EXPECT_EQ(DamagedValue(record, messages), c.Value) << c.Name;
        std::vector<std::string> texts;
        for (const QString& m : messages) texts.push_back(m.toStdString());
        EXPECT_EQ(texts, c.Messages) << c.Name;
    }
}

}  // namespace
