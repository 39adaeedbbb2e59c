/*
 * Opens and manages one logical connection to a SQLite file or a PostgreSQL server through Qt's
 * SQL module, choosing the back end from the Provider key of a connection string that is re-read
 * from the configuration on each connect. Connections flagged as sharing join a per-thread session
 * with the same connection string, so several data modules use one server session; the session's
 * Users list and TransactionOwner decide when it closes and who may hold its one transaction. On
 * PostgreSQL, Connect and FailStatement probe the libpq handle for a lost session, and
 * DropLostConnection then tears down every user of it together. Every failure leaves as
 * EQmDatabaseError or EQmConnectionLostError, with place and description built from the connection
 * string.
 */
#include "QmSQLDatabase.h"

#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>

#include "QmConfigInfo.h"
#include "QmErrors.h"
#include "QmMSAccess.h"
#include "QmRecordLock.h"
#include "QmSQLiteFunctions.h"
#include "QmSqlErrorKind.h"
#include "QmWholeCommand.h"

// One server session used by the sharing connections of one thread with the
// same connection string (the data modules' connections to one database).
struct TQmSharedSession {
    // Key for joining; together with Thread it must match exactly for FindSharedSession to hand
    // the session out.
    QString ConnectString;
    // A session is offered only to connections on this thread, since Qt connections belong to the
    // thread that opened them.
    QThread* Thread = nullptr;
    QString QtConnectionName;
    // Users.front() is the peer whose dialect and names a joining connection copies; the session
    // is forgotten once this empties.
    std::vector<TQmSQLDatabase*> Users;
    // Set by StartTransaction and cleared by Commit, Rollback, Disconnect or
    // ReleaseTransactionOwner; while set, no other user of the session may begin a transaction.
    const TQmSQLDatabase* TransactionOwner = nullptr;  // whose transaction is open
};

