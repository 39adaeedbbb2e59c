/*
 * Implements the login procedures and password SQL functions of the SQLite back end. Each native
 * procedure reads its inputs from a TQmParams by name and writes its outputs back with Add, so
 * callers read RETURN_VALUE, PasswordExpired, ErrorMessage, LoginSessionKey and HistoryError by
 * name on either back end. Login and WriteLoginHistory both hand a lambda to RecordLogin.
 * RecordLogin runs the lambda in a transaction unless one is already open, and turns a read-only
 * or access-denied failure into HistoryError. RegisterQmLoginProcedures registers everything once,
 * guarded by a function-local static.
 */
#include "QmLoginProcedures.h"

#include <QDateTime>

#include "QmPasswordHash.h"
#include "QmPasswordPolicy.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmSQLiteFunctions.h"

namespace {

// Texts written to LoginSessions and LoginHistory are cut with left() to these lengths, so an
// overlong user name or module text loses its tail instead of being passed whole.
const int kUserNameLength = 15;
const int kModuleLength = 128;

// A parameter the caller did not declare gives an invalid QVariant. InputText then yields an empty
// string and InputFlag yields false, and neither throws.
QVariant Input(const TQmParams& params, const char* name) {
    const TQmParam* param = params.FindParam(QString::fromLatin1(name));
    return param ? param->Value : QVariant();
}

QString InputText(const TQmParams& params, const char* name) {
    return Input(params, name).toString();
}

bool InputFlag(const TQmParams& params, const char* name) { return Input(params, name).toBool(); }

// Writes an output by adding Name with Direction to Params and setting the value on the parameter
// that Add returns.
void SetOutput(TQmParams& params, const char* name, TQmParamDirection direction,
               const QVariant& value) {
    params.Add(QString::fromLatin1(name), direction).Value = value;
}

// Runs Body inside a transaction of Db unless one is active already.
template <typename Body>
void InTransaction(TQmSQLDatabase& db, Body body) {
    // Joining an open transaction leaves commit or rollback to its owner, so the caller's outer
    // transaction still covers the login rows.
    if (db.InTransaction()) {
        body();
        return;
    }
    // Commit runs only when Body returns normally; if Body throws, the transaction is left
    // uncommitted.
    TQmTransaction transaction(db);
    body();
    transaction.Commit();
}

// Runs Write, which records a login, inside a transaction of Db. On a
// database this account may only read (read-only, or no right to write
// there), the login stands unrecorded: the reason goes to the output
// HistoryError and Write's session key is cleared. Other failures pass
// through.
template <typename Write>
void RecordLogin(TQmSQLDatabase& db, TQmParams& params, QString& sessionKey, Write write) {
    // Stays empty when the write succeeds, so HistoryError is set whenever RecordLogin returns and
    // is empty when the rows were stored.
    QString historyError;
    try {
        InTransaction(db, write);
    } catch (const EQmDatabaseError& e) {
        if (e.Kind() != TQmDatabaseErrorKind::ReadOnly &&
            e.Kind() != TQmDatabaseErrorKind::AccessDenied)
            throw;
        // The key was made by OpenSession inside the failed write, so it names a row that was
        // never stored. Clearing it keeps callers from handing out that key or closing it later.
        sessionKey.clear();
        historyError = e.Message();
    }
    SetOutput(params, "HistoryError", TQmParamDirection::InputOutput, historyError);
}

// A new open session of UserName; returns its key.
QString OpenSession(TQmSQLDatabase& db, const QString& userName, const QString& moduleName,
                    const QString& moduleVersion) {
    // One NewUniqueKey value serves as both the row key and the returned session key. LoginTime is
    // the dialect's local-now expression spliced into the SQL; every caller text is bound as a
    // parameter.
    const QString key = NewUniqueKey();
    db.ExecSQL(QStringLiteral("INSERT INTO LoginSessions (LoginSessionKey, UserName, ModuleName, "
                              "ModuleVersion, LoginTime) VALUES (:LoginSessionKey, :UserName, "
                              ":ModuleName, :ModuleVersion, %1)")
                   .arg(db.Dialect().LocalNow()),
               {{QStringLiteral("LoginSessionKey"), key},
                {QStringLiteral("UserName"), userName.left(kUserNameLength)},
                {QStringLiteral("ModuleName"), moduleName.left(kModuleLength)},
                {QStringLiteral("ModuleVersion"), moduleVersion.left(kModuleLength)}});
    return key;
}

// One LoginHistory row; it never holds a password.
void AddHistory(TQmSQLDatabase& db, const QString& userName, bool success, bool primaryLogin,
                const QString& moduleName, const QString& moduleVersion,
                const QString& sessionKey) {
    // Success and PrimaryLogin are bound as booleans. An empty session key, as after a failed or
    // non-primary login, is stored as NULL.
    db.ExecSQL(
        QStringLiteral("INSERT INTO LoginHistory (UNIQUEKEY, UserName, LoginTime, Success, "
                       "PrimaryLogin, ModuleName, ModuleVersion, LoginSessionKey) VALUES "
                       "(:UNIQUEKEY, :UserName, %1, :Success, :PrimaryLogin, "
                       ":ModuleName, :ModuleVersion, :LoginSessionKey)")
            .arg(db.Dialect().LocalNow()),
        {{QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
         {QStringLiteral("UserName"), userName.left(kUserNameLength)},
         {QStringLiteral("Success"), success},
         {QStringLiteral("PrimaryLogin"), primaryLogin},
         {QStringLiteral("ModuleName"), moduleName.left(kModuleLength)},
         {QStringLiteral("ModuleVersion"), moduleVersion.left(kModuleLength)},
         {QStringLiteral("LoginSessionKey"), sessionKey.isEmpty() ? QVariant() : sessionKey}});
}

// qmsp_Login: accepted when the user exists and the password verifies.
void Login(TQmSQLDatabase& db, TQmParams& params) {
    // Inputs missing from Params read as empty text or false.
    const QString userName = InputText(params, "UserName");
    const bool primaryLogin = InputFlag(params, "PrimaryLogin");
    const QString moduleName = InputText(params, "ModuleName");
    const QString moduleVersion = InputText(params, "ModuleVersion");

    bool accepted = false;
    bool expired = false;
    {
        // The query lives only in this block; the writes below happen after it goes.
        TQmMSQuery user;
        user.SetConnection(&db);
        user.SetSQL(
            QStringLiteral("SELECT EncryptedPassword, PwdLastChanged, PwdChangeNow FROM USERS "
                           "WHERE UserName = :UserName"));
        user.ParamByName(QStringLiteral("UserName")).Value = userName;
        user.Open();
        const QString stored =
            user.Eof() ? QString()
                       : user.FieldByName(QStringLiteral("EncryptedPassword")).AsString();
        if (stored.isEmpty()) {
            // No user or no password: spend one hash all the same, so that
            // the answer takes as long as for a wrong password.
            QmPasswordHash::HashPassword(QmPasswordHash::RandomPassword(10));
        } else {
            // A stored value that is not an Argon2id string simply fails here.
            accepted = QmPasswordHash::VerifyPassword(stored, InputText(params, "Password"));
        }
        // Expiry is judged only for an accepted password, so a wrong password never reveals it.
        // Any one of three things marks it: PwdChangeNow is set, PwdLastChanged is not a valid
        // time, or the password is older than the policy allows. For example, with MaxAgeDays 90,
        // a password changed 91 days ago is expired.
        if (accepted) {
            const QDateTime lastChanged =
                user.FieldByName(QStringLiteral("PwdLastChanged")).AsDateTime();
            expired =
                user.FieldByName(QStringLiteral("PwdChangeNow")).AsBoolean() ||
                !lastChanged.isValid() ||
                TQmPasswordPolicy::Read(db).IsTooOld(lastChanged, QDateTime::currentDateTime());
        }
    }

    // Stays empty unless an accepted primary login opened a session, and RecordLogin clears it
    // again when the write was refused.
    QString sessionKey;
    // The session row and the history row are written in one transaction, so the history row
    // carries the session's key.
    RecordLogin(db, params, sessionKey, [&] {
        if (accepted && primaryLogin)
            sessionKey = OpenSession(db, userName, moduleName, moduleVersion);
        AddHistory(db, userName, accepted, primaryLogin, moduleName, moduleVersion, sessionKey);
    });
    // The outputs are set even when the history could not be written, so an account limited to
    // reading still gets in.
    SetOutput(params, "RETURN_VALUE", TQmParamDirection::Result, accepted ? 1 : 0);
    SetOutput(params, "PasswordExpired", TQmParamDirection::InputOutput,
              accepted && expired ? 1 : 0);
    // An unknown user and a wrong password get the same message.
    SetOutput(params, "ErrorMessage", TQmParamDirection::InputOutput,
              accepted ? QString() : QStringLiteral("Invalid user name or password."));
    SetOutput(params, "LoginSessionKey", TQmParamDirection::InputOutput,
              sessionKey.isEmpty() ? QVariant() : sessionKey);
}

// qmsp_Logout: closes an open session; RETURN_VALUE 1 when one was closed.
void Logout(TQmSQLDatabase& db, TQmParams& params) {
    // The row count is the result. It is 0 for an unknown key or for a session already closed; the
    // LogoutTime IS NULL test keeps a second logout from moving the time.
    const int closed = db.ExecSQL(
        QStringLiteral("UPDATE LoginSessions SET LogoutTime = %1 WHERE LoginSessionKey = "
                       ":LoginSessionKey AND LogoutTime IS NULL")
            .arg(db.Dialect().LocalNow()),
        {{QStringLiteral("LoginSessionKey"), InputText(params, "LoginSessionKey")}});
    SetOutput(params, "RETURN_VALUE", TQmParamDirection::Result, closed);
}

// qmsp_WriteLoginHistory: records a login made without a password; a
// successful primary login opens a session.
void WriteLoginHistory(TQmSQLDatabase& db, TQmParams& params) {
    // No password is checked: Success is taken from the caller as given, and RETURN_VALUE is
    // always 1.
    const QString userName = InputText(params, "UserName");
    const bool success = InputFlag(params, "Success");
    const bool primaryLogin = InputFlag(params, "PrimaryLogin");
    const QString moduleName = InputText(params, "ModuleName");
    const QString moduleVersion = InputText(params, "ModuleVersion");
    QString sessionKey;
    RecordLogin(db, params, sessionKey, [&] {
        if (success && primaryLogin)
            sessionKey = OpenSession(db, userName, moduleName, moduleVersion);
        AddHistory(db, userName, success, primaryLogin, moduleName, moduleVersion, sessionKey);
    });
    SetOutput(params, "RETURN_VALUE", TQmParamDirection::Result, 1);
    SetOutput(params, "LoginSessionKey", TQmParamDirection::InputOutput,
              sessionKey.isEmpty() ? QVariant() : sessionKey);
}

// qmsp_CheckPasswordStrength: RETURN_VALUE 1 when acceptable, else 0 and
// the reason.
void CheckPasswordStrength(TQmSQLDatabase& db, TQmParams& params) {
    // The policy is read from the database on each call. The message of the first rule broken
    // comes back, or empty when none is broken.
    const QString error = TQmPasswordPolicy::Read(db).StrengthError(InputText(params, "UserName"),
                                                                    InputText(params, "Password"));
    SetOutput(params, "RETURN_VALUE", TQmParamDirection::Result, error.isEmpty() ? 1 : 0);
    SetOutput(params, "ErrorMessage", TQmParamDirection::InputOutput, error);
}

// fnqm_CheckPassword(UserName, Password): 1 when Password is the user's.
QVariant CheckPassword(const TQmSQLiteFunctionContext& context, const QVariantList& args) {
    // A NULL name or a NULL password answers 0 before any lookup is made.
    if (args.at(0).isNull() || args.at(1).isNull()) return 0;
    // USERS is the connection's own table on EmpMast; other connections
    // find it in the attached EMPMAST.
    const QVariant stored = context.LookupValue(
        QStringLiteral("SELECT EncryptedPassword FROM USERS WHERE UserName = ?"),
        {args.at(0).toString()});
    // When the lookup gives a null value, its text is empty, and VerifyPassword returns false for
    // an empty hash.
    return QmPasswordHash::VerifyPassword(stored.toString(), args.at(1).toString()) ? 1 : 0;
}

// fnqm_EncryptPassword(Password): a new hash; NULL for no password.
QVariant EncryptPassword(const TQmSQLiteFunctionContext&, const QVariantList& args) {
    // NULL and empty text both give NULL, so an update with no password stores NULL and not a hash
    // of the empty string.
    const QString password = args.at(0).toString();
    if (args.at(0).isNull() || password.isEmpty()) return QVariant();
    return QmPasswordHash::HashPassword(password);
}

// The arities 2 and 1 are the argument counts that the two SQL functions read from args.
void RegisterAll() {
    TQmNativeProcedures::Register(QStringLiteral("qmsp_Login"), Login);
    TQmNativeProcedures::Register(QStringLiteral("qmsp_Logout"), Logout);
    TQmNativeProcedures::Register(QStringLiteral("qmsp_WriteLoginHistory"), WriteLoginHistory);
    TQmNativeProcedures::Register(QStringLiteral("qmsp_CheckPasswordStrength"),
                                  CheckPasswordStrength);
    TQmSQLiteFunctions::Register(QStringLiteral("fnqm_CheckPassword"), 2, CheckPassword);
    TQmSQLiteFunctions::Register(QStringLiteral("fnqm_EncryptPassword"), 1, EncryptPassword);
}

}  // namespace

void RegisterQmLoginProcedures() {
    // The static's initialiser runs RegisterAll once per process; C++ makes that initialisation
    // thread-safe, and later calls skip it.
    static const bool registered = (RegisterAll(), true);
    (void)registered;
}
