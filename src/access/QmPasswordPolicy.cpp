/*
 * Reads the password policy row and applies its rules. Read starts from the defaults in the struct
 * and overwrites only the columns that are not NULL, so a partly filled row mixes stored and
 * default values. StrengthError checks the rules in a fixed order and returns the message of the
 * first one broken.
 */
#include "QmPasswordPolicy.h"

#include <algorithm>

#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"

namespace {

bool IsAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

TQmPasswordPolicy TQmPasswordPolicy::Read(TQmSQLDatabase& db) {
    TQmPasswordPolicy policy;
    TQmMSQuery query;
    query.SetConnection(&db);
    query.SetSQL(
        QStringLiteral("SELECT MaxAgeDays, MinLength, MaxLength, RequireDigit, "
                       "RequireLetter FROM PasswordPolicy ORDER BY UNIQUEKEY LIMIT 1"));
    query.Open();
    // With no row, the defaults stand.
    if (query.Eof()) return policy;
    const auto readInt = [&](const char* name, int& target) {
        const TQmField field = query.FieldByName(QString::fromLatin1(name));
        if (!field.IsNull()) target = field.AsInteger();
    };
    const auto readFlag = [&](const char* name, bool& target) {
        const TQmField field = query.FieldByName(QString::fromLatin1(name));
        if (!field.IsNull()) target = field.AsBoolean();
    };
    readInt("MaxAgeDays", policy.MaxAgeDays);
    readInt("MinLength", policy.MinLength);
    readInt("MaxLength", policy.MaxLength);
    readFlag("RequireDigit", policy.RequireDigit);
    readFlag("RequireLetter", policy.RequireLetter);
    return policy;
}

QString TQmPasswordPolicy::StrengthError(const QString& userName, const QString& password) const {
    // The user name is trimmed before the containment test, so blanks around it do not prevent a
    // match.
    const QString name = userName.trimmed();
    // The order decides which message is shown. Under the defaults, "ab" fails on length before
    // the digit rule is reached.
    if (password.isEmpty()) return QStringLiteral("The password must not be empty.");
    // QString::size counts UTF-16 units, so a character outside the Basic Multilingual Plane
    // counts as two.
    if (password.size() < MinLength) {
        return QStringLiteral("The password must be at least %1 characters long.").arg(MinLength);
    }
    if (MaxLength > 0 && password.size() > MaxLength) {
        return QStringLiteral("The password must be at most %1 characters long.").arg(MaxLength);
    }
    if (password.contains(u' ')) return QStringLiteral("The password must not contain blanks.");
    if (RequireLetter && std::none_of(password.cbegin(), password.cend(), IsAsciiLetter)) {
        return QStringLiteral("The password must contain a letter.");
    }
    if (RequireDigit && std::none_of(password.cbegin(), password.cend(), IsAsciiDigit)) {
        return QStringLiteral("The password must contain a digit.");
    }
    // Case is ignored: for user "admin", the password "Admin123x" is refused.
    if (!name.isEmpty() && password.contains(name, Qt::CaseInsensitive)) {
        return QStringLiteral("The password must not contain the user name.");
    }
    return {};
}

bool TQmPasswordPolicy::IsTooOld(const QDateTime& lastChanged, const QDateTime& now) const {
    // The test is strictly older than MaxAgeDays before Now. With MaxAgeDays 90 at noon on day
    // 100, anything changed before noon on day 10 is too old. A MaxAgeDays of 0 or less never
    // expires a password.
    return MaxAgeDays > 0 && lastChanged < now.addDays(-MaxAgeDays);
}