namespace {

// Process-wide totals, counted with relaxed atomics because only the sums are read, through
// ConnectionsOpenedInProcess and StatementsExecutedInProcess.
QAtomicInteger<qint64> gConnectionsOpened;
QAtomicInteger<qint64> gStatementsExecuted;

// The signed-in user whose name the sessions carry, and that name.
QMutex gSessionUserMutex;
// Trimmed name set by SetQmSessionUserName; guarded by gSessionUserMutex together with the cached
// session name below.
QString gSessionUserName;
QString gSessionName;  // empty until first asked

// The libpq connection of a QPSQL connection; nullptr for other drivers.
PGconn* PgConnection(const QSqlDatabase& db) {
    // A driver with no handle, or a handle of another type, is not PostgreSQL; both spellings of
    // the libpq type name are accepted.
    if (!db.driver()) return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    // The variant stores the PGconn pointer itself, so constData points at that pointer and is
    // dereferenced once.
    return *static_cast<PGconn* const*>(handle.constData());
}

// What libpq last said about the session of Db (why it was lost).
QString LostSessionText(const QSqlDatabase& db) {
    // Empty for any connection that is not QPSQL, so callers must supply their own fallback text.
    PGconn* connection = PgConnection(db);
    return connection ? QString::fromUtf8(PQerrorMessage(connection)).simplified() : QString();
}

// Whether Error says that the server ended the session or cannot be
// reached: SQLSTATE class 08 (connection exception) or 57P01..57P05
// (administrator or crash shutdown, cannot connect now, idle timeouts).
bool IsConnectionFailureState(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    // Matches any 08xxx code and any 57P0x code except 57P04; an error without a native code
    // matches nothing.
    return code.startsWith(u"08") || (code.startsWith(u"57P0") && code != u"57P04");
}

// A conninfo value in single quotes.
QByteArray ConnInfoValue(const QString& value) {
    QString quoted = value;
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again; O'Neil becomes 'O\'Neil'.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return (u'\'' + quoted + u'\'').toUtf8();
}

QString NewQtConnectionName() {
    // Atomic so names stay unique across threads; the first name handed out is qm-connection-1.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("qm-connection-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// Providers of the on-site installation that this build cannot reach.
bool IsOnSiteProvider(const QString& provider) {
    // Whole-string, case-insensitive match after trimming: SQLNCLI11, MSOLEDBSQL.19 and sqloledb
    // all match, SQLNCLIX does not.
    static const QRegularExpression onSite(
        QStringLiteral("^(SQLOLEDB|SQLNCLI\\d*|MSOLEDBSQL\\d*|SQLSERVER)(\\.\\d+)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return onSite.match(provider.trimmed()).hasMatch();
}

// Why the SQLite file at Path is damaged, judged by its header: not a
// SQLite file, or shorter than the pages its header counts. Empty when the
// header is sound (an empty file is a new database).
QString SQLiteFileDamage(const QString& path) {
    QFile file(path);
    // A file that cannot be opened is not judged here (opening it reports that), and an empty file
    // counts as sound.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return {};
    const QByteArray header = file.read(100);
    static const QByteArray magic("SQLite format 3\0", 16);
    // The first 16 header bytes must be the magic text including its terminating NUL byte.
    if (header.size() < 100 || !header.startsWith(magic))
        return QStringLiteral("it is not a database file");
    const auto number = [&header](int at, int bytes) {
        quint32 value = 0;
        // Header fields are big-endian; bytes are cast to unsigned so values above 127 do not
        // sign-extend.
        for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<quint8>(header[at + i]);
        return value;
    };
    // A stored page size of 1 stands for 65536, which does not fit in the two-byte field.
    const quint32 pageSize = number(16, 2) == 1 ? 65536 : number(16, 2);
    const quint32 pages = number(28, 4);
    // The page count is valid while the change counter matches its copy.
    if (pages > 0 && number(24, 4) == number(92, 4) &&
        static_cast<qint64>(pageSize) * pages > file.size()) {
        return QStringLiteral("it is shorter than its content (%1 of %2 bytes)")
            .arg(file.size())
            .arg(static_cast<qint64>(pageSize) * pages);
    }
    return {};
}

// Whether another program holds the SQLite file at Path so that it cannot
// even be read at present.
bool IsSQLiteFileHeld(const QString& path) {
    // A fresh name per probe keeps it apart from every open connection, including other probes.
    const QString name = NewQtConnectionName() + QStringLiteral("-probe");
    bool held = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only and with no busy wait, so a lock held by another program makes the first read
        // fail at once instead of waiting.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery probe(db);
            // Only a read that fails with the Held kind counts; a failed open or any other error
            // yields false.
            held =
                !probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) &&
                SqlErrorKind(probe.lastError(), TQmBackend::SQLite) == TQmDatabaseErrorKind::Held;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return held;
}

bool IsSafeIdentifier(const QString& name) {
    // Guards names that are spliced into SQL text unquoted or quoted without escaping, such as the
    // schema in SET search_path.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

// Guards gSharedSessions, which connections on any thread add to and remove from.
QMutex gSharingMutex;
std::vector<std::shared_ptr<TQmSharedSession>> gSharedSessions;

void ForgetSharedSession(const std::shared_ptr<TQmSharedSession>& session) {
    const QMutexLocker lock(&gSharingMutex);
    gSharedSessions.erase(std::remove(gSharedSessions.begin(), gSharedSessions.end(), session),
                          gSharedSessions.end());
}

std::shared_ptr<TQmSharedSession> FindSharedSession(const QString& connectString) {
    const QMutexLocker lock(&gSharingMutex);
    for (const std::shared_ptr<TQmSharedSession>& s : gSharedSessions) {
        // Sessions with no users are skipped, so one being torn down is never handed out.
        if (s->Thread == QThread::currentThread() && s->ConnectString == connectString &&
            !s->Users.empty())
            return s;
    }
    return nullptr;
}

}  // namespace

// Each object gets two unique Qt connection names: one for its data and one for its record-lock
// connection.
TQmSQLDatabase::TQmSQLDatabase(QObject* owner)
    : QObject(owner),
      FQtConnectionName(NewQtConnectionName()),
      FLocksConnectionName(NewQtConnectionName() + QStringLiteral("-locks")) {}

TQmSQLDatabase::~TQmSQLDatabase() {
    // Disconnect runs first so the datasets release their statements while still registered and
    // the driver still exists.
    Disconnect();
    // SetConnection unregisters the dataset, so walk a copy.
    for (TQmCustomDataSet* ds : std::vector<TQmCustomDataSet*>(FDataSets))
        ds->SetConnection(nullptr);
}

void TQmSQLDatabase::SetProgramName(const QString& name) {
    // Setting a name reloads the connection string from the configuration; setting an empty name
    // clears it only when a name had been set before, so a string set by hand survives.
    const QString previous = FProgramName;
    FProgramName = name;
    if (!name.isEmpty()) {
        RefreshConnectString();
    } else if (!previous.isEmpty()) {
        ClearConnectString();
    }
}

int TQmSQLDatabase::LockWaitMilliseconds() const {
    // A negative DefaultLockTimeout defers to the configuration when it gives a positive wait: 30
    // seconds there becomes 30000 here.
    if (FOptions.DefaultLockTimeout < 0 && FQmConfigInfo && FQmConfigInfo->LockWaitSeconds() > 0)
        return FQmConfigInfo->LockWaitSeconds() * 1000;
    return FOptions.LockWaitMilliseconds();
}

TQmCustomConfigInfo* TQmSQLDatabase::QmConfigInfo() const { return FQmConfigInfo.data(); }

void TQmSQLDatabase::SetQmConfigInfo(TQmCustomConfigInfo* config) {
    FQmConfigInfo = config;
    // Without a program name there is nothing to look up, so the connection string is left as it
    // is.
    if (FProgramName.isEmpty()) return;
    if (config) {
        RefreshConnectString();
    } else {
        ClearConnectString();
    }
}

QString TQmSQLDatabase::HelpFilePath() const {
    return FQmConfigInfo ? FQmConfigInfo->GetHelpPath(FProgramName) : QString();
}

QString TQmSQLDatabase::LogFilePath() const {
    return FQmConfigInfo ? FQmConfigInfo->GetLogPath(FProgramName) : QString();
}

// Connect calls RefreshConnectString, which overwrites this text whenever a configuration is set;
// text set here lasts only on a connection without one.
void TQmSQLDatabase::SetConnectString(const QString& text) { FConnectString = text; }

void TQmSQLDatabase::RefreshConnectString() {
    if (!FQmConfigInfo) return;
    FConnectString = FQmConfigInfo->GetConnectString(FProgramName);
    FLoginPrompt = false;
}

void TQmSQLDatabase::ClearConnectString() {
    FConnectString.clear();
    FLoginPrompt = false;
}

void TQmSQLDatabase::FailConnect(const QString& reason) const {
    // The message reads, for example, Cannot connect to database "orders": reason.
    const QString who = FProgramName.isEmpty()
                            ? QStringLiteral("the database")
                            : QStringLiteral("database \"%1\"").arg(FProgramName);
    throw EQmDatabaseError(QStringLiteral("Cannot connect to %1: %2").arg(who, reason));
}

void TQmSQLDatabase::FailConnect(const QSqlError& error, TQmBackend backend) const {
    const TQmDatabaseErrorKind kind = SqlErrorKind(error, backend);
    // Unclassified and damaged errors keep the driver's own text; that overload throws, so the
    // throw below is reached only by the other kinds.
    if (kind == TQmDatabaseErrorKind::Other || kind == TQmDatabaseErrorKind::Damaged)
        FailConnect(error.text().trimmed());
    throw EQmDatabaseError(kind, DatabaseErrorSummary(kind, Place(backend, kind)),
                           DatabaseErrorDetail(error));
}

void TQmSQLDatabase::Connect() {
    // A transaction whose session was lost ends with its owner; nothing of
    // it may go on in a new session.
    if (FTransactionLost) FailLostConnection({});
    if (FConnected) {
        // Only PostgreSQL sessions can be lost between statements; an open SQLite connection
        // returns at once.
        if (!FDialect || FDialect->Backend() != TQmBackend::PostgreSQL) return;
        // Called before the loss check so this use is recorded in the running whole command, and
        // so it tells whether the connection was used earlier in it.
        const bool usedInCommand = TQmWholeCommand::UsedBefore(this);
        if (!SessionLost()) {
            // A user name set since connecting is pushed to the live session instead of
            // reconnecting.
            if (FSessionName != QmSessionApplicationName()) ApplySessionName();
            return;
        }
        // Rows being streamed from the old session cannot go on in a new one.
        const bool streaming = std::any_of(
            FDataSets.begin(), FDataSets.end(),
            [](const TQmCustomDataSet* ds) { return ds->Active() && ds->UniDirectional(); });
        QString detail = LostSessionText(QSqlDatabase::database(FQtConnectionName, false));
        if (detail.isEmpty()) detail = QStringLiteral("the server ended the session");
        // Drops every user of a shared session. When no transaction, streaming dataset or earlier
        // use in the current whole command depends on the old session, the code goes on to connect
        // again silently.
        DropLostConnection();
        if (FTransactionLost || streaming || usedInCommand) FailLostConnection(detail);
    }
    // The connection string is re-read from the configuration on each connect, so a changed
    // ConnectLib entry takes effect at the next one.
    RefreshConnectString();
    if (FSharesSession && !FConnectString.trimmed().isEmpty()) {
        if (const std::shared_ptr<TQmSharedSession> session = FindSharedSession(FConnectString)) {
            TQmSQLDatabase* peer = session->Users.front();
            // A peer whose session is lost is not joined; it and all its users are dropped and a
            // session of our own is opened.
            if (!peer->SessionLost()) {
                session->Users.push_back(this);
                FSharedSession = session;
                // Taking the session's Qt connection name sends this object's statements to the
                // same server session.
                FQtConnectionName = session->QtConnectionName;
                FDialect = peer->FDialect;
                FDatabaseName = peer->FDatabaseName;
                FSessionName = peer->FSessionName;
                FConnected = true;
                TQmWholeCommand::UsedBefore(this);
                return;
            }
            peer->DropLostConnection();
        }
        // A session of its own, which later shared connections join.
        FQtConnectionName = NewQtConnectionName();
    }
    if (FConnectString.trimmed().isEmpty()) {
        FailConnect(FProgramName.isEmpty()
                        ? QStringLiteral("no connection string is set.")
                        : QStringLiteral("no connection string was found for it. Add a row for "
                                         "program ID \"%1\" to the ConnectLib table.")
                              .arg(FProgramName));
    }
    const TQmConnectionString cs(FConnectString);
    const QString provider = cs.Value(QStringLiteral("Provider")).trimmed();
    // Provider names are compared case-insensitively; each branch other than the two openers
    // throws, so FConnected is set only after a successful open.
    if (provider.compare(u"SQLITE", Qt::CaseInsensitive) == 0) {
        OpenSQLite(cs);
    } else if (provider.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0 ||
               provider.compare(u"PGSQL", Qt::CaseInsensitive) == 0) {
        OpenPostgreSQL(cs);
    } else if (IsOnSiteProvider(provider)) {
        FailConnect(QStringLiteral("the provider \"%1\" is a SQL Server provider, which this "
                                   "installation cannot use. Change the connection string to "
                                   "Provider=SQLITE or Provider=PostgreSQL.")
                        .arg(provider));
    } else {
        FailConnect(QStringLiteral("the connection string names the unknown provider \"%1\". "
                                   "Use Provider=SQLITE or Provider=PostgreSQL.")
                        .arg(provider));
    }
    FConnected = true;
    FSessionName = QmSessionApplicationName();
    TQmWholeCommand::UsedBefore(this);
    // The session is registered only after the open succeeded, so later sharing connections join a
    // working one.
    if (FSharesSession) {
        auto session = std::make_shared<TQmSharedSession>();
        session->ConnectString = FConnectString;
        session->Thread = QThread::currentThread();
        session->QtConnectionName = FQtConnectionName;
        session->Users.push_back(this);
        FSharedSession = session;
        const QMutexLocker lock(&gSharingMutex);
        gSharedSessions.push_back(session);
    }
}

namespace {
// Per-thread nesting depth of whole commands, and the connections used since the outermost one
// began.
thread_local int gWholeCommands = 0;
thread_local std::vector<const void*> gUsedInCommand;
}  // namespace

TQmWholeCommand::TQmWholeCommand() { ++gWholeCommands; }

TQmWholeCommand::~TQmWholeCommand() {
    // The list is cleared only when the outermost command ends, so nested commands share one list.
    if (--gWholeCommands == 0) gUsedInCommand.clear();
}

// Outside any whole command it returns false and records nothing; inside one, the first call for a
// connection records it and returns false, and every later call returns true.
bool TQmWholeCommand::UsedBefore(const void* connection) {
    if (gWholeCommands == 0) return false;
    if (std::find(gUsedInCommand.begin(), gUsedInCommand.end(), connection) != gUsedInCommand.end())
        return true;
    gUsedInCommand.push_back(connection);
    return false;
}

bool TQmSQLDatabase::SessionLost() const {
    // SQLite and closed connections are never reported lost.
    if (!FConnected || !FDialect || FDialect->Backend() != TQmBackend::PostgreSQL) return false;
    return QmSessionLost(QSqlDatabase::database(FQtConnectionName, false));
}

bool TQmSQLDatabase::SessionLost(const QSqlError& error) const {
    if (!FConnected || !FDialect || FDialect->Backend() != TQmBackend::PostgreSQL) return false;
    // The error's SQLSTATE is checked first; otherwise the libpq handle is probed.
    return IsConnectionFailureState(error) || SessionLost();
}

void TQmSQLDatabase::DropLostConnection() {
    // Without a shared session only this object is torn down; with one, every user falls together
    // because they share the dead session.
    std::vector<TQmSQLDatabase*> users{this};
    if (const std::shared_ptr<TQmSharedSession> session = FSharedSession) {
        users = session->Users;
        ForgetSharedSession(session);
    }
    for (TQmSQLDatabase* db : users) {
        if (!db->FRecordLocks) continue;
        // The record-lock statements are added to the running total before the lock object goes,
        // so RecordLockStatements keeps counting them.
        db->FRecordLockStatements += db->FRecordLocks->StatementsExecuted();
        db->FRecordLocks.reset();
    }
    // Without their driver the datasets' statements are dropped without a
    // word to the dead session (which would only answer with errors).
    QSqlDatabase::removeDatabase(FQtConnectionName);
    for (TQmSQLDatabase* db : users) {
        db->FConnected = false;
        // An open transaction is marked lost: Commit then reports the lost connection, and
        // Rollback returns quietly because the server already rolled it back.
        db->FTransactionLost = db->FInTransaction;
        for (TQmCustomDataSet* ds : std::vector<TQmCustomDataSet*>(db->FDataSets))
            ds->DropStatement();
        db->FDialect.reset();
        // Clearing the dialect makes Dialect and Backend throw until the next Connect.
        db->FSharedSession.reset();
    }
}

QString TQmSQLDatabase::ServerDescription() const {
    const TQmConnectionString cs(FConnectString);
    QString host = cs.Value(QStringLiteral("Data Source")).trimmed();
    // The defaults only shape the message: Data Source=pg1 with no Port gives "pg1:5432, database
    // " followed by the Initial Catalog.
    if (host.isEmpty()) host = QStringLiteral("localhost");
    QString port = cs.Value(QStringLiteral("Port")).trimmed();
    if (port.isEmpty()) port = QStringLiteral("5432");
    return QStringLiteral("%1:%2, database %3")
        .arg(host, port, cs.Value(QStringLiteral("Initial Catalog")));
}

void TQmSQLDatabase::FailLostConnection(const QString& detail) const {
    const QString server = ServerDescription();
    QString message =
        QStringLiteral(
            "The connection to the database server %1 was lost (the server restarted, "
            "ended the session, or the network failed), so the command was not "
            "completed. Try it again; the program connects again by itself.")
            .arg(server);
    if (!detail.isEmpty()) message += QStringLiteral("\nDetail: ") + detail;
    throw EQmConnectionLostError(message, server, detail);
}

void TQmSQLDatabase::FailIfServerAway(const QString& failure) const {
    // Called only after a PostgreSQL open failed; it throws when the server cannot be reached, and
    // otherwise returns so the caller reports the original failure.
    const TQmConnectionString cs(FConnectString);
    // Asks the server whether it takes connections, without signing in.
    QByteArray conninfo =
        "connect_timeout=5 dbname=" + ConnInfoValue(cs.Value(QStringLiteral("Initial Catalog")));
    if (const QString host = cs.Value(QStringLiteral("Data Source")); !host.isEmpty())
        conninfo += " host=" + ConnInfoValue(host);
    if (const QString port = cs.Value(QStringLiteral("Port")); !port.isEmpty())
        conninfo += " port=" + ConnInfoValue(port);
    // A five-second ping; only no response or a rejection count as away, and PQPING_OK and
    // PQPING_NO_ATTEMPT return quietly.
    const PGPing ping = PQping(conninfo.constData());
    if (ping != PQPING_NO_RESPONSE && ping != PQPING_REJECT) return;
    const QString server = ServerDescription();
    const QString detail = failure.trimmed();
    throw EQmConnectionLostError(
        QStringLiteral("The database server %1 does not answer, so nothing was changed. "
                       "Try again when the server is back; if it stays away, tell your "
                       "system administrator.\nDetail: %2")
            .arg(server, detail),
        server, detail);
}

void TQmSQLDatabase::ApplySessionName() {
    const QString name = QmSessionApplicationName();
    if (FDialect && FDialect->Backend() == TQmBackend::PostgreSQL) {
        QSqlQuery query(SqlDatabase());
        // set_config with false sets the name for the whole session rather than just the current
        // transaction, and the name is bound as a parameter, not spliced in.
        if (query.prepare(QStringLiteral("SELECT set_config('application_name', ?, false)"))) {
            query.addBindValue(name);
            query.exec();  // a session that keeps its old name still works
        }
        // Counted whether or not the statement could be prepared or run.
        CountStatement();
    }
    // Recorded even if the server kept its old name, so Connect does not retry on every call.
    FSessionName = name;
}

bool QmSessionLost(const QSqlDatabase& db) {
    PGconn* connection = PgConnection(db);
    // A QPSQL connection with no libpq handle is treated as lost; any other driver is never lost.
    if (!connection) return db.driverName() == u"QPSQL";
    if (PQstatus(connection) != CONNECTION_OK) return true;
    // Between statements the server speaks unasked only to say why it ends
    // the session (restart, terminated session, idle timeout); the end of
    // the stream may follow a moment later.
    pollfd socket{PQsocket(connection), POLLIN, 0};
    // A zero timeout makes the poll only a check; nothing waiting means the session is taken as
    // alive.
    if (poll(&socket, 1, 0) <= 0) return false;
    // Input waiting while no statement is running can only be the server's notice that it is
    // ending the session.
    if (PQtransactionStatus(connection) != PQTRANS_ACTIVE) return true;
    // A statement's results are still arriving: take them in and look again.
    const PQnoticeProcessor previous = PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    PQconsumeInput(connection);
    PQsetNoticeProcessor(connection, previous, nullptr);
    return PQstatus(connection) != CONNECTION_OK;
}

QString QmSessionApplicationName() {
    // The name is cached until the user name changes; building it holds the same mutex as
    // SetQmSessionUserName.
    const QMutexLocker lock(&gSessionUserMutex);
    if (!gSessionName.isEmpty()) return gSessionName;
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty()) program = QStringLiteral("ucr");
    // With application "orders" and user "ann" the name is "orders (ann)"; without a user it is
    // the program name alone.
    QString name = gSessionUserName.isEmpty()
                       ? program
                       : QStringLiteral("%1 (%2)").arg(program, gSessionUserName);
    // Plain characters only: the name travels in the connection options.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9 ._@()-]"));
    // Each disallowed character becomes an underscore, and the result is cut to 63 characters.
    name.replace(unsafe, QStringLiteral("_"));
    gSessionName = name.left(63);
    return gSessionName;
}

void SetQmSessionUserName(const QString& userName) {
    const QMutexLocker lock(&gSessionUserMutex);
    gSessionUserName = userName.trimmed();
    // Clearing the cache makes the next call rebuild the name; open PostgreSQL sessions pick it up
    // through Connect.
    gSessionName.clear();
}

void TQmSQLDatabase::OpenQtConnection(const QString& driver,
                                      const std::function<void(QSqlDatabase&)>& configure,
                                      const std::vector<TSetupStatement>& setup) {
    std::optional<QSqlError> failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, FQtConnectionName);
        configure(db);
        if (!db.open()) failure = db.lastError();
        // Setup statements run in order after the open and stop at the first failure; a statement
        // with values is prepared and bound positionally, one without is run directly.
        for (const TSetupStatement& statement : setup) {
            if (failure) break;
            QSqlQuery query(db);
            bool ok = false;
            if (statement.Values.isEmpty()) {
                ok = query.exec(statement.Sql);
            } else if (query.prepare(statement.Sql)) {
                for (const QVariant& value : statement.Values) query.addBindValue(value);
                ok = query.exec();
            }
            // Counted in the process total even when the statement fails.
            gStatementsExecuted.fetchAndAddRelaxed(1);
            if (!ok) failure = query.lastError();
        }
        if (failure) db.close();
    }
    if (failure) {
        QSqlDatabase::removeDatabase(FQtConnectionName);
        // On PostgreSQL an unreachable server throws a connection-lost error first; otherwise the
        // failure is classified by FailConnect, which always throws.
        if (driver == u"QPSQL") FailIfServerAway(failure->text().trimmed());
        FailConnect(*failure, driver == u"QPSQL" ? TQmBackend::PostgreSQL : TQmBackend::SQLite);
    }
    // Reached only when the open and every setup statement succeeded.
    gConnectionsOpened.fetchAndAddRelaxed(1);
}

