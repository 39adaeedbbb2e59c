// Derived fields of the UCR store: line numbers, period and year, arrest
// totals, phone numbers, display texts and the report-type suffix.
#include <gtest/gtest.h>

#include <limits>

#include "ucr_data/UcrDerivedFields.h"

namespace {

struct TLineCase {
    int Code;
    std::optional<int> Line;
};

std::string LineText(const std::optional<int>& line) {
    return line ? std::to_string(*line) : "none";
}

TEST(UcrDerivedFields, UCROffenseTypeLines) {
    const TLineCase cases[] = {
        {110, 1},  {120, 2},  {210, 3},  {211, 4},  {220, 5},  {230, 6},  {310, 7},  {320, 8},
        {330, 9},  {340, 10}, {350, 11}, {360, 12}, {370, 13}, {400, 14}, {410, 15}, {1000, 16},
        {501, 19}, {502, 20}, {503, 21}, {511, 22}, {512, 23}, {513, 24}, {514, 25}, {521, 26},
        {522, 27}, {523, 28}, {524, 29}, {610, 30}, {620, 31}, {630, 32}, {640, 33}, {650, 34},
        {660, 35}, {670, 36}, {680, 37}, {690, 38}, {691, 39}, {692, 40}, {693, 41}, {710, 42},
        {720, 43}, {730, 44}, {740, 45}, {300, 0},  {500, 0},  {1700, 0}, {0, 0},    {-1, 0}};
    // value_or(-1) turns the optional field into the int the function returns. Every case in this
    // table holds a value, so -1 could only appear if a case were written with nullopt.
    for (const TLineCase& c : cases)
        EXPECT_EQ(UCROffenseType(c.Code), c.Line.value_or(-1)) << "code " << c.Code;
}

// Sweeps every code from -10 to 3000 so that no input, listed or not, lands on one of the two
// lines the table above skips.
TEST(UcrDerivedFields, NoOffenseCodeGivesLine17Or18) {
    for (int code = -10; code <= 3000; ++code) {
        const int line = UCROffenseType(code);
        EXPECT_NE(line, 17) << "code " << code;
        EXPECT_NE(line, 18) << "code " << code;
    }
}

TEST(UcrDerivedFields, DV_OffenseTypeLines) {
    const TLineCase cases[] = {{110, 1},
                               {120, 2},
                               {210, 3},
                               {211, 4},
                               {220, 5},
                               {230, 6},
                               {400, 7},
                               {410, 8},
                               {1000, 9},
                               {1700, 10},
                               {1001, 11},
                               {300, std::nullopt},
                               {500, std::nullopt},
                               {310, std::nullopt}};
    // The message calls the function a second time so that a failure prints the actual result
    // through LineText, "none" when empty.
    for (const TLineCase& c : cases) {
        EXPECT_EQ(DV_OffenseType(c.Code), c.Line)
            << "code " << c.Code << " got " << LineText(DV_OffenseType(c.Code));
    }
}

TEST(UcrDerivedFields, UCRLocationTypeLines) {
    const TLineCase cases[] = {{100, 1},
                               {200, 2},
                               {300, 3},
                               {400, 4},
                               {500, 5},
                               {600, 6},
                               {700, 7},
                               {800, 8},
                               {900, 9},
                               {1000, 10},
                               {150, std::nullopt},
                               {0, std::nullopt}};
    for (const TLineCase& c : cases)
        EXPECT_EQ(UCRLocationType(c.Code), c.Line) << "code " << c.Code;
}

TEST(UcrDerivedFields, UCRArrestTypeLines) {
    const TLineCase cases[] = {{100, 1},
                               {110, 2},
                               {120, 4},
                               {200, 5},
                               {210, 6},
                               {220, 7},
                               {230, 8},
                               {300, 9},
                               {310, 9},
                               {400, 10},
                               {410, 11},
                               {500, 12},
                               {600, 13},
                               {610, 14},
                               {620, 15},
                               {630, 16},
                               {670, 17},
                               {680, 18},
                               {640, 19},
                               {660, 20},
                               {650, 21},
                               {690, 22},
                               {700, 23},
                               {800, 24},
                               {900, 25},
                               {1000, 26},
                               {1001, 27},
                               {1100, 28},
                               {1110, 29},
                               {1120, 30},
                               {1200, 31},
                               {1300, 32},
                               {1400, 33},
                               {1410, 34},
                               {1420, 35},
                               {1430, 36},
                               {1440, 37},
                               {1450, 38},
                               {1500, 39},
                               {1600, 40},
                               {1700, 41},
                               {1800, 42},
                               {1900, 43},
                               {1910, 44},
                               {1920, 45},
                               {2000, 46},
                               {2100, 47},
                               {2200, 48},
                               {2300, 49},
                               {2400, 50},
                               {2500, 51},
                               {2600, 52},
                               {130, std::nullopt},
                               {0, std::nullopt}};
    for (const TLineCase& c : cases) EXPECT_EQ(UCRArrestType(c.Code), c.Line) << "code " << c.Code;
}

TEST(UcrDerivedFields, NoArrestCodeGivesLine3) {
    for (int code = -10; code <= 3000; ++code)
        EXPECT_NE(UCRArrestType(code), std::optional<int>(3)) << code;
}

// The period depends on the half of the year DateTo falls in: January to June gives "S" and July
// to December gives "A". The year is DateTo's own year, so 2023-12-31 gives A and 2023. An invalid
// date gives an empty period and year 0.
TEST(UcrDerivedFields, ReportingPeriodAndYearFromDateTo) {
    struct TCase {
        QDate DateTo;
        const char* Period;
        int Year;
    };
    const TCase cases[] = {{QDate(2024, 1, 1), "S", 2024},  {QDate(2024, 6, 30), "S", 2024},
                           {QDate(2024, 7, 1), "A", 2024},  {QDate(2023, 12, 31), "A", 2023},
                           {QDate(2025, 1, 31), "S", 2025}, {QDate(), "", 0}};
    for (const TCase& c : cases) {
        const std::string row = c.DateTo.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(ReportingPeriod(c.DateTo), QLatin1String(c.Period)) << row;
        EXPECT_EQ(ReportingYear(c.DateTo), c.Year) << row;
    }
}

TEST(UcrDerivedFields, ArrestTotals) {
    // Juveniles are 1+2=3, adults are 3+4=7, and the grand total is 3+7=10.
    const TUcrArrestTotals totals = ArrestTotals(1, 2, 3, 4);
    EXPECT_EQ(totals.TotalJuv, 3);
    EXPECT_EQ(totals.TotalAdult, 7);
    EXPECT_EQ(totals.TotalArr, 10);
}

// Any sum that leaves the int range must throw EUcrIntegerOverflow, whether it is a group total or
// the grand total, and whether it goes above the range or below it.
TEST(UcrDerivedFields, ArrestTotalsOverflow) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct TCase {
        int Jm, Jf, Am, Af;
        bool Overflows;
    };
    // Worked rows: kMax/2 + (kMax/2+2) is 1073741823 + 1073741825 = kMax+1, so only the grand
    // total overflows while each group fits. (kMax-1)+1 reaches kMax exactly and is accepted.
    // -kMax-2 falls below INT_MIN.
    const TCase cases[] = {{kMax, 0, 0, 0, false},     {kMax, 1, 0, 0, true},
                           {0, 0, kMax, 1, true},      {kMax / 2, 0, kMax / 2 + 2, 0, true},
                           {kMax - 1, 0, 1, 0, false}, {-kMax, -2, 0, 0, true}};
    for (const TCase& c : cases) {
        const std::string row = std::to_string(c.Jm) + "," + std::to_string(c.Jf) + "," +
                                std::to_string(c.Am) + "," + std::to_string(c.Af);
        if (c.Overflows) {
            EXPECT_THROW(ArrestTotals(c.Jm, c.Jf, c.Am, c.Af), EUcrIntegerOverflow) << row;
        } else {
            EXPECT_NO_THROW(ArrestTotals(c.Jm, c.Jf, c.Am, c.Af)) << row;
        }
    }
}

