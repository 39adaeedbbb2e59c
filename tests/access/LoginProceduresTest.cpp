// The suite's side of login on both back ends: password hashes, the login,
// logout, history and password-strength procedures and the two password
// functions, called as the access module calls them.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "DemoInstaller.h"
#include "access/QmLoginProcedures.h"
#include "access/QmPasswordHash.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmSchema.h"
#include "support/TestBackends.h"

namespace {

// Checks the password hash helpers directly, then drives the login stored procedures and the two
// password functions against a freshly installed EmpMast on each back end from TestBackends, and
// finally runs the demo installer and checks the initial password it reports. The LoginProcedures
// fixture registers the procedures and installs the schema. It offers one helper per procedure
// that builds the parameter list, executes it and reads the output parameters back. The tests
// compare those outputs with rows counted in USERS, LoginHistory and LoginSessions, and every
// refused login is expected to carry the one message held in kRefusal, whatever made it fail.
const char* const kRefusal = "Invalid user name or password.";

// --- Hashes -------------------------------------------------------------------

TEST(QmPasswordHash, HashIsSaltedArgon2idThatVerifiesOnlyItsPassword) {
    // Two hashes of the same password must differ, which shows each hash carries its own salt; the
    // prefix only fixes the format, so the verification cases below are what tie a hash to its
    // password.
    const QString hash = QmPasswordHash::HashPassword(QStringLiteral("SECRET123"));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << hash.toStdString();
    EXPECT_NE(hash, QmPasswordHash::HashPassword(QStringLiteral("SECRET123")));

    struct Case {
        const char* Name;
        QString Stored;
        const char* Password;
        bool Verifies;
    };
    // Only the first case may verify. A change of case or of one character, an empty password, a
    // null or empty stored value, a stored clear-text password and a hash cut to 40 characters
    // must all be refused, so clear text stored in place of a hash does not verify even against
    // identical text.
    const Case cases[] = {
        {"own password", hash, "SECRET123", true},
        {"other case", hash, "secret123", false},
        {"other password", hash, "SECRET124", false},
        {"empty password", hash, "", false},
        {"null hash", QString(), "SECRET123", false},
        {"empty hash", QStringLiteral(""), "", false},
        {"clear text stored", QStringLiteral("SECRET123"), "SECRET123", false},
        {"cut hash", hash.left(40), "SECRET123", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QmPasswordHash::VerifyPassword(c.Stored, QString::fromLatin1(c.Password)),
                  c.Verifies)
            << c.Name;
    }
}

TEST(QmPasswordHash, RandomPasswordsHoldLettersAndDigitsOnly) {
    // Each of the 20 draws must be exactly 10 characters of upper-case letters and digits, contain
    // at least one of each kind, and differ from every earlier draw.
    static const QRegularExpression form(QStringLiteral("^[A-Z0-9]{10}$"));
    QStringList seen;
    for (int i = 0; i < 20; ++i) {
        const QString password = QmPasswordHash::RandomPassword(10);
        EXPECT_TRUE(form.match(password).hasMatch()) << password.toStdString();
        EXPECT_TRUE(password.contains(QRegularExpression(QStringLiteral("[A-Z]"))))
            << password.toStdString();
        EXPECT_TRUE(password.contains(QRegularExpression(QStringLiteral("[0-9]"))))
            << password.toStdString();
        EXPECT_FALSE(seen.contains(password));
        seen << password;
    }
}

// --- Procedures on a fresh EmpMast ------------------------------------------

struct TLoginResult {
    // These defaults hold only for a default-built result; Login fills every field from the
    // procedure's output parameters.
    int ReturnValue = -1;
    bool PasswordExpired = false;
    QString ErrorMessage;
    QString LoginSessionKey;
};

// Parameterised over the back ends, and each test makes its own TTestDatabase and connection in
// SetUp.
class LoginProcedures : public ::testing::TestWithParam<TQmBackend> {
protected:
    void SetUp() override {
        RegisterQmLoginProcedures();
        FPlace = std::make_unique<TTestDatabase>(GetParam());
        // On PostgreSQL the schemas are created through a connection to the server itself, before
        // the EmpMast connection is opened and the schema installed into it.
        if (GetParam() == TQmBackend::PostgreSQL) {
            TQmSQLDatabase server;
            server.SetConnectString(FPlace->ServerConnectionString());
            QmSchema::CreatePostgreSqlSchemas(server);
        }
        FDb = FPlace->Connect(EmpMast());
        QmSchema::Install(*FDb, EmpMast(), true);
    }

