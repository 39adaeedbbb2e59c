// The error-report set-up shared by the suite's programs: the user fields
// every report carries, the error classes that produce no report and the
// program name reports are made under. The reports themselves are made by
// TQmErrorReporter (QmErrorReporter.h).
//
// User-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <typeindex>
#include <typeinfo>

// A view over a pair of parallel lists: field names and their values.
class TQmCustomErrorInfo {
public:
    // Over the given lists (not owned; they must outlive the view).
    TQmCustomErrorInfo(QStringList* fieldNames, QStringList* fieldValues);
    // With lists of its own.
    TQmCustomErrorInfo();
    TQmCustomErrorInfo(const TQmCustomErrorInfo&) = delete;
    TQmCustomErrorInfo& operator=(const TQmCustomErrorInfo&) = delete;

    // The value stored for Name; empty when absent or without a value entry.
    QString GetFieldValue(const QString& fieldName) const;
    // Trims Value, cuts it to MaxLength (when > 0) and stores it under Name.
    void SetFieldValue(const QString& fieldName, const QString& fieldValue, int maxLength);

    QString PerNo() const { return GetFieldValue(QStringLiteral("QMPerNo")); }
    void SetPerNo(const QString& v) { SetFieldValue(QStringLiteral("QMPerNo"), v, 15); }
    QString UserName() const { return GetFieldValue(QStringLiteral("QMUserName")); }
    void SetUserName(const QString& v) { SetFieldValue(QStringLiteral("QMUserName"), v, 20); }
    QString FullName() const { return GetFieldValue(QStringLiteral("QMFullName")); }
    void SetFullName(const QString& v) { SetFieldValue(QStringLiteral("QMFullName"), v, 50); }
    QString AgencyName() const { return GetFieldValue(QStringLiteral("QMAgencyName")); }
    void SetAgencyName(const QString& v) { SetFieldValue(QStringLiteral("QMAgencyName"), v, 50); }
    QString AgencyAbbrev() const { return GetFieldValue(QStringLiteral("QMAgencyAbbrev")); }
    void SetAgencyAbbrev(const QString& v) {
        SetFieldValue(QStringLiteral("QMAgencyAbbrev"), v, 4);
    }
    QString State() const { return GetFieldValue(QStringLiteral("QMState")); }
    void SetState(const QString& v) { SetFieldValue(QStringLiteral("QMState"), v, 2); }

private:
    QStringList FOwnNames;
    QStringList FOwnValues;
    QStringList* FFieldNames;
    QStringList* FFieldValues;
};

// The program's field lists (unit start: "UNKNOWN" user and agency names).
QStringList& QmErrorFieldNames();
QStringList& QmErrorFieldValues();
TQmCustomErrorInfo& QmErrorInfo();

// The "key=value" lines a report carries, in the fixed key order, each
// value cut to its key's length and trimmed; absent keys give no line.
QStringList QmErrorReportCustomData();

// The class name of Type as written in the source, with its namespaces
// ("EQmDBLockError", "std::runtime_error").
QString QmExceptionClassName(const std::type_info& type);

// Error classes that produce no error report, only a plain message. Classes
// are matched by their exact name, so a subclass is not covered, and a class
// may be added by name before the unit that defines it is linked. The list
// starts with EDBEditError and EQmDBLockError.
void AddIgnoredExceptionClass(const QString& className);
void AddIgnoredExceptionClass(std::type_index type);
bool IsIgnoredExceptionClass(const QString& className);
bool IsIgnoredExceptionClass(std::type_index type);

// The running program's file name without folder and extension.
QString QmProgramName();