void TQmSQLDatabase::CountStatement(qint64 n) {
    FStatementsExecuted += n;
    gStatementsExecuted.fetchAndAddRelaxed(n);
}

qint64 TQmSQLDatabase::ConnectionsOpenedInProcess() { return gConnectionsOpened.loadRelaxed(); }

qint64 TQmSQLDatabase::StatementsExecutedInProcess() { return gStatementsExecuted.loadRelaxed(); }

void TQmSQLDatabase::OpenSQLite(const TQmConnectionString& cs) {
    // For SQLite, Data Source is the database file path.
    const QString file = cs.Value(QStringLiteral("Data Source"));
    if (file.isEmpty()) FailConnect(QStringLiteral("the connection string has no Data Source."));
    const QFileInfo info(file);
    // A missing file is accepted only when FCreateMissingFiles is set; SQLite then creates it.
    if (!info.exists() && !FCreateMissingFiles) {
        FailConnect(QStringLiteral("the database file \"%1\" does not exist.").arg(file));
    }
    const TQmLogicalDatabase* own = FindLogicalDatabaseByFile(file);
    // Every suite file is checked before opening; the first letter of the message is capitalised
    // because it starts a sentence.
    if (QString damage = DamagedSQLiteFile(); !damage.isEmpty()) {
        damage[0] = damage[0].toUpper();
        throw EQmDatabaseError(damage);
    }

    // The other databases of the suite beside this one, under their
    // logical names.
    std::vector<TSetupStatement> attachments;
    const QDir folder = info.absoluteDir();
    // Each other logical database whose file sits in the same folder is attached under its logical
    // name; its own entry and missing files are skipped.
    for (const TQmLogicalDatabase& other : QmLogicalDatabases()) {
        if (&other == own || !folder.exists(other.FileName)) continue;
        attachments.push_back({QStringLiteral("ATTACH DATABASE ? AS ") + other.Name,
                               {folder.absoluteFilePath(other.FileName)}});
    }
    // SQLite's busy timeout uses the same wait as PostgreSQL's lock_timeout, in milliseconds.
    const int timeout = LockWaitMilliseconds();
    OpenQtConnection(
        QStringLiteral("QSQLITE"),
        [&](QSqlDatabase& db) {
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout));
        },
        attachments);
    try {
        TQmSQLiteFunctions::Apply(QSqlDatabase::database(FQtConnectionName, false));
    } catch (const EQmError& e) {
        QSqlDatabase::database(FQtConnectionName, false).close();
        QSqlDatabase::removeDatabase(FQtConnectionName);
        FailConnect(e.Message());
    }
    FDialect.emplace(TQmBackend::SQLite);
    // Falls back to the program name when the file is not one of the known logical databases.
    FDatabaseName = own ? own->Name : FProgramName;
}

