// The arrest counting rules as functions: arrest codes, age-sex and race
// columns, counting an arrestee and the totals.
#include <gtest/gtest.h>

#include "arrest_summary/ArrestClassification.h"

namespace {

// Builds a charge whose hierarchy is the UCR code to classify; the defaults are letter "C",
// statute 812.014 and UCR type 1. The aggregate takes its fields in a different order: type,
// statute, letter, hierarchy.
TArrestCharge Charge(QVariant hierarchy, QString goc = QStringLiteral("C"),
                     QVariant fsn = QStringLiteral("812.014"), QVariant ucrType = 1) {
    return {ucrType, fsn, goc, hierarchy};
}

// One classification case, where Code and Messages are the expected result for Charges.
struct TCodeCase {
    const char* Name;
    std::vector<TArrestCharge> Charges;
    int Code;
    QStringList Messages;
};

class ArrestCodeTest : public ::testing::TestWithParam<TCodeCase> {};

// Code and Messages are checked separately, so a right code with a wrong message still fails.
TEST_P(ArrestCodeTest, GivesTheCodeOfTheMostSeriousCharge) {
    const TArrestCode result = MostSeriousChargeCode(GetParam().Charges);
    EXPECT_EQ(result.Code, GetParam().Code);
    EXPECT_EQ(result.Messages, GetParam().Messages);
}

// Null QVariant, used where a charge has no hierarchy, statute or UCR type.
const QVariant kNull;

// Code 110 becomes 400 for the upper-case letters L, M, Q and A only. 400 with 784.048(3) becomes
// 410 and 1000 with 784.0485 becomes 1001; other statutes and codes stay as they are. The lowest
// code wins, so 610 and 300 give 300. Zero and NULL codes are skipped, and if none is left the
// answer is 9999 with "No UCR Codes Given". A charge with neither type nor statute gives 9998, but
// only when no charge is coded.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrestCodeTest,
    ::testing::Values(
        TCodeCase{"NoCharge", {}, 9999, {"No Charges Exist"}},
        TCodeCase{"MurderFirstDegreeL", {Charge(110, "L")}, 400, {}},
        TCodeCase{"MurderFirstDegreeM", {Charge(110, "M")}, 400, {}},
        TCodeCase{"MurderFirstDegreeQ", {Charge(110, "Q")}, 400, {}},
        TCodeCase{"MurderAttemptA", {Charge(110, "A")}, 400, {}},
        TCodeCase{"MurderOtherLetter", {Charge(110, "C")}, 110, {}},
        TCodeCase{"MurderLowerCaseLetter", {Charge(110, "a")}, 110, {}},
        TCodeCase{"AggravatedAssaultStalkingStatute", {Charge(400, "F", "784.048(3)")}, 410, {}},
        TCodeCase{"SimpleAssaultStalkingStatute", {Charge(1000, "M", "784.0485")}, 1001, {}},
        TCodeCase{"OtherStatuteUnchanged",
                  {Charge(400, "F", "784.04"), Charge(1000, "F", "784.049")},
                  400,
                  {}},
        TCodeCase{"StalkingStatuteOnlyAdjusts400And1000", {Charge(300, "F", "784.048")}, 300, {}},
        TCodeCase{"LowerCodeWins", {Charge(610), Charge(300)}, 300, {}},
        TCodeCase{"ZeroAndNullIgnored", {Charge(0), Charge(kNull), Charge(2300)}, 2300, {}},
        TCodeCase{"NoUsableCode", {Charge(0), Charge(kNull)}, 9999, {"No UCR Codes Given"}},
        // A charge with neither UCR type nor statute: 9998 only when no
        // charge is coded, whatever the order.
        TCodeCase{"UncodedChargeAlone", {Charge(kNull, "C", kNull, kNull)}, 9998, {}},
        TCodeCase{"CodedBeforeUncoded", {Charge(300), Charge(kNull, "C", kNull, kNull)}, 300, {}},
        TCodeCase{"CodedAfterUncoded", {Charge(kNull, "C", kNull, kNull), Charge(300)}, 300, {}},
        TCodeCase{"UncodedWithStatuteOnlyIsIgnored",
                  {Charge(kNull, "C", "812.014", kNull)},
                  9999,
                  {"No UCR Codes Given"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Column is empty when the person cannot be placed, and Messages then holds the reason.
struct TAgeSexCase {
    const char* Name;
    QDate Dob;
    QDate Arrested;
    QString Sex;
    std::optional<EArrestColumn> Column;
    QStringList Messages;
};

class AgeSexTest : public ::testing::TestWithParam<TAgeSexCase> {};

TEST_P(AgeSexTest, GivesTheColumn) {
    const auto& c = GetParam();
    const TArrestColumn result = AgeSexColumn(c.Dob, c.Arrested, c.Sex);
    EXPECT_EQ(result.Column, c.Column);
    EXPECT_EQ(result.Messages, c.Messages);
}

// One arrest date shared by the cases; each birth date is set relative to it.
const QDate kArrested(2025, 6, 15);

// Someone turning 18 on the arrest day is adult, and someone born a day later is juvenile, for
// both sexes. A missing birth or arrest date, or a sex other than exactly "M" or "F", gives no
// column and the matching message; lower case and empty both fail.
INSTANTIATE_TEST_SUITE_P(Cases, AgeSexTest,
                         ::testing::Values(TAgeSexCase{"EighteenToTheDayMale",
                                                       QDate(2007, 6, 15),
                                                       kArrested,
                                                       "M",
                                                       EArrestColumn::Adult_Male,
                                                       {}},
                                           TAgeSexCase{"OneDayShortMale",
                                                       QDate(2007, 6, 16),
                                                       kArrested,
                                                       "M",
                                                       EArrestColumn::Juvenile_Male,
                                                       {}},
                                           TAgeSexCase{"EighteenToTheDayFemale",
                                                       QDate(2007, 6, 15),
                                                       kArrested,
                                                       "F",
                                                       EArrestColumn::Adult_Female,
                                                       {}},
                                           TAgeSexCase{"OneDayShortFemale",
                                                       QDate(2007, 6, 16),
                                                       kArrested,
                                                       "F",
                                                       EArrestColumn::Juvenile_Female,
                                                       {}},
                                           TAgeSexCase{"NoDateOfBirth",
                                                       QDate(),
                                                       kArrested,
                                                       "M",
                                                       std::nullopt,
                                                       {"Unable to determine age classifcation"}},
                                           TAgeSexCase{"NoArrestDate",
                                                       QDate(1990, 1, 1),
                                                       QDate(),
                                                       "M",
                                                       std::nullopt,
                                                       {"Unable to determine age classifcation"}},
                                           TAgeSexCase{"LowerCaseSex",
                                                       QDate(1990, 1, 1),
                                                       kArrested,
                                                       "m",
                                                       std::nullopt,
                                                       {"Suspect Sex not valid UCR type"}},
                                           TAgeSexCase{"EmptySex",
                                                       QDate(1990, 1, 1),
                                                       kArrested,
                                                       "",
                                                       std::nullopt,
                                                       {"Suspect Sex not valid UCR type"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RaceColumnTest, FollowsTheTableExactly) {
    const std::vector<std::pair<QString, std::optional<EArrestColumn>>> cases{
        {"W", EArrestColumn::Race_White},
        {"H", EArrestColumn::Race_White},
        {"B", EArrestColumn::Race_Black},
        {"I", EArrestColumn::Race_Indian},
        {"AA", EArrestColumn::Race_Indian},
        {"O", EArrestColumn::Race_Oriental},
        {"A", EArrestColumn::Race_Oriental},
        {"w", std::nullopt},
        {"", std::nullopt},
        {"U", std::nullopt},
        {"W ", std::nullopt}};
    for (const auto& [race, column] : cases) {
        const TArrestColumn result = RaceColumn(race);
        EXPECT_EQ(result.Column, column) << race.toStdString();
        // The message appears exactly when no column is given.
        EXPECT_EQ(result.Messages,
                  column ? QStringList() : QStringList{"Suspect Race not valid UCR type"})
            << race.toStdString();
    }
}

// Makes one line per code, in the given order, with "K" and the code (e.g. K300) as the second
// argument. The tests' zero checks assume every count starts at zero.
TReportLines<TArrestLine> Lines(const std::vector<int>& codes) {
    TReportLines<TArrestLine> lines;
    for (int code : codes) lines.Append(code, QStringLiteral("K%1").arg(code));
    return lines;
}

// An arrestee is its code, an optional age-sex column and a race column. Counting one adds 1 to
// the given columns of the line with that code.
TEST(CountArresteeTest, AddsToTheColumnsOfItsLine) {
    auto lines = Lines({300, 400});
    EXPECT_TRUE(CountArrestee(lines, {300, EArrestColumn::Adult_Male, EArrestColumn::Race_Black})
                    .isEmpty());
    // With no age-sex column only the race column is counted, so Race_Black reaches 2 while
    // Adult_Male stays at 1.
    EXPECT_TRUE(CountArrestee(lines, {300, std::nullopt, EArrestColumn::Race_Black}).isEmpty());
    const TArrestLine& line = *lines.Find(300);
    EXPECT_EQ(line[EArrestColumn::Adult_Male], 1);
    EXPECT_EQ(line[EArrestColumn::Race_Black], 2);
    // The 400 line must stay all zero.
    for (const TArrestLine& other : lines.Lines()) {
        if (other.Code != 300) {
            for (qint64 v : other.Values) EXPECT_EQ(v, 0);
        }
    }
}

// A code with no line is reported and counts nothing. 9999, the code for no usable charge, is
// skipped silently, while 9998 is reported like any other code without a line.
TEST(CountArresteeTest, CodeWithoutLineIsLoggedExcept9999) {
    auto lines = Lines({300});
    EXPECT_EQ(CountArrestee(lines, {9998, EArrestColumn::Adult_Male, EArrestColumn::Race_White}),
              QStringList{"Table error: Finding Arrest Type"});
    EXPECT_EQ(CountArrestee(lines, {2700, EArrestColumn::Adult_Male, EArrestColumn::Race_White}),
              QStringList{"Table error: Finding Arrest Type"});
    EXPECT_TRUE(CountArrestee(lines, {9999, EArrestColumn::Adult_Male, EArrestColumn::Race_White})
                    .isEmpty());
    // None of the three calls reached the 300 line.
    for (qint64 v : lines.Find(300)->Values) EXPECT_EQ(v, 0);
}

TEST(ArrestTotalsTest, GroupLinesHoldTheirMemberSumsAndTheOverallLineTheTopLevel) {
    auto lines = Lines({100, 110, 120, 200, 210, 300, 600, 610, 690, 1100, 1110, 1400, 1450, 1900,
                        1920, 2700, 5000});
    const auto set = [&](int code, EArrestColumn column, qint64 value) {
        (*lines.Find(code))[column] = value;
    };
    set(100, EArrestColumn::Adult_Male, 50);  // replaced by the sum
    set(110, EArrestColumn::Adult_Male, 1);
    set(120, EArrestColumn::Adult_Male, 2);
    set(210, EArrestColumn::Race_Black, 3);
    set(300, EArrestColumn::Juvenile_Female, 4);
    set(610, EArrestColumn::Race_Oriental, 5);
    set(690, EArrestColumn::Race_Oriental, 6);
    set(1110, EArrestColumn::Adult_Female, 7);
    set(1450, EArrestColumn::Race_Indian, 8);
    set(1920, EArrestColumn::Juvenile_Male, 9);
    set(2700, EArrestColumn::Race_White, 100);  // not a top-level line
    set(5000, EArrestColumn::Race_White, 77);

    // No messages are returned, because every group line and the overall line exist.
    EXPECT_TRUE(CalculateArrestTotals(lines).isEmpty());
    const auto value = [&](int code, EArrestColumn column) { return (*lines.Find(code))[column]; };
    // 1 + 2 from 110 and 120; the preset 50 on 100 is discarded.
    EXPECT_EQ(value(100, EArrestColumn::Adult_Male), 3);
    EXPECT_EQ(value(200, EArrestColumn::Race_Black), 3);
    // 5 from 610 plus 6 from 690.
    EXPECT_EQ(value(600, EArrestColumn::Race_Oriental), 11);
    EXPECT_EQ(value(1100, EArrestColumn::Adult_Female), 7);
    EXPECT_EQ(value(1400, EArrestColumn::Race_Indian), 8);
    EXPECT_EQ(value(1900, EArrestColumn::Juvenile_Male), 9);
    // Top level: the groups and 300; members are counted through their groups only.
    EXPECT_EQ(value(5000, EArrestColumn::Adult_Male), 3);
    EXPECT_EQ(value(5000, EArrestColumn::Race_Black), 3);
    EXPECT_EQ(value(5000, EArrestColumn::Juvenile_Female), 4);
    EXPECT_EQ(value(5000, EArrestColumn::Race_Oriental), 11);
    EXPECT_EQ(value(5000, EArrestColumn::Adult_Female), 7);
    EXPECT_EQ(value(5000, EArrestColumn::Race_Indian), 8);
    EXPECT_EQ(value(5000, EArrestColumn::Juvenile_Male), 9);
    // 2700 is not top level, so its 100 is not counted, and the preset 77 on 5000 is overwritten
    // with 0.
    EXPECT_EQ(value(5000, EArrestColumn::Race_White), 0);
}

// Neither the group lines nor the 5000 line exist, so all seven totals are reported, in this
// order.
TEST(ArrestTotalsTest, MissingGroupAndOverallLinesAreReported) {
    auto lines = Lines({110, 210, 610, 1110, 1410, 1910, 300});
    (*lines.Find(300))[EArrestColumn::Adult_Male] = 1;
    EXPECT_EQ(CalculateArrestTotals(lines),
              (QStringList{"Program error finding Homicide total",
                           "Program error finding Forcible Sex Offense total",
                           "Program error finding Larceny total",
                           "Program error finding Drug total", "Program error finding Fraud total",
                           "Program error finding Non-Forcible Sex total",
                           "Program error finding Overall total"}));
    // A failed total changes no line, so 300 keeps its 1.
    EXPECT_EQ((*lines.Find(300))[EArrestColumn::Adult_Male], 1);
}

}  // namespace
