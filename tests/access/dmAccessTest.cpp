// The access module on a demo installation: silent and dialog logins,
// refused and expired passwords, user facts, access levels by agency and
// the error-report fields.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "access/dmAccess.h"
#include "data_access/IniFile.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "shell/QuelmarkEurekaProcs7.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"
#include "support/TestMounts.h"

namespace {

// SetUp adds JCLERK as the login of employee 2002. The name has 6 characters, which
// TypedNameIsCutToTheColumnLength extends past 15.
const QString kClerk = QStringLiteral("JCLERK");
// Set through UpdateUserPassword in SetUp; ExpiredPasswordMustBeChanged replaces it during its
// run.
const QString kClerkPassword = QStringLiteral("GOOD2PASS9");

// Runs once per backend. SetUp builds a fresh installation, adds the clerk and replaces the global
// dtmAccess, which TearDown deletes.
class AccessModule : public ::testing::TestWithParam<TQmBackend> {
protected:
    void SetUp() override {
        // Every test starts from a new demo installation, so the rows added below and any changes
        // made in a test never reach another test.
        FInstall = std::make_unique<TTestInstallation>(GetParam());
        // A second employee who signs in through the dialog; no middle name.
        FInstall->Exec(
            QStringLiteral("EmpMast"),
            QStringLiteral(
                "INSERT INTO EMPMAST (UNIQUEKEY, PERNO, FNAME, MNAME, LNAME, NAME, RANK, "
                "EMPID, BADGE_NUMBER, UNIT, PrimaryAgency, Office_No, HIDE) VALUES "
                "(:K, '2002', 'Jo', NULL, 'Clerk', 'Clerk, Jo', 'Clerk', 'E2002', 'B77', "
                "'RECORDS', 'HCSO', '850-555-0100', 0)"),
            {{QStringLiteral("K"), NewUniqueKey()}});
        // The clerk's login: WindowsUserName 'jo.clerk' with UseWindowsAuthentication 0, which
        // AccountWithoutWindowsAuthenticationGetsTheDialog uses, and PwdChangeNow 0, so a dialog
        // login is not asked for a new password.
        FInstall->Exec(
            QStringLiteral("EmpMast"),
            QStringLiteral("INSERT INTO USERS (UNIQUEKEY, UserName, PerNo, WindowsUserName, "
                           "UseWindowsAuthentication, PwdChangeNow) VALUES (:K, :U, '2002', "
                           "'jo.clerk', 0, 0)"),
            {{QStringLiteral("K"), NewUniqueKey()}, {QStringLiteral("U"), kClerk}});
        // The clerk's "FA" grant on RMS/UCR/UCR_AARUN, which AccessLevelsByAgency reads.
        FInstall->Exec(
            QStringLiteral("UserAccess"),
            QStringLiteral(
                "INSERT INTO ACCESSv4 (UNIQUEKEY, SUITE, MODULE, SECTION, \"level\", PERNO) "
                "VALUES (:K, 'RMS', 'UCR', 'UCR_AARUN', 'FA', '2002')"),
            {{QStringLiteral("K"), NewUniqueKey()}});
        // Created only after the rows above exist. It is assigned before the ASSERT, so if setting
        // the password fails, TearDown still deletes it.
        dtmAccess = new TdtmAccess();
        QString message;
        // The password is set through the module itself rather than written into USERS; message
        // holds the reason if it is refused.
        ASSERT_TRUE(dtmAccess->UpdateUserPassword(kClerk, kClerkPassword, message))
            << message.toStdString();
    }

    void TearDown() override {
        // Set to null after the delete, so the global never points at a deleted module.
        delete dtmAccess;
        dtmAccess = nullptr;
    }

    // Reads one value from a query on the named program's database and converts it with toInt,
    // which gives 0 for a NULL or non-numeric value.
    int Count(const QString& programId, const QString& sql, const QVariantList& values = {}) {
        return FInstall->Value(programId, sql, values).toInt();
    }

