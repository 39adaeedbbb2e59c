/*
 * Implements the access data module. It holds the EmpMast, UserAccess and Cfg connections, signs a
 * user in, and answers access-level, employee and agency questions. Construction loads the
 * connections; DataModuleCreate then names them, registers the SQLite login procedures and reads
 * the ini switches, and any failure there is stored for Login to rethrow. Login tries the
 * operating-system account and then the dialog, which calls qmsp_Login. A successful login ends in
 * AfterLogin, which sets the agency fields, the error-report fields and the juvenile-view flag,
 * then runs the registered callbacks. Logout closes the server session and clears the user state.
 */
#include "access/dmAccess.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>

#include "QmBuildVersion.h"
#include "access/QmLoginProcedures.h"
#include "access/QmLoginUi.h"
#include "access/UserAccessHelper.h"
#include "data_access/IniFile.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmMessages.h"
#include "data_access/QmSQLDatabase.h"
#include "shell/QuelmarkEurekaProcs7.h"

// Global module pointer, null until something assigns it.
TdtmAccess* dtmAccess = nullptr;

namespace {

// Holds the name given to SetOperatingSystemUserName. When it is non-empty, GetWindowsUserName
// returns it instead of the process owner's name.
QString& OperatingSystemUserOverride() {
    static QString name;
    return name;
}

// A query on Db with Sql, its parameters set from Params by name.
std::unique_ptr<TQmMSQuery> OpenQuery(TQmSQLDatabase* db, const QString& sql,
                                      const QVariantMap& params = {}) {
    // The query is read-only and is returned already open, so callers test Eof and read fields
    // straight away.
    auto query = std::make_unique<TQmMSQuery>();
    query->SetConnection(db);
    query->SetReadOnly(true);
    query->SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it) {
        query->ParamByName(it.key()).Value = it.value();
    }
    query->Open();
    return query;
}

QString Upper(const QString& s) { return s.trimmed().toUpper(); }

// A flag answered by the server: a Boolean or a number (nonzero is true).
bool IsSet(const QVariant& flag) { return flag.toBool() || flag.toInt() != 0; }

// A call of the suite procedure Name on Db, its RETURN_VALUE declared.
std::unique_ptr<TQmMSStoredProc> NewProcedure(TQmSQLDatabase* db, const QString& name) {
    auto proc = std::make_unique<TQmMSStoredProc>();
    proc->SetConnection(db);
    proc->SetStoredProcName(name);
    // RETURN_VALUE is declared on every procedure, so each caller reads its result under that
    // name.
    proc->Params().Add(QStringLiteral("RETURN_VALUE"), TQmParamDirection::Result);
    return proc;
}

// Why the login procedure on Db could not write the login history (its
// output HistoryError), or empty. The PostgreSQL functions give the
// server's SQLSTATE, a blank and its message, worded here as any failed
// statement of Db.
QString LoginHistoryError(TQmSQLDatabase& db, const TQmParams& params) {
    const TQmParam* param = params.FindParam(QStringLiteral("HistoryError"));
    const QString error = param ? param->Value.toString() : QString();
    // Text from other back ends is shown as given. A PostgreSQL text is split as code, one blank,
    // then message: for "CCCCC text", left(5) gives "CCCCC" and mid(6) gives "text".
    if (error.isEmpty() || db.Backend() != TQmBackend::PostgreSQL) return error;
    try {
        // FailStatement is called only so that the error is worded like any failed statement; its
        // exception is caught here and its message returned.
        db.FailStatement(
            QSqlError(QString(), error.mid(6), QSqlError::StatementError, error.left(5)), {});
    } catch (const EQmDatabaseError& e) {
        return e.Message();
    }
}

// Warns that a login stands unrecorded: the login procedure on Db could not
// write the login history, as on a database this account may only read.
void WarnLoginNotRecorded(TQmSQLDatabase& db, const TQmParams& params) {
    const QString error = LoginHistoryError(db, params);
    // Nothing is shown when the history was written.
    if (error.isEmpty()) return;
    ShowWarning(
        QStringLiteral(
            "The login history could not be written: reports can be read, but nothing can be "
            "stored or changed.\n") +
        error);
}

}  // namespace

void TdtmAccess::SetOperatingSystemUserName(const QString& name) {
    OperatingSystemUserOverride() = name;
}

TdtmAccess::TdtmAccess(QObject* owner) : QObject(owner) {
    // Creation errors are reported and stored, not thrown, so the object always exists; Login
    // rethrows the stored failure before doing anything else.
    LoadComponents();
    try {
        DataModuleCreate();
    } catch (const std::exception& e) {
        FCreationFailure = std::current_exception();
        QmReportException(e);
    }
}

// Setting FCreateOverride makes DataModuleCreate take the SQL login from CredentialsFile through
// ApplyCredentialsFile.
TdtmAccess::TdtmAccess(QObject* owner, const QString& credentialsFile)
    : QObject(owner), FCreateOverride(true), FConfigFilename(credentialsFile) {
    LoadComponents();
    try {
        DataModuleCreate();
    } catch (const std::exception& e) {
        FCreationFailure = std::current_exception();
        QmReportException(e);
    }
}

