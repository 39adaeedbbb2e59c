// Dates in words, the same on every workstation whatever its locale.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

// "1 January 2025"; empty for an invalid date.
QString DateInWords(const QDate& date);
// "1 January 2025 to 31 December 2025".
QString PeriodInWords(const QDate& from, const QDate& to);

// Locale's short date format with a four-digit year.
QString FourDigitYearFormat(const QLocale& locale);
// Text read in Format with Locale's month and day names; when Format's
// year has two digits, the year falls in 2000..2099. Invalid when Text does
// not match Format.
QDate ReadDateInFormat(const QString& text, const QString& format,
                       const QLocale& locale = QLocale::c());
// A date as a person types it: ISO form (2025-12-31), or Locale's short
// format with a year of four digits or of two (read as 2000 to 2099).
// Invalid when Text is neither, or names no day of the calendar.
QDate ReadTypedDate(const QString& text, const QLocale& locale);

// A period of whole days, From to To.
struct TDatePeriod {
    QDate From;
    QDate To;
};
// The last complete period before Today that Name names: "previous-month",
// "previous-quarter", "previous-half" (January to June, July to
// December) or "previous-year"; nullopt for any other name.
std::optional<TDatePeriod> PreviousPeriod(const QString& name, const QDate& today);
// The names PreviousPeriod knows, in that order.
QStringList PreviousPeriodNames();
