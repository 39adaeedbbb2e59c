#include "QmSQLDatabase.h"

#include "QmConfigInfo.h"
#include "QmErrors.h"
#include "QmMSAccess.h"
#include "QmRecordLock.h"
#include "QmSQLiteFunctions.h"
#include "QmSqlErrorKind.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include <unistd.h>

namespace {

QAtomicInteger<qint64> gConnectionsOpened;
QAtomicInteger<qint64> gStatementsExecuted;

QString NewQtConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("qm-connection-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// Providers of the on-site installation that this build cannot reach.
bool IsOnSiteProvider(const QString& provider) {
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
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return {};
    const QByteArray header = file.read(100);
    static const QByteArray magic("SQLite format 3\0", 16);
    if (header.size() < 100 || !header.startsWith(magic)) return QStringLiteral("it is not a database file");
    const auto number = [&header](int at, int bytes) {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<quint8>(header[at + i]);
        return value;
    };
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
    const QString name = NewQtConnectionName() + QStringLiteral("-probe");
    bool held = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery probe(db);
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
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

}  // namespace

TQmSQLDatabase::TQmSQLDatabase(QObject* owner)
    : QObject(owner), FQtConnectionName(NewQtConnectionName()) {}

TQmSQLDatabase::~TQmSQLDatabase() {
    Disconnect();
    // SetConnection unregisters the dataset, so walk a copy.
    for (TQmCustomDataSet* ds : std::vector<TQmCustomDataSet*>(FDataSets)) ds->SetConnection(nullptr);
}

void TQmSQLDatabase::SetProgramName(const QString& name) {
    const QString previous = FProgramName;
    FProgramName = name;
    if (!name.isEmpty()) {
        RefreshConnectString();
    } else if (!previous.isEmpty()) {
        ClearConnectString();
    }
}

int TQmSQLDatabase::LockWaitMilliseconds() const {
    if (FOptions.DefaultLockTimeout < 0 && FQmConfigInfo && FQmConfigInfo->LockWaitSeconds() > 0)
        return FQmConfigInfo->LockWaitSeconds() * 1000;
    return FOptions.LockWaitMilliseconds();
}

TQmCustomConfigInfo* TQmSQLDatabase::QmConfigInfo() const { return FQmConfigInfo.data(); }

void TQmSQLDatabase::SetQmConfigInfo(TQmCustomConfigInfo* config) {
    FQmConfigInfo = config;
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
    const QString who = FProgramName.isEmpty()
                            ? QStringLiteral("the database")
                            : QStringLiteral("database \"%1\"").arg(FProgramName);
    throw EQmDatabaseError(QStringLiteral("Cannot connect to %1: %2").arg(who, reason));
}

void TQmSQLDatabase::FailConnect(const QSqlError& error, TQmBackend backend) const {
    const TQmDatabaseErrorKind kind = SqlErrorKind(error, backend);
    if (kind == TQmDatabaseErrorKind::Other || kind == TQmDatabaseErrorKind::Damaged)
        FailConnect(error.text().trimmed());
    throw EQmDatabaseError(kind, DatabaseErrorSummary(kind, Place(backend, kind)),
                           DatabaseErrorDetail(error));
}

void TQmSQLDatabase::Connect() {
    if (FConnected) return;
    RefreshConnectString();
    if (FConnectString.trimmed().isEmpty()) {
        FailConnect(FProgramName.isEmpty()
                        ? QStringLiteral("no connection string is set.")
                        : QStringLiteral("no connection string was found for it. Add a row for "
                                         "program ID \"%1\" to the ConnectLib table.")
                              .arg(FProgramName));
    }
    const TQmConnectionString cs(FConnectString);
    const QString provider = cs.Value(QStringLiteral("Provider")).trimmed();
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
}

void TQmSQLDatabase::OpenQtConnection(const QString& driver,
                                      const std::function<void(QSqlDatabase&)>& configure,
                                      const std::vector<TSetupStatement>& setup) {
    std::optional<QSqlError> failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, FQtConnectionName);
        configure(db);
        if (!db.open()) failure = db.lastError();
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
            gStatementsExecuted.fetchAndAddRelaxed(1);
            if (!ok) failure = query.lastError();
        }
        if (failure) db.close();
    }
    if (failure) {
        QSqlDatabase::removeDatabase(FQtConnectionName);
        FailConnect(*failure, driver == u"QPSQL" ? TQmBackend::PostgreSQL : TQmBackend::SQLite);
    }
    gConnectionsOpened.fetchAndAddRelaxed(1);
}

