/*
 * Gives the data modules their helper routines. Datasets are closed, given parameter values parsed
 * from a list of names, and reopened under an hourglass cursor whose show and restore functions
 * are installed once in a shared pair of hooks. Queries get a new sort order only when it differs
 * from their own, and a single value is read from a read-only query that is thrown away
 * afterwards. GUIDs are packed into 22-character keys, and dates given as text are parsed against
 * the locale before the whole years between them are counted. Only the cursor hooks keep state,
 * held in one function-local static.
 */
#include "QmDbRoutines.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <optional>

#include "QmErrors.h"
#include "QmMSAccess.h"
#include "QmSQLDatabase.h"

namespace {

// Shared by every TQmBusyCursor; an empty function is skipped, so the cursor does nothing until
// SetBusyCursorHooks installs one.
struct BusyCursorHooks {
    std::function<void()> Show;
    std::function<void()> Restore;
};

// A function-local static, so the hooks exist on first use whatever the order of static
// initialisation.
BusyCursorHooks& Hooks() {
    static BusyCursorHooks hooks;
    return hooks;
}

// 64 characters at indexes 0 to 63; a digit of value v is kKeyAlphabet.at(v).
const QString kKeyAlphabet =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|");

bool IsHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// The hexadecimal digits of Text, in order, in capitals.
QString HexDigitsOnly(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (IsHexDigit(c)) digits += c.toUpper();
    }
    return digits;
}

// Value (0 to 4095) as two digits of the key alphabet.
QString ToBase64Digits(int value) {
    // Value 4095 gives indexes 63 and 63, "||"; value 100 gives 1 and 36, "1a". Only 0 to 4095 fit
    // in two digits.
    return QString(kKeyAlphabet.at(value / 64)) + kKeyAlphabet.at(value % 64);
}

// Text split at commas and blanks; a name in double quotes may hold both
// (a doubled quote inside stands for one). A comma at the very end adds an
// empty name.
QStringList SplitCommaText(const QString& text) {
    QStringList names;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Anything at or below the space character counts as a blank, tabs and line breaks included.
    const auto skipBlanks = [&] {
        while (i < n && text.at(i) <= u' ') ++i;
    };
    skipBlanks();
    while (i < n) {
        QString name;
        if (text.at(i) == u'"') {
            for (++i; i < n; ++i) {
                // In a quoted name, a doubled quote keeps one quote (the second is appended below)
                // and a single quote ends the name. An unclosed quote runs to the end of the text,
                // so "a""b" yields a"b.
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                }
                name += text.at(i);
            }
        } else {
            // An unquoted name runs to the next blank or comma; at a comma it is empty, so "a,,b"
            // yields a, an empty name and b.
            const qsizetype start = i;
            while (i < n && text.at(i) > u' ' && text.at(i) != u',') ++i;
            name = text.mid(start, i - start);
        }
        names << name;
        skipBlanks();
        if (i < n && text.at(i) == u',') {
            // Text "a," gives a and an empty name, while "a, b" gives a and b.
            if (i + 1 == n) names << QString();
            ++i;
            skipBlanks();
        }
    }
    return names;
}

template <typename E>
[[noreturn]] void RethrowNamingDataSet(const E& error, const TQmCustomDataSet& dataSet) {
    // Builds a new E from the message alone, so the rethrown exception has the class of the
    // handler that caught it.
    throw E(error.Message() + QStringLiteral("\r\nDataSet: ") + dataSet.objectName());
}

void ReopenWithParams(TQmCustomDataSet& dataSet, const QString& names, const QStringList& nameList,
                      const QVariant& value) {
    // A missing value throws before Open, so the dataset is then left closed with its earlier
    // parameters already set.
    dataSet.Close();
    if (nameList.size() == 1) {
        // With one name, the whole Names text, not the split name, looks up the parameter, and
        // Value is used as it is.
        dataSet.ParamByName(names).Value = value;
    } else {
        // Values beyond the number of names are ignored.
        const QVariantList values = value.toList();
        for (qsizetype i = 0; i < nameList.size(); ++i) {
            if (i >= values.size()) {
                throw EQmError(QStringLiteral("No value for parameter '%1'").arg(nameList.at(i)));
            }
            dataSet.ParamByName(nameList.at(i)).Value = values.at(i);
        }
    }
    dataSet.Open();
}