    static const TQmLogicalDatabase& EmpMast() {
        return *FindLogicalDatabase(QStringLiteral("EMPMAST"));
    }

    // A user whose password (when given) is hashed by the program.
    void AddUser(const QString& userName, const QString& password, const QVariant& pwdLastChanged,
                 bool pwdChangeNow) {
        // PerNo takes at most the first 15 characters of the name. A null password stores SQL NULL
        // instead of a hash, which is how a user without a password is made. Otherwise the hash
        // comes from the program, not from fnqm_EncryptPassword.
        FDb->ExecSQL(
            QStringLiteral("INSERT INTO USERS (UNIQUEKEY, UserName, PerNo, EncryptedPassword, "
                           "PwdLastChanged, PwdChangeNow) VALUES (:UNIQUEKEY, :UserName, "
                           ":PerNo, :EncryptedPassword, :PwdLastChanged, :PwdChangeNow)"),
            {{QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
             {QStringLiteral("UserName"), userName},
             {QStringLiteral("PerNo"), userName.left(15)},
             {QStringLiteral("EncryptedPassword"),
              password.isNull() ? QVariant() : QmPasswordHash::HashPassword(password)},
             {QStringLiteral("PwdLastChanged"), pwdLastChanged},
             {QStringLiteral("PwdChangeNow"), pwdChangeNow}});
    }

    // A user whose password was changed ten days ago.
    void AddCurrentUser(const QString& userName, const QString& password) {
        // Ten days is well inside the age that the expiry test still accepts (89 days), and the
        // change flag is off, so a right-password login reports no expiry.
        AddUser(userName, password, QDateTime::currentDateTime().addDays(-10), false);
    }

    // qmsp_Login with the parameters in the access module's order.
    TLoginResult Login(const QString& userName, const QString& password, bool primaryLogin) {
        // Parameters go in the access module's order, with RETURN_VALUE first. PasswordExpired,
        // ErrorMessage and LoginSessionKey are input-output and start as false and empty, so any
        // other value read back after ExecProc came from the procedure.
        TQmMSStoredProc proc;
        proc.SetConnection(FDb.get());
        proc.SetStoredProcName(QStringLiteral("qmsp_Login"));
        TQmParams& p = proc.Params();
        p.Add(QStringLiteral("RETURN_VALUE"), TQmParamDirection::Result);
        p.Add(QStringLiteral("UserName")).Value = userName;
        p.Add(QStringLiteral("Password")).Value = password;
        p.Add(QStringLiteral("PasswordExpired"), TQmParamDirection::InputOutput).Value = false;
        p.Add(QStringLiteral("ErrorMessage"), TQmParamDirection::InputOutput).Value = QString();
        p.Add(QStringLiteral("PrimaryLogin")).Value = primaryLogin;
        p.Add(QStringLiteral("ModuleName")).Value = QStringLiteral("ucr");
        p.Add(QStringLiteral("ModuleVersion")).Value = QStringLiteral("1.0.0.0");
        p.Add(QStringLiteral("LoginSessionKey"), TQmParamDirection::InputOutput).Value = QString();
        proc.ExecProc();
        // Outputs are read back by name after ExecProc; in the tests below RETURN_VALUE is
        // non-zero for an accepted login and 0 for a refused one.
        return {p.ParamByName(QStringLiteral("RETURN_VALUE")).Value.toInt(),
                p.ParamByName(QStringLiteral("PasswordExpired")).Value.toBool(),
                p.ParamByName(QStringLiteral("ErrorMessage")).Value.toString(),
                p.ParamByName(QStringLiteral("LoginSessionKey")).Value.toString()};
    }

    // The tests expect 1 when an open session with this key was closed, and 0 for a key already
    // logged out or never issued.
    int Logout(const QString& key) {
        TQmMSStoredProc proc;
        proc.SetConnection(FDb.get());
        proc.SetStoredProcName(QStringLiteral("qmsp_Logout"));
        proc.Params().Add(QStringLiteral("RETURN_VALUE"), TQmParamDirection::Result);
        proc.Params().Add(QStringLiteral("LoginSessionKey")).Value = key;
        proc.ExecProc();
        return proc.ParamByName(QStringLiteral("RETURN_VALUE")).Value.toInt();
    }

    // qmsp_WriteLoginHistory; returns the session key (empty when none).
    QString WriteLoginHistory(const QString& userName, bool success, bool primaryLogin) {
        TQmMSStoredProc proc;
        proc.SetConnection(FDb.get());
        proc.SetStoredProcName(QStringLiteral("qmsp_WriteLoginHistory"));
        TQmParams& p = proc.Params();
        p.Add(QStringLiteral("RETURN_VALUE"), TQmParamDirection::Result);
        p.Add(QStringLiteral("UserName")).Value = userName;
        p.Add(QStringLiteral("Success")).Value = success;
        p.Add(QStringLiteral("PrimaryLogin")).Value = primaryLogin;
        p.Add(QStringLiteral("ModuleName")).Value = QStringLiteral("ucr");
        p.Add(QStringLiteral("ModuleVersion")).Value = QStringLiteral("1.0.0.0");
        p.Add(QStringLiteral("LoginSessionKey"), TQmParamDirection::InputOutput).Value = QString();
        proc.ExecProc();
        // Writing history is expected to succeed even when it records a failed attempt, so the
        // check sits here rather than in each test.
        EXPECT_EQ(p.ParamByName(QStringLiteral("RETURN_VALUE")).Value.toInt(), 1);
        return p.ParamByName(QStringLiteral("LoginSessionKey")).Value.toString();
    }

    // qmsp_CheckPasswordStrength: the refusal message, empty when accepted.
    QString StrengthError(const QString& userName, const QString& password) {
        TQmMSStoredProc proc;
        proc.SetConnection(FDb.get());
        proc.SetStoredProcName(QStringLiteral("qmsp_CheckPasswordStrength"));
        TQmParams& p = proc.Params();
        p.Add(QStringLiteral("RETURN_VALUE"), TQmParamDirection::Result);
        p.Add(QStringLiteral("UserName")).Value = userName;
        p.Add(QStringLiteral("Password")).Value = password;
        p.Add(QStringLiteral("ErrorMessage"), TQmParamDirection::InputOutput).Value = QString();
        proc.ExecProc();
        const bool accepted = p.ParamByName(QStringLiteral("RETURN_VALUE")).Value.toBool();
        const QString message = p.ParamByName(QStringLiteral("ErrorMessage")).Value.toString();
        // Acceptance and an empty message must agree: a true result with a message, or a false
        // result without one, fails the test here.
        EXPECT_EQ(accepted, message.isEmpty()) << message.toStdString();
        return message;
    }

    bool CheckPassword(const QString& userName, const QString& password) {
        // The function is evaluated in a single-value SELECT. Any non-zero result counts as a
        // valid password, and a null result converts to 0 and counts as invalid.
        const QVariant valid = LookupSingleValue(
            *FDb, QStringLiteral("SELECT fnqm_CheckPassword(:UserName, :Password) AS Valid"),
            {userName, password});
        return valid.toInt() != 0;
    }

    int Count(const QString& sql, const QVariantList& values = {}) {
        return LookupSingleValue(*FDb, sql, values).toInt();
    }

    QString Text(const QString& sql, const QVariantList& values = {}) {
        return LookupSingleValue(*FDb, sql, values).toString();
    }

    // FPlace owns the test database, and FDb is the EmpMast connection made from it. Being
    // declared after FPlace, FDb is destroyed first.
    std::unique_ptr<TTestDatabase> FPlace;
    std::unique_ptr<TQmSQLDatabase> FDb;
};

// Hashes must be accepted in both directions: a program-made hash by fnqm_CheckPassword, and an
// fnqm_EncryptPassword hash by QmPasswordHash.
TEST_P(LoginProcedures, ServerAndProgramHashesVerifyEachOther) {
    AddCurrentUser(QStringLiteral("CLERK"), QStringLiteral("ORANGE42"));
    EXPECT_TRUE(CheckPassword(QStringLiteral("CLERK"), QStringLiteral("ORANGE42")));
    EXPECT_FALSE(CheckPassword(QStringLiteral("CLERK"), QStringLiteral("ORANGE43")));

    const QString serverHash =
        Text(QStringLiteral("SELECT fnqm_EncryptPassword(:Password) AS Hash"),
             {QStringLiteral("LEMON77")});
    EXPECT_TRUE(serverHash.startsWith(QStringLiteral("$argon2id$"))) << serverHash.toStdString();
    EXPECT_TRUE(QmPasswordHash::VerifyPassword(serverHash, QStringLiteral("LEMON77")));
    EXPECT_FALSE(QmPasswordHash::VerifyPassword(serverHash, QStringLiteral("LEMON78")));

    // No password is no hash.
    for (const QVariant& none : {QVariant(QString()), QVariant(QStringLiteral(""))}) {
        // Both a null string and an empty string must give SQL NULL rather than a hash of nothing.
        EXPECT_TRUE(
            LookupSingleValue(
                *FDb, QStringLiteral("SELECT fnqm_EncryptPassword(:Password) AS Hash"), {none})
                .isNull());
    }
}

TEST_P(LoginProcedures, LoginAcceptedOnlyForTheRightPasswordAndEveryAttemptRecorded) {
    AddCurrentUser(QStringLiteral("CLERK"), QStringLiteral("ORANGE42"));
    // NOPASSWORD has a current change date and no stored hash, so it differs from CLERK only by
    // the missing password.
    AddUser(QStringLiteral("NOPASSWORD"), QString(), QDateTime::currentDateTime(), false);

    struct Case {
        const char* Name;
        const char* UserName;
        const char* Password;
        bool Accepted;
    };
    // The user name matches regardless of case, but the password does not. Two cases are accepted
    // and six refused, which gives the 6 counted after the loop.
    const Case cases[] = {
        {"right password", "CLERK", "ORANGE42", true},
        {"name in other case", "clerk", "ORANGE42", true},
        {"wrong password", "CLERK", "ORANGE43", false},
        {"password in other case", "CLERK", "orange42", false},
        {"empty password", "CLERK", "", false},
        {"unknown user", "NOBODY", "ORANGE42", false},
        {"user without password", "NOPASSWORD", "", false},
        {"user without password, any text", "NOPASSWORD", "ORANGE42", false},
    };
    for (const Case& c : cases) {
        // The history count for this name and outcome is taken before and after the attempt. Each
        // attempt, including one for an unknown user, must therefore add exactly one row.
        const int before =
            Count(QStringLiteral(
                      "SELECT COUNT(*) FROM LoginHistory WHERE UserName = :U AND Success = :S"),
                  {QString::fromLatin1(c.UserName), c.Accepted ? 1 : 0});
        const TLoginResult r =
            Login(QString::fromLatin1(c.UserName), QString::fromLatin1(c.Password), false);
        EXPECT_EQ(r.ReturnValue != 0, c.Accepted) << c.Name;
        EXPECT_EQ(r.ErrorMessage.toStdString(), c.Accepted ? "" : kRefusal) << c.Name;
        EXPECT_FALSE(r.PasswordExpired) << c.Name;
        // Every attempt here is a non-primary login, and none may return a session key, whether
        // accepted or not.
        EXPECT_TRUE(r.LoginSessionKey.isEmpty()) << c.Name;
        EXPECT_EQ(
            Count(QStringLiteral(
                      "SELECT COUNT(*) FROM LoginHistory WHERE UserName = :U AND Success = :S"),
                  {QString::fromLatin1(c.UserName), c.Accepted ? 1 : 0}),
            before + 1)
            << c.Name;
    }
    // Six refused non-primary attempts, each stamped with the module name and version that Login
    // passes and with a login time.
    EXPECT_EQ(
        Count(QStringLiteral(
            "SELECT COUNT(*) FROM LoginHistory WHERE Success = 0 AND PrimaryLogin = 0 "
            "AND ModuleName = 'ucr' AND ModuleVersion = '1.0.0.0' AND LoginTime IS NOT NULL")),
        6);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LoginSessions")), 0);
}

TEST_P(LoginProcedures, PasswordExpiresByChangeFlagNeverChangedOrAge) {
    struct Case {
        const char* UserName;
        int DaysSinceChange;  // -1: never changed
        bool ChangeNow;
        bool Expired;
    };
    // Age decides between 89 and 91 days, so the limit lies in that gap. A missing change date
    // counts as expired, and the change-now flag expires even a ten-day-old password.
    const Case cases[] = {
        {"RECENT", 10, false, false}, {"ALMOSTOLD", 89, false, false},
        {"FLAGGED", 10, true, true},  {"NEVER", -1, false, true},
        {"OLD", 91, false, true},     {"ANCIENT", 400, false, true},
    };
    for (const Case& c : cases) {
        AddUser(QString::fromLatin1(c.UserName), QStringLiteral("ORANGE42"),
                c.DaysSinceChange < 0
                    ? QVariant()
                    : QVariant(QDateTime::currentDateTime().addDays(-c.DaysSinceChange)),
                c.ChangeNow);
    }
    // All users are added before any login, and each login uses the right password, so each must
    // return 1 whatever its expiry: expiry is only flagged, it does not refuse the login.
    for (const Case& c : cases) {
        const TLoginResult r =
            Login(QString::fromLatin1(c.UserName), QStringLiteral("ORANGE42"), false);
        EXPECT_EQ(r.ReturnValue, 1) << c.UserName;
        EXPECT_EQ(r.PasswordExpired, c.Expired) << c.UserName;
    }
    // A refused login tells nothing about expiry.
    EXPECT_FALSE(
        Login(QStringLiteral("FLAGGED"), QStringLiteral("WRONG42X"), false).PasswordExpired);
}

TEST_P(LoginProcedures, PrimaryLoginOpensASessionThatLogoutCloses) {
    AddCurrentUser(QStringLiteral("CLERK"), QStringLiteral("ORANGE42"));

    // A primary login returns a 22-character session key. A second primary login of the same user
    // opens another session with a different key instead of reusing the first.
    const TLoginResult first = Login(QStringLiteral("CLERK"), QStringLiteral("ORANGE42"), true);
    ASSERT_EQ(first.ReturnValue, 1);
    EXPECT_EQ(first.LoginSessionKey.size(), 22) << first.LoginSessionKey.toStdString();
    const TLoginResult second = Login(QStringLiteral("CLERK"), QStringLiteral("ORANGE42"), true);
    EXPECT_EQ(second.LoginSessionKey.size(), 22);
    EXPECT_NE(second.LoginSessionKey, first.LoginSessionKey);
    // While open, the session row carries the user and module and has a login time but no logout
    // time. The matching history row shares its key and is marked successful and primary.
    EXPECT_EQ(Count(QStringLiteral(
                        "SELECT COUNT(*) FROM LoginSessions WHERE LoginSessionKey = :K AND "
                        "UserName = 'CLERK' "
                        "AND ModuleName = 'ucr' AND LoginTime IS NOT NULL AND LogoutTime IS NULL"),
                    {first.LoginSessionKey}),
              1);
    EXPECT_EQ(
        Count(QStringLiteral(
                  "SELECT COUNT(*) FROM LoginHistory WHERE LoginSessionKey = :K AND Success = 1 "
                  "AND PrimaryLogin = 1"),
              {first.LoginSessionKey}),
        1);
    // A refused primary login opens nothing.
    EXPECT_TRUE(
        Login(QStringLiteral("CLERK"), QStringLiteral("ORANGE43"), true).LoginSessionKey.isEmpty());
    // One session per accepted primary login; the refused attempt added none.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LoginSessions")), 2);

    // Logout stamps LogoutTime on the open session and returns 1, and the row is kept rather than
    // deleted.
    EXPECT_EQ(Logout(first.LoginSessionKey), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LoginSessions WHERE LoginSessionKey = :K "
                                   "AND LogoutTime IS NOT NULL"),
                    {first.LoginSessionKey}),
              1);
    // A session already closed is not closed again and returns 0, and so does a 22-character key
    // that neither login returned.
    EXPECT_EQ(Logout(first.LoginSessionKey), 0);
    EXPECT_EQ(Logout(QStringLiteral("0000000000000000000000")), 0);
    // Only the second login's session is still open.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LoginSessions WHERE LogoutTime IS NULL")),
              1);
}

