// The password rules of the suite's user database (table PasswordPolicy of
// EmpMast), as the embedded back end's login procedures apply them. The
// PostgreSQL functions of schema/pg/empmast.sql apply the same rules with
// the same messages.
#pragma once

#include <QDateTime>
#include <QString>

class TQmSQLDatabase;

struct TQmPasswordPolicy {
    int MaxAgeDays = 90;  // days a password stays valid; below 1: no limit
    int MinLength = 8;
    int MaxLength = 15;  // below 1: no limit
    bool RequireDigit = true;
    bool RequireLetter = true;

    // The first PasswordPolicy row on Db (connected to EmpMast or attaching
    // it); a missing row or value keeps the default above. Errors pass through.
    static TQmPasswordPolicy Read(TQmSQLDatabase& db);

    // Why Password may not be the password of UserName (the first rule it
    // breaks), or empty when it may.
    QString StrengthError(const QString& userName, const QString& password) const;

    // Whether a password last changed at LastChanged is too old at Now.
    bool IsTooOld(const QDateTime& lastChanged, const QDateTime& now) const;
};
