/*
 * Holds the extras of error reports: the custom fields each report carries, the set of exception
 * classes that only show their message, and the program name. TQmCustomErrorInfo edits name and
 * value lists kept side by side. It uses either its own lists or the shared QmErrorFieldNames and
 * QmErrorFieldValues, as QmErrorInfo does. QmErrorReportCustomData turns the known keys of those
 * lists into report lines, and class names are compared in demangled form throughout.
 */
#include "QuelmarkEurekaProcs7.h"

#include <cxxabi.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <cstdlib>
#include <memory>

#include "data_access/QmEditErrors.h"

namespace {

struct TReportKey {
    const char* Name;
    int MaxLength;
};

// The fields a report may carry, in report order, each with the length its value is cut to.
const TReportKey kReportKeys[] = {
    {"QMPerNo", 15},      {"QMUserName", 20},    {"QMFullName", 50},
    {"QMAgencyName", 50}, {"QMAgencyAbbrev", 4}, {"QMState", 2},
};

QSet<QString>& IgnoredClasses() {
    static QSet<QString> ignored = {QmExceptionClassName(typeid(EDBEditError)),
                                    QStringLiteral("EQmDBLockError")};
    return ignored;
}

// The source name of a mangled type name; the mangled name when it is none.
QString DemangledName(const char* mangled) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    // A failed demangle (nonzero status) falls back to the mangled text; the unique_ptr frees the
    // buffer that __cxa_demangle allocated.
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

}  // namespace

TQmCustomErrorInfo::TQmCustomErrorInfo(QStringList* fieldNames, QStringList* fieldValues)
    : FFieldNames(fieldNames), FFieldValues(fieldValues) {}

TQmCustomErrorInfo::TQmCustomErrorInfo() : FFieldNames(&FOwnNames), FFieldValues(&FOwnValues) {}

QString TQmCustomErrorInfo::GetFieldValue(const QString& fieldName) const {
    const qsizetype i = FFieldNames->indexOf(fieldName);
    // Empty when the name is absent or has no value at the same index.
    return i >= 0 && i < FFieldValues->size() ? FFieldValues->at(i) : QString();
}

void TQmCustomErrorInfo::SetFieldValue(const QString& fieldName, const QString& fieldValue,
                                       int maxLength) {
    QString value = fieldValue.trimmed();
    // Trimmed, then cut: " Texas " with maxLength 2 stores "Te", and a maxLength of 0 or less
    // keeps the whole text.
    if (maxLength > 0) value = value.left(maxLength);
    const qsizetype i = FFieldNames->indexOf(fieldName);
    if (i >= 0 && i < FFieldValues->size()) {
        (*FFieldValues)[i] = value;
    } else {
        FFieldNames->append(fieldName);
        FFieldValues->append(value);
    }
}

// Before the first login, reports carry the user and agency as unknown.
QStringList& QmErrorFieldNames() {
    static QStringList names = {QStringLiteral("QMUserName"), QStringLiteral("QMAgencyName")};
    return names;
}

QStringList& QmErrorFieldValues() {
    static QStringList values = {QStringLiteral("UNKNOWN"), QStringLiteral("UNKNOWN")};
    return values;
}

TQmCustomErrorInfo& QmErrorInfo() {
    static TQmCustomErrorInfo info(&QmErrorFieldNames(), &QmErrorFieldValues());
    return info;
}

QStringList QmErrorReportCustomData() {
    const TQmCustomErrorInfo& info = QmErrorInfo();
    QStringList lines;
    for (const TReportKey& key : kReportKeys) {
        const QString name = QString::fromLatin1(key.Name);
        const qsizetype i = QmErrorFieldNames().indexOf(name);
        if (i < 0 || i >= QmErrorFieldValues().size()) continue;
        // Only keys in kReportKeys that are also present in the shared lists appear, so an agency
        // abbreviation "ABCDE" becomes "QMAgencyAbbrev=ABCD".
        lines << name + u'=' + info.GetFieldValue(name).left(key.MaxLength).trimmed();
    }
    return lines;
}

QString QmExceptionClassName(const std::type_info& type) { return DemangledName(type.name()); }

void AddIgnoredExceptionClass(const QString& className) { IgnoredClasses().insert(className); }

void AddIgnoredExceptionClass(std::type_index type) {
    // Stored by demangled name so that it matches the names QmExceptionClassName makes.
    AddIgnoredExceptionClass(DemangledName(type.name()));
}

bool IsIgnoredExceptionClass(const QString& className) {
    return IgnoredClasses().contains(className);
}

bool IsIgnoredExceptionClass(std::type_index type) {
    return IsIgnoredExceptionClass(DemangledName(type.name()));
}

QString QmProgramName() {
    // Computed once: the executable's file name without its last suffix, so "/opt/x/tool.bin"
    // gives "tool".
    static const QString name =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name;
}