    std::unique_ptr<TTestInstallation> FInstall;
    // Holds the messages shown during the test, each with a Kind, Title and Text.
    TRecordingMessages FMessages;
    // Scripted dialogs. Logins queues answers for the login dialog and PasswordChanges queues
    // answers for the change-password dialog; LoginDialogsShown and PasswordDialogMessages record
    // what was asked.
    TScriptedLoginUi FUi;
};

// Signs in silently as RECORDS.ADMIN with no dialog. The installation's agency GPD and the admin's
// name then fill the error-report fields.
TEST_P(AccessModule, SilentLoginByOperatingSystemAccount) {
    EXPECT_EQ(dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true).toStdString(),
              "RECORDS.ADMIN");
    EXPECT_EQ(FUi.LoginDialogsShown, 0);
    EXPECT_EQ(dtmAccess->UserName().toStdString(), "RECORDS.ADMIN");
    EXPECT_TRUE(dtmAccess->LoginSessionKey().isEmpty());  // a silent login holds no session
    EXPECT_TRUE(dtmAccess->CanViewJuvenileInfo());
    EXPECT_EQ(dtmAccess->AgencyAbbrev().toStdString(), "GPD");
    EXPECT_EQ(dtmAccess->AgencyName().toStdString(), "Greenfield Police Department");
    // Compared as one QStringList, so both the values and their order must match.
    EXPECT_EQ(
        QmErrorReportCustomData(),
        (QStringList{QStringLiteral("QMPerNo=1001"), QStringLiteral("QMUserName=RECORDS.ADMIN"),
                     QStringLiteral("QMFullName=Morgan Ellis"),
                     QStringLiteral("QMAgencyName=Greenfield Police Department"),
                     QStringLiteral("QMAgencyAbbrev=GPD"), QStringLiteral("QMState=FL")}));
    // Exactly one successful LoginHistory row, so the silent login is recorded once.
    EXPECT_EQ(Count(QStringLiteral("EmpMast"),
                    QStringLiteral("SELECT COUNT(*) FROM LoginHistory WHERE UserName = "
                                   "'RECORDS.ADMIN' AND Success = 1")),
              1);
    // Any shown message fails the test, and the joined texts are printed to say which.
    EXPECT_TRUE(FMessages.Shown.empty()) << FMessages.Texts().join(u'|').toStdString();
}

// On an installation this account may only read, both ways of signing in
// stand with a warning that the login history could not be written, which
// says why (Reason).
void SignInReadOnly(TRecordingMessages& messages, TScriptedLoginUi& ui, const QString& reason) {
    delete dtmAccess;  // its connections were opened before the installation became read-only
    dtmAccess = new TdtmAccess();
    struct TCase {
        const char* Account;
        QString User;
    };
    // "records.admin" signs in silently as RECORDS.ADMIN. "nobody" matches no account, so the
    // clerk signs in through the dialog.
    const TCase cases[] = {{"records.admin", QStringLiteral("RECORDS.ADMIN")}, {"nobody", kClerk}};
    for (const TCase& c : cases) {
        TdtmAccess::SetOperatingSystemUserName(QLatin1String(c.Account));
        // Cleared on each turn, so the one-message check below counts only this sign-in.
        messages.Shown.clear();
        // Queued on both turns; the "nobody" turn needs it for its dialog.
        ui.Logins.push_back({kClerk, kClerkPassword, false});
        EXPECT_EQ(dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true), c.User)
            << c.Account;
        // No session key even after a dialog login, in contrast to the 22-character key a writable
        // installation gives.
        EXPECT_TRUE(dtmAccess->LoginSessionKey().isEmpty()) << c.Account;
        // ASSERT rather than EXPECT, so Shown[0] below is never read from an empty list.
        ASSERT_EQ(messages.Shown.size(), 1u)
            << c.Account << ": " << messages.Texts().join(u'|').toStdString();
        EXPECT_EQ(messages.Shown[0].Kind, QStringLiteral("Warning"));
        EXPECT_TRUE(messages.Shown[0].Text.startsWith(
            QStringLiteral("The login history could not be written")))
            << messages.Shown[0].Text.toStdString();
        // The reason differs by how the installation was made read-only, and each caller passes
        // the wording it expects.
        EXPECT_TRUE(messages.Shown[0].Text.contains(reason))
            << c.Account << ": " << messages.Shown[0].Text.toStdString();
        // Logout must succeed even though no session row was written.
        EXPECT_NO_THROW(dtmAccess->Logout()) << c.Account;
    }
}

