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
    return format.replace(year, QStringLiteral("yyyy"));
}

QDate ReadTypedDate(const QString& text, const QLocale& locale) {
    const QString typed = text.trimmed();
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (iso.match(typed).hasMatch()) return QDate::fromString(typed, Qt::ISODate);
    const QString fourDigits = FourDigitYearFormat(locale);
    // A four-digit year must have four digits, not two read as years 1-99.
    static const QRegularExpression fourDigitYear(QStringLiteral("\\d{4}"));
    if (fourDigitYear.match(typed).hasMatch()) return locale.toDate(typed, fourDigits);
    QString twoDigits = fourDigits;
    twoDigits.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    const QDate date = locale.toDate(typed, twoDigits);
    return date.isValid() ? QDate(2000 + date.year() % 100, date.month(), date.day()) : QDate();
}