void TQmSQLDatabase::CountStatement(qint64 n) {
    FStatementsExecuted += n;
    gStatementsExecuted.fetchAndAddRelaxed(n);
}

qint64 TQmSQLDatabase::ConnectionsOpenedInProcess() { return gConnectionsOpened.loadRelaxed(); }

qint64 TQmSQLDatabase::StatementsExecutedInProcess() { return gStatementsExecuted.loadRelaxed(); }

void TQmSQLDatabase::OpenSQLite(const TQmConnectionString& cs) {
    const QString file = cs.Value(QStringLiteral("Data Source"));
    if (file.isEmpty()) FailConnect(QStringLiteral("the connection string has no Data Source."));
    const QFileInfo info(file);
    if (!info.exists() && !FCreateMissingFiles) {
        FailConnect(QStringLiteral("the database file \"%1\" does not exist.").arg(file));
    }
    const TQmLogicalDatabase* own = FindLogicalDatabaseByFile(file);
    if (QString damage = DamagedSQLiteFile(); !damage.isEmpty()) {
        damage[0] = damage[0].toUpper();
        throw EQmDatabaseError(damage);
    }

    // The other databases of the suite beside this one, under their
    // logical names.
    std::vector<TSetupStatement> attachments;
    const QDir folder = info.absoluteDir();
    for (const TQmLogicalDatabase& other : QmLogicalDatabases()) {
        if (&other == own || !folder.exists(other.FileName)) continue;
        attachments.push_back({QStringLiteral("ATTACH DATABASE ? AS ") + other.Name,
                               {folder.absoluteFilePath(other.FileName)}});
    }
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
    FDatabaseName = own ? own->Name : FProgramName;
}

void TQmSQLDatabase::OpenPostgreSQL(const TQmConnectionString& cs) {
    const QString schema = cs.Value(QStringLiteral("Schema"));
    if (!schema.isEmpty() && !IsSafeIdentifier(schema)) {
        FailConnect(QStringLiteral("the schema name \"%1\" is not a plain name.").arg(schema));
    }
    std::vector<TSetupStatement> setup = {{QStringLiteral("SET client_min_messages TO warning"), {}}};
    if (!schema.isEmpty()) {
        setup.push_back({QStringLiteral("SET search_path TO \"%1\", public").arg(schema.toLower()), {}});
    }
    setup.push_back({QStringLiteral("SET lock_timeout TO %1").arg(LockWaitMilliseconds()), {}});
    // A bulk read keeps its selection in a temporary table; the setting can
    // change only before the session's first one.
    setup.push_back({QStringLiteral("SET temp_buffers TO '64MB'"), {}});
    OpenQtConnection(
        QStringLiteral("QPSQL"), [&](QSqlDatabase& db) { ConfigurePostgreSqlConnection(db, cs); }, setup);
    const TQmLogicalDatabase* own = FindLogicalDatabase(schema);
    FDialect.emplace(TQmBackend::PostgreSQL);
    FDatabaseName = own ? own->Name : (schema.isEmpty() ? FProgramName : schema);
}

void ConfigurePostgreSqlConnection(QSqlDatabase& db, const TQmConnectionString& cs) {
    db.setHostName(cs.Value(QStringLiteral("Data Source")));
    bool portOk = false;
    const int port = cs.Value(QStringLiteral("Port")).toInt(&portOk);
    if (portOk) db.setPort(port);
    db.setDatabaseName(cs.Value(QStringLiteral("Initial Catalog")));
    db.setUserName(cs.Value(QStringLiteral("User ID")));
    if (cs.Has(QStringLiteral("Password"))) db.setPassword(cs.Value(QStringLiteral("Password")));
    db.setConnectOptions(QStringLiteral("connect_timeout=15"));
}

qint64 TQmSQLDatabase::RecordLockStatements() const {
    return FRecordLockStatements + (FRecordLocks ? FRecordLocks->StatementsExecuted() : 0);
}