// SQLite: the data folder mounted read-only. PostgreSQL: a database user
// with only SELECT rights, then the database read-only for new sessions.
TEST_P(AccessModule, ReadOnlyInstallationSignsInWithAWarning) {
    // On SQLite, the test is skipped with the given reason when no read-only mount can be made
    // here.
    if (GetParam() == TQmBackend::SQLite) {
        if (!TTestMount::Unavailable().isEmpty())
            GTEST_SKIP() << TTestMount::Unavailable().toStdString();
        // readOnly is kept in a named variable so it lives until the return below, covering the
        // whole sign-in.
        const auto readOnly = TTestMount::ReadOnly(
            QDir(FInstall->Folder()).filePath(QStringLiteral("install/Quelmark.Data")));
        SignInReadOnly(FMessages, FUi, QStringLiteral("may only read"));
        return;
    }
    // PostgreSQL gets two runs: first as a SELECT-only user, then with the database made
    // read-only. SignInReadOnly builds a new module for each run.
    FInstall->UsePostgreSqlReader();
    SignInReadOnly(FMessages, FUi, QStringLiteral("its rights are not as this program needs them"));
    FInstall->MakePostgreSqlReadOnly();
    SignInReadOnly(FMessages, FUi,
                   QStringLiteral("accepts no changes at present (it is read-only)"));
}

TEST_P(AccessModule, AccountWithoutWindowsAuthenticationGetsTheDialog) {
    // JCLERK's account matches, but the user may not sign in silently.
    TdtmAccess::SetOperatingSystemUserName(QStringLiteral("jo.clerk"));
    // Only the dialog can take this queued login; a silent login would leave LoginDialogsShown at
    // 0.
    FUi.Logins.push_back({kClerk, kClerkPassword, false});
    EXPECT_EQ(dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true), kClerk);
    EXPECT_EQ(FUi.LoginDialogsShown, 1);
}

// Account names are case-sensitive: only the exact stored name signs in
// silently ("records.admin" is RECORDS.ADMIN's account).
TEST_P(AccessModule, SilentLoginMatchesTheAccountNameExactly) {
    // Only the first name matches the stored account exactly; the other three differ from it in
    // case only.
    struct TCase {
        const char* Account;
        bool Silent;
    };
    const TCase cases[] = {{"records.admin", true},
                           {"RECORDS.ADMIN", false},
                           {"Records.Admin", false},
                           {"records.admiN", false}};
    for (const TCase& c : cases) {
        TdtmAccess::SetOperatingSystemUserName(QLatin1String(c.Account));
        // Reset on each turn, so each turn's dialog count is its own.
        FUi.LoginDialogsShown = 0;
        // No login is queued, so a shown dialog yields no user, as in CancelledDialogGivesNoUser.
        const QString user = dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true);
        EXPECT_EQ(user.toStdString(), c.Silent ? "RECORDS.ADMIN" : "") << c.Account;
        EXPECT_EQ(FUi.LoginDialogsShown, c.Silent ? 0 : 1) << c.Account;
    }
}

// With nothing queued, the scripted dialog is cancelled, and no user is returned or kept.
TEST_P(AccessModule, CancelledDialogGivesNoUser) {
    TdtmAccess::SetOperatingSystemUserName(QStringLiteral("nobody"));
    EXPECT_TRUE(dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true).isEmpty());
    EXPECT_EQ(FUi.LoginDialogsShown, 1);
    EXPECT_TRUE(dtmAccess->UserName().isEmpty());
}

