#include "data_access/QmDateText.h"

#include <QLocale>

QString DateInWords(const QDate& date) {
    return date.isValid() ? QLocale::c().toString(date, QStringLiteral("d MMMM yyyy")) : QString();
}

QString PeriodInWords(const QDate& from, const QDate& to) {
    return DateInWords(from) + QStringLiteral(" to ") + DateInWords(to);
}
