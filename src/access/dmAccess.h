// TdtmAccess: who is using the program. Logs the user in (silently by the
// operating-system account where allowed, otherwise through the login
// dialog and the suite's login procedure), answers questions about users
// and their access levels, checks and changes passwords, and fills the
// user fields of error reports.
//
// One instance, dtmAccess, lives from start-up to exit. User-interface
// thread only.
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TQmConfigInfo;
class TQmSQLDatabase;
class TUserAccessHelper;

class TdtmAccess : public QObject {
    Q_OBJECT
public:
    using TAfterLoginEvent = std::function<void(TdtmAccess* sender)>;

    // The module start-up creates. Reads the configuration file (throws
    // EQmConfigFileError when it is missing or lacks its connection
    // string); errors of the creation handler are reported and creation
    // goes on.
    explicit TdtmAccess(QObject* owner = nullptr);
    // Created with a credentials file: every connection logs in with the
    // SQL login of its [SQL] section.
    TdtmAccess(QObject* owner, const QString& credentialsFile);
    // Created with a connection-string overlay; RaiseProgramNameSetException
    // refuses connections whose program names are already set.
    TdtmAccess(QObject* owner, bool raiseProgramNameSetException,
               const QString& connectionStringOverlay);
    // Logs out; an error there is reported and otherwise ignored.
    ~TdtmAccess() override;

    TdtmAccess(const TdtmAccess&) = delete;
    TdtmAccess& operator=(const TdtmAccess&) = delete;

    // Components, owned by the module.
    TQmConfigInfo* QmConfigInfo() const { return FQmConfigInfo; }
    TQmSQLDatabase* dbEmpMast() const { return FdbEmpMast; }
    TQmSQLDatabase* dbUserAccess() const { return FdbUserAccess; }
    TQmSQLDatabase* dbCFG() const { return FdbCFG; }

    // Logs in; the login name, or empty when the user cancelled or the
    // login failed (any error is reported, a failure of the module's
    // creation again). A login the database could not record (an
    // installation this account may only read) stands, with a warning.
    QString Login(const QString& dialogCaption, bool primaryLogin);
    // Ends the server session of a primary dialog login and forgets the user.
    void Logout();
    // Makes LoginName the logged-in user without a password.
    void SetUserName(const QString& commandLineLoginName, bool primaryLogin);
    void AddAfterLoginEvent(TAfterLoginEvent event);

    // Access levels: "XX" when nothing is granted.
    QString GetAccessLevel(const QString& loginName, const QString& suite, const QString& module,
                           const QString& section);
    QString GetAccessLevelByPerNo(const QString& perNo, const QString& suite, const QString& module,
                                  const QString& section);
    QString GetAccessLevelByAgency(const QString& loginName, const QString& suite,
                                   const QString& module, const QString& section,
                                   const QString& agency);
    QString GetAccessLevelByReportNumber(const QString& loginName, const QString& suite,
                                         const QString& module, const QString& section,
                                         const QString& reportNumber);

    // User facts; empty when not found.
    QString GetLoginPERNO(const QString& loginName);
    QString GetLoginName(const QString& perNo);
    QString GetLoginOFFNAME(const QString& loginName);
    QString GetLoginOFFRANK(const QString& loginName);
    QString GetLoginRank(const QString& loginName);
    QString GetLoginOFFBADGE(const QString& loginName);
    QString GetLoginSSN(const QString& loginName);
    QString GetUserUnit(const QString& loginName);
    QString GetUserLongName(const QString& loginName, bool lastNameFirst);
    QString GetEmployeeNameByPerNo(const QString& perNo);
    QString GetUserPrimaryAgency(const QString& userName);
    QString GetPrimaryAgency();
    QString GetAgencyNameFromAbrev(const QString& agencyAbrev);
    QString GetPrimaryAgencyState(const QString& agencyAbbrev);
    // Office telephone of the logged-in user, fetched on first use.
    QString Telephone();

