#include "QmSQLDatabase.h"

#include "QmConfigInfo.h"
#include "QmErrors.h"
#include "QmMSAccess.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <climits>

namespace {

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

bool IsSafeIdentifier(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

}  // namespace

TQmSQLDatabase::TQmSQLDatabase(QObject* owner)
    : QObject(owner), FQtConnectionName(NewQtConnectionName()) {}

TQmSQLDatabase::~TQmSQLDatabase() {
    Disconnect();
    for (TQmCustomDataSet* ds : FDataSets) ds->SetConnection(nullptr);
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

void TQmSQLDatabase::OpenSQLite(const TQmConnectionString& cs) {
    const QString file = cs.Value(QStringLiteral("Data Source"));
    if (file.isEmpty()) FailConnect(QStringLiteral("the connection string has no Data Source."));
    const QFileInfo info(file);
    if (!info.exists() && !FCreateMissingFiles) {
        FailConnect(QStringLiteral("the database file \"%1\" does not exist.").arg(file));
    }
    const TQmLogicalDatabase* own = FindLogicalDatabaseByFile(file);

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FQtConnectionName);
        db.setDatabaseName(file);
        const int timeout = FOptions.DefaultLockTimeout < 0 ? INT_MAX : FOptions.DefaultLockTimeout;
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout));
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(FQtConnectionName);
            FailConnect(text);
        }
        // The other databases of the suite beside this one, under their
        // logical names.
        const QDir folder = info.absoluteDir();
        for (const TQmLogicalDatabase& other : QmLogicalDatabases()) {
            if (&other == own || !folder.exists(other.FileName)) continue;
            QSqlQuery attach(db);
            attach.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + other.Name);
            attach.addBindValue(folder.absoluteFilePath(other.FileName));
            if (!attach.exec()) {
                const QString text = attach.lastError().text();
                attach = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(FQtConnectionName);
                FailConnect(text);
            }
        }
    }
    FDialect.emplace(TQmBackend::SQLite, own ? own->Name : QString());
}

void TQmSQLDatabase::OpenPostgreSQL(const TQmConnectionString& cs) {
    const QString schema = cs.Value(QStringLiteral("Schema"));
    if (!schema.isEmpty() && !IsSafeIdentifier(schema)) {
        FailConnect(QStringLiteral("the schema name \"%1\" is not a plain name.").arg(schema));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FQtConnectionName);
        db.setHostName(cs.Value(QStringLiteral("Data Source")));
        bool portOk = false;
        const int port = cs.Value(QStringLiteral("Port")).toInt(&portOk);
        if (portOk) db.setPort(port);
        db.setDatabaseName(cs.Value(QStringLiteral("Initial Catalog")));
        db.setUserName(cs.Value(QStringLiteral("User ID")));
        if (cs.Has(QStringLiteral("Password"))) db.setPassword(cs.Value(QStringLiteral("Password")));
        db.setConnectOptions(QStringLiteral("connect_timeout=15"));
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(FQtConnectionName);
            FailConnect(text);
        }
        QSqlQuery setup(db);
        QStringList statements = {QStringLiteral("SET client_min_messages TO warning")};
        if (!schema.isEmpty()) {
            statements << QStringLiteral("SET search_path TO \"%1\", public").arg(schema.toLower());
        }
        if (FOptions.DefaultLockTimeout >= 0) {
            statements << QStringLiteral("SET lock_timeout TO %1").arg(FOptions.DefaultLockTimeout);
        }
        for (const QString& statement : statements) {
            if (!setup.exec(statement)) {
                const QString text = setup.lastError().text();
                setup = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(FQtConnectionName);
                FailConnect(text);
            }
        }
    }
    const TQmLogicalDatabase* own = FindLogicalDatabase(schema);
    FDialect.emplace(TQmBackend::PostgreSQL, own ? own->Name : schema);
}

void TQmSQLDatabase::Disconnect() {
    if (!FConnected) return;
    for (TQmCustomDataSet* ds : std::vector<TQmCustomDataSet*>(FDataSets)) ds->ReleaseStatement();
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
    if (!db.transaction()) throw EQmDatabaseError(db.lastError().text());
    FInTransaction = true;
}

void TQmSQLDatabase::Commit() {
    if (!FInTransaction) throw EQmError(QStringLiteral("No transaction is active."));
    QSqlDatabase db = SqlDatabase();
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        FInTransaction = false;
        throw EQmDatabaseError(text);
    }
    FInTransaction = false;
}

void TQmSQLDatabase::Rollback() {
    if (!FInTransaction) return;
    FInTransaction = false;
    QSqlDatabase db = SqlDatabase();
    if (!db.rollback()) throw EQmDatabaseError(db.lastError().text());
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
