// TQmSQLDatabase: a connection that takes its connection string from the
// local configuration, by logical database name, every time it connects.
//
// Connection strings are Name=Value pairs:
//   Provider=SQLITE;Data Source=<file>
//       the embedded back end; the other databases of the suite found beside
//       <file> are attached under their logical names (CFG, OFFENSE, ...).
//   Provider=PostgreSQL;Data Source=<host>;Port=<n>;Initial Catalog=<db>;
//   User ID=<user>;Password=<pw>;Schema=<schema>
//       the server back end; the search path starts with <schema>. Without
//       a Password the client reads it from PGPASSFILE or ~/.pgpass.
// The on-site SQL Server providers (SQLOLEDB.1 and kin) are refused with
// an EQmDatabaseError that names them.
//
// Not thread-safe: a connection and its datasets belong to one thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QmConnectionString.h"
#include "QmRecordLock.h"
#include "QmSqlDialect.h"
#include "QmSqlErrorKind.h"

class IQmRecordLocks;
struct TQmSharedSession;
class TQmCustomConfigInfo;
class TQmCustomDataSet;
class TQmMSQuery;

// Client options of a connection.
struct TQmSQLDatabaseOptions {
    // Milliseconds a statement waits for a database lock; -1 waits the
    // generous DefaultLockWait. A wait that runs out fails with a message
    // that another program holds the database, so nothing hangs forever.
    int DefaultLockTimeout = -1;
    static constexpr int DefaultLockWait = 60000;
    // The wait in effect.
    int LockWaitMilliseconds() const {
        return DefaultLockTimeout < 0 ? DefaultLockWait : DefaultLockTimeout;
    }
    // The lease of the record locks this connection takes (SQLite).
    int RecordLockLeaseSeconds = DefaultRecordLockLeaseSeconds;
    bool KeepDesignConnected = false;
    // The stored OLE DB provider of the on-site connection; the provider
    // actually used comes from the connection string.
    QString Provider = QStringLiteral("SQLOLEDB.1");
};

class TQmSQLDatabase : public QObject {
    Q_OBJECT
public:
    explicit TQmSQLDatabase(QObject* owner = nullptr);
    ~TQmSQLDatabase() override;

    TQmSQLDatabase(const TQmSQLDatabase&) = delete;
    TQmSQLDatabase& operator=(const TQmSQLDatabase&) = delete;

    // Logical database name looked up in ConnectLib, e.g. "UCR".
    QString ProgramName() const { return FProgramName; }
    void SetProgramName(const QString& name);

    // The configuration that supplies connection strings; not owned. The
    // reference clears itself when the configuration is destroyed.
    TQmCustomConfigInfo* QmConfigInfo() const;
    void SetQmConfigInfo(TQmCustomConfigInfo* config);

    TQmSQLDatabaseOptions& Options() { return FOptions; }
    const TQmSQLDatabaseOptions& Options() const { return FOptions; }
    // The lock wait in effect: the options' DefaultLockTimeout, or when that
    // is -1 the configuration's LockWait, else DefaultLockWait.
    int LockWaitMilliseconds() const;
    static QString QmVersion() { return QStringLiteral("2.1"); }

    // Help and log folders of ProgramName; empty without a configuration.
    QString HelpFilePath() const;
    QString LogFilePath() const;

