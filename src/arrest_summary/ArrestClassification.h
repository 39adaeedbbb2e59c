// The counting rules of the arrest report: the arrest code of an arrest,
// its age-sex and race columns, counting an arrestee on its line, and the
// group and overall totals. Each returns the messages it raises (texts
// without the arrest number) with its result.
#pragma once

#include <QStringList>
#include <optional>

#include "arrest_summary/ArrestReport.h"

// Arrest codes that have no line: no usable charge, and an arrest whose
// only charges carry neither a UCR type nor a statute.
constexpr int kNoUcrCode = 9999;
constexpr int kUncodedCharge = 9998;
// The age from which an arrestee is an adult.
constexpr int kAdultAge = 18;
// The overall line.
constexpr int kOverallLine = 5000;

struct TArrestCode {
    int Code = kNoUcrCode;
    QStringList Messages;
};

struct TArrestColumn {
    std::optional<EArrestColumn> Column;
    QStringList Messages;
};

// The arrest code of the most serious charge: the lowest hierarchy code,
// adjusted for the general offense character and the statute. A charge
// with neither a UCR type nor a statute gives 9998, but only when no other
// charge gives a code, whatever their order.
TArrestCode MostSeriousChargeCode(const std::vector<TArrestCharge>& charges);

// Juvenile or adult, male or female; none when a date or the sex is
// missing, and when the date of birth lies after the arrest date (read as
// a missing date of birth).
TArrestColumn AgeSexColumn(const QDate& dob, const QDate& arrestDate, const QString& sex);

// The race column of Race, compared exactly.
TArrestColumn RaceColumn(const QString& race);

// One arrestee to count: its arrest code and columns.
struct TArrestee {
    int Code = kNoUcrCode;
    std::optional<EArrestColumn> AgeSex;
    std::optional<EArrestColumn> Race;
};

// Adds the arrestee to the line of its code. Returns the message when the
// code has no line (none for 9999, whose reason was logged already).
QStringList CountArrestee(TReportLines<TArrestLine>& lines, const TArrestee& arrestee);

// Replaces the group lines by the sums of their members and the overall
// line 5000 by the sum of the top-level lines.
QStringList CalculateArrestTotals(TReportLines<TArrestLine>& lines);

// The message of an arrest whose arrest date is not a date.
QString UnreadableArrestDateText();
