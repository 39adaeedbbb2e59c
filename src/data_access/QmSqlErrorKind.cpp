/*
 * Turns a failure reported by Qt's SQL drivers into a TQmDatabaseErrorKind and into messages for
 * the user. SqlErrorKind reads the native code: for SQLite a numeric result code reduced to its
 * primary code, for PostgreSQL the SQLSTATE, or, when a connect failure has none, the wording of
 * the server's refusal. DatabaseErrorSummary turns a kind and a TQmDatabasePlace into advice. The
 * Held message is shared by both back ends; the other kinds have one message per back end.
 * DatabaseErrorDetail and ProcessAccountName supply the raw driver text and the account name that
 * messages also show.
 */
#include "QmSqlErrorKind.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>

namespace {

// An extended code keeps its primary code in the low byte: 261 & 0xff is 5 (SQLITE_BUSY), so it is
// Held. Every other code is Other.
TQmDatabaseErrorKind SQLiteErrorKind(int code) {
    switch (code & 0xff) {  // the primary code of an extended one
        case 5:             // SQLITE_BUSY
        case 6:             // SQLITE_LOCKED
            return TQmDatabaseErrorKind::Held;
        case 8:  // SQLITE_READONLY
            return TQmDatabaseErrorKind::ReadOnly;
        case 13:  // SQLITE_FULL
            return TQmDatabaseErrorKind::DiskFull;
        case 3:   // SQLITE_PERM
        case 14:  // SQLITE_CANTOPEN
        case 23:  // SQLITE_AUTH
            return TQmDatabaseErrorKind::AccessDenied;
        case 11:  // SQLITE_CORRUPT
        case 26:  // SQLITE_NOTADB
            return TQmDatabaseErrorKind::Damaged;
        default:
            return TQmDatabaseErrorKind::Other;
    }
}

// Any other SQLSTATE, and any state of class 28 other than the prefix match, maps as shown;
// everything unlisted is Other.
TQmDatabaseErrorKind PostgreSqlErrorKind(const QString& sqlState) {
    if (sqlState == u"55P03") return TQmDatabaseErrorKind::Held;      // lock_not_available
    if (sqlState == u"25006") return TQmDatabaseErrorKind::ReadOnly;  // read_only_sql_transaction
    if (sqlState == u"53100") return TQmDatabaseErrorKind::DiskFull;  // disk_full
    if (sqlState.startsWith(u"28") || sqlState == u"42501")           // authorization, privilege
        return TQmDatabaseErrorKind::AccessDenied;
    return TQmDatabaseErrorKind::Other;
}

// The server's refusals of a new session, as libpq reports them without a
// SQLSTATE.
bool IsPostgreSqlRefusal(const QString& text) {
    // Compiled once. Any of these phrases anywhere in the driver's text, in any case, counts as a
    // refusal; [^"]* accepts any role name.
    static const QRegularExpression refusal(
        QStringLiteral(
            "password authentication failed|no pg_hba\\.conf entry|role \"[^\"]*\" does not exist|"
            "permission denied for database|password is required|no password supplied"),
        QRegularExpression::CaseInsensitiveOption);
    return refusal.match(text).hasMatch();
}

// Descriptions begin in lower case ("the UCR database ..."), so the first letter is raised when
// one opens a message.
QString Sentence(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

QString SQLiteSummary(TQmDatabaseErrorKind kind, const TQmDatabasePlace& place) {
    switch (kind) {
        case TQmDatabaseErrorKind::ReadOnly: {
            // The description names the connection's own file already.
            const QString path = QDir::toNativeSeparators(place.Path);
            // A path that does not exist is not a folder, so it is named as a file.
            const QString what = place.Description.contains(path) ? QStringLiteral("that file")
                                 : QFileInfo(place.Path).isDir()
                                     ? QStringLiteral("the folder ") + path
                                     : QStringLiteral("the file ") + path;
            return Sentence(
                QStringLiteral("%1 cannot be written: the account %2 may only read %3. Ask the "
                               "administrator to give this account write access to it.")
                    .arg(place.Description, place.User, what));
        }
        case TQmDatabaseErrorKind::DiskFull: {
            // The disk is found from the folder of Path, which exists even when the file itself
            // was not written. The C locale formats the free space the same way for every user.
            const QStorageInfo disk(QFileInfo(place.Path).absolutePath());
            return Sentence(
                QStringLiteral(
                    "%1 cannot be written: the disk is full (file system %2 mounted on %3, "
                    "%4 free). Free space on it, then try again.")
                    .arg(place.Description, QString::fromLocal8Bit(disk.device()),
                         QDir::toNativeSeparators(disk.rootPath()),
                         QLocale::c().formattedDataSize(disk.bytesAvailable())));
        }
        // Asks for the folder and not only the file, because SQLite writes its journal files
        // beside the database in that folder.
        case TQmDatabaseErrorKind::AccessDenied:
            return Sentence(
                QStringLiteral(
                    "%1 cannot be opened by the account %2. Ask the administrator to give "
                    "this account read and write access to the folder %3 and its files.")
                    .arg(place.Description, place.User,
                         QDir::toNativeSeparators(QFileInfo(place.Path).absolutePath())));
        default:
            return {};
    }
}

QString PostgreSqlSummary(TQmDatabaseErrorKind kind, const TQmDatabasePlace& place) {
    switch (kind) {
        case TQmDatabaseErrorKind::ReadOnly:
            return Sentence(
                QStringLiteral("%1 cannot be written: the database server %2 accepts no changes at "
                               "present (it is read-only). Ask the database administrator.")
                    .arg(place.Description, place.Server));
        case TQmDatabaseErrorKind::DiskFull:
            return Sentence(
                QStringLiteral(
                    "%1 cannot be written: the disk of the database server %2 is full. "
                    "Ask the database administrator to free space on it, then try again.")
                    .arg(place.Description, place.Server));
        case TQmDatabaseErrorKind::AccessDenied:
            // This text opens with the server, already capitalized, so it skips Sentence.
            return QStringLiteral(
                       "The database server %1 refused the database user %2 for %3: the user, its "
                       "password or its rights are not as this program needs them. Ask the "
                       "database "
                       "administrator to check them.")
                .arg(place.Server, place.User, place.Description);
        default:
            return {};
    }
}

}  // namespace

// For SQLite, an empty or non-numeric code fails toInt and gives Other. For PostgreSQL, only an
// empty code leads to the text check.
TQmDatabaseErrorKind SqlErrorKind(const QSqlError& error, TQmBackend backend) {
    const QString code = error.nativeErrorCode().trimmed();
    if (backend == TQmBackend::SQLite) {
        bool numeric = false;
        const int value = code.toInt(&numeric);
        return numeric ? SQLiteErrorKind(value) : TQmDatabaseErrorKind::Other;
    }
    if (!code.isEmpty()) return PostgreSqlErrorKind(code);
    return IsPostgreSqlRefusal(error.text()) ? TQmDatabaseErrorKind::AccessDenied
                                             : TQmDatabaseErrorKind::Other;
}

// Held needs only Description and LockWaitSeconds (30 gives "waited up to 30 seconds"), so it is
// worded once. The rest dispatch on place.Backend, and Damaged and Other fall through to an empty
// text.
QString DatabaseErrorSummary(TQmDatabaseErrorKind kind, const TQmDatabasePlace& place) {
    if (kind == TQmDatabaseErrorKind::Held) {
        return Sentence(
            QStringLiteral(
                "Another program holds %1 and did not release it in time (waited up to %2 "
                "seconds); try again when it has finished.")
                .arg(place.Description)
                .arg(place.LockWaitSeconds));
    }
    return place.Backend == TQmBackend::SQLite ? SQLiteSummary(kind, place)
                                               : PostgreSqlSummary(kind, place);
}

// simplified() folds newlines and runs of blanks into single spaces. The text "no such table: x"
// with the statement "SELECT *\n FROM x" gives "no such table: x; statement: SELECT * FROM x". A
// blank statement adds nothing.
QString DatabaseErrorDetail(const QSqlError& error, const QString& statement) {
    QString detail = error.text().simplified();
    if (!statement.trimmed().isEmpty()) {
        if (!detail.isEmpty()) detail += QStringLiteral("; ");
        detail += QStringLiteral("statement: ") + statement.simplified();
    }
    return detail;
}

// Uses the effective user, whose rights file access is checked against; USER is used only when
// that user has no passwd entry with a name.
QString ProcessAccountName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}