void TQmSQLDatabase::OpenPostgreSQL(const TQmConnectionString& cs) {
    const QString schema = cs.Value(QStringLiteral("Schema"));
    // The schema is spliced into SET search_path, so anything but a plain identifier is refused
    // before connecting.
    if (!schema.isEmpty() && !IsSafeIdentifier(schema)) {
        FailConnect(QStringLiteral("the schema name \"%1\" is not a plain name.").arg(schema));
    }
    std::vector<TSetupStatement> setup = {
        {QStringLiteral("SET client_min_messages TO warning"), {}}};
    if (!schema.isEmpty()) {
        setup.push_back(
            {QStringLiteral("SET search_path TO \"%1\", public").arg(schema.toLower()), {}});
    }
    setup.push_back({QStringLiteral("SET lock_timeout TO %1").arg(LockWaitMilliseconds()), {}});
    // A bulk read keeps its selection in a temporary table; the setting can
    // change only before the session's first one.
    setup.push_back({QStringLiteral("SET temp_buffers TO '64MB'"), {}});
    OpenQtConnection(
        QStringLiteral("QPSQL"), [&](QSqlDatabase& db) { ConfigurePostgreSqlConnection(db, cs); },
        setup);
    const TQmLogicalDatabase* own = FindLogicalDatabase(schema);
    FDialect.emplace(TQmBackend::PostgreSQL);
    // The logical name is preferred, then the schema, then the program name.
    FDatabaseName = own ? own->Name : (schema.isEmpty() ? FProgramName : schema);
}