// RaiseProgramNameSetException makes creation fail when a connection already has a program name. A
// non-empty overlay is applied to the configuration before the connections are named.
TdtmAccess::TdtmAccess(QObject* owner, bool raiseProgramNameSetException,
                       const QString& connectionStringOverlay)
    : QObject(owner),
      FRaiseProgramNameSetException(raiseProgramNameSetException),
      FConnectionStringOverlay(connectionStringOverlay) {
    LoadComponents();
    try {
        DataModuleCreate();
    } catch (const std::exception& e) {
        FCreationFailure = std::current_exception();
        QmReportException(e);
    }
}

TdtmAccess::~TdtmAccess() {
    try {
        // The open session is closed on destruction. An error is reported instead of escaping the
        // destructor.
        Logout();
    } catch (const std::exception& e) {
        QmReportException(e);
    }
    // The callbacks are dropped and the helper, which borrows the connections, is destroyed
    // explicitly here.
    FAfterLoginEvents.clear();
    FAccessHelper.reset();
}

void TdtmAccess::LoadComponents() {
    setObjectName(QStringLiteral("dtmAccess"));
    FQmConfigInfo = new TQmConfigInfo(this);
    FQmConfigInfo->setObjectName(QStringLiteral("QmConfigInfo"));
    FQmConfigInfo->Loaded();
    // Program names are set by the creation handler.
    FdbEmpMast = CreateModuleConnection(this, FQmConfigInfo, QStringLiteral("dbEmpMast"));
    FdbUserAccess = CreateModuleConnection(this, FQmConfigInfo, QStringLiteral("dbUserAccess"));
    FdbCFG = CreateModuleConnection(this, FQmConfigInfo, QStringLiteral("dbCFG"));
}

void TdtmAccess::DataModuleCreate() {
    if (FRaiseProgramNameSetException) {
        // The check runs before this method sets any name, so any name it finds was set earlier.
        for (const TQmSQLDatabase* db : {FdbEmpMast, FdbUserAccess, FdbCFG}) {
            if (!db->ProgramName().isEmpty()) {
                throw EQmError(QStringLiteral(
                    "One of the dmAccess.TQmSQLDatabase components has the ProgramName field set "
                    "at Design Time.  Please remove."));
            }
        }
    }
    if (!FConnectionStringOverlay.isEmpty()) {
        FQmConfigInfo->SetOverrideSettings(true);
        FQmConfigInfo->SetConnectionStringOverlay(FConnectionStringOverlay);
    }

    // Registration comes before any connection opens, because the SQLite functions reach only
    // connections opened afterwards.
    RegisterQmLoginProcedures();
    FdbEmpMast->SetProgramName(QStringLiteral("EmpMast"));
    FdbUserAccess->SetProgramName(QStringLiteral("UserAccess"));
    FdbCFG->SetProgramName(QStringLiteral("Cfg"));
    FModuleName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // When the executable path has no file name, "ucr" is used instead.
    if (FModuleName.isEmpty()) FModuleName = QStringLiteral("ucr");
    FModuleVersion = QStringLiteral(QM_FILE_VERSION);
    FAfterLoginEvents.clear();
    FCanViewJuvenileInfo = false;

    // The credentials overlay is applied before the user state is cleared and before the access
    // helper is made.
    if (FCreateOverride) ApplyCredentialsFile();

    FUserName.clear();
    FPassword.clear();
    const TIniFile ini(FQmConfigInfo->QuelmarkIni());
    // Defaults when a key is missing: all-agency access on, account sign-in off, permission
    // caching on.
    FAllowAllAgencyAccess =
        ini.ReadBool(QStringLiteral("UserAccess"), QStringLiteral("AllowAllAgencyAccess"), true);
    FUseWindowsAuthentication = ini.ReadBool(QStringLiteral("UserAccess"),
                                             QStringLiteral("UseWindowsAuthentication"), false);
    FPermissionCaching =
        ini.ReadBool(QStringLiteral("UserAccess"), QStringLiteral("PermissionCaching"), true);
    // The helper is built from the switch just read. A caching helper keeps its answers for the
    // module's lifetime, so grants changed later are not seen by it.
    FAccessHelper = CreateUserAccessHelper(FPermissionCaching, FdbEmpMast, FdbUserAccess);
    // The base text for user lookups. EmployeeFact, GetLoginName and CheckUserExists each append a
    // where clause after a newline.
    FUsersQueryText = QStringLiteral("SELECT /* 000042-000000 */ UserName, PerNo  FROM USERS");
}

