// Back ends for database tests: SQLite always, PostgreSQL when the
// environment variable UCR_TEST_PG holds connection facts
// ("host=... port=... user=..."; scripts/test.sh sets it).
//
// TTestDatabase gives each test a fresh, empty place for the suite's
// databases: a temporary folder on SQLite, a new database (dropped at the
// end) on PostgreSQL.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data_access/QmConnectionString.h"

class TQmSQLDatabase;

// PostgreSQL connection facts from UCR_TEST_PG, parsed as libpq key=value.
struct TPgTestServer {
    QString Host;
    int Port = 5432;
    QString User;
    static std::optional<TPgTestServer> FromEnvironment();
};

// The back ends the tests run on, for INSTANTIATE_TEST_SUITE_P.
std::vector<TQmBackend> TestBackends();
std::string BackendName(TQmBackend backend);
// Names the back end in test output.
void PrintTo(TQmBackend backend, std::ostream* out);

class TTestDatabase {
public:
    explicit TTestDatabase(TQmBackend backend);
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;

    TQmBackend Backend() const { return FBackend; }
    // Folder for files of the test (the SQLite data folder on SQLite).
    QString Folder() const { return FDir.path(); }
    // PostgreSQL: name of the test's database.
    QString DatabaseName() const { return FDatabaseName; }

    // The connection string of one logical database (a file in Folder() on
    // SQLite, a schema of the test database on PostgreSQL; empty Schema
    // connects without a search path).
    QString ConnectionString(const TQmLogicalDatabase& database) const;
    QString ServerConnectionString(const QString& schema = {}) const;
    // libpq conninfo of the test database (PostgreSQL).
    QString PgConnInfo() const;

    // A connection to Database; creates the SQLite file when missing.
    std::unique_ptr<TQmSQLDatabase> Connect(const TQmLogicalDatabase& database) const;
    // PostgreSQL: the server prelude and the (empty) schemas Schemas in the
    // test database. Nothing on SQLite, whose files Connect creates.
    void CreateSchemas(const QStringList& schemas) const;

private:
    TQmBackend FBackend;
    QTemporaryDir FDir;
    QString FDatabaseName;
    std::optional<TPgTestServer> FServer;
};
