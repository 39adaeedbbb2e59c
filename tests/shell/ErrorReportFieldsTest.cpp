// The user fields of error reports and the error classes that make none.
#include "data_access/QmErrors.h"
#include "shell/QuelmarkEurekaProcs7.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorReportFields, SetAndGetTrimAndCut) {
    TQmCustomErrorInfo info;
    EXPECT_EQ(info.UserName(), QString());
    info.SetFullName(QStringLiteral("  ") + QString(60, u'N') + QStringLiteral("  "));
    EXPECT_EQ(info.FullName().size(), 50);
    info.SetAgencyAbbrev(QStringLiteral("ABCDEF"));
    EXPECT_EQ(info.AgencyAbbrev().toStdString(), "ABCD");
    info.SetState(QStringLiteral(" FL "));
    info.SetState(QStringLiteral("GA"));  // replaces, does not append
    EXPECT_EQ(info.State().toStdString(), "GA");
    EXPECT_EQ(info.GetFieldValue(QStringLiteral("QMNoSuchKey")), QString());
}

TEST(ErrorReportFields, ReportLinesInKeyOrderForPresentKeysOnly) {
    const QStringList savedNames = QmErrorFieldNames();
    const QStringList savedValues = QmErrorFieldValues();
    QmErrorFieldNames() = {QStringLiteral("QMAgencyName"), QStringLiteral("QMUserName")};
    QmErrorFieldValues() = {QStringLiteral("UNKNOWN"), QStringLiteral("UNKNOWN")};
    EXPECT_EQ(QmErrorReportCustomData(),
              (QStringList{QStringLiteral("QMUserName=UNKNOWN"), QStringLiteral("QMAgencyName=UNKNOWN")}));
    QmErrorInfo().SetAgencyAbbrev(QStringLiteral("GPD"));
    EXPECT_EQ(QmErrorReportCustomData().last().toStdString(), "QMAgencyAbbrev=GPD");
    QmErrorFieldNames() = savedNames;
    QmErrorFieldValues() = savedValues;
}

class EDerivedTestError : public EQmDatabaseError {
public:
    using EQmDatabaseError::EQmDatabaseError;
};

TEST(ErrorReportFields, IgnoredClassesAreMatchedExactly) {
    AddIgnoredExceptionClass(typeid(EQmDatabaseError));
    AddIgnoredExceptionClass(typeid(EQmDatabaseError));
    EXPECT_TRUE(IsIgnoredExceptionClass(typeid(EQmDatabaseError)));
    EXPECT_FALSE(IsIgnoredExceptionClass(typeid(EDerivedTestError)));
    EXPECT_FALSE(IsIgnoredExceptionClass(typeid(EQmError)));
}

}  // namespace