void TdtmAccess::ApplyCredentialsFile() {
    // The SQL login of the credentials file; when it gives none, the
    // installation's fallback login from the configuration file.
    QString user;
    QString password;
    if (QFileInfo(FConfigFilename).isFile()) {
        const TIniFile credentials(FConfigFilename);
        user = credentials.ReadString(QStringLiteral("SQL"), QStringLiteral("Username"), QString());
        password =
            credentials.ReadString(QStringLiteral("SQL"), QStringLiteral("Password"), QString());
    }
    // The installation's own file, then the configuration file itself.
    for (const QString& file :
         {FallbackLoginFile(FQmConfigInfo->QuelmarkIni()), FQmConfigInfo->QuelmarkIni()}) {
        // The search stops at the first source that gives both a name and a password. A source
        // that gives only one is overwritten by the next file that exists: credentials with a user
        // but no password fall through to SqlLogin.ini, whose values replace both.
        if (!user.isEmpty() && !password.isEmpty()) break;
        if (!QFileInfo(file).isFile()) continue;
        const TIniFile ini(file);
        user = ini.ReadString(QStringLiteral("SQL"), QStringLiteral("FallbackUsername"), QString());
        password =
            ini.ReadString(QStringLiteral("SQL"), QStringLiteral("FallbackPassword"), QString());
    }
    // The overlay is set even when no source gave a login, in which case it carries empty values.
    FQmConfigInfo->SetConnectionStringOverlay(QStringLiteral("Integrated Security=;User ID=") +
                                              user + QStringLiteral(";Password=") + password);
}

QString TdtmAccess::FallbackLoginFile(const QString& quelmarkIni) {
    // Points to SqlLogin.ini in the same folder as the configuration file.
    return QFileInfo(quelmarkIni).dir().filePath(QStringLiteral("SqlLogin.ini"));
}

// --- Login -------------------------------------------------------------------

QString TdtmAccess::GetWindowsUserName() {
    // Names are cut to 30 characters, the override included.
    if (!OperatingSystemUserOverride().isEmpty()) return OperatingSystemUserOverride().left(30);
    QString name;
    // Uses the effective user's account name; USER is read only when the password database gives
    // no name.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) {
        name = QString::fromLocal8Bit(pw->pw_name);
    } else {
        name = qEnvironmentVariable("USER");
    }
    return name.left(30);
}

QString TdtmAccess::Login(const QString& dialogCaption, bool primaryLogin) {
    try {
        // A module that did not come up (its database held or unreachable)
        // cannot tell how this account signs in.
        if (FCreationFailure) std::rethrow_exception(FCreationFailure);
        const QString windowsUserName = GetWindowsUserName();
        // A primary login ends any earlier session first, so a failed attempt leaves nobody signed
        // in.
        if (primaryLogin) Logout();

        QString result;
        bool made = false;
        // Account sign-in is tried only for a primary login with the switch on and a known account
        // name.
        if (primaryLogin && FUseWindowsAuthentication && !windowsUserName.isEmpty()) {
            // The stored texts compare without regard to case; account
            // names do not, so the row must hold the name exactly.
            auto users = OpenQuery(
                FdbEmpMast,
                QStringLiteral("SELECT UserName, UseWindowsAuthentication, WindowsUserName "
                               "FROM USERS WHERE WindowsUserName = :WindowsUserName"),
                {{QStringLiteral("WindowsUserName"), windowsUserName}});
            // For example, account "jdoe" skips a row that holds "JDOE", even when the database
            // matched it without regard to case.
            while (!users->Eof() &&
                   users->FieldByName(QStringLiteral("WindowsUserName")).AsString() !=
                       windowsUserName) {
                users->Next();
            }
            // A matching row without UseWindowsAuthentication falls through to the dialog.
            if (!users->Eof() &&
                users->FieldByName(QStringLiteral("UseWindowsAuthentication")).AsBoolean()) {
                result = users->FieldByName(QStringLiteral("UserName")).AsString();
                // Passing false writes a non-primary history row, so no session is opened and
                // Logout is not called again.
                SetUserName(result, false);
                made = true;
            }
        }
        if (!made) {
            result = LoginThroughDialog(dialogCaption, primaryLogin);
            // An empty name means the dialog was cancelled or the login did not stand.
            made = !result.isEmpty();
        }
        if (made) AfterLogin();
        return result;
    } catch (const std::exception& e) {
        // Every error is reported and turned into an empty result, so callers see a failed login
        // and no exception.
        QmReportException(e);
        return {};
    }
}

int TdtmAccess::UserNameColumnLength() {
    // The connection is opened first because the length is read through a lookup on it.
    FdbEmpMast->Connect();
    const QVariant length =
        LookupSingleValue(*FdbEmpMast,
                          QStringLiteral("SELECT %1 AS LENGTH")
                              .arg(FdbEmpMast->Dialect().ColumnLength(QStringLiteral("USERS"),
                                                                      QStringLiteral(":Field"))),
                          {QStringLiteral("USERNAME")});
    // 0 when the lookup gives no length; names are then sent uncut.
    return length.isNull() ? 0 : length.toInt();
}