    // The connection string the next connect uses.
    QString ConnectString() const { return FConnectString; }
    void SetConnectString(const QString& text);
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool on) { FLoginPrompt = on; }

    // SQLite only: create a missing database file instead of failing.
    // Used by installers; off by default.
    void SetCreateMissingFiles(bool on) { FCreateMissingFiles = on; }

    // Refreshes the connection string from the configuration, then opens.
    // Throws EQmDatabaseError when the string is empty or names an unknown
    // or unsupported provider, when a SQLite file of the suite is damaged,
    // or when the back end refuses the connection; EQmConnectionLostError
    // when the server does not answer, and while a transaction whose
    // session was lost has not been ended (rolled back) by its owner.
    // A session the server ended is noticed here and opened again.
    void Connect();
    // Closes every dataset on the connection, then the connection.
    void Disconnect();
    bool Connected() const { return FConnected; }

    // The back end and dialect of the open connection. REQUIRES: Connected().
    TQmBackend Backend() const;
    // The logical name of the open database ("UCR", ...), else ProgramName.
    QString DatabaseName() const { return FDatabaseName; }
    const TQmSqlDialect& Dialect() const;

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }

    // Runs one statement (shared SQL, ":Name" parameters bound from
    // Params by name without regard to case). Connects first if needed.
    // Returns the number of rows affected.
    int ExecSQL(const QString& sql, const QVariantMap& params = {});

    // Makes every other writer that locks Table under Key wait until the
    // current transaction of this connection ends; waits itself up to the
    // lock wait. REQUIRES: InTransaction(), and on SQLite that nothing of
    // Table's database was read in the transaction yet.
    void LockUntilTransactionEnds(const QString& table, qint64 key);

    // Throws the EQmDatabaseError of a failed statement on this connection:
    // a lock wait that ran out says that another program holds the
    // database; a damaged SQLite file is named with its logical database;
    // otherwise the driver's text and the statement.
    // A statement that failed because the session is gone (PostgreSQL:
    // the server restarted, ended the session, or cannot be reached) closes
    // the connection with its datasets and record locks and throws
    // EQmConnectionLostError; the next use connects again.
    [[noreturn]] void FailStatement(const QSqlError& error, const QString& statement);

    // Statements executed on this connection since it was created.
    qint64 StatementsExecuted() const { return FStatementsExecuted; }
    // Called by the datasets each time they execute a statement; N: the
    // executions it took (a batch sent row by row to a server counts each row).
    void CountStatement(qint64 n = 1);

    // Connections opened and statements executed by every connection of
    // the process so far (connection set-up statements included).
    static qint64 ConnectionsOpenedInProcess();
    static qint64 StatementsExecutedInProcess();

    // The record locks of this connection: opened at the first use, closed
    // when the connection closes, which frees every lock it holds. Throws
    // EQmDatabaseError when they cannot be opened. REQUIRES: Connected().
    IQmRecordLocks& RecordLocks();
    // Statements the record locks of this connection have run.
    qint64 RecordLockStatements() const;

    // A new query bound to this connection, owned by Owner.
    TQmMSQuery* CreateDataSet(QObject* owner);

    // The underlying Qt connection; for the TQm* dataset classes only.
    // REQUIRES: Connected().
    QSqlDatabase SqlDatabase() const;

    // Datasets register themselves so that Disconnect can close them.
    void RegisterDataSet(TQmCustomDataSet* dataSet);
    void UnregisterDataSet(TQmCustomDataSet* dataSet);

    // Shares the server session with the other sharing connections of this
    // thread that have the same connection string (see
    // CreateModuleConnection). Takes effect at the next connect.
    void SetSharesSession(bool on) { FSharesSession = on; }