IQmRecordLocks& TQmSQLDatabase::RecordLocks() {
    if (!FRecordLocks) {
        FRecordLocks =
            OpenRecordLocks(Backend(), TQmConnectionString(FConnectString),
                            FQtConnectionName + QStringLiteral("-locks"), LockWaitMilliseconds());
    }
    return *FRecordLocks;
}

void TQmSQLDatabase::Disconnect() {
    if (!FConnected) return;
    for (TQmCustomDataSet* ds : std::vector<TQmCustomDataSet*>(FDataSets)) ds->ReleaseStatement();
    if (FRecordLocks) {
        FRecordLockStatements += FRecordLocks->StatementsExecuted();
        FRecordLocks.reset();
    }
    {
        QSqlDatabase db = QSqlDatabase::database(FQtConnectionName, false);
        if (FInTransaction) db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(FQtConnectionName);
    FConnected = false;
    FInTransaction = false;
    FDialect.reset();
}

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
    Connect();
    if (FInTransaction) throw EQmError(QStringLiteral("A transaction is already active."));
    QSqlDatabase db = SqlDatabase();
    if (!db.transaction()) FailStatement(db.lastError(), QStringLiteral("BEGIN"));
    FInTransaction = true;
}

void TQmSQLDatabase::LockUntilTransactionEnds(const QString& table, qint64 key) {
    if (!FInTransaction) throw EQmError(QStringLiteral("No transaction is active."));
    TQmMSQuery lock;
    lock.SetConnection(this);
    lock.SetSQL(Dialect().LockUntilTransactionEnds(table));
    if (lock.Params().FindParam(QStringLiteral("LockKey"))) lock.ParamByName(QStringLiteral("LockKey")).Value = key;
    lock.ExecSQL();
}

QString TQmSQLDatabase::DatabaseDescription() const {
    return DatabaseDescription(FDialect ? FDialect->Backend() : TQmBackend::SQLite);
}

QString TQmSQLDatabase::DatabaseDescription(TQmBackend backend) const {
    const TQmConnectionString cs(FConnectString);
    QString name = FProgramName;
    if (name.isEmpty()) {
        const TQmLogicalDatabase* own = FindLogicalDatabaseByFile(cs.Value(QStringLiteral("Data Source")));
        if (!own) own = FindLogicalDatabase(cs.Value(QStringLiteral("Schema")));
        if (own) name = own->Name;
    }
    const QString who = name.isEmpty() ? QStringLiteral("the database")
                                       : QStringLiteral("the %1 database").arg(name.toUpper());
    if (backend == TQmBackend::PostgreSQL) {
        return who + QStringLiteral(" (PostgreSQL database %1)").arg(cs.Value(QStringLiteral("Initial Catalog")));
    }
    return who + QStringLiteral(" (%1)").arg(cs.Value(QStringLiteral("Data Source")));
}

QString TQmSQLDatabase::HeldSQLiteFile() const {
    const QString file = TQmConnectionString(FConnectString).Value(QStringLiteral("Data Source"));
    if (file.isEmpty()) return {};
    const QFileInfo info(file);
    const TQmLogicalDatabase* own = FindLogicalDatabaseByFile(file);
    std::vector<std::pair<QString, QString>> files = {
        {own ? own->Name : FProgramName.toUpper(), info.absoluteFilePath()}};
    for (const TQmLogicalDatabase& other : QmLogicalDatabases()) {
        if (&other != own && info.absoluteDir().exists(other.FileName))
            files.emplace_back(other.Name, info.absoluteDir().absoluteFilePath(other.FileName));
    }
    for (const auto& [name, path] : files) {
        if (IsSQLiteFileHeld(path))
            return QStringLiteral("the %1 database (%2)")
                .arg(name.isEmpty() ? QStringLiteral("suite") : name, path);
    }
    return {};
}

QString TQmSQLDatabase::UnwritableSQLitePlace() const {
    const QString file = TQmConnectionString(FConnectString).Value(QStringLiteral("Data Source"));
    if (file.isEmpty()) return {};
    const QFileInfo info(file);
    QStringList places = {info.absoluteFilePath()};
    for (const TQmLogicalDatabase& other : QmLogicalDatabases()) {
        if (info.absoluteDir().exists(other.FileName))
            places << info.absoluteDir().absoluteFilePath(other.FileName);
    }
    places << info.absolutePath();
    for (const QString& place : places) {
        if (access(QFile::encodeName(place).constData(), W_OK) != 0) return place;
    }
    return {};
}