TEST_P(LoginProcedures, LoginHistoryWithoutPasswordOpensASessionForAPrimaryLogin) {
    struct Case {
        const char* Name;
        bool Success;
        bool PrimaryLogin;
        bool OpensSession;
    };
    const Case cases[] = {
        {"primary", true, true, true},
        {"secondary", true, false, false},
        {"failed primary", false, true, false},
    };
    // Only a successful primary write opens a session. A secondary success or a failed primary
    // write returns an empty key.
    for (const Case& c : cases) {
        const QString key =
            WriteLoginHistory(QStringLiteral("RECORDS.ADMIN"), c.Success, c.PrimaryLogin);
        EXPECT_EQ(key.size(), c.OpensSession ? 22 : 0) << c.Name;
        if (c.OpensSession) {
            EXPECT_EQ(Count(QStringLiteral(
                                "SELECT COUNT(*) FROM LoginSessions WHERE LoginSessionKey = :K "
                                "AND UserName = 'RECORDS.ADMIN' AND LogoutTime IS NULL"),
                            {key}),
                      1)
                << c.Name;
            // The opened session is closed at once, so the single session row left at the end is
            // already logged out.
            EXPECT_EQ(Logout(key), 1) << c.Name;
        }
    }
    // Each of the three writes adds a history row whatever its outcome, while only the primary
    // success left a session row.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM LoginHistory WHERE UserName = 'RECORDS.ADMIN'")),
        3);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM LoginSessions")), 1);
}

