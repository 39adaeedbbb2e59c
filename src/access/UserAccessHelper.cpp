/*
 * Answers two lookups. A login name is mapped to a personnel number through the EmpMast
 * connection, and a personnel number plus suite, module and section is mapped to a level through
 * the UserAccess connection. Both answers are trimmed and upper-cased. The caching subclass looks
 * in its hash first; on a miss it calls the base method and stores the result.
 */
#include "UserAccessHelper.h"

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"

namespace {

// The level returned when no grant applies.
const QString kNoAccess = QStringLiteral("XX");

// Separates the parts of a composite cache key (the file-separator control
// character, which never occurs in the parts).
constexpr QChar kKeySeparator(28);

// A null connection throws only when a question needs it, so a helper with one null connection can
// still answer the other kind of question.
TQmSQLDatabase& Require(TQmSQLDatabase* connection, const char* which) {
    if (!connection) {
        throw EQmError(
            QStringLiteral("The access helper has no %1 connection.").arg(QLatin1String(which)));
    }
    return *connection;
}

}  // namespace

TUserAccessHelper::TUserAccessHelper(TQmSQLDatabase* empMastConnection,
                                     TQmSQLDatabase* userAccessConnection)
    : FEmpMastConnection(empMastConnection), FUserAccessConnection(userAccessConnection) {}

QString TUserAccessHelper::GetLoginPerNo(const QString& loginName) {
    // A blank name returns empty without touching the database.
    if (loginName.trimmed().isEmpty()) return {};
    const QVariant perNo = LookupSingleValue(
        Require(FEmpMastConnection, "EmpMast"),
        QStringLiteral("SELECT PerNo FROM Users WHERE UserName = :UserName LIMIT 1"), {loginName});
    // A missing row gives a null value, which becomes an empty string.
    return perNo.toString().trimmed().toUpper();
}

QString TUserAccessHelper::GetAccessLevelByPerNo(const QString& perNo, const QString& suite,
                                                 const QString& module, const QString& section) {
    if (perNo.trimmed().isEmpty()) return kNoAccess;
    const QVariant level = LookupSingleValue(
        Require(FUserAccessConnection, "UserAccess"),
        QStringLiteral("SELECT \"level\" FROM AccessV4 WHERE PerNo = :PerNo AND Suite = :Suite "
                       "AND Module = :Module AND Section = :Section LIMIT 1"),
        {perNo, suite, module, section});
    const QString text = level.toString().trimmed().toUpper();
    // An empty or NULL level column counts as no access.
    return text.isEmpty() ? kNoAccess : text;
}

QString TUserAccessCachingHelper::GetLoginPerNo(const QString& loginName) {
    const auto hit = FUserNamePerNoCache.constFind(loginName);
    if (hit != FUserNamePerNoCache.constEnd()) return hit.value();
    const QString perNo = TUserAccessHelper::GetLoginPerNo(loginName);
    // A name without a number is asked again next time.
    if (!perNo.isEmpty()) FUserNamePerNoCache.insert(loginName, perNo);
    return perNo;
}

QString TUserAccessCachingHelper::GetAccessLevelByPerNo(const QString& perNo, const QString& suite,
                                                        const QString& module,
                                                        const QString& section) {
    // Joining the parts with the separator keeps keys distinct: "AB" followed by "C" and "A"
    // followed by "BC" give different keys.
    const QString key =
        perNo + kKeySeparator + suite + kKeySeparator + module + kKeySeparator + section;
    const auto hit = FPerNoAccessLevelCache.constFind(key);
    if (hit != FPerNoAccessLevelCache.constEnd()) return hit.value();
    const QString level = TUserAccessHelper::GetAccessLevelByPerNo(perNo, suite, module, section);
    // "XX" is stored as well, so a denied grant is not asked about again while this helper lives,
    // and a grant added meanwhile is not seen.
    FPerNoAccessLevelCache.insert(key, level);
    return level;
}

std::unique_ptr<TUserAccessHelper> CreateUserAccessHelper(bool caching, TQmSQLDatabase* empMast,
                                                          TQmSQLDatabase* userAccess) {
    if (caching) return std::make_unique<TUserAccessCachingHelper>(empMast, userAccess);
    return std::make_unique<TUserAccessHelper>(empMast, userAccess);
}
