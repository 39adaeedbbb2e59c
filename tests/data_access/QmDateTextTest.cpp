// Dates in words, typed dates and the named previous periods.
#include "data_access/QmDateText.h"

#include <gtest/gtest.h>

namespace {

TEST(QmDateText, DatesAndPeriodsInWords) {
    // Day without a leading zero, full month name and four-digit year; an invalid date gives empty
    // text.
    EXPECT_EQ(DateInWords(QDate(2025, 1, 1)), u"1 January 2025");
    EXPECT_EQ(DateInWords(QDate()), u"");
    // PeriodInWords writes both dates in words joined by " to ".
    EXPECT_EQ(PeriodInWords(QDate(2025, 7, 4), QDate(2025, 12, 31)), u"4 July 2025 to 31 December 2025");
}

TEST(QmDateText, TypedDatesOfEitherLocale) {
    const struct {
        const char* Locale;
        const char* Typed;
        QDate Date;
    } cases[] = {
        {"en_US", "12/31/2025", QDate(2025, 12, 31)}, {"en_US", "12/31/25", QDate(2025, 12, 31)},
        {"en_US", " 2025-03-15 ", QDate(2025, 3, 15)}, {"en_US", "2025-3-15", QDate()},
        {"en_US", "2/29/2025", QDate()},              {"en_US", "-2025-01-01", QDate()},
        {"C", "31 Dec 2025", QDate(2025, 12, 31)},     {"C", "31 Dec 25", QDate(2025, 12, 31)},
        {"C", "12/31/2025", QDate()},                   {"C", "0000-01-01", QDate()},
    };
    // In en_US, month-first slashes are read and two-digit years such as 25 read as 2025. ISO is
    // read with surrounding blanks trimmed but needs two-digit month and day. Impossible dates
    // such as 29 February 2025, a leading minus and year 0 give an invalid QDate. The C locale
    // reads day, month name, year and refuses US slashes.
    for (const auto& c : cases) {
        EXPECT_EQ(ReadTypedDate(QLatin1String(c.Typed), QLocale(QLatin1String(c.Locale))), c.Date)
            << c.Locale << " " << c.Typed;
    }
    EXPECT_EQ(FourDigitYearFormat(QLocale(QStringLiteral("en_US"))), u"M/d/yyyy");
}

// Only complete periods count. On 30 June 2026 the first half of 2026 is not over, so the previous
// half is July to December 2025. On 31 March 2024 the previous month is February with its leap
// day.
TEST(QmDateText, PreviousPeriodsAreTheLastCompleteOnes) {
    const struct {
        const char* Name;
        QDate Today;
        QDate From;
        QDate To;
    } cases[] = {
        {"previous-month", QDate(2026, 12, 13), QDate(2026, 11, 1), QDate(2026, 11, 30)},
        {"previous-month", QDate(2026, 1, 1), QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {"previous-month", QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"previous-quarter", QDate(2026, 12, 13), QDate(2026, 7, 1), QDate(2026, 9, 30)},
        {"previous-quarter", QDate(2026, 2, 1), QDate(2025, 10, 1), QDate(2025, 12, 31)},
        {"previous-quarter", QDate(2026, 4, 1), QDate(2026, 1, 1), QDate(2026, 3, 31)},
        {"previous-half", QDate(2026, 12, 13), QDate(2026, 1, 1), QDate(2026, 6, 30)},
        {"previous-half", QDate(2026, 6, 30), QDate(2025, 7, 1), QDate(2025, 12, 31)},
        {"previous-year", QDate(2026, 1, 1), QDate(2025, 1, 1), QDate(2025, 12, 31)},
    };
    for (const auto& c : cases) {
        const std::optional<TDatePeriod> period = PreviousPeriod(QLatin1String(c.Name), c.Today);
        ASSERT_TRUE(period) << c.Name;
        EXPECT_EQ(period->From, c.From) << c.Name << " " << c.Today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(period->To, c.To) << c.Name << " " << c.Today.toString(Qt::ISODate).toStdString();
    }
    // An unknown period name or an invalid today gives no period at all.
    EXPECT_FALSE(PreviousPeriod(QStringLiteral("last-month"), QDate(2026, 12, 13)));
    EXPECT_FALSE(PreviousPeriod(QStringLiteral("previous-month"), QDate()));
}

}  // namespace