void ConfigurePostgreSqlConnection(QSqlDatabase& db, const TQmConnectionString& cs) {
    db.setHostName(cs.Value(QStringLiteral("Data Source")));
    bool portOk = false;
    const int port = cs.Value(QStringLiteral("Port")).toInt(&portOk);
    // The port is set only when it parses as a number; otherwise the driver keeps its default.
    if (portOk) db.setPort(port);
    db.setDatabaseName(cs.Value(QStringLiteral("Initial Catalog")));
    db.setUserName(cs.Value(QStringLiteral("User ID")));
    // A password is set only when the key is present, so Password= with no value still sets an
    // empty one.
    if (cs.Has(QStringLiteral("Password"))) db.setPassword(cs.Value(QStringLiteral("Password")));
    // The application name is quoted as a conninfo value, and the server is given 15 seconds to
    // answer.
    db.setConnectOptions(QStringLiteral("connect_timeout=15;application_name=") +
                         QString::fromUtf8(ConnInfoValue(QmSessionApplicationName())));
}

qint64 TQmSQLDatabase::RecordLockStatements() const {
    // Includes the statements of record-lock objects already retired.
    return FRecordLockStatements + (FRecordLocks ? FRecordLocks->StatementsExecuted() : 0);
}

IQmRecordLocks& TQmSQLDatabase::RecordLocks() {
    const QString& locksName = FLocksConnectionName;
    // The record locks use their own connection name; when that session is lost its locks are
    // gone, so the object is replaced.
    if (FRecordLocks && QmSessionLost(QSqlDatabase::database(locksName, false))) {
        // Its locks went with its session; a new one serves from now on.
        FRecordLockStatements += FRecordLocks->StatementsExecuted();
        FRecordLocks.reset();
    }
    if (!FRecordLocks) {
        // Opened lazily on first use, with the same lock wait as the main connection.
        FRecordLocks = OpenRecordLocks(Backend(), TQmConnectionString(FConnectString), locksName,
                                       LockWaitMilliseconds(), FOptions.RecordLockLeaseSeconds);
    }
    return *FRecordLocks;
}

