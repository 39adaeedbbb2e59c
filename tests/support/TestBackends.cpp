/*
 * Gives database tests their back ends and a fresh place to run on. SQLite is always listed.
 * PostgreSQL is listed when UCR_TEST_PG parses. On SQLite a TTestDatabase only holds a temporary
 * folder, and each logical database is a file in it. On PostgreSQL it creates a database with a
 * random name through the server's "postgres" database and drops it again in its destructor. Every
 * logical database then becomes a schema in that one database, chosen by the connection string.
 */
#include "support/TestBackends.h"

#include <gtest/gtest.h>

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QUuid>

#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"

std::optional<TPgTestServer> TPgTestServer::FromEnvironment() {
    // Words are split on spaces. A variable that is unset or only blanks means no PostgreSQL
    // tests.
    const QString info = qEnvironmentVariable("UCR_TEST_PG");
    if (info.trimmed().isEmpty()) return std::nullopt;
    TPgTestServer server;
    for (const QString& pair : info.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0);
        // section(u'=', 1) keeps everything after the first '=', so a value containing '=' stays
        // whole. Unknown keys are ignored, and a port that is not a number becomes 0.
        const QString value = pair.section(u'=', 1);
        if (key == u"host") server.Host = value;
        if (key == u"port") server.Port = value.toInt();
        if (key == u"user") server.User = value;
    }
    return server;
}

std::vector<TQmBackend> TestBackends() {
    std::vector<TQmBackend> backends = {TQmBackend::SQLite};
    if (TPgTestServer::FromEnvironment()) backends.push_back(TQmBackend::PostgreSQL);
    return backends;
}

std::string BackendName(TQmBackend backend) {
    // Any back end other than SQLite is named "PostgreSQL".
    return backend == TQmBackend::SQLite ? "SQLite" : "PostgreSQL";
}

// gtest calls PrintTo to show a parameter value, so parameterised tests show "SQLite" or
// "PostgreSQL" instead of raw bytes.
void PrintTo(TQmBackend backend, std::ostream* out) { *out << BackendName(backend); }

TTestDatabase::TTestDatabase(TQmBackend backend) : FBackend(backend) {
    if (backend == TQmBackend::SQLite) return;
    FServer = TPgTestServer::FromEnvironment();
    if (!FServer) throw std::runtime_error("UCR_TEST_PG is not set");
    // Id128 gives 32 hex digits with no braces or dashes, and 16 of them are kept. The result is a
    // lower-case name such as "ucr_test_" followed by 16 hex digits, which can be used unquoted in
    // SQL.
    FDatabaseName =
        QStringLiteral("ucr_test_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    TQmSQLDatabase admin;
    // The test database does not exist yet, so the admin connection points at "postgres". For
    // example, "…;Initial Catalog=ucr_test_…;User ID=u" becomes "…;Initial Catalog=postgres;User
    // ID=u".
    admin.SetConnectString(
        ServerConnectionString().replace(QStringLiteral("Initial Catalog=") + FDatabaseName,
                                         QStringLiteral("Initial Catalog=postgres")));
    admin.ExecSQL(QStringLiteral("CREATE DATABASE ") + FDatabaseName);
}

TTestDatabase::~TTestDatabase() {
    if (FBackend != TQmBackend::PostgreSQL) return;
    try {
        TQmSQLDatabase admin;
        admin.SetConnectString(
            ServerConnectionString().replace(QStringLiteral("Initial Catalog=") + FDatabaseName,
                                             QStringLiteral("Initial Catalog=postgres")));
        // WITH (FORCE) ends sessions still open on the database, which a plain DROP DATABASE would
        // refuse.
        admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + FDatabaseName +
                      QStringLiteral(" WITH (FORCE)"));
        // The reader of this database, when a test made one (UsePostgreSqlReader).
        admin.ExecSQL(QStringLiteral("DROP ROLE IF EXISTS ") + FDatabaseName +
                      QStringLiteral("_reader"));
    } catch (const std::exception& e) {
        // A destructor must not throw, so a failed drop becomes a gtest failure of the running
        // test.
        ADD_FAILURE() << "dropping the test database failed: " << e.what();
    }
}

QString TTestDatabase::ServerConnectionString(const QString& schema) const {
    // The two-argument arg fills %3 and %4 in one pass. FServer is dereferenced, so this only
    // works on PostgreSQL, where the constructor sets it.
    QString text =
        QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4")
            .arg(FServer->Host)
            .arg(FServer->Port)
            .arg(FDatabaseName, FServer->User);
    if (!schema.isEmpty()) text += QStringLiteral(";Schema=") + schema;
    return text;
}

QString TTestDatabase::PgConnInfo() const {
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
        .arg(FServer->Host)
        .arg(FServer->Port)
        .arg(FDatabaseName, FServer->User);
}

QString TTestDatabase::ConnectionString(const TQmLogicalDatabase& database) const {
    if (FBackend == TQmBackend::SQLite) {
        // Each logical database is its own file in the temporary folder. On PostgreSQL it is a
        // schema of the one test database.
        return QStringLiteral("Provider=SQLITE;Data Source=") +
               QDir(FDir.path()).filePath(database.FileName);
    }
    return ServerConnectionString(database.SchemaName);
}

std::unique_ptr<TQmSQLDatabase> TTestDatabase::Connect(const TQmLogicalDatabase& database) const {
    auto db = std::make_unique<TQmSQLDatabase>();
    // With missing files created, the first Connect on SQLite makes the database file.
    db->SetCreateMissingFiles(true);
    db->SetConnectString(ConnectionString(database));
    db->Connect();
    return db;
}

void TTestDatabase::CreateSchemas(const QStringList& schemas) const {
    if (FBackend != TQmBackend::PostgreSQL) return;
    TQmSQLDatabase server;
    server.SetConnectString(ServerConnectionString());
    // The dialect's prelude statements run before the schemas are created, on a connection without
    // a schema.
    for (const QString& statement : TQmSqlDialect::PostgreSqlPrelude()) server.ExecSQL(statement);
    for (const QString& schema : schemas) server.ExecSQL(QStringLiteral("CREATE SCHEMA ") + schema);
}
