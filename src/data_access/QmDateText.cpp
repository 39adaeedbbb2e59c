/*
 * Writes dates in words that look the same under any locale, reads dates as a person types them,
 * and works out calendar periods. Words use the C locale. ReadTypedDate chooses an ISO, four-digit
 * or two-digit reading, and the last two go through ReadDateInFormat. PreviousPeriod moves today
 * back to the start of its own period, then steps back one whole period.
 */
#include "data_access/QmDateText.h"

#include <QRegularExpression>

QString DateInWords(const QDate& date) {
    return date.isValid() ? QLocale::c().toString(date, QStringLiteral("d MMMM yyyy")) : QString();
}

QString PeriodInWords(const QDate& from, const QDate& to) {
    return DateInWords(from) + QStringLiteral(" to ") + DateInWords(to);
}

QString FourDigitYearFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression year(QStringLiteral("y+"));
    // Every run of y becomes yyyy, so "M/d/yy" becomes "M/d/yyyy" and a format that already has
    // "yyyy" stays the same.
    return format.replace(year, QStringLiteral("yyyy"));
}

QDate ReadDateInFormat(const QString& text, const QString& format, const QLocale& locale) {
    const QDate date = locale.toDate(text.trimmed(), format);
    const bool twoDigitYear =
        format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"));
    if (!date.isValid() || !twoDigitYear) return date;
    // Whatever century the parser assigns, only the last two digits are kept. For example, a read
    // of 1925 becomes 2025.
    return QDate(2000 + date.year() % 100, date.month(), date.day());
}

QDate ReadTypedDate(const QString& text, const QLocale& locale) {
    const QString typed = text.trimmed();
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // Only exactly four-two-two digits count as ISO form, and an impossible day such as 2025-02-30
    // gives an invalid date.
    if (iso.match(typed).hasMatch()) return QDate::fromString(typed, Qt::ISODate);
    const QString fourDigits = FourDigitYearFormat(locale);
    // A four-digit year must have four digits, not two read as years 1-99.
    static const QRegularExpression fourDigitYear(QStringLiteral("\\d{4}"));
    // A run of four digits anywhere in the text selects the four-digit format.
    if (fourDigitYear.match(typed).hasMatch()) return ReadDateInFormat(typed, fourDigits, locale);
    QString twoDigits = fourDigits;
    twoDigits.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    return ReadDateInFormat(typed, twoDigits, locale);
}

QStringList PreviousPeriodNames() {
    return {QStringLiteral("previous-month"), QStringLiteral("previous-quarter"),
            QStringLiteral("previous-half"), QStringLiteral("previous-year")};
}

std::optional<TDatePeriod> PreviousPeriod(const QString& name, const QDate& today) {
    // Months per period; a period starts in a month that is a multiple of
    // it after January.
    const int months = name == u"previous-month"     ? 1
                       : name == u"previous-quarter" ? 3
                       : name == u"previous-half"    ? 6
                       : name == u"previous-year"    ? 12
                                                     : 0;
    // An unknown name or an invalid today gives nullopt.
    if (months == 0 || !today.isValid()) return std::nullopt;
    // For example, today 14 Aug 2025 with a quarter gives (8-1)/3*3+1 = 7, so current is 1 Jul
    // 2025 and the period runs from 1 Apr to 30 Jun 2025. With a year, current is 1 Jan 2025 and
    // the period is all of 2024.
    const QDate current(today.year(), (today.month() - 1) / months * months + 1, 1);
    const QDate from = current.addMonths(-months);
    return TDatePeriod{from, current.addDays(-1)};
}