TEST(UcrDerivedFields, StripPhoneNumber) {
    struct TCase {
        const char* Input;
        const char* Stripped;
        const char* Stored;  // cut to the 10-character Telephone column
    };
    // Parentheses and dashes are dropped, but the space after the area code is kept. Dots, letters
    // and the extension stay as typed, and empty input stays empty.
    const TCase cases[] = {{"(850) 555-0142", "850 5550142", "850 555014"},
                           {"850-555-0142", "8505550142", "8505550142"},
                           {"(850)555-0142", "8505550142", "8505550142"},
                           {"555.0142 x7", "555.0142 x7", "555.0142 x"},
                           {"", "", ""}};
    for (const TCase& c : cases) {
        const QString stripped = StripPhoneNumber(QLatin1String(c.Input));
        EXPECT_EQ(stripped, QLatin1String(c.Stripped)) << c.Input;
        EXPECT_EQ(CutToSize(stripped, 10), QLatin1String(c.Stored)) << c.Input;
    }
    // The first number keeps its space and comes to 11 characters, which is why its stored form
    // loses the final digit.
    EXPECT_EQ(StripPhoneNumber(QStringLiteral("(850) 555-0142")).size(), 11);
}

TEST(UcrDerivedFields, AgencyDisplayText) {
    // An empty agency shows as ALL, while any named agency shows unchanged.
    EXPECT_EQ(AgencyDisplayText(QString()), u"ALL");
    EXPECT_EQ(AgencyDisplayText(QStringLiteral("GPD")), u"GPD");
}

// The county part begins with three spaces and carries a fixed "County:" label. The area and
// sub-area parts begin with two spaces and use the labels passed in. Empty parts are left out
// entirely, so an all-empty call gives an empty suffix.
TEST(UcrDerivedFields, ReportTypeSuffix) {
    struct TCase {
        const char* County;
        const char* Area;
        const char* Sub;
        const char* Suffix;
    };
    const TCase cases[] = {{"", "", "", ""},
                           {"Leon", "", "", "   County: Leon"},
                           {"", "N", "", "  Zone: N"},
                           {"", "", "D1", "  District: D1"},
                           {"Leon", "N", "D1", "   County: Leon  Zone: N  District: D1"}};
    for (const TCase& c : cases) {
        EXPECT_EQ(
            ReportTypeSuffix(QLatin1String(c.County), QStringLiteral("Zone"), QLatin1String(c.Area),
                             QStringLiteral("District"), QLatin1String(c.Sub)),
            QLatin1String(c.Suffix))
            << c.County << "|" << c.Area << "|" << c.Sub;
    }
}

}  // namespace
