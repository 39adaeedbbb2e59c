// Access-level helpers: the personnel number of a login name and the access
// level a personnel number holds for a suite, module and section.
//
// TUserAccessHelper asks the database on every call; TUserAccessCachingHelper
// remembers every answer for its own lifetime. CreateUserAccessHelper picks
// one. User-interface thread only; the caches are not locked.
#pragma once

#include <QHash>
#include <QString>
#include <memory>

class TQmSQLDatabase;

class TUserAccessHelper {
public:
    // Both connections are borrowed and must outlive the helper; each is
    // used only for its own question (EmpMast for user rows, UserAccess for
    // grants).
    TUserAccessHelper(TQmSQLDatabase* empMastConnection, TQmSQLDatabase* userAccessConnection);
    virtual ~TUserAccessHelper() = default;

    TUserAccessHelper(const TUserAccessHelper&) = delete;
    TUserAccessHelper& operator=(const TUserAccessHelper&) = delete;

    // The level of PerNo, trimmed and upper-cased; "XX" when PerNo is empty
    // (no database call) or nothing is granted. Database errors pass through.
    virtual QString GetAccessLevelByPerNo(const QString& perNo, const QString& suite,
                                          const QString& module, const QString& section);
    // The personnel number of LoginName, trimmed and upper-cased; empty when
    // the name is empty (no database call) or has no user row.
    virtual QString GetLoginPerNo(const QString& loginName);

protected:
    TQmSQLDatabase* FEmpMastConnection;     // not owned
    TQmSQLDatabase* FUserAccessConnection;  // not owned
};

// Remembers answers until it is destroyed: every level (including "XX") and
// every non-empty personnel number. Keys are compared exactly, so callers
// pass normalised (trimmed, upper-cased) arguments.
class TUserAccessCachingHelper : public TUserAccessHelper {
public:
    using TUserAccessHelper::TUserAccessHelper;

    QString GetAccessLevelByPerNo(const QString& perNo, const QString& suite, const QString& module,
                                  const QString& section) override;
    QString GetLoginPerNo(const QString& loginName) override;

private:
    QHash<QString, QString> FUserNamePerNoCache;     // login name -> PerNo
    QHash<QString, QString> FPerNoAccessLevelCache;  // PerNo FS suite FS module FS section -> level
};

// A caching or a plain helper over the two borrowed connections.
std::unique_ptr<TUserAccessHelper> CreateUserAccessHelper(bool caching, TQmSQLDatabase* empMast,
                                                          TQmSQLDatabase* userAccess);