TEST_P(LoginProcedures, PasswordStrengthRules) {
    struct Case {
        const char* UserName;
        const char* Password;
        const char* Error;  // "" when accepted
    };
    // Lengths 8 and 15 are accepted and 7 and 16 refused, so the default bounds are 8 to 15
    // inclusive. The user-name check ignores case, and an empty user name skips it. Each refused
    // password breaks just one rule, so its expected message is unambiguous.
    const Case cases[] = {
        {"CLERK", "ORANGE42", ""},
        {"CLERK", "A1B2C3D4E5F6G7H", ""},
        {"CLERK", "", "The password must not be empty."},
        {"CLERK", "ORANGE4", "The password must be at least 8 characters long."},
        {"CLERK", "ORANGE4242424242", "The password must be at most 15 characters long."},
        {"CLERK", "ORANGE 42", "The password must not contain blanks."},
        {"CLERK", "12345678", "The password must contain a letter."},
        {"CLERK", "ORANGEPEEL", "The password must contain a digit."},
        {"CLERK", "MYCLERK42", "The password must not contain the user name."},
        {"clerk", "MYCLERK42", "The password must not contain the user name."},
        {"", "ORANGE42", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrengthError(QString::fromLatin1(c.UserName), QString::fromLatin1(c.Password))
                      .toStdString(),
                  c.Error)
            << c.UserName << " / " << c.Password;
    }

    // The rules come from the PasswordPolicy table.
    FDb->ExecSQL(QStringLiteral("UPDATE PasswordPolicy SET MinLength = 10, RequireDigit = 0"));
    // With MinLength 10 the 8-character ORANGE42 becomes too short, and with RequireDigit 0 the
    // ten-letter ORANGEPEEL passes.
    EXPECT_EQ(StrengthError(QStringLiteral("CLERK"), QStringLiteral("ORANGE42")).toStdString(),
              "The password must be at least 10 characters long.");
    EXPECT_EQ(StrengthError(QStringLiteral("CLERK"), QStringLiteral("ORANGEPEEL")).toStdString(),
              "");
}

