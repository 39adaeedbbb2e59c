// TUserAccessHelper and TUserAccessCachingHelper over a demo installation:
// what each answers, what the caching one remembers, and that empty
// arguments never reach the database.
#include <gtest/gtest.h>

#include "access/UserAccessHelper.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmSQLDatabase.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"

namespace {

// The demo's user: RECORDS.ADMIN, PerNo 1001, "FA" in RMS/UCR/UCR_AARUN.
const QString kUser = QStringLiteral("RECORDS.ADMIN");
// The PerNo whose ACCESSv4 rows SetLevel and Grant change, and the number GetLoginPerNo is
// expected to give for kUser once the stored value is trimmed.
const QString kPerNo = QStringLiteral("1001");
// Suite, module and section of the demo's grant. kModule is upper case, and
// CacheKeysDifferInCaseWhileTheDatabaseDoesNot relies on that when it asks again with "ucr".
const QString kSuite = QStringLiteral("RMS");
const QString kModule = QStringLiteral("UCR");
const QString kSection = QStringLiteral("UCR_AARUN");

// Runs every test once for each backend TestBackends returns. SetUp gives each run a fresh
// installation, so changes made by one test do not reach the next. The fixture owns the two
// connections and lends them to each helper as raw pointers.
class UserAccessHelperTest : public ::testing::TestWithParam<TQmBackend> {
protected:
    void SetUp() override {
        FInstallation = std::make_unique<TTestInstallation>(GetParam());
        FConfig = std::make_unique<TQmConfigInfo>();
        FConfig->Loaded();
        FEmpMast = Connection(QStringLiteral("EmpMast"));
        FUserAccess = Connection(QStringLiteral("UserAccess"));
    }

    // Builds a connection object with the shared config and a program name but opens nothing; the
    // caller owns the result.
    std::unique_ptr<TQmSQLDatabase> Connection(const QString& programId) const {
        auto db = std::make_unique<TQmSQLDatabase>();
        db->SetQmConfigInfo(FConfig.get());
        db->SetProgramName(programId);
        return db;
    }

    // Each call builds a new helper that borrows the fixture's connections. The tests rely on a
    // new helper asking afresh, so a caching helper made in one loop turn carries no answers into
    // the next.
    std::unique_ptr<TUserAccessHelper> Helper(bool caching) const {
        return CreateUserAccessHelper(caching, FEmpMast.get(), FUserAccess.get());
    }

    // Changes made behind the helper's back, on a connection of their own.
    void ChangeData(const QString& programId, const QString& sql, const QVariantMap& params) const {
        // The statement runs through the installation, not through FEmpMast or FUserAccess, so a
        // helper sees the change only if it queries the database again.
        FInstallation->Exec(programId, sql, params);
    }

    // Sets the level on kPerNo's existing row in the given section; if no row matches, none is
    // added. Taking a QVariant lets tests store NULL as well as text.
    void SetLevel(const QString& section, const QVariant& level) const {
        ChangeData(QStringLiteral("UserAccess"),
                   QStringLiteral("UPDATE ACCESSv4 SET \"level\" = :Level WHERE PERNO = :PerNo AND "
                                  "SECTION = :Section"),
                   {{QStringLiteral("Level"), level},
                    {QStringLiteral("PerNo"), kPerNo},
                    {QStringLiteral("Section"), section}});
    }

    // Adds a new RMS/UCR grant row for kPerNo under a fresh key, for a section that had no row
    // when the helper first asked.
    void Grant(const QString& section, const QString& level) const {
        ChangeData(QStringLiteral("UserAccess"),
                   QStringLiteral(
                       "INSERT INTO ACCESSv4 (UNIQUEKEY, SUITE, MODULE, SECTION, \"level\", PERNO) "
                       "VALUES (:Key, 'RMS', 'UCR', :Section, :Level, :PerNo)"),
                   {{QStringLiteral("Key"), NewUniqueKey()},
                    {QStringLiteral("Section"), section},
                    {QStringLiteral("Level"), level},
                    {QStringLiteral("PerNo"), kPerNo}});
    }

