/*
 * Formats the values the printed layouts show. Each function returns an empty string for an
 * invalid or missing value, so the cell prints blank, and dates and amounts use fixed locales
 * rather than the workstation's.
 */
#include "reports/PrintTexts.h"

#include <QLocale>

QString PrintedAgency(const QString& agency) {
    const QString trimmed = agency.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("All Agencies") : trimmed;
}

QString PrintedTypeSuffix(const QString& reportType) {
    QString text = reportType;
    if (text.contains(QLatin1String("Offense Submission Report"))) text = text.mid(25).trimmed();
    if (text.contains(QLatin1String("Arrest Submission Report"))) text = text.mid(24).trimmed();
    return text;
}

QString PrintedDate(const QDate& value) {
    // QLocale::c() keeps the digits and separators fixed whatever the system locale.
    return value.isValid() ? QLocale::c().toString(value, QStringLiteral("MM/dd/yyyy")) : QString();
}

QString PrintedDateTime(const QDateTime& value) {
    if (!value.isValid()) return {};
    // Exactly midnight prints as the date alone, so date-only values carry no time.
    if (value.time() == QTime(0, 0)) return PrintedDate(value.date());
    return QLocale::c().toString(value, QStringLiteral("MM/dd/yyyy h:mm:ss AP"));
}

QString PrintedNumber(std::optional<qint64> value) {
    return value ? QString::number(*value) : QString();
}

QString PrintedAmount(std::optional<qint64> value) {
    if (!value) return {};
    // Built once on first use and reused for every amount.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(*value);
}

QString PrintedPageNumber(int page, int pageCount) {
    return QStringLiteral("Page %1 of %2").arg(page).arg(pageCount);
}