QString TQmSQLDatabase::DamagedSQLiteFile() const {
    const QString file = TQmConnectionString(FConnectString).Value(QStringLiteral("Data Source"));
    if (file.isEmpty()) return {};
    const QFileInfo info(file);
    const TQmLogicalDatabase* own = FindLogicalDatabaseByFile(file);
    std::vector<std::pair<QString, QString>> files = {
        {own ? own->Name : FProgramName.toUpper(), info.absoluteFilePath()}};
    for (const TQmLogicalDatabase& other : QmLogicalDatabases()) {
        if (&other != own && info.absoluteDir().exists(other.FileName))
            files.emplace_back(other.Name, info.absoluteDir().absoluteFilePath(other.FileName));
    }
    for (const auto& [name, path] : files) {
        const QString damage = SQLiteFileDamage(path);
        if (damage.isEmpty()) continue;
        return QStringLiteral("the %1 database file %2 is damaged: %3. Restore it from a backup.")
            .arg(name.isEmpty() ? QStringLiteral("suite") : name, path, damage);
    }
    return {};
}

void TQmSQLDatabase::FailStatement(const QSqlError& error, const QString& statement) const {
    const QString text = error.text().trimmed();
    const TQmDatabaseErrorKind kind =
        FDialect ? SqlErrorKind(error, FDialect->Backend()) : TQmDatabaseErrorKind::Other;
    if (kind == TQmDatabaseErrorKind::Damaged) {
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
    throw EQmDatabaseError((text.isEmpty() ? QStringLiteral("The statement failed.") : text) +
                           QStringLiteral("\nStatement: ") + statement.simplified());
}

TQmDatabasePlace TQmSQLDatabase::Place(TQmBackend backend, TQmDatabaseErrorKind kind) const {
    const TQmConnectionString cs(FConnectString);
    TQmDatabasePlace place;
    place.Backend = backend;
    place.Description = DatabaseDescription(backend);
    place.LockWaitSeconds = LockWaitMilliseconds() / 1000;
    if (backend == TQmBackend::PostgreSQL) {
        const QString port = cs.Value(QStringLiteral("Port"));
        place.Server =
            cs.Value(QStringLiteral("Data Source")) + (port.isEmpty() ? QString() : u':' + port);
        place.User = cs.Value(QStringLiteral("User ID"));
        if (place.User.isEmpty()) place.User = qEnvironmentVariable("PGUSER", ProcessAccountName());
        return place;
    }
    place.User = ProcessAccountName();
    place.Path = cs.Value(QStringLiteral("Data Source"));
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
    QSqlDatabase db = SqlDatabase();
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        FInTransaction = false;
        FailStatement(error, QStringLiteral("COMMIT"));
    }
    FInTransaction = false;
}

void TQmSQLDatabase::Rollback() {
    if (!FInTransaction) return;
    FInTransaction = false;
    QSqlDatabase db = SqlDatabase();
    if (!db.rollback()) FailStatement(db.lastError(), QStringLiteral("ROLLBACK"));
}

int TQmSQLDatabase::ExecSQL(const QString& sql, const QVariantMap& params) {
    TQmMSQuery query;
    query.SetConnection(this);
    query.SetSQL(sql);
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
    return db;
}

TQmTransaction::TQmTransaction(TQmSQLDatabase& db) : FDb(db) { FDb.StartTransaction(); }

TQmTransaction::~TQmTransaction() {
    if (FDone) return;
    try {
        FDb.Rollback();
    } catch (...) {
        // A failed rollback leaves nothing to undo on our side.
    }
}

void TQmTransaction::Commit() {
    FDone = true;
    FDb.Commit();
}

std::unique_ptr<TQmTransaction> BeginBulkRead(TQmSQLDatabase& db, const QString& table, const QString& keyColumn,
                                              int length, const QList<TQmColumnDecl>& others) {
    db.Connect();
    auto read = std::make_unique<TQmTransaction>(db);
    for (const QString& setting : db.Dialect().BulkReadSettings()) db.ExecSQL(setting);
    db.ExecSQL(db.Dialect().CreateKeyTable(table, keyColumn, length, others));
    return read;
}