    std::unique_ptr<TTestInstallation> FInstallation;
    // Both connections hold FConfig.get(). Because FConfig is declared before them, it is
    // destroyed after them.
    std::unique_ptr<TQmConfigInfo> FConfig;
    std::unique_ptr<TQmSQLDatabase> FEmpMast;
    std::unique_ptr<TQmSQLDatabase> FUserAccess;
};

// One row of a comparison between the caching and the plain helper; AfterChange is the expected
// second answer.
struct TChangeCase {
    const char* Name;
    bool Caching;
    const char* AfterChange;  // the answer once the data changed under the helper
};

// Both cases share one installation, so each turn first sets the level back to "FA", because the
// caching turn leaves "LA" behind.
TEST_P(UserAccessHelperTest, GrantChangedAfterTheFirstQuestion) {
    const TChangeCase cases[] = {{"caching keeps the first answer", true, "FA"},
                                 {"plain shows the change", false, "LA"}};
    for (const TChangeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetLevel(kSection, QStringLiteral("FA"));
        // The helper is made after the reset, so its first answer reads the reset data.
        const auto helper = Helper(c.Caching);
        EXPECT_EQ(helper->GetAccessLevelByPerNo(kPerNo, kSuite, kModule, kSection), u"FA");
        SetLevel(kSection, QStringLiteral("LA"));
        EXPECT_EQ(helper->GetAccessLevelByPerNo(kPerNo, kSuite, kModule, kSection),
                  QString::fromLatin1(c.AfterChange));
    }
}

// A section without a row answers "XX". After the grant, the caching helper returns that "XX"
// again, while the plain one finds the new "FA".
TEST_P(UserAccessHelperTest, NoGrantGivesXXWhichTheCachingHelperRemembers) {
    const TChangeCase cases[] = {{"caching", true, "XX"}, {"plain", false, "FA"}};
    int n = 0;
    for (const TChangeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Gives NEW_1 for the caching turn and NEW_2 for the plain turn. With one shared name, the
        // plain turn would find the grant the caching turn added and never see "XX".
        const QString section = QStringLiteral("NEW_%1").arg(++n);
        const auto helper = Helper(c.Caching);
        EXPECT_EQ(helper->GetAccessLevelByPerNo(kPerNo, kSuite, kModule, section), u"XX");
        Grant(section, QStringLiteral("FA"));
        EXPECT_EQ(helper->GetAccessLevelByPerNo(kPerNo, kSuite, kModule, section),
                  QString::fromLatin1(c.AfterChange));
    }
}

// Both helpers normalise the stored level the same way. Empty, blank and NULL all read as "XX", as
// if no grant existed.
TEST_P(UserAccessHelperTest, StoredLevelsAreTrimmedAndUpperCased) {
    struct TLevelCase {
        QVariant Stored;
        const char* Answer;
    };
    // For example, " la " is trimmed to "la" and upper-cased to "LA", while "   " trims to empty
    // and so gives "XX".
    const TLevelCase cases[] = {{QStringLiteral("fa"), "FA"},
                                {QStringLiteral(" la "), "LA"},
                                {QStringLiteral(""), "XX"},
                                {QStringLiteral("   "), "XX"},
                                {QVariant(), "XX"}};
    // A new helper is made for each row, so the caching helper cannot answer with the previous
    // row's level.
    for (bool caching : {true, false}) {
        for (const TLevelCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "caching " << caching << ", stored '"
                                            << c.Stored.toString().toStdString() << "'");
            SetLevel(kSection, c.Stored);
            EXPECT_EQ(Helper(caching)->GetAccessLevelByPerNo(kPerNo, kSuite, kModule, kSection),
                      QString::fromLatin1(c.Answer));
        }
    }
}

// The second question with identical arguments gets the cached "FA". Changing only the module's
// case to "ucr" misses the cache, yet the database lookup still finds the UCR row and returns the
// new "LA".
TEST_P(UserAccessHelperTest, CacheKeysDifferInCaseWhileTheDatabaseDoesNot) {
    const auto helper = Helper(true);
    EXPECT_EQ(helper->GetAccessLevelByPerNo(kPerNo, kSuite, kModule, kSection), u"FA");
    SetLevel(kSection, QStringLiteral("LA"));
    EXPECT_EQ(helper->GetAccessLevelByPerNo(kPerNo, kSuite, kModule, kSection), u"FA");
    EXPECT_EQ(helper->GetAccessLevelByPerNo(kPerNo, kSuite, QStringLiteral("ucr"), kSection),
              u"LA");
}