TEST_P(AccessModule, DialogLoginHoldsASessionUntilLogout) {
    TdtmAccess::SetOperatingSystemUserName(QStringLiteral("nobody"));
    FUi.Logins.push_back({kClerk, kClerkPassword, false});
    EXPECT_EQ(dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true), kClerk);
    // A dialog login opens a session whose key is 22 characters long.
    EXPECT_EQ(dtmAccess->LoginSessionKey().size(), 22);
    EXPECT_EQ(dtmAccess->AgencyAbbrev().toStdString(), "HCSO");  // the user's own agency
    // JCLERK may not see juvenile information, unlike RECORDS.ADMIN in the silent test.
    EXPECT_FALSE(dtmAccess->CanViewJuvenileInfo());
    // Kept before Logout so the closed session can still be found afterwards.
    const QString key = dtmAccess->LoginSessionKey();
    dtmAccess->Logout();
    EXPECT_TRUE(dtmAccess->UserName().isEmpty());
    // Logout closes the session by setting its LogoutTime; the row itself stays.
    EXPECT_EQ(Count(QStringLiteral("EmpMast"),
                    QStringLiteral("SELECT COUNT(*) FROM LoginSessions WHERE LoginSessionKey = :K "
                                   "AND LogoutTime IS NOT NULL"),
                    {key}),
              1);
}

// The first queued login fails, so the module shows a message titled "Invalid Login Attempt" and
// opens the dialog again, where the second login succeeds. Only the failure is counted with
// Success = 0.
TEST_P(AccessModule, WrongPasswordShowsTheReasonAndAsksAgain) {
    TdtmAccess::SetOperatingSystemUserName(QStringLiteral("nobody"));
    FUi.Logins.push_back({kClerk, QStringLiteral("WRONG1PASS"), false});
    FUi.Logins.push_back({kClerk, kClerkPassword, false});
    EXPECT_EQ(dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true), kClerk);
    EXPECT_EQ(FUi.LoginDialogsShown, 2);
    ASSERT_EQ(FMessages.Shown.size(), 1u);
    EXPECT_EQ(FMessages.Shown[0].Title.toStdString(), "Invalid Login Attempt");
    EXPECT_FALSE(FMessages.Shown[0].Text.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("EmpMast"),
                    QStringLiteral(
                        "SELECT COUNT(*) FROM LoginHistory WHERE UserName = :U AND Success = 0"),
                    {kClerk}),
              1);
}

// Setting PwdChangeNow = 1 makes the next dialog login ask for a new password.
TEST_P(AccessModule, ExpiredPasswordMustBeChanged) {
    TdtmAccess::SetOperatingSystemUserName(QStringLiteral("nobody"));
    FInstall->Exec(QStringLiteral("EmpMast"),
                   QStringLiteral("UPDATE USERS SET PwdChangeNow = 1 WHERE UserName = :U"),
                   {{QStringLiteral("U"), kClerk}});
    // Cancelling the change makes the login fail although the password was right.
    FUi.Logins.push_back({kClerk, kClerkPassword, false});
    // No PasswordChanges entry is queued, so the change dialog is cancelled and Login returns no
    // user.
    EXPECT_TRUE(dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true).isEmpty());
    EXPECT_EQ(FUi.PasswordDialogMessages,
              QStringList{QStringLiteral("Your password has expired and must be changed.")});
    // The refused login leaves no open session behind.
    EXPECT_EQ(
        Count(QStringLiteral("EmpMast"),
              QStringLiteral(
                  "SELECT COUNT(*) FROM LoginSessions WHERE UserName = :U AND LogoutTime IS NULL"),
              {kClerk}),
        0);

    // Changing it lets the login stand, and the new password works.
    FUi.Logins.push_back({kClerk, kClerkPassword, false});
    // The change dialog's answer: the lambda sets a new password through the global module and
    // returns whether it took. The second parameter is unused.
    FUi.PasswordChanges.push_back([](const QString& user, const QString&) {
        QString message;
        return dtmAccess->UpdateUserPassword(user, QStringLiteral("NEW3PASSWORD"), message);
    });
    EXPECT_EQ(dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true), kClerk);
    // The new password checks out and the old one no longer does.
    EXPECT_TRUE(dtmAccess->CheckUserPassWord(kClerk, QStringLiteral("NEW3PASSWORD")));
    EXPECT_FALSE(dtmAccess->CheckUserPassWord(kClerk, kClerkPassword));
}