void TQmSQLDatabase::Disconnect() {
    if (!FConnected) return;
    // Statements are released before the session is closed or rolled back.
    for (TQmCustomDataSet* ds : std::vector<TQmCustomDataSet*>(FDataSets)) ds->ReleaseStatement();
    if (FRecordLocks) {
        FRecordLockStatements += FRecordLocks->StatementsExecuted();
        FRecordLocks.reset();
    }
    // A shared session closes with the last connection using it.
    bool last = true;
    if (const std::shared_ptr<TQmSharedSession> session = FSharedSession) {
        // This object is removed from the session; the Qt connection closes and is removed only
        // when it was the last user.
        session->Users.erase(std::remove(session->Users.begin(), session->Users.end(), this),
                             session->Users.end());
        last = session->Users.empty();
        if (last) ForgetSharedSession(session);
        if (session->TransactionOwner == this) session->TransactionOwner = nullptr;
        FSharedSession.reset();
    }
    {
        QSqlDatabase db = QSqlDatabase::database(FQtConnectionName, false);
        // Only this object's own transaction is rolled back; a sharer's open transaction is left
        // alone.
        if (FInTransaction && db.isOpen()) db.rollback();
        if (last) db.close();
    }
    if (last) QSqlDatabase::removeDatabase(FQtConnectionName);
    FConnected = false;
    FInTransaction = false;
    FDialect.reset();
}

// Throws through Dialect when the connection is not open.
TQmBackend TQmSQLDatabase::Backend() const { return Dialect().Backend(); }

const TQmSqlDialect& TQmSQLDatabase::Dialect() const {
    if (!FDialect) throw EQmError(QStringLiteral("The connection is not open."));
    return *FDialect;
}

QSqlDatabase TQmSQLDatabase::SqlDatabase() const {
    if (!FConnected) throw EQmError(QStringLiteral("The connection is not open."));
    return QSqlDatabase::database(FQtConnectionName, false);
}

void TQmSQLDatabase::StartTransaction() {
    // Connect may reconnect a lost session, or throw when a transaction was lost.
    Connect();
    const std::shared_ptr<TQmSharedSession> session = FSharedSession;
    // Also refused while another user of the shared session holds a transaction, since they share
    // one server session.
    if (FInTransaction || (session && session->TransactionOwner))
        throw EQmError(QStringLiteral("A transaction is already active."));
    QSqlError error;
    {
        QSqlDatabase db = SqlDatabase();
        if (db.transaction()) {
            FInTransaction = true;
            if (session) session->TransactionOwner = this;
            return;
        }
        error = db.lastError();
    }
    // FailStatement always throws.
    FailStatement(error, QStringLiteral("BEGIN"));
}