QString TdtmAccess::LoginThroughDialog(const QString& dialogCaption, bool primaryLogin) {
    const int nameLength = UserNameColumnLength();
    IQmLoginUi* ui = QmLoginUi();
    // Without installed dialogs, the error thrown here reaches Login's handler and the login
    // fails.
    if (!ui) throw EQmError(QStringLiteral("No login dialog is available to sign in."));

    // Repeats until a login is accepted or the dialog is cancelled; a rejected attempt shows a
    // timed message and asks again.
    for (;;) {
        TQmLoginEntry entry;
        if (!ui->ShowLoginDialog(dialogCaption, true, entry)) return {};
        // The name is cut to the column width before it is sent, so an overlong entry matches the
        // shorter stored name, and the cut name is what gets kept.
        const QString name = nameLength > 0 ? entry.UserName.left(nameLength) : entry.UserName;

        const auto login = NewProcedure(FdbEmpMast, QStringLiteral("qmsp_Login"));
        TQmParams& p = login->Params();
        p.Add(QStringLiteral("UserName")).Value = name;
        p.Add(QStringLiteral("Password")).Value = entry.Password;
        // The outputs are declared before ExecProc so that their values can be read by name
        // afterwards.
        p.Add(QStringLiteral("PasswordExpired"), TQmParamDirection::InputOutput).Value = false;
        p.Add(QStringLiteral("ErrorMessage"), TQmParamDirection::InputOutput).Value = QString();
        p.Add(QStringLiteral("PrimaryLogin")).Value = primaryLogin;
        p.Add(QStringLiteral("ModuleName")).Value = FModuleName;
        p.Add(QStringLiteral("ModuleVersion")).Value = FModuleVersion;
        p.Add(QStringLiteral("LoginSessionKey"), TQmParamDirection::InputOutput).Value = QString();
        p.Add(QStringLiteral("HistoryError"), TQmParamDirection::Output);
        login->ExecProc();
        // The warning comes before the result is checked, so an unrecorded attempt is reported
        // even when it was rejected.
        WarnLoginNotRecorded(*FdbEmpMast, p);

        if (p.ParamByName(QStringLiteral("RETURN_VALUE")).Value.toInt() == 0) {
            QmMessages().ShowTimedMessage(
                QStringLiteral("Invalid Login Attempt"),
                p.ParamByName(QStringLiteral("ErrorMessage")).Value.toString(), 5);
            continue;
        }
        const QString sessionKey =
            p.ParamByName(QStringLiteral("LoginSessionKey")).Value.toString();
        bool stands = true;
        // Expiry takes precedence over the user's request to change the password. Cancelling
        // either dialog means the login does not stand.
        if (IsSet(p.ParamByName(QStringLiteral("PasswordExpired")).Value)) {
            stands = ui->ShowChangePasswordDialog(
                name, false, QStringLiteral("Your password has expired and must be changed."));
        } else if (entry.RequestChangePassword) {
            stands = ui->ShowChangePasswordDialog(name, false, QString());
        }
        if (!stands) {
            // The server opened a session for a login that did not stand: end it.
            if (!sessionKey.isEmpty()) EndSession(sessionKey);
            return {};
        }
        // Only a primary login replaces the signed-in user and session; a secondary login just
        // returns the checked name.
        if (primaryLogin) {
            FUserName = name;
            FPassword = entry.Password;
            FLoginSessionKey = sessionKey;
        }
        return name;
    }
}

void TdtmAccess::AfterLogin() {
    // FUserName must already have been set by the login path just taken.
    SetQmSessionUserName(FUserName);
    FAgencyAbbrev = GetUserPrimaryAgency(FUserName).trimmed();
    // A user with no primary agency takes the agency marked primary in CFGAGNCY.
    if (FAgencyAbbrev.isEmpty()) FAgencyAbbrev = GetPrimaryAgency();
    FAgencyName = GetAgencyNameFromAbrev(FAgencyAbbrev);
    // The error-report fields read FAgencyAbbrev and FAgencyName, so they must be set above first.
    GetCustomFieldValuePairs();
    RefreshCanViewJuvenileInfo();
    CallAfterLoginEvents();
}

void TdtmAccess::EndSession(const QString& sessionKey) {
    const auto logout = NewProcedure(FdbEmpMast, QStringLiteral("qmsp_Logout"));
    logout->Params().Add(QStringLiteral("LoginSessionKey")).Value = sessionKey;
    logout->ExecProc();
}

void TdtmAccess::Logout() {
    if (!FLoginSessionKey.isEmpty()) {
        // The key is cleared before the call, so if EndSession throws, a later Logout, such as the
        // destructor's, does not try the same key again.
        const QString key = FLoginSessionKey;
        FLoginSessionKey.clear();
        EndSession(key);
    }
    FLoginSessionKey.clear();
    FUserName.clear();
    SetQmSessionUserName({});
    FPassword.clear();
    FTelephone.clear();
    FCanViewJuvenileInfo = false;
}