private:
    void RefreshConnectString();
    void ClearConnectString();
    // A statement run on a new connection; Values bind to its "?" markers.
    struct TSetupStatement {
        QString Sql;
        QVariantList Values;
    };
    // Adds the Qt connection, lets Configure set it up, opens it and runs
    // Setup; on failure removes it again and throws EQmDatabaseError.
    void OpenQtConnection(const QString& driver,
                          const std::function<void(QSqlDatabase&)>& configure,
                          const std::vector<TSetupStatement>& setup);
    void OpenSQLite(const TQmConnectionString& cs);
    void OpenPostgreSQL(const TQmConnectionString& cs);
    [[noreturn]] void FailConnect(const QString& reason) const;
    // PostgreSQL: throws EQmConnectionLostError naming the server when it
    // does not answer (Failure: the driver's text); returns otherwise.
    void FailIfServerAway(const QString& failure) const;
    // Whether the open session is gone (the server ended it or cannot be
    // reached); only PostgreSQL sessions get lost.
    bool SessionLost() const;
    bool SessionLost(const QSqlError& error) const;
    // Closes a lost connection: its record locks, the Qt connection (so that
    // nothing is sent to the dead session), then its datasets' statements.
    // A transaction that was going stays marked lost until its owner ends it.
    void DropLostConnection();
    [[noreturn]] void FailLostConnection(const QString& detail) const;
    // "127.0.0.1:5432, database ucr" of the PostgreSQL connection string.
    QString ServerDescription() const;
    // Gives the open session the process's current application name.
    void ApplySessionName();
    // This connection's transaction ended: its shared session may take
    // another one.
    void ReleaseTransactionOwner();
    // Throws the EQmDatabaseError of a connection that Backend refused with
    // Error: plain words for the kinds SqlErrorKind tells, else the reason.
    [[noreturn]] void FailConnect(const QSqlError& error, TQmBackend backend) const;
    // What a message about a failure of Kind on Backend names.
    TQmDatabasePlace Place(TQmBackend backend, TQmDatabaseErrorKind kind) const;
    // "the UCR database (/path/ucr.db)" and the like, for messages.
    QString DatabaseDescription() const;
    QString DatabaseDescription(TQmBackend backend) const;
    // SQLite: this connection's file and the suite's files beside it, as
    // logical database name ("suite" when it has none) and path.
    std::vector<std::pair<QString, QString>> SuiteSQLiteFiles() const;
    // SQLite: the first of this connection's file, the suite's files beside
    // it and their folder that this process cannot write; empty when none.
    QString UnwritableSQLitePlace() const;
    // SQLite: "the UCR database (/path/ucr.db)" for the first of this
    // connection's file and the suite's files beside it that another
    // program holds at present; empty when none is.
    QString HeldSQLiteFile() const;
    // SQLite: the first damaged file among this connection's file and the
    // suite's files beside it, as "the OFFENSE database file ... is
    // damaged: ...". Empty when every header is sound.
    QString DamagedSQLiteFile() const;

    QString FProgramName;
    QPointer<TQmCustomConfigInfo> FQmConfigInfo;
    TQmSQLDatabaseOptions FOptions;
    QString FConnectString;
    bool FLoginPrompt = false;
    bool FCreateMissingFiles = false;
    bool FConnected = false;
    bool FInTransaction = false;
    bool FTransactionLost = false;  // the session of the open transaction was lost
    QString FSessionName;           // the application name the session carries
    qint64 FStatementsExecuted = 0;
    QString FQtConnectionName;
    std::optional<TQmSqlDialect> FDialect;
    QString FDatabaseName;
    std::unique_ptr<IQmRecordLocks> FRecordLocks;
    qint64 FRecordLockStatements = 0;          // of closed lock stores
    std::vector<TQmCustomDataSet*> FDataSets;  // not owned
    bool FSharesSession = false;
    std::shared_ptr<TQmSharedSession> FSharedSession;  // the session shared, if any
    QString FLocksConnectionName;                      // Qt connection of the record locks
};

// Sets Db up for the PostgreSQL server that Cs names (host, port, database,
// user, password; connect timeout; the process's application name).
void ConfigurePostgreSqlConnection(QSqlDatabase& db, const TQmConnectionString& cs);

// The name server sessions of this process carry (PostgreSQL
// application_name): the program's name, and once a user signed in, the
// user's in parentheses, e.g. "ucr (CLERK)". Sessions already open take a
// new name at their next statement.
QString QmSessionApplicationName();
// The signed-in user (empty: nobody).
void SetQmSessionUserName(const QString& userName);

// Whether the PostgreSQL session of Db is gone: the server ended it (the
// message it left is taken in without waiting) or it was closed. False for
// other drivers.
bool QmSessionLost(const QSqlDatabase& db);

// A connection of a data module: owned by Owner, named Name, taking its
// connection string for ProgramName (may be empty for now) from Config.
// Data-module connections of one thread with the same connection string
// share one server session (each keeps its own datasets and record locks;
// a transaction belongs to the connection that started it, and another
// start on the session fails while it is open).
TQmSQLDatabase* CreateModuleConnection(QObject* owner, TQmCustomConfigInfo* config,
                                       const QString& name, const QString& programName = {});

// Rolls back on scope exit unless Commit() was called.
class TQmTransaction {
public:
    // Starts a transaction on Db, which must outlive the guard.
    explicit TQmTransaction(TQmSQLDatabase& db);
    ~TQmTransaction();
    TQmTransaction(const TQmTransaction&) = delete;
    TQmTransaction& operator=(const TQmTransaction&) = delete;

    void Commit();

private:
    TQmSQLDatabase& FDb;
    bool FDone = false;
};

// Starts a bulk read on Db: a transaction with the back end's bulk-read
// settings and the temporary key table Table (KeyColumn of up to Length
// characters, then Others) that the read's selection fills. Rolling the
// transaction back ends the read and drops the table.
std::unique_ptr<TQmTransaction> BeginBulkRead(TQmSQLDatabase& db, const QString& table,
                                              const QString& keyColumn, int length,
                                              const QList<TQmColumnDecl>& others);