// JCLERK plus 15 X's is 21 characters. The history row keeps the first 15, "JCLERK" and nine X's,
// and the login fails.
TEST_P(AccessModule, TypedNameIsCutToTheColumnLength) {
    TdtmAccess::SetOperatingSystemUserName(QStringLiteral("nobody"));
    FUi.Logins.push_back({kClerk + QStringLiteral("XXXXXXXXXXXXXXX"), kClerkPassword, false});
    EXPECT_TRUE(dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true).isEmpty());
    EXPECT_EQ(Count(QStringLiteral("EmpMast"),
                    QStringLiteral("SELECT COUNT(*) FROM LoginHistory WHERE UserName = :U"),
                    {(kClerk + QStringLiteral("XXXXXXXXXXXXXXX")).left(15)}),
              1);
}

TEST_P(AccessModule, UserFacts) {
    // MNAME is NULL for the clerk, so the first-last form is "Jo Clerk" with a single space;
    // passing true asks for the "last, first" form.
    EXPECT_EQ(dtmAccess->GetUserLongName(kClerk, false).toStdString(), "Jo Clerk");
    EXPECT_EQ(dtmAccess->GetUserLongName(kClerk, true).toStdString(), "Clerk, Jo");
    EXPECT_EQ(dtmAccess->GetUserLongName(QStringLiteral("RECORDS.ADMIN"), true).toStdString(),
              "Ellis, Morgan");
    // An unknown user gives an empty name, not an error.
    EXPECT_EQ(dtmAccess->GetUserLongName(QStringLiteral("NOSUCHUSER"), false).toStdString(), "");
    // EMPID and BADGE_NUMBER joined by a slash.
    EXPECT_EQ(dtmAccess->GetLoginOFFBADGE(kClerk).toStdString(), "E2002/B77");
    // The login name is found despite the surrounding spaces and the lower case.
    EXPECT_EQ(dtmAccess->GetLoginPERNO(QStringLiteral(" jclerk ")).toStdString(), "2002");
    EXPECT_EQ(dtmAccess->GetLoginName(QStringLiteral("2002")), kClerk);
    EXPECT_EQ(dtmAccess->GetEmployeeNameByPerNo(QStringLiteral("2002")).toStdString(), "Clerk, Jo");
    // The user's own agency, HCSO, differs from the installation's primary agency, GPD, whose
    // state is FL.
    EXPECT_EQ(dtmAccess->GetUserPrimaryAgency(kClerk).toStdString(), "HCSO");
    EXPECT_EQ(dtmAccess->GetPrimaryAgency().toStdString(), "GPD");
    EXPECT_EQ(dtmAccess->GetPrimaryAgencyState(QStringLiteral("GPD")).toStdString(), "FL");
    EXPECT_TRUE(dtmAccess->CheckUserExists(kClerk));
    // A name holding quotes and an OR clause is reported as not existing.
    EXPECT_FALSE(dtmAccess->CheckUserExists(QStringLiteral("X' OR '1'='1")));
    // Once the clerk is set as the user, Telephone gives the employee's Office_No.
    dtmAccess->SetUserName(kClerk, false);
    EXPECT_EQ(dtmAccess->Telephone().toStdString(), "850-555-0100");
}