void TdtmAccess::SetUserName(const QString& commandLineLoginName, bool primaryLogin) {
    if (primaryLogin) Logout();
    // An empty name only logs out, when the login is primary.
    if (commandLineLoginName.isEmpty()) return;

    const auto history = NewProcedure(FdbEmpMast, QStringLiteral("qmsp_WriteLoginHistory"));
    TQmParams& p = history->Params();
    p.Add(QStringLiteral("UserName")).Value = commandLineLoginName;
    // Success is true because the name is accepted without a password.
    p.Add(QStringLiteral("Success")).Value = true;
    p.Add(QStringLiteral("PrimaryLogin")).Value = primaryLogin;
    p.Add(QStringLiteral("ModuleName")).Value = FModuleName;
    p.Add(QStringLiteral("ModuleVersion")).Value = FModuleVersion;
    p.Add(QStringLiteral("LoginSessionKey"), TQmParamDirection::InputOutput).Value = QString();
    p.Add(QStringLiteral("HistoryError"), TQmParamDirection::Output);
    history->ExecProc();
    WarnLoginNotRecorded(*FdbEmpMast, p);
    if (primaryLogin) {
        // Only a primary login keeps the session key. The key is empty when the history write was
        // refused.
        FLoginSessionKey = p.ParamByName(QStringLiteral("LoginSessionKey")).Value.toString();
    }
    FUserName = commandLineLoginName;
    SetQmSessionUserName(FUserName);
    // No password is known for this kind of login.
    FPassword.clear();
    RefreshCanViewJuvenileInfo();
    CallAfterLoginEvents();
}

void TdtmAccess::AddAfterLoginEvent(TAfterLoginEvent event) {
    FAfterLoginEvents.push_back(std::move(event));
}

void TdtmAccess::CallAfterLoginEvents() {
    // Callbacks run in the order they were added, each receiving this module.
    for (const TAfterLoginEvent& event : FAfterLoginEvents) event(this);
}

void TdtmAccess::RefreshCanViewJuvenileInfo() {
    // Only the level "FA" for RMS, ALL_APPS and VIEWJUV counts; any other level, "XX" included,
    // gives false.
    FCanViewJuvenileInfo =
        GetAccessLevel(FUserName, QStringLiteral("RMS"), QStringLiteral("ALL_APPS"),
                       QStringLiteral("VIEWJUV")) == u"FA";
}

// --- Access levels ---------------------------------------------------------

QString TdtmAccess::GetAccessLevel(const QString& loginName, const QString& suite,
                                   const QString& module, const QString& section) {
    // An empty name answers "XX" without a lookup.
    if (loginName.isEmpty()) return QStringLiteral("XX");
    return GetAccessLevelByPerNo(GetLoginPERNO(loginName), suite, module, section);
}

QString TdtmAccess::GetAccessLevelByPerNo(const QString& perNo, const QString& suite,
                                          const QString& module, const QString& section) {
    if (!FAccessHelper) return QStringLiteral("XX");
    // The arguments are trimmed and upper-cased here so that they line up with the caching
    // helper's exact-match keys.
    return FAccessHelper->GetAccessLevelByPerNo(Upper(perNo), Upper(suite), Upper(module),
                                                Upper(section));
}

QString TdtmAccess::GetAccessLevelByAgency(const QString& loginName, const QString& suite,
                                           const QString& module, const QString& section,
                                           const QString& agency) {
    const QString level = GetAccessLevel(loginName, suite, module, section);
    // An agency limit applies only when all-agency access is off. The user's primary agency,
    // compared without regard to case, or a blank agency keeps the level. Any other agency turns a
    // granted level into "LA": "FA" becomes "LA", while "XX" stays "XX".
    if (FAllowAllAgencyAccess) return level;
    if (agency.toUpper() == GetUserPrimaryAgency(loginName).toUpper()) return level;
    if (agency.trimmed().isEmpty()) return level;
    return level == u"XX" ? level : QStringLiteral("LA");
}

QString TdtmAccess::GetAccessLevelByReportNumber(const QString& loginName, const QString& suite,
                                                 const QString& module, const QString& section,
                                                 const QString& reportNumber) {
    if (reportNumber.trimmed().isEmpty()) return GetAccessLevel(loginName, suite, module, section);
    // The agency is the LeadingPrefix of the report number; a blank number gets the plain level.
    return GetAccessLevelByAgency(loginName, suite, module, section, LeadingPrefix(reportNumber));
}

// --- User facts ----------------------------------------------------------------

QString TdtmAccess::GetLoginPERNO(const QString& loginName) {
    if (!FAccessHelper) return {};
    // The name is trimmed and upper-cased so that the caching helper sees one key per user.
    return FAccessHelper->GetLoginPerNo(Upper(loginName));
}