TEST_P(LoginProcedures, ChangedPasswordLogsInAndIsNoLongerDue) {
    // A null change date and the change-now flag both make the password due, and the login must
    // report this before the change.
    AddUser(QStringLiteral("CLERK"), QStringLiteral("ORANGE42"), QVariant(), true);
    ASSERT_TRUE(Login(QStringLiteral("CLERK"), QStringLiteral("ORANGE42"), false).PasswordExpired);

    // The new hash is made on the server, and the change date is the dialect's local-now
    // expression, placed into the SQL text because it is an expression and not a bound value.
    // PwdChangeNow is cleared as well, since the flag alone expires a password.
    const int changed = FDb->ExecSQL(
        QStringLiteral("UPDATE Users SET EncryptedPassword = fnqm_EncryptPassword(:Password), "
                       "PwdLastChanged = %1, PwdChangeNow = 0 WHERE UserName = :UserName")
            .arg(FDb->Dialect().LocalNow()),
        {{QStringLiteral("Password"), QStringLiteral("LEMON77X")},
         {QStringLiteral("UserName"), QStringLiteral("CLERK")}});
    EXPECT_EQ(changed, 1);

    const TLoginResult r = Login(QStringLiteral("CLERK"), QStringLiteral("LEMON77X"), false);
    EXPECT_EQ(r.ReturnValue, 1);
    EXPECT_FALSE(r.PasswordExpired);
    // After the change, the old password is refused both at login and by fnqm_CheckPassword, and
    // an unknown user is not valid for any password.
    EXPECT_EQ(Login(QStringLiteral("CLERK"), QStringLiteral("ORANGE42"), false).ReturnValue, 0);
    EXPECT_TRUE(CheckPassword(QStringLiteral("CLERK"), QStringLiteral("LEMON77X")));
    EXPECT_FALSE(CheckPassword(QStringLiteral("CLERK"), QStringLiteral("ORANGE42")));
    EXPECT_FALSE(CheckPassword(QStringLiteral("NOBODY"), QStringLiteral("LEMON77X")));
}

