// Dates in words, the same on every workstation whatever its locale.
#pragma once

#include <QDate>
#include <QString>

// "1 January 2025"; empty for an invalid date.
QString DateInWords(const QDate& date);
// "1 January 2025 to 31 December 2025".
QString PeriodInWords(const QDate& from, const QDate& to);