// A date format with its two-digit year widened to four digits.
QString WithLongYear(QString format) {
    // Only a format without yyyy is widened: "dd.MM.yy" becomes "dd.MM.yyyy", while "dd.MM.yyyy"
    // is left alone instead of growing to eight y's.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

std::optional<QDateTime> ParseDateTime(const QString& text) {
    const QString t = text.trimmed();
    const QLocale locale;  // the system locale unless the program set another default
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortDateTime = locale.dateTimeFormat(QLocale::ShortFormat);
    // The first format that parses wins. The widened locale formats come first, then the locale's
    // own, then fixed year-month-day text; with no match, ISO 8601 is tried last.
    for (const QString& format :
         {WithLongYear(shortDate), shortDate, WithLongYear(shortDateTime), shortDateTime,
          QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime value = locale.toDateTime(t, format);
        if (value.isValid()) return value;
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid()) return iso;
    return std::nullopt;
}

QDateTime ToDateTime(const QString& text) {
    const std::optional<QDateTime> value = ParseDateTime(text);
    if (!value) throw EQmError(QStringLiteral("'%1' is not a valid date").arg(text));
    return *value;
}

}  // namespace

void SetBusyCursorHooks(std::function<void()> show, std::function<void()> restore) {
    // Replaces both hooks at once; an empty function turns off its half.
    Hooks() = {std::move(show), std::move(restore)};
}

TQmBusyCursor::TQmBusyCursor() {
    // Show and restore are paired by the object's lifetime, so the restore also runs when the
    // guarded code throws.
    if (Hooks().Show) Hooks().Show();
}

TQmBusyCursor::~TQmBusyCursor() {
    if (Hooks().Restore) Hooks().Restore();
}

QString NewUniqueKey() {
    // The braced GUID text, stripped to its 32 hex digits, becomes the key.
    return HexToKey(HexDigitsOnly(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()));
}

QString HexToKey(const QString& hex32) {
    QString key;
    // Groups are taken from the right, so the leftmost group is the short one. With 32 digits, ten
    // groups of three and one of two give 22 characters. The two-digit group is at most FF (255),
    // so the first character has index 0 to 3.
    for (qsizetype end = hex32.size(); end > 0; end -= 3) {
        const qsizetype start = std::max<qsizetype>(0, end - 3);
        // prepend keeps the groups in their original order; toInt returns 0 for a group that is
        // not hex.
        key.prepend(ToBase64Digits(hex32.mid(start, end - start).toInt(nullptr, 16)));
    }
    return key;
}

void OpenWithParams(const QList<TQmCustomDataSet*>& dataSets, const QString& names,
                    const QVariant& value) {
    // Held for the whole loop; its destructor restores the cursor also when a rethrow leaves the
    // function.
    const TQmBusyCursor busy;
    // Semicolons are treated as commas before splitting.
    const QStringList nameList = SplitCommaText(QString(names).replace(u';', u','));
    // The first failure ends the loop, so datasets after it are not reopened.
    for (TQmCustomDataSet* dataSet : dataSets) {
        try {
            ReopenWithParams(*dataSet, names, nameList, value);
        } catch (const EQmConfigFileError& e) {
            RethrowNamingDataSet(e, *dataSet);
        } catch (const EQmDatabaseError& e) {
            RethrowNamingDataSet(e, *dataSet);
        } catch (const EQmError& e) {
            RethrowNamingDataSet(e, *dataSet);
        }
    }
}

void OpenWithParam(TQmCustomDataSet& dataSet, const QString& names, const QVariant& value) {
    OpenWithParams({&dataSet}, names, value);
}

QVariant LookupSingleValue(TQmSQLDatabase& db, const QString& sql, const QVariantList& values) {
    // The query is owned here and destroyed when the function returns or throws.
    const std::unique_ptr<TQmMSQuery> query(db.CreateDataSet(nullptr));
    query->SetReadOnly(true);
    query->SetSQL(sql);
    TQmParams& params = query->Params();
    // Values are matched by position. Extra values are ignored, and parameters beyond Values keep
    // whatever value they had.
    const int count = std::min(params.Count(), static_cast<int>(values.size()));
    for (int k = 0; k < count; ++k) params[k].Value = values.at(k);
    query->Open();
    // A NULL in the first cell also yields a null QVariant, the same as no row or no column.
    if (query->FieldCount() == 0 || query->IsEmpty() || query->Fields(0).IsNull()) return {};
    return query->Fields(0).Value();
}

void SetOrderFields(TQmMSTable& table, const QString& fields) { table.SetOrderFields(fields); }

void SetOrderByIfChanged(const QList<TQmMSQuery*>& queries, const QString& orderBy) {
    const QString wanted = NormalizeOrderBy(orderBy);
    for (TQmMSQuery* query : queries) {
        // Whether the query was open is read before the comparison; an unchanged query is skipped
        // and keeps its state.
        const bool wasOpen = query->Active();
        if (NormalizeOrderBy(query->OrderBy()) == wanted) continue;
        query->Close();
        query->SetOrderBy(orderBy);
        if (wasOpen) query->Open();
    }
}

QString NormalizeOrderBy(const QString& text) {
    // Only spaces are removed: "Name, Date Desc" becomes "NAME,DATEDESC". trimmed then drops tabs
    // or line breaks at either end.
    return QString(text).remove(u' ').toUpper().trimmed();
}

int YearsBetween(const QString& a, const QString& b) {
    const QDateTime from = ToDateTime(a);
    const QDateTime to = ToDateTime(b);
    // Full date-times are compared here, then only their dates are counted.
    if (to < from) return 0;
    return YearsBetween(from.date(), to.date());
}

int YearsBetween(const QDate& d1, const QDate& d2) {
    if (d2 < d1) return 0;
    int years = d2.year() - d1.year();
    // Month and day become one number: month 3 day 15 gives 315. Going from 315 in one year to 314
    // ten years later, the smaller number means the last year is not complete, so the result is 9.
    if (d2.month() * 100 + d2.day() < d1.month() * 100 + d1.day()) --years;
    return years;
}

QString LeadingPrefix(const QString& x) {
    // Only the first five characters are searched. "AB12" gives "AB"; a leading digit gives empty
    // text; "ABCDE1", whose digit is sixth, gives empty text too.
    const qsizetype limit = std::min<qsizetype>(x.size(), 5);
    for (qsizetype i = 0; i < limit; ++i) {
        if (x.at(i) >= u'0' && x.at(i) <= u'9') return x.left(i);
    }
    return {};
}

QString LeftChars(const QString& x, int n) { return n < 1 ? QString() : x.left(n); }

// Never empty: 0 or a negative N still gives one blank.
QString Spaces(int n) { return QString(std::max(n, 1), u' '); }

QString UpperText(const QString& x) { return x.toUpper(); }