TEST_P(LoginProcedures, NoClearTextPasswordIsStored) {
    // A right, a wrong and a changed password are used, so neither accepted, refused nor
    // server-side hashing may leave clear text behind.
    const QStringList passwords = {QStringLiteral("ORANGE42"), QStringLiteral("WRONG42X"),
                                   QStringLiteral("LEMON77X")};
    AddCurrentUser(QStringLiteral("CLERK"), passwords[0]);
    // The first primary login succeeds and opens a session, the second uses the wrong password and
    // opens none, and the third is for an unknown user. Together they leave rows in all three
    // scanned tables.
    Login(QStringLiteral("CLERK"), passwords[0], true);
    Login(QStringLiteral("CLERK"), passwords[1], true);
    Login(QStringLiteral("NOBODY"), passwords[1], false);
    FDb->ExecSQL(
        QStringLiteral("UPDATE Users SET EncryptedPassword = fnqm_EncryptPassword(:Password) "
                       "WHERE UserName = :UserName"),
        {{QStringLiteral("Password"), passwords[2]},
         {QStringLiteral("UserName"), QStringLiteral("CLERK")}});

    for (const char* table : {"USERS", "LoginHistory", "LoginSessions"}) {
        TQmMSQuery rows;
        rows.SetConnection(FDb.get());
        rows.SetSQL(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(table));
        rows.Open();
        int count = 0;
        // Every field of every row is read as a string and searched, ignoring case, for each
        // password, so a password kept in any column in either case is caught.
        for (; !rows.Eof(); rows.Next(), ++count) {
            for (int i = 0; i < rows.FieldCount(); ++i) {
                const QString value = rows.Fields(i).AsString();
                for (const QString& password : passwords) {
                    EXPECT_FALSE(value.contains(password, Qt::CaseInsensitive))
                        << table << "." << rows.FieldName(i).toStdString() << " holds a password";
                }
            }
        }
        // Each table must hold at least one row, or the scan would pass without checking anything.
        EXPECT_GT(count, 0) << table;
    }
}