TEST_P(AccessModule, AccessLevelsByAgency) {
    // An empty user name gives "XX".
    EXPECT_EQ(dtmAccess
                  ->GetAccessLevel(QString(), QStringLiteral("RMS"), QStringLiteral("UCR"),
                                   QStringLiteral("UCR_AARUN"))
                  .toStdString(),
              "XX");
    // The clerk's grant is "FA". Asking for another agency gives "FA" only when
    // AllowAllAgencyAccess is 1, and "LA" otherwise, while "hcso" in lower case and an empty
    // agency both give the full "FA".
    struct Case {
        const char* Agency;
        bool AllowAll;
        const char* Expected;
    };
    // JCLERK belongs to HCSO and holds "FA" on the run section.
    const Case cases[] = {
        {"GPD", true, "FA"}, {"GPD", false, "LA"}, {"hcso", false, "FA"}, {"", false, "FA"}};
    for (const Case& c : cases) {
        FInstall->Exec(QStringLiteral("EmpMast"),
                       QStringLiteral("UPDATE USERS SET PwdChangeNow = 0"));
        // The old module is deleted before the ini file is rewritten, and the new one made below
        // reads the changed AllowAllAgencyAccess.
        delete dtmAccess;
        QFile ini(FInstall->IniFile());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(ini.readAll());
        ini.close();
        // Only an existing "AllowAllAgencyAccess=" followed by one digit is replaced, with 1 or 0
        // for this case.
        text.replace(QRegularExpression(QStringLiteral("AllowAllAgencyAccess=\\d")),
                     QStringLiteral("AllowAllAgencyAccess=") + (c.AllowAll ? u'1' : u'0'));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text.toUtf8());
        ini.close();
        dtmAccess = new TdtmAccess();
        EXPECT_EQ(
            dtmAccess
                ->GetAccessLevelByAgency(kClerk, QStringLiteral("RMS"), QStringLiteral("UCR"),
                                         QStringLiteral("UCR_AARUN"), QString::fromLatin1(c.Agency))
                .toStdString(),
            c.Expected)
            << c.Agency << " allowAll=" << c.AllowAll;
    }
    // The loop's last module has AllowAllAgencyAccess=0, and this GPD report number gives "LA",
    // the same answer as the GPD case with that setting.
    EXPECT_EQ(dtmAccess
                  ->GetAccessLevelByReportNumber(kClerk, QStringLiteral("RMS"),
                                                 QStringLiteral("UCR"), QStringLiteral("UCR_AARUN"),
                                                 QStringLiteral("GPD2025000001"))
                  .toStdString(),
              "LA");
    // An unknown user gets "XX" for the same report.
    EXPECT_EQ(dtmAccess
                  ->GetAccessLevelByReportNumber(
                      QStringLiteral("NOSUCHUSER"), QStringLiteral("RMS"), QStringLiteral("UCR"),
                      QStringLiteral("UCR_AARUN"), QStringLiteral("GPD2025000001"))
                  .toStdString(),
              "XX");
}

