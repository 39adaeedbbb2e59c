// TArrestReport: an arrest submission report while it is being counted:
// its header, one line per arrest configuration row and the messages. Held
// in memory; written in one piece by TArrestReportStore. Also the arrest
// records the run reads.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

#include "offense_summary/OffenseReport.h"

// Count columns of an arrest line (UCRArr): the age-sex columns, then the
// race columns.
enum class EArrestColumn {
    Juvenile_Male,
    Juvenile_Female,
    Adult_Male,
    Adult_Female,
    Race_White,
    Race_Black,
    Race_Indian,
    Race_Oriental,
};
constexpr int kArrestColumnCount = 8;
const char* ArrestColumnName(EArrestColumn column);

struct TArrestLine : TReportLine<EArrestColumn, kArrestColumnCount> {
    QString Description;
};

struct TArrestReport {
    TUcrHeader Header;
    TReportLines<TArrestLine> Lines;
    // Every message as stored ("arrest number: text"); repeats are kept.
    QStringList Errors;
};

// A charge of an arrest (ARR_AFSS), with the hierarchy code of its UCR type.
struct TArrestCharge {
    QVariant UcrType;  // null when missing
    QVariant Fsn;      // state statute number; null when missing
    QString Goc;
    QVariant Hiearchy;  // null when the UCR type has no configuration row
};

// An arrest with its person (ARR_PER) and its charges (in no set order).
struct TArrestRecord {
    QString ArrestNo;
    QDate ArrDate;
    QString JailBookNo;
    QString Kvroid;  // person number
    QString Race;
    QString Sex;
    QDate Dob;
    // Arr_Date holds a value that is not a date (TQmSqlDialect::NotADate):
    // the arrest is named in the report and counted nowhere.
    bool ArrDateUnreadable = false;
    std::vector<TArrestCharge> Charges;
};