    bool CheckUserExists(const QString& loginName);
    bool CheckUserPassWord(const QString& loginName, const QString& password);
    bool CheckPasswordStrength(const QString& loginName, const QString& newPassword,
                               QString& errorMessage);
    bool UpdateUserPassword(const QString& loginName, const QString& newPassword,
                            QString& errorMessage);

    // The operating-system account of the process, cut to 30 characters.
    static QString GetWindowsUserName();
    // The installation's fallback SQL login beside the configuration file
    // QuelmarkIni: section [SQL], keys FallbackUsername and
    // FallbackPassword, in a file open to the installation's owner only.
    static QString FallbackLoginFile(const QString& quelmarkIni);
    // Names the account GetWindowsUserName reports instead of the
    // process's own (tools and tests); empty restores the process's.
    static void SetOperatingSystemUserName(const QString& name);
    QString GetLibPath() const;

    void AddAccessLevel(const QString& suite, const QString& module, const QString& section,
                        const QString& level, const QString& moduleDesc, const QString& sectionDesc,
                        const QString& levelDesc);
    void DeleteAccessLevel(const QString& suite, const QString& module, const QString& section,
                           const QString& level);
    void AddUserAccess(const QString& suite, const QString& module, const QString& section,
                       const QString& level, const QString& perNo);

    // Refills the user fields of error reports.
    void GetCustomFieldValuePairs();

    QString UserName() const { return FUserName; }
    QString Password() const { return FPassword; }
    QString LoginSessionKey() const { return FLoginSessionKey; }
    bool CanViewJuvenileInfo() const { return FCanViewJuvenileInfo; }
    bool AllowAllAgencyAccess() const { return FAllowAllAgencyAccess; }
    bool UseWindowsAuthentication() const { return FUseWindowsAuthentication; }
    // The logged-in user's agency, set at login.
    QString AgencyAbbrev() const { return FAgencyAbbrev; }
    QString AgencyName() const { return FAgencyName; }

    // Module name and version sent with logins: the executable's file name
    // and the program's four-part version.
    QString ModuleName() const { return FModuleName; }
    QString ModuleVersion() const { return FModuleVersion; }

private:
    void LoadComponents();
    void DataModuleCreate();
    void ApplyCredentialsFile();
    QString LoginThroughDialog(const QString& dialogCaption, bool primaryLogin);
    void AfterLogin();
    // Ends the server session Key (qmsp_Logout).
    void EndSession(const QString& sessionKey);
    void RefreshCanViewJuvenileInfo();
    void CallAfterLoginEvents();
    // One column of the employee row of LoginName, trimmed; empty when none.
    QString EmployeeFact(const QString& loginName, const QString& column);
    int UserNameColumnLength();

    TQmConfigInfo* FQmConfigInfo = nullptr;   // owned (child)
    TQmSQLDatabase* FdbEmpMast = nullptr;     // owned (child)
    TQmSQLDatabase* FdbUserAccess = nullptr;  // owned (child)
    TQmSQLDatabase* FdbCFG = nullptr;         // owned (child)
    std::unique_ptr<TUserAccessHelper> FAccessHelper;
    std::exception_ptr FCreationFailure;  // what failed while the module was created

    bool FCreateOverride = false;
    QString FConfigFilename;
    bool FRaiseProgramNameSetException = false;
    QString FConnectionStringOverlay;

    QString FUserName;
    QString FPassword;
    QString FLoginSessionKey;
    QString FTelephone;
    bool FCanViewJuvenileInfo = false;
    bool FAllowAllAgencyAccess = true;
    bool FUseWindowsAuthentication = false;
    bool FPermissionCaching = true;
    QString FAgencyAbbrev;
    QString FAgencyName;
    QString FModuleName;
    QString FModuleVersion;
    QString FUsersQueryText;
    std::vector<TAfterLoginEvent> FAfterLoginEvents;
};

// The program's access module; set by start-up, nullptr before and after.
extern TdtmAccess* dtmAccess;