void TQmSQLDatabase::LockUntilTransactionEnds(const QString& table, qint64 key) {
    // Only inside this object's transaction, since the lock ends with it.
    if (!FInTransaction) throw EQmError(QStringLiteral("No transaction is active."));
    TQmMSQuery lock;
    lock.SetConnection(this);
    lock.SetSQL(Dialect().LockUntilTransactionEnds(table));
    // The key is bound only when the dialect's statement has a LockKey parameter.
    if (lock.Params().FindParam(QStringLiteral("LockKey")))
        lock.ParamByName(QStringLiteral("LockKey")).Value = key;
    lock.ExecSQL();
}

QString TQmSQLDatabase::DatabaseDescription() const {
    return DatabaseDescription(FDialect ? FDialect->Backend() : TQmBackend::SQLite);
}

QString TQmSQLDatabase::DatabaseDescription(TQmBackend backend) const {
    const TQmConnectionString cs(FConnectString);
    // Without a program name, the logical database is looked up by file, then by schema; found
    // names are upper-cased, as in "the SALES database (PostgreSQL database erp)".
    QString name = FProgramName;
    if (name.isEmpty()) {
        const TQmLogicalDatabase* own =
            FindLogicalDatabaseByFile(cs.Value(QStringLiteral("Data Source")));
        if (!own) own = FindLogicalDatabase(cs.Value(QStringLiteral("Schema")));
        if (own) name = own->Name;
    }
    const QString who = name.isEmpty() ? QStringLiteral("the database")
                                       : QStringLiteral("the %1 database").arg(name.toUpper());
    if (backend == TQmBackend::PostgreSQL) {
        return who + QStringLiteral(" (PostgreSQL database %1)")
                         .arg(cs.Value(QStringLiteral("Initial Catalog")));
    }
    return who + QStringLiteral(" (%1)").arg(cs.Value(QStringLiteral("Data Source")));
}

std::vector<std::pair<QString, QString>> TQmSQLDatabase::SuiteSQLiteFiles() const {
    const QString file = TQmConnectionString(FConnectString).Value(QStringLiteral("Data Source"));
    if (file.isEmpty()) return {};
    const QFileInfo info(file);
    const TQmLogicalDatabase* own = FindLogicalDatabaseByFile(file);
    // The first entry is always this connection's own file; its label falls back to the
    // upper-cased program name, then to "suite".
    const QString ownName = own ? own->Name : FProgramName.toUpper();
    std::vector<std::pair<QString, QString>> files = {
        {ownName.isEmpty() ? QStringLiteral("suite") : ownName, info.absoluteFilePath()}};
    for (const TQmLogicalDatabase& other : QmLogicalDatabases()) {
        // Other suite files are listed only when they exist in the same folder, the same rule
        // OpenSQLite uses for attaching.
        if (&other != own && info.absoluteDir().exists(other.FileName))
            files.emplace_back(other.Name, info.absoluteDir().absoluteFilePath(other.FileName));
    }
    return files;
}

QString TQmSQLDatabase::HeldSQLiteFile() const {
    for (const auto& [name, path] : SuiteSQLiteFiles()) {
        if (IsSQLiteFileHeld(path)) return QStringLiteral("the %1 database (%2)").arg(name, path);
    }
    return {};
}

QString TQmSQLDatabase::UnwritableSQLitePlace() const {
    const std::vector<std::pair<QString, QString>> files = SuiteSQLiteFiles();
    if (files.empty()) return {};
    QStringList places;
    for (const auto& file : files) places << file.second;
    // The folder of the own file is checked after every file, because SQLite writes its journal
    // beside the database.
    places << QFileInfo(files.front().second).absolutePath();
    for (const QString& place : places) {
        // The first place the process may not write to is returned; none gives an empty string.
        if (access(QFile::encodeName(place).constData(), W_OK) != 0) return place;
    }
    return {};
}

QString TQmSQLDatabase::DamagedSQLiteFile() const {
    for (const auto& [name, path] : SuiteSQLiteFiles()) {
        const QString damage = SQLiteFileDamage(path);
        if (damage.isEmpty()) continue;
        return QStringLiteral("the %1 database file %2 is damaged: %3. Restore it from a backup.")
            .arg(name, path, damage);
    }
    return {};
}

// Always throws. A lost PostgreSQL session is dropped and reported as lost before the error is
// classified.
void TQmSQLDatabase::FailStatement(const QSqlError& error, const QString& statement) {
    const QString text = error.text().trimmed();
    if (SessionLost(error)) {
        DropLostConnection();
        FailLostConnection(text.isEmpty() ? QStringLiteral("the session was closed") : text);
    }
    const TQmDatabaseErrorKind kind =
        FDialect ? SqlErrorKind(error, FDialect->Backend()) : TQmDatabaseErrorKind::Other;
    if (kind == TQmDatabaseErrorKind::Damaged) {
        // Names the damaged file when a header check finds one, and otherwise falls back to the
        // driver's text and the database description.
        QString damage = DamagedSQLiteFile();
        if (damage.isEmpty()) {
            damage = QStringLiteral("a file of %1 is damaged (%2). Restore it from a backup.")
                         .arg(DatabaseDescription(), text);
        }
        damage[0] = damage[0].toUpper();
        throw EQmDatabaseError(kind, damage, {});
    }
    if (kind != TQmDatabaseErrorKind::Other) {
        throw EQmDatabaseError(kind, DatabaseErrorSummary(kind, Place(FDialect->Backend(), kind)),
                               DatabaseErrorDetail(error, statement));
    }
    // Unclassified errors keep the driver's text and add the statement with its whitespace
    // collapsed.
    throw EQmDatabaseError((text.isEmpty() ? QStringLiteral("The statement failed.") : text) +
                           QStringLiteral("\nStatement: ") + statement.simplified());
}

void TQmSQLDatabase::ReleaseTransactionOwner() {
    if (FSharedSession && FSharedSession->TransactionOwner == this)
        FSharedSession->TransactionOwner = nullptr;
}