TEST_P(AccessModule, AccessDefinitions) {
    // Adding the same suite, module, section and level twice leaves one UAMODULES row; the second
    // call's different texts do not add another.
    dtmAccess->AddAccessLevel(QStringLiteral("RMS"), QStringLiteral("UCR"),
                              QStringLiteral("UCR_TEST"), QStringLiteral("FA"),
                              QStringLiteral("UCR"), QStringLiteral("Test"),
                              QStringLiteral("Full"));
    dtmAccess->AddAccessLevel(QStringLiteral("RMS"), QStringLiteral("UCR"),
                              QStringLiteral("UCR_TEST"), QStringLiteral("FA"), QStringLiteral("x"),
                              QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_EQ(Count(QStringLiteral("UserAccess"),
                    QStringLiteral("SELECT COUNT(*) FROM UAMODULES WHERE SECTION = 'UCR_TEST'")),
              1);
    // Called twice with the same arguments, so the second call meets an existing grant.
    dtmAccess->AddUserAccess(QStringLiteral("RMS"), QStringLiteral("UCR"),
                             QStringLiteral("UCR_TEST"), QStringLiteral("LA"),
                             QStringLiteral("2002"));
    dtmAccess->AddUserAccess(QStringLiteral("RMS"), QStringLiteral("UCR"),
                             QStringLiteral("UCR_TEST"), QStringLiteral("LA"),
                             QStringLiteral("2002"));
    EXPECT_EQ(
        FInstall
            ->Value(QStringLiteral("UserAccess"),
                    QStringLiteral("SELECT \"level\" FROM ACCESSv4 WHERE SECTION = 'UCR_TEST'"))
            .toString()
            .toStdString(),
        "FA");  // an existing grant becomes "FA"
    // Deleting the level removes both its UAMODULES definition and the ACCESSv4 grants for that
    // section.
    dtmAccess->DeleteAccessLevel(QStringLiteral("RMS"), QStringLiteral("UCR"),
                                 QStringLiteral("UCR_TEST"), QStringLiteral("FA"));
    EXPECT_EQ(Count(QStringLiteral("UserAccess"),
                    QStringLiteral("SELECT COUNT(*) FROM UAMODULES WHERE SECTION = 'UCR_TEST'")),
              0);
    EXPECT_EQ(Count(QStringLiteral("UserAccess"),
                    QStringLiteral("SELECT COUNT(*) FROM ACCESSv4 WHERE SECTION = 'UCR_TEST'")),
              0);
}

INSTANTIATE_TEST_SUITE_P(Backends, AccessModule, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace

namespace {

// Uses the default installation rather than one per backend; dir holds one credentials file per
// case.
TEST(AccessModuleCredentials, CredentialsFileOrTheConfiguredFallbackLogin) {
    TTestInstallation install;
    TRecordingMessages messages;
    QTemporaryDir dir;
    struct Case {
        const char* Name;
        QByteArray Content;  // empty: no file
        const char* Overlay;
    };
    // The installation's own fallback login.
    const TIniFile login(TdtmAccess::FallbackLoginFile(install.IniFile()));
    // The expected overlay when the file gives no usable login, built from the installation's
    // fallback login file.
    const std::string fallback =
        (QStringLiteral("Integrated Security=;User ID=") +
         login.ReadString(QStringLiteral("SQL"), QStringLiteral("FallbackUsername"), {}) +
         QStringLiteral(";Password=") +
         login.ReadString(QStringLiteral("SQL"), QStringLiteral("FallbackPassword"), {}))
            .toStdString();
    // Being longer than the bare template means at least one fallback value is set, so the
    // fallback cases cannot pass with an empty login.
    ASSERT_GT(fallback.size(), std::string("Integrated Security=;User ID=;Password=").size());
    // A file with both Username and Password supplies the overlay. A Username alone is not enough,
    // and a missing file also gives the fallback.
    const Case cases[] = {
        {"file_with_login", "[SQL]\nUsername=ucrbatch\nPassword=s3cret\n",
         "Integrated Security=;User ID=ucrbatch;Password=s3cret"},
        {"file_without_password", "[SQL]\nUsername=ucrbatch\n", fallback.c_str()},
        {"no_file", QByteArray(), fallback.c_str()},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".ini"));
        // Empty content means the file is never created for that case.
        if (!c.Content.isEmpty()) {
            // The QFile is closed when this block ends, before the module reads the file.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Content);
        }
        // The module is built with the case's path as its credentials file.
        TdtmAccess module(nullptr, path);
        EXPECT_EQ(module.QmConfigInfo()->ConnectionStringOverlay().toStdString(), c.Overlay)
            << c.Name;
    }
    // Neither a missing file nor one without a password shows a message.
    EXPECT_TRUE(messages.Shown.empty());
}

}  // namespace