QString TdtmAccess::EmployeeFact(const QString& loginName, const QString& column) {
    // Two lookups are made: the user row gives PerNo, then the EMPMAST row for it is read. Either
    // one missing gives an empty result.
    auto user =
        OpenQuery(FdbEmpMast, FUsersQueryText + QStringLiteral("\nwhere USERNAME = :UserName"),
                  {{QStringLiteral("UserName"), loginName}});
    if (user->Eof()) return {};
    auto employee = OpenQuery(
        FdbEmpMast,
        QStringLiteral(
            "SELECT PERNO, SSN, FNAME, MNAME, LNAME, UNIT, RANK, NAME, EMPID,BADGE_NUMBER "
            "FROM EMPMAST WHERE PERNO = :PerNo"),
        {{QStringLiteral("PerNo"),
          user->FieldByName(QStringLiteral("PerNo")).AsString().trimmed()}});
    if (employee->Eof()) return {};
    // BADGE joins EMPID and BADGE_NUMBER with "/", so EMPID "123" and BADGE_NUMBER "45" give
    // "123/45".
    if (column == u"BADGE") {
        return employee->FieldByName(QStringLiteral("EMPID")).AsString().trimmed() + u'/' +
               employee->FieldByName(QStringLiteral("BADGE_NUMBER")).AsString().trimmed();
    }
    if (column == u"LONGNAME" || column == u"LONGNAME_LASTFIRST") {
        const QString first = employee->FieldByName(QStringLiteral("FNAME")).AsString().trimmed();
        const QString middle = employee->FieldByName(QStringLiteral("MNAME")).AsString().trimmed();
        const QString last = employee->FieldByName(QStringLiteral("LNAME")).AsString().trimmed();
        // With FNAME "Ann", an empty MNAME and LNAME "Lee", the result is "Lee, Ann"
        // last-name-first or "Ann Lee" otherwise. A middle name adds a blank and MNAME after the
        // first name in both forms.
        if (column == u"LONGNAME_LASTFIRST") {
            return last + QStringLiteral(", ") + first +
                   (middle.isEmpty() ? QString() : u' ' + middle);
        }
        return first + (middle.isEmpty() ? QString() : u' ' + middle) + u' ' + last;
    }
    // Any other column is read as a field of the EMPMAST query, so it must be one of the columns
    // selected above.
    return employee->FieldByName(column).AsString().trimmed();
}

QString TdtmAccess::GetLoginOFFNAME(const QString& loginName) {
    return EmployeeFact(loginName, QStringLiteral("NAME"));
}
QString TdtmAccess::GetLoginOFFRANK(const QString& loginName) {
    return EmployeeFact(loginName, QStringLiteral("RANK"));
}
QString TdtmAccess::GetLoginRank(const QString& loginName) {
    return EmployeeFact(loginName, QStringLiteral("RANK"));
}
QString TdtmAccess::GetLoginOFFBADGE(const QString& loginName) {
    return EmployeeFact(loginName, QStringLiteral("BADGE"));
}
QString TdtmAccess::GetLoginSSN(const QString& loginName) {
    return EmployeeFact(loginName, QStringLiteral("SSN"));
}
QString TdtmAccess::GetUserUnit(const QString& loginName) {
    return EmployeeFact(loginName, QStringLiteral("UNIT"));
}

QString TdtmAccess::GetUserLongName(const QString& loginName, bool lastNameFirst) {
    return EmployeeFact(loginName, lastNameFirst ? QStringLiteral("LONGNAME_LASTFIRST")
                                                 : QStringLiteral("LONGNAME"));
}

QString TdtmAccess::GetLoginName(const QString& perNo) {
    auto user = OpenQuery(FdbEmpMast, FUsersQueryText + QStringLiteral("\nwhere PERNO = :PerNo"),
                          {{QStringLiteral("PerNo"), perNo}});
    // Returns the user name of the first row with PerNo, or empty when there is none.
    return user->Eof() ? QString() : user->FieldByName(QStringLiteral("USERNAME")).AsString();
}

bool TdtmAccess::CheckUserExists(const QString& loginName) {
    auto user =
        OpenQuery(FdbEmpMast, FUsersQueryText + QStringLiteral("\nwhere USERNAME = :UserName"),
                  {{QStringLiteral("UserName"), loginName}});
    return !user->Eof();
}

QString TdtmAccess::GetEmployeeNameByPerNo(const QString& perNo) {
    return LookupSingleValue(
               *FdbEmpMast,
               QStringLiteral("SELECT \"name\" FROM EmpMast WHERE PerNo = :PerNo LIMIT 1"), {perNo})
        .toString();
}

QString TdtmAccess::GetUserPrimaryAgency(const QString& userName) {
    if (userName.trimmed().isEmpty()) return {};
    // The LEFT JOIN lets a user with no employee row give NULL, which becomes an empty text.
    return LookupSingleValue(
               *FdbEmpMast,
               QStringLiteral("SELECT E.PrimaryAgency FROM Users U LEFT JOIN EmpMast E "
                              "ON U.PerNo = E.PerNo WHERE U.UserName = :UserName LIMIT 1"),
               {userName})
        .toString()
        .trimmed();
}

