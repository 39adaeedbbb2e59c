// The small rules every counting step shares: the attempt test, the dollar
// rounding and the kind of a clearance.
#include <gtest/gtest.h>

#include "offense_summary/OffenseCounting.h"
#include "offense_summary/OffenseRecords.h"

#include <limits>

namespace {

// One rule for the clearance counting, the validation listing and the
// unfounded test alike.
TEST(OffenseRules, ClearanceKindOfEveryType) {
    const struct {
        const char* Type;
        EClearanceKind Kind;
    } cases[] = {
        {"9001", EClearanceKind::Arrest},      {" 9001 ", EClearanceKind::Arrest},
        {"9002", EClearanceKind::Unfounded},   {"9003", EClearanceKind::Exceptional},
        {"9004", EClearanceKind::Exceptional}, {"9000", EClearanceKind::Other},
        {"9005", EClearanceKind::Other},       {"", EClearanceKind::Other},
        {"A", EClearanceKind::Unreadable},     {"9001x", EClearanceKind::Unreadable},
    };
    for (const auto& c : cases) EXPECT_EQ(ClearanceKindOf(QLatin1String(c.Type)), c.Kind) << c.Type;
    TOffenseRecord record;
    record.ClearanceType = QStringLiteral("9002");
    EXPECT_TRUE(record.IsUnfounded());
    record.ClearanceType = QStringLiteral("9004");
    EXPECT_FALSE(record.IsUnfounded());
}

TEST(OffenseRules, RoundValueGivesWholeDollarsHalvesToEven) {
    const struct {
        double Value;
        qint64 Rounded;
    } cases[] = {{0, 0},     {0.01, 1},  {0.5, 1},   {0.99, 1},     {1.5, 2},     {2.5, 2},
                 {3.5, 4},   {49.5, 50}, {350.5, 350}, {350.51, 351}, {2.675, 3},  {-2.5, -2},
                 {-3.5, -4}, {-0.4, 0},  {199.49, 199}, {1e9 + 0.5, 1000000000}};
    for (const auto& c : cases) EXPECT_EQ(RoundValue(c.Value), c.Rounded) << c.Value;
}

// Amounts a report can hold round without overflow up to the column's
// limit; the others are refused before rounding.
TEST(OffenseRules, OnlyAmountsTheReportHoldsAreRounded) {
    const double limit = static_cast<double>(kMaxReportAmount);
    const struct {
        double Value;
        bool Fits;
        qint64 Rounded;  // when it fits; 0 otherwise
    } cases[] = {{limit, true, kMaxReportAmount},
                 {-limit, true, -kMaxReportAmount},
                 {limit - 0.5, true, kMaxReportAmount - 1},
                 {limit + 1, false, 0},
                 {1e15, false, 0},
                 {-1e15, false, 0},
                 {1e308, false, 0},
                 {std::numeric_limits<double>::infinity(), false, 0},
                 {-std::numeric_limits<double>::infinity(), false, 0},
                 {std::numeric_limits<double>::quiet_NaN(), false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(FitsReportAmount(c.Value), c.Fits) << c.Value;
        EXPECT_EQ(RoundValue(c.Value), c.Rounded) << c.Value;
    }
}

TEST(OffenseRules, AttemptIsTheFirstLetterInUpperCase) {
    for (const char* goc : {"A", "A1", "L", "M2", "Q"}) EXPECT_TRUE(IsAttempted(QLatin1String(goc))) << goc;
    for (const char* goc : {"", "a", "C", "1A", "q", " A"}) EXPECT_FALSE(IsAttempted(QLatin1String(goc))) << goc;
}

}  // namespace