// Each instance is named by BackendName of its back end, so a failure shows which back end ran.
INSTANTIATE_TEST_SUITE_P(Backends, LoginProcedures, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

// SQLite: the password functions also run on a connection that attaches
// EmpMast, as the server's functions do for any caller.
TEST(LoginProceduresSQLite, PasswordFunctionsReachTheAttachedEmpMast) {
    RegisterQmLoginProcedures();
    TTestDatabase place(TQmBackend::SQLite);
    {
        // The EmpMast schema and a CLERK row are set up through their own connection, which goes
        // out of scope at the end of the block. The checks then run through a separate connection
        // to UCR.
        auto empMast = place.Connect(*FindLogicalDatabase(QStringLiteral("EMPMAST")));
        QmSchema::Install(*empMast, *FindLogicalDatabase(QStringLiteral("EMPMAST")), true);
        empMast->ExecSQL(
            QStringLiteral("INSERT INTO USERS (UNIQUEKEY, UserName, EncryptedPassword) "
                           "VALUES (:K, 'CLERK', :H)"),
            {{QStringLiteral("K"), NewUniqueKey()},
             {QStringLiteral("H"), QmPasswordHash::HashPassword(QStringLiteral("ORANGE42"))}});
    }
    auto ucr = place.Connect(*FindLogicalDatabase(QStringLiteral("UCR")));
    // The right password gives 1 and a wrong one 0, the same answers as on an EmpMast connection.
    EXPECT_EQ(LookupSingleValue(
                  *ucr, QStringLiteral("SELECT fnqm_CheckPassword(:UserName, :Password) AS Valid"),
                  {QStringLiteral("CLERK"), QStringLiteral("ORANGE42")})
                  .toInt(),
              1);
    EXPECT_EQ(LookupSingleValue(
                  *ucr, QStringLiteral("SELECT fnqm_CheckPassword(:UserName, :Password) AS Valid"),
                  {QStringLiteral("CLERK"), QStringLiteral("ORANGE43")})
                  .toInt(),
              0);
}

// --- The demo's initial password --------------------------------------------

class DemoInitialPassword : public ::testing::TestWithParam<TQmBackend> {};

TEST_P(DemoInitialPassword, ClerkGetsAShownOnceInitialPasswordThatMustBeChanged) {
    RegisterQmLoginProcedures();
    TTestDatabase place(GetParam());
    TDemoInstallOptions options;
    options.Dir = QDir(place.Folder()).filePath(QStringLiteral("demo"));
    options.Offenses = 0;
    options.Arrests = 0;
    options.OperatingSystemUser = QStringLiteral("records.admin");
    options.Backend = GetParam();
    if (GetParam() == TQmBackend::PostgreSQL) options.PgConnInfo = place.PgConnInfo();
    QStringList log;
    // Every line the installer reports is collected into log, so the initial password can be found
    // in it.
    TDemoInstaller(options, [&](const QString& line) { log << line; }).Install();

    // The password is taken from the one line announcing it, which holds ten upper-case letters or
    // digits and the must-change note.
    static const QRegularExpression shown(QStringLiteral(
        "^Initial password of CLERK: ([A-Z0-9]{10}) \\(must be changed at first login\\)$"));
    QString password;
    for (const QString& line : log) {
        const QRegularExpressionMatch m = shown.match(line);
        if (!m.hasMatch()) continue;
        // Meeting the line a second time fails the test, since the password must be shown once.
        EXPECT_TRUE(password.isEmpty()) << "shown twice";
        password = m.captured(1);
    }
    ASSERT_FALSE(password.isEmpty()) << log.join(u'\n').toStdString();
    // The password text appears in exactly one log line, so no other message repeats it.
    EXPECT_EQ(log.filter(password).size(), 1);

    TQmSQLDatabase empMast;
    // On SQLite the installed EmpMast is a file under the demo folder; on a server back end it is
    // the empmast database of the test server.
    empMast.SetConnectString(
        GetParam() == TQmBackend::SQLite
            ? QStringLiteral("Provider=SQLITE;Data Source=") +
                  QDir(options.Dir).filePath(QStringLiteral("Quelmark.Data/empmast.db"))
            : place.ServerConnectionString(QStringLiteral("empmast")));
    TQmMSStoredProc login;
    login.SetConnection(&empMast);
    login.SetStoredProcName(QStringLiteral("qmsp_Login"));
    // The one stored-procedure object is reused, so its parameter list is cleared and rebuilt on
    // each call.
    const auto tryLogin = [&](const QString& userName, const QString& pw) {
        TQmParams& p = login.Params();
        p.Clear();
        p.Add(QStringLiteral("RETURN_VALUE"), TQmParamDirection::Result);
        p.Add(QStringLiteral("UserName")).Value = userName;
        p.Add(QStringLiteral("Password")).Value = pw;
        p.Add(QStringLiteral("PasswordExpired"), TQmParamDirection::InputOutput).Value = false;
        p.Add(QStringLiteral("ErrorMessage"), TQmParamDirection::InputOutput).Value = QString();
        p.Add(QStringLiteral("PrimaryLogin")).Value = false;
        p.Add(QStringLiteral("ModuleName")).Value = QStringLiteral("ucr");
        p.Add(QStringLiteral("ModuleVersion")).Value = QStringLiteral("1.0.0.0");
        p.Add(QStringLiteral("LoginSessionKey"), TQmParamDirection::InputOutput).Value = QString();
        login.ExecProc();
        return std::make_pair(p.ParamByName(QStringLiteral("RETURN_VALUE")).Value.toInt(),
                              p.ParamByName(QStringLiteral("PasswordExpired")).Value.toBool());
    };
    // The initial password is accepted and is already reported as expired, so it must be changed
    // at first login.
    EXPECT_EQ(tryLogin(QStringLiteral("CLERK"), password), std::make_pair(1, true));
    // The account user has no password: only the silent login lets it in.
    EXPECT_EQ(tryLogin(QStringLiteral("RECORDS.ADMIN"), QString()).first, 0);
    // The account's EncryptedPassword reads as NULL, so it has no password that qmsp_Login could
    // accept.
    EXPECT_TRUE(
        LookupSingleValue(
            empMast,
            QStringLiteral("SELECT EncryptedPassword FROM USERS WHERE UserName = 'RECORDS.ADMIN'"))
            .isNull());

    // The password is in no file of the installation.
    QDirIterator files(options.Dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Every file under the installation, hidden ones and those in subfolders included, is read
    // whole and searched for the password's bytes. A file that cannot be opened fails the test,
    // and at least one file must be scanned.
    int scanned = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_FALSE(file.readAll().contains(password.toLatin1())) << file.fileName().toStdString();
        ++scanned;
    }
    EXPECT_GT(scanned, 0);
}

// Runs the demo test once per back end, each instance named the same way as in the first suite.
INSTANTIATE_TEST_SUITE_P(Backends, DemoInitialPassword, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