QString TdtmAccess::GetPrimaryAgency() {
    // A configuration error gives an empty text instead of failing the login.
    try {
        return LookupSingleValue(
                   *FdbCFG, QStringLiteral("SELECT ORG_ABBREV FROM CFGAGNCY WHERE \"primary\" = 1"))
            .toString()
            .trimmed();
    } catch (const EQmError&) {
        return {};
    }
}

QString TdtmAccess::GetAgencyNameFromAbrev(const QString& agencyAbrev) {
    try {
        return LookupSingleValue(
                   *FdbCFG,
                   QStringLiteral("SELECT ORG FROM CFGAGNCY WHERE ORG_ABBREV = :OrgAbbrev"),
                   {agencyAbrev})
            .toString()
            .trimmed();
    } catch (const EQmError&) {
        return {};
    }
}

QString TdtmAccess::GetPrimaryAgencyState(const QString& agencyAbbrev) {
    if (agencyAbbrev.trimmed().isEmpty()) return {};
    return LookupSingleValue(
               *FdbCFG,
               QStringLiteral(
                   "SELECT ORG_STATEA FROM CFGAGNCY WHERE ORG_ABBREV = :AGCY_ABBREVIATION"),
               {agencyAbbrev})
        .toString()
        .trimmed();
}

QString TdtmAccess::Telephone() {
    // The value is cached until Logout clears it. Because the cache test is emptiness, an empty
    // office number is looked up again on every call.
    if (FTelephone.isEmpty()) {
        FTelephone =
            LookupSingleValue(
                *FdbEmpMast,
                QStringLiteral("SELECT COALESCE((SELECT Office_No FROM EmpMast JOIN Users "
                               "ON Users.PerNo = EmpMast.PerNo WHERE UserName = :UserName), '')"),
                {FUserName})
                .toString();
    }
    return FTelephone;
}

QString TdtmAccess::GetLibPath() const { return FQmConfigInfo->LibPath(); }

// --- Passwords -------------------------------------------------------------------

bool TdtmAccess::CheckUserPassWord(const QString& loginName, const QString& password) {
    // The check goes through fnqm_CheckPassword, so the hash is verified by whichever back end
    // holds it.
    const QVariant valid = LookupSingleValue(
        *FdbEmpMast, QStringLiteral("SELECT fnqm_CheckPassword(:UserName, :Password) AS Valid"),
        {loginName, password});
    return IsSet(valid);
}

bool TdtmAccess::CheckPasswordStrength(const QString& loginName, const QString& newPassword,
                                       QString& errorMessage) {
    const auto check = NewProcedure(FdbEmpMast, QStringLiteral("qmsp_CheckPasswordStrength"));
    TQmParams& p = check->Params();
    p.Add(QStringLiteral("UserName")).Value = loginName;
    p.Add(QStringLiteral("Password")).Value = newPassword;
    p.Add(QStringLiteral("ErrorMessage"), TQmParamDirection::InputOutput).Value = QString();
    check->ExecProc();
    const QVariant result = p.ParamByName(QStringLiteral("RETURN_VALUE")).Value;
    // RETURN_VALUE may come back as a Boolean or as a number; IsSet accepts either.
    if (IsSet(result)) {
        errorMessage.clear();
        return true;
    }
    errorMessage = p.ParamByName(QStringLiteral("ErrorMessage")).Value.toString();
    return false;
}

bool TdtmAccess::UpdateUserPassword(const QString& loginName, const QString& newPassword,
                                    QString& errorMessage) {
    errorMessage.clear();
    // A failed strength check leaves its message in ErrorMessage and writes nothing.
    if (!CheckPasswordStrength(loginName, newPassword, errorMessage)) return false;
    FdbEmpMast->Connect();
    // fnqm_EncryptPassword makes the hash inside the statement. The update also stamps
    // PwdLastChanged and clears PwdChangeNow, so Login stops reporting the password as expired.
    const int successful = FdbEmpMast->ExecSQL(
        QStringLiteral("UPDATE Users SET EncryptedPassword = fnqm_EncryptPassword(:Password), "
                       "PwdLastChanged = %1, PwdChangeNow = 0 WHERE UserName = :UserName")
            .arg(FdbEmpMast->Dialect().LocalNow()),
        {{QStringLiteral("Password"), newPassword}, {QStringLiteral("UserName"), loginName}});
    // Zero rows updated means there is no such user.
    if (successful == 0) {
        errorMessage = QStringLiteral("Unable to update password.");
        return false;
    }
    return true;
}

// --- Access definitions ----------------------------------------------------------

namespace {

// The parameters that name an access level or grant: suite, module,
// section and, under LastName, the level or the personnel number.
QVariantMap AccessKey(const QString& suite, const QString& module, const QString& section,
                      const QString& lastName, const QString& lastValue) {
    // For example, AccessKey with "LEVEL" and "FA" binds :SUITE, :MODULE, :SECTION and :LEVEL.
    return {{QStringLiteral("SUITE"), suite},
            {QStringLiteral("MODULE"), module},
            {QStringLiteral("SECTION"), section},
            {lastName, lastValue}};
}

}  // namespace