// The same pattern for login names: the stored ' 1001 ' is answered trimmed as "1001". Each turn
// resets it first, because the caching turn leaves '2002' behind.
TEST_P(UserAccessHelperTest, PerNoOfALoginName) {
    struct TPerNoCase {
        const char* Name;
        bool Caching;
        const char* AfterChange;
    };
    const TPerNoCase cases[] = {{"caching keeps the first answer", true, "1001"},
                                {"plain shows the change", false, "2002"}};
    for (const TPerNoCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ChangeData(QStringLiteral("EmpMast"),
                   QStringLiteral("UPDATE USERS SET PerNo = ' 1001 ' WHERE UserName = :U"),
                   {{QStringLiteral("U"), kUser}});
        const auto helper = Helper(c.Caching);
        EXPECT_EQ(helper->GetLoginPerNo(kUser), u"1001");
        ChangeData(QStringLiteral("EmpMast"),
                   QStringLiteral("UPDATE USERS SET PerNo = '2002' WHERE UserName = :U"),
                   {{QStringLiteral("U"), kUser}});
        EXPECT_EQ(helper->GetLoginPerNo(kUser), QString::fromLatin1(c.AfterChange));
    }
}

// An empty answer for an unknown name is not remembered. Even the caching helper queries again
// once the USERS row exists, and the stored 'p77' comes back upper-cased as "P77".
TEST_P(UserAccessHelperTest, ANameWithoutANumberIsAskedAgain) {
    for (bool caching : {true, false}) {
        SCOPED_TRACE(testing::Message() << "caching " << caching);
        // Separate names keep the row inserted during the caching turn out of the plain turn's
        // first question.
        const QString name = caching ? QStringLiteral("NEWCOMER1") : QStringLiteral("NEWCOMER2");
        const auto helper = Helper(caching);
        EXPECT_EQ(helper->GetLoginPerNo(name), u"");
        ChangeData(
            QStringLiteral("EmpMast"),
            QStringLiteral("INSERT INTO USERS (UNIQUEKEY, UserName, PerNo) VALUES (:K, :U, 'p77')"),
            {{QStringLiteral("K"), NewUniqueKey()}, {QStringLiteral("U"), name}});
        EXPECT_EQ(helper->GetLoginPerNo(name), u"P77");
    }
}

// One instantiation per backend, with each test name taken from BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, UserAccessHelperTest, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

// Connections that fail on first use: an answer without an exception
// proves that no statement was run.
TEST(UserAccessHelperWithoutDatabase, EmptyArgumentsAreAnsweredWithoutAQuery) {
    // The helpers borrow these two locals. Each helper is destroyed at the end of its loop turn,
    // before these are.
    TQmSQLDatabase empMast;
    TQmSQLDatabase userAccess;
    for (bool caching : {true, false}) {
        SCOPED_TRACE(testing::Message() << "caching " << caching);
        const auto helper = CreateUserAccessHelper(caching, &empMast, &userAccess);
        EXPECT_EQ(helper->GetLoginPerNo(QString()), u"");
        EXPECT_EQ(helper->GetAccessLevelByPerNo(QString(), kSuite, kModule, kSection), u"XX");
        // Asked a second time, so a caching helper's repeat of the empty-PerNo question is covered
        // too.
        EXPECT_EQ(helper->GetAccessLevelByPerNo(QString(), kSuite, kModule, kSection), u"XX");
        // Non-empty arguments do reach the database and throw EQmDatabaseError. This shows the
        // connections really cannot be used, which is what gives the quiet answers above their
        // meaning.
        EXPECT_THROW(helper->GetLoginPerNo(kUser), EQmDatabaseError);
        EXPECT_THROW(helper->GetAccessLevelByPerNo(kPerNo, kSuite, kModule, kSection),
                     EQmDatabaseError);
    }
}

TEST(UserAccessHelperWithoutDatabase, FactoryChoosesTheClass) {
    // The caching flag alone decides the class. Null connections are enough here because no
    // question is asked.
    EXPECT_NE(dynamic_cast<TUserAccessCachingHelper*>(
                  CreateUserAccessHelper(true, nullptr, nullptr).get()),
              nullptr);
    EXPECT_EQ(dynamic_cast<TUserAccessCachingHelper*>(
                  CreateUserAccessHelper(false, nullptr, nullptr).get()),
              nullptr);
}

}  // namespace
