// Texts the printed layouts share: the agency, the scope a run added to the
// report type, dates and counts.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// "All Agencies" when Agency, trimmed, is empty; else the abbreviation.
QString PrintedAgency(const QString& agency);
// The scope part of a submission report's type (its county and areas):
// the text after "Offense Submission Report" (from the 26th character) or
// after "Arrest Submission Report" (from the 25th), trimmed; other types
// are returned unchanged.
QString PrintedTypeSuffix(const QString& reportType);
// "MM/dd/yyyy", followed by the time of day ("h:mm:ss AP") when it is not
// midnight; empty for an invalid value.
QString PrintedDateTime(const QDateTime& value);
// "MM/dd/yyyy"; empty for an invalid date.
QString PrintedDate(const QDate& value);
// The number in decimal; empty when there is none.
QString PrintedNumber(std::optional<qint64> value);
// An amount of dollars in decimal with a comma between thousands
// ("414,603,846") whatever the workstation's language; empty when there is
// none.
QString PrintedAmount(std::optional<qint64> value);
// "Page N of M".
QString PrintedPageNumber(int page, int pageCount);