void TdtmAccess::AddAccessLevel(const QString& suite, const QString& module, const QString& section,
                                const QString& level, const QString& moduleDesc,
                                const QString& sectionDesc, const QString& levelDesc) {
    const QVariantMap key = AccessKey(suite, module, section, QStringLiteral("LEVEL"), level);
    auto existing =
        OpenQuery(FdbUserAccess,
                  QStringLiteral("SELECT UNIQUEKEY FROM UAMODULES WHERE SUITE = :SUITE AND "
                                 "MODULE = :MODULE AND SECTION = :SECTION AND \"level\" = :LEVEL"),
                  key);
    // An existing definition is left unchanged, descriptions included.
    if (!existing->Eof()) return;
    QVariantMap row = key;
    row.insert(QStringLiteral("MODULEDESC"), moduleDesc);
    row.insert(QStringLiteral("SECTIONDESC"), sectionDesc);
    row.insert(QStringLiteral("LEVELDESC"), levelDesc);
    // New definitions are inserted with AVAILABLE set to 1.
    row.insert(QStringLiteral("UNIQUEKEY"), NewUniqueKey());
    FdbUserAccess->ExecSQL(
        QStringLiteral(
            "INSERT INTO UAMODULES (SUITE, MODULE, SECTION, \"level\", MODULEDESC, SECTIONDESC, "
            "LEVELDESC, AVAILABLE, UNIQUEKEY) VALUES (:SUITE, :MODULE, :SECTION, :LEVEL, "
            ":MODULEDESC, :SECTIONDESC, :LEVELDESC, 1, :UNIQUEKEY)"),
        row);
}

void TdtmAccess::DeleteAccessLevel(const QString& suite, const QString& module,
                                   const QString& section, const QString& level) {
    const QVariantMap key = AccessKey(suite, module, section, QStringLiteral("LEVEL"), level);
    FdbUserAccess->ExecSQL(
        QStringLiteral("DELETE FROM UAMODULES WHERE SUITE = :SUITE AND MODULE = :MODULE "
                       "AND SECTION = :SECTION AND \"level\" = :LEVEL"),
        key);
    // Grants at the deleted level are removed too. The two deletes are separate statements, and no
    // transaction is opened here.
    FdbUserAccess->ExecSQL(
        QStringLiteral("DELETE FROM ACCESSv4 WHERE SUITE = :SUITE AND MODULE = :MODULE "
                       "AND SECTION = :SECTION AND \"level\" = :LEVEL"),
        key);
}

void TdtmAccess::AddUserAccess(const QString& suite, const QString& module, const QString& section,
                               const QString& level, const QString& perNo) {
    const QVariantMap key = AccessKey(suite, module, section, QStringLiteral("PERNO"), perNo);
    auto existing =
        OpenQuery(FdbUserAccess,
                  QStringLiteral("SELECT UNIQUEKEY FROM ACCESSv4 WHERE SUITE = :SUITE AND "
                                 "MODULE = :MODULE AND SECTION = :SECTION AND PERNO = :PERNO"),
                  key);
    // A grant that already exists for the same suite, module, section and PerNo is updated through
    // its UNIQUEKEY instead of getting a second row.
    if (!existing->Eof()) {
        FdbUserAccess->ExecSQL(
            QStringLiteral("UPDATE ACCESSv4 SET \"level\" = 'FA' WHERE UNIQUEKEY = :UNIQUEKEY"),
            {{QStringLiteral("UNIQUEKEY"),
              existing->FieldByName(QStringLiteral("UNIQUEKEY")).AsString()}});
        return;
    }
    QVariantMap row = key;
    row.insert(QStringLiteral("LEVEL"), level);
    row.insert(QStringLiteral("UNIQUEKEY"), NewUniqueKey());
    FdbUserAccess->ExecSQL(
        QStringLiteral("INSERT INTO ACCESSv4 (SUITE, MODULE, SECTION, \"level\", PERNO, UNIQUEKEY) "
                       "VALUES (:SUITE, :MODULE, :SECTION, :LEVEL, :PERNO, :UNIQUEKEY)"),
        row);
}

// --- Error-report fields ------------------------------------------------------------

void TdtmAccess::GetCustomFieldValuePairs() {
    // Reads the signed-in user's PerNo, full name and agency state. FAgencyAbbrev and FAgencyName
    // must already be set.
    const QString perNo = GetLoginPERNO(FUserName);
    const QString longName = GetUserLongName(FUserName, false);
    const QString state = GetPrimaryAgencyState(FAgencyAbbrev);
    // Names and values are parallel lists: each name belongs to the value at the same position.
    QmErrorFieldNames() = {QStringLiteral("QMPerNo"),        QStringLiteral("QMUserName"),
                           QStringLiteral("QMFullName"),     QStringLiteral("QMAgencyName"),
                           QStringLiteral("QMAgencyAbbrev"), QStringLiteral("QMState")};
    QmErrorFieldValues() = {perNo, FUserName, longName, FAgencyName, FAgencyAbbrev, state};
}