TQmDatabasePlace TQmSQLDatabase::Place(TQmBackend backend, TQmDatabaseErrorKind kind) const {
    const TQmConnectionString cs(FConnectString);
    TQmDatabasePlace place;
    place.Backend = backend;
    place.Description = DatabaseDescription(backend);
    // Whole seconds by integer division: 2500 ms gives 2.
    place.LockWaitSeconds = LockWaitMilliseconds() / 1000;
    if (backend == TQmBackend::PostgreSQL) {
        const QString port = cs.Value(QStringLiteral("Port"));
        place.Server =
            cs.Value(QStringLiteral("Data Source")) + (port.isEmpty() ? QString() : u':' + port);
        place.User = cs.Value(QStringLiteral("User ID"));
        // The user falls back to PGUSER, then to the process account.
        if (place.User.isEmpty()) place.User = qEnvironmentVariable("PGUSER", ProcessAccountName());
        return place;
    }
    place.User = ProcessAccountName();
    place.Path = cs.Value(QStringLiteral("Data Source"));
    // For a held or read-only error, the place is narrowed to the file held by another program or
    // the first path that cannot be written.
    if (kind == TQmDatabaseErrorKind::Held) {
        if (const QString held = HeldSQLiteFile(); !held.isEmpty()) place.Description = held;
    }
    if (kind == TQmDatabaseErrorKind::ReadOnly) {
        if (const QString unwritable = UnwritableSQLitePlace(); !unwritable.isEmpty())
            place.Path = unwritable;
    }
    return place;
}

void TQmSQLDatabase::Commit() {
    if (!FInTransaction) throw EQmError(QStringLiteral("No transaction is active."));
    // A lost transaction is ended here and reported as lost; nothing of it is committed.
    if (FTransactionLost) {
        FInTransaction = false;
        ReleaseTransactionOwner();
        FTransactionLost = false;
        FailLostConnection({});
    }
    QSqlError error;
    {
        QSqlDatabase db = SqlDatabase();
        if (db.commit()) {
            FInTransaction = false;
            ReleaseTransactionOwner();
            return;
        }
        error = db.lastError();
        // After a failed commit, a rollback is tried and the transaction state is cleared before
        // the error is thrown, so the connection can start a new one.
        if (db.isOpen()) db.rollback();
    }
    FInTransaction = false;
    ReleaseTransactionOwner();
    FailStatement(error, QStringLiteral("COMMIT"));
}

void TQmSQLDatabase::Rollback() {
    if (!FInTransaction) return;
    // State is cleared before the rollback is tried, so even a failing rollback leaves no
    // transaction open here.
    FInTransaction = false;
    ReleaseTransactionOwner();
    if (FTransactionLost) {
        // The server rolled it back when the session ended.
        FTransactionLost = false;
        return;
    }
    QSqlError error;
    {
        QSqlDatabase db = SqlDatabase();
        // A connection that is no longer open counts as rolled back.
        if (!db.isOpen() || db.rollback()) return;
        error = db.lastError();
    }
    FailStatement(error, QStringLiteral("ROLLBACK"));
}

int TQmSQLDatabase::ExecSQL(const QString& sql, const QVariantMap& params) {
    TQmMSQuery query;
    query.SetConnection(this);
    query.SetSQL(sql);
    // Parameters are matched by name in the SQL.
    for (auto it = params.begin(); it != params.end(); ++it) {
        query.ParamByName(it.key()).Value = it.value();
    }
    return query.ExecSQL();
}

TQmMSQuery* TQmSQLDatabase::CreateDataSet(QObject* owner) {
    auto* query = new TQmMSQuery(owner);  // owned by Owner
    query->SetConnection(this);
    return query;
}

void TQmSQLDatabase::RegisterDataSet(TQmCustomDataSet* dataSet) {
    // Registering the same dataset twice keeps one entry.
    if (std::find(FDataSets.begin(), FDataSets.end(), dataSet) == FDataSets.end())
        FDataSets.push_back(dataSet);
}

void TQmSQLDatabase::UnregisterDataSet(TQmCustomDataSet* dataSet) {
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), dataSet), FDataSets.end());
}

TQmSQLDatabase* CreateModuleConnection(QObject* owner, TQmCustomConfigInfo* config,
                                       const QString& name, const QString& programName) {
    auto* db = new TQmSQLDatabase(owner);  // owned by Owner
    db->setObjectName(name);
    db->SetQmConfigInfo(config);
    if (!programName.isEmpty()) db->SetProgramName(programName);
    // Module connections always share a session with the other module connections of their thread
    // that have the same connection string.
    db->SetSharesSession(true);
    return db;
}

TQmTransaction::TQmTransaction(TQmSQLDatabase& db) : FDb(db) { FDb.StartTransaction(); }

TQmTransaction::~TQmTransaction() {
    // Destruction rolls back unless Commit was called; errors from the rollback are swallowed
    // because destructors must not throw.
    if (FDone) return;
    try {
        FDb.Rollback();
    } catch (...) {
        // A failed rollback leaves nothing to undo on our side.
    }
}

void TQmTransaction::Commit() {
    // Set before committing, so a failed Commit, which already rolled back and cleared the state,
    // is not rolled back again by the destructor.
    FDone = true;
    FDb.Commit();
}

std::unique_ptr<TQmTransaction> BeginBulkRead(TQmSQLDatabase& db, const QString& table,
                                              const QString& keyColumn, int length,
                                              const QList<TQmColumnDecl>& others) {
    // Connect runs before the transaction so a lost session is replaced first.
    db.Connect();
    auto read = std::make_unique<TQmTransaction>(db);
    // The bulk-read settings and the key table are made inside the returned transaction; ending it
    // ends the read.
    for (const QString& setting : db.Dialect().BulkReadSettings()) db.ExecSQL(setting);
    db.ExecSQL(db.Dialect().CreateKeyTable(table, keyColumn, length, others));
    return read;
}
