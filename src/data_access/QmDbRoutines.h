// Database helper routines shared by the data modules: re-opening datasets
// with new parameter values, sort orders, single-value lookups, unique row
// keys and a few text and date routines. None keeps state between calls.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class TQmCustomDataSet;
class TQmMSQuery;
class TQmMSTable;
class TQmSQLDatabase;

// Installs the functions that show the hourglass cursor and restore the
// previous one; either may be empty. The desktop program installs them;
// without them TQmBusyCursor does nothing. User-interface thread only.
void SetBusyCursorHooks(std::function<void()> show, std::function<void()> restore);

// Shows the hourglass for its lifetime through the installed hooks.
class TQmBusyCursor {
public:
    TQmBusyCursor();
    ~TQmBusyCursor();
    TQmBusyCursor(const TQmBusyCursor&) = delete;
    TQmBusyCursor& operator=(const TQmBusyCursor&) = delete;
};

// A new 22-character row key from a new GUID; the first character is one
// of "0" to "3".
QString NewUniqueKey();
// The row key of 32 hexadecimal digits: from the right, ten groups of three
// digits and one of two, each written as two digits of the alphabet
// 0-9, A-Z, a-z, "{", "|". REQUIRES: Hex32 holds exactly 32 hex digits.
QString HexToKey(const QString& hex32);

// Closes each dataset, sets its parameters and opens it again, under the
// hourglass. Names is split at ";", "," and blanks (double quotes keep a
// name whole). With one name, the parameter named by the whole of Names
// receives Value; with several, the i-th receives the i-th element of
// Value, a QVariantList. On failure the error is rethrown with "\r\n"
// "DataSet: " and the dataset's objectName() appended to its message.
void OpenWithParams(const QList<TQmCustomDataSet*>& dataSets, const QString& names,
                    const QVariant& value);
void OpenWithParam(TQmCustomDataSet& dataSet, const QString& names, const QVariant& value);

// The first column of the first row of Sql run read-only on Db, with its
// parameters set by position from Values. A null QVariant when there is no
// row or no column. Errors pass through.
QVariant LookupSingleValue(TQmSQLDatabase& db, const QString& sql, const QVariantList& values = {});

// Sets the table's sort fields.
void SetOrderFields(TQmMSTable& table, const QString& fields);
// Gives each query the ORDER BY list OrderBy unless its own is the same
// after NormalizeOrderBy; a query that was open is opened again.
void SetOrderByIfChanged(const QList<TQmMSQuery*>& queries, const QString& orderBy);
// Text without blanks, in capitals.
QString NormalizeOrderBy(const QString& text);

// The age on date B of a person born on date A: whole years, 0 when B is
// before A. Dates in the short format of the default locale (QLocale(), the
// system locale unless the program set another), its two-digit year also
// written with four digits, or as yyyy-MM-dd, optionally with a time.
// Throws EQmError "'x' is not a valid date".
int YearsBetween(const QString& a, const QString& b);
// The same for two dates: whole years from A to B, 0 when B is before A.
int YearsBetween(const QDate& a, const QDate& b);

// The characters before the first digit of X when that digit is its 2nd to
// 5th character; otherwise empty.
QString LeadingPrefix(const QString& x);
// The first N characters of X (empty when N < 1).
QString LeftChars(const QString& x, int n);
// N blanks; one blank when N < 1.
QString Spaces(int n);
QString UpperText(const QString& x);
