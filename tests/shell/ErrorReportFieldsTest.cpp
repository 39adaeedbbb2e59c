// The user fields of error reports and the error classes that make none.
#include <gtest/gtest.h>

#include "data_access/QmEditErrors.h"
#include "data_access/QmErrors.h"
#include "shell/QuelmarkEurekaProcs7.h"

namespace {

// Checks the user fields that error reports carry and the set of exception classes that make no
// report. TQmCustomErrorInfo setters trim and cut values. QmErrorReportCustomData turns the shared
// global name and value lists into key=value lines in a fixed key order, cutting values that are
// stored too long, and each test that changes those lists restores them afterwards. Ignored
// classes can be added by type or by name and match only that exact class, never a base or a
// derived one.
TEST(ErrorReportFields, SetAndGetTrimAndCut) {
    TQmCustomErrorInfo info;
    // An unset field reads as an empty string.
    EXPECT_EQ(info.UserName(), QString());
    // Blanks are trimmed before the cut: 2+60+2 characters become 60, then 50; cutting first would
    // leave only 48 after trimming.
    info.SetFullName(QStringLiteral("  ") + QString(60, u'N') + QStringLiteral("  "));
    EXPECT_EQ(info.FullName().size(), 50);
    // The agency abbreviation keeps its first four characters, so ABCDEF becomes ABCD.
    info.SetAgencyAbbrev(QStringLiteral("ABCDEF"));
    EXPECT_EQ(info.AgencyAbbrev().toStdString(), "ABCD");
    info.SetState(QStringLiteral(" FL "));
    info.SetState(QStringLiteral("GA"));  // replaces, does not append
    EXPECT_EQ(info.State().toStdString(), "GA");
    // An unknown key gives an empty string rather than an error.
    EXPECT_EQ(info.GetFieldValue(QStringLiteral("QMNoSuchKey")), QString());
}

TEST(ErrorReportFields, ReportLinesInKeyOrderForPresentKeysOnly) {
    const QStringList savedNames = QmErrorFieldNames();
    const QStringList savedValues = QmErrorFieldValues();
    QmErrorFieldNames() = {QStringLiteral("QMAgencyName"), QStringLiteral("QMUserName")};
    QmErrorFieldValues() = {QStringLiteral("UNKNOWN"), QStringLiteral("UNKNOWN")};
    // Lines follow the fixed key order, user name before agency name, not the order of the stored
    // lists.
    EXPECT_EQ(QmErrorReportCustomData(), (QStringList{QStringLiteral("QMUserName=UNKNOWN"),
                                                      QStringLiteral("QMAgencyName=UNKNOWN")}));
    // Setting a field through QmErrorInfo adds its key to the shared lists, and that key reports
    // after the two already present.
    QmErrorInfo().SetAgencyAbbrev(QStringLiteral("GPD"));
    EXPECT_EQ(QmErrorReportCustomData().last().toStdString(), "QMAgencyAbbrev=GPD");
    QmErrorFieldNames() = savedNames;
    QmErrorFieldValues() = savedValues;
}

TEST(ErrorReportFields, ReportLinesCutValuesStoredLonger) {
    const QStringList savedNames = QmErrorFieldNames();
    const QStringList savedValues = QmErrorFieldValues();
    // The access module may store the lists directly, uncut.
    QmErrorFieldNames() = {QStringLiteral("QMFullName"), QStringLiteral("QMAgencyAbbrev")};
    QmErrorFieldValues() = {QString(60, u'F'), QStringLiteral("ABCDEF")};
    // Values placed directly in the lists are cut on output to the limits the setters apply: 60
    // characters become 50 and ABCDEF becomes ABCD.
    EXPECT_EQ(QmErrorReportCustomData(),
              (QStringList{QStringLiteral("QMFullName=") + QString(50, u'F'),
                           QStringLiteral("QMAgencyAbbrev=ABCD")}));
    QmErrorFieldNames() = savedNames;
    QmErrorFieldValues() = savedValues;
}

class ETestIgnoredError : public EQmDatabaseError {
public:
    using EQmDatabaseError::EQmDatabaseError;
};

class EDerivedTestError : public ETestIgnoredError {
public:
    using ETestIgnoredError::ETestIgnoredError;
};

class EDerivedEditError : public EDBEditError {
public:
    using EDBEditError::EDBEditError;
};

namespace outer {
class EScopedTestError : public EQmError {
public:
    using EQmError::EQmError;
};
}  // namespace outer

TEST(ErrorReportFields, IgnoredClassesAreMatchedExactly) {
    // Adding the same class twice is harmless; the exact class matches while its derived class and
    // its base stay reported.
    AddIgnoredExceptionClass(typeid(ETestIgnoredError));
    AddIgnoredExceptionClass(typeid(ETestIgnoredError));
    EXPECT_TRUE(IsIgnoredExceptionClass(typeid(ETestIgnoredError)));
    EXPECT_FALSE(IsIgnoredExceptionClass(typeid(EDerivedTestError)));
    EXPECT_FALSE(IsIgnoredExceptionClass(typeid(EQmDatabaseError)));
}

TEST(ErrorReportFields, EditMaskAndLockErrorsAreIgnoredFromTheStart) {
    // EDBEditError is in the set before any test adds to it, yet a class derived from it is not.
    EXPECT_TRUE(IsIgnoredExceptionClass(typeid(EDBEditError)));
    EXPECT_FALSE(IsIgnoredExceptionClass(typeid(EDerivedEditError)));
    // The lock error is registered by name; its type matches that name, and
    // its base class is still reported.
    EXPECT_TRUE(IsIgnoredExceptionClass(typeid(EQmDBLockError)));
    EXPECT_FALSE(IsIgnoredExceptionClass(typeid(EQmDatabaseError)));
    // Names must match whole, so a longer name that starts with a registered one does not match.
    EXPECT_FALSE(IsIgnoredExceptionClass(QStringLiteral("EQmDBLockErrorEx")));
}

TEST(ErrorReportFields, ClassNamesAsWrittenInTheSource) {
    EXPECT_EQ(QmExceptionClassName(typeid(EDBEditError)).toStdString(), "EDBEditError");
    // Names carry every enclosing namespace, and the unnamed one is written as (anonymous
    // namespace).
    EXPECT_EQ(QmExceptionClassName(typeid(outer::EScopedTestError)).toStdString(),
              "(anonymous namespace)::outer::EScopedTestError");
    EXPECT_EQ(QmExceptionClassName(typeid(std::runtime_error)).toStdString(), "std::runtime_error");
    // A class added by name matches the type of that name.
    AddIgnoredExceptionClass(QStringLiteral("(anonymous namespace)::outer::EScopedTestError"));
    EXPECT_TRUE(IsIgnoredExceptionClass(typeid(outer::EScopedTestError)));
}

}  // namespace
