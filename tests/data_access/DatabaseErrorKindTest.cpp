// Database failures met on real back ends become messages that say what
// happened and what to do, with the driver's text as the last, detail line:
// a held database, a read-only database, a full disk, a refused user.
#include <gtest/gtest.h>

#include <QDir>
#include <QUuid>
#include <functional>
#include <optional>

#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmSqlErrorKind.h"
#include "data_access/QuelmarkCfg.h"
#include "support/TestBackends.h"
#include "support/TestMounts.h"

namespace {

const TQmLogicalDatabase& Ucr() { return *FindLogicalDatabase(QStringLiteral("UCR")); }

class DatabaseErrorKind : public ::testing::TestWithParam<TQmBackend> {
public:
    void SetUp() override {
        FPlace = std::make_unique<TTestDatabase>(GetParam());
        FPlace->CreateSchemas({Ucr().SchemaName});
        auto db = FPlace->Connect(Ucr());
        db->ExecSQL(QStringLiteral("CREATE TABLE Sample (K integer, V varchar(20))"));
        db->ExecSQL(QStringLiteral("INSERT INTO Sample (K, V) VALUES (1, 'one')"));
    }

    // A new connection to the UCR database; Change adapts its connection string.
    std::unique_ptr<TQmSQLDatabase> Open(const std::function<QString(QString)>& change = {}) const {
        auto db = std::make_unique<TQmSQLDatabase>();
        const QString cs = FPlace->ConnectionString(Ucr());
        db->SetConnectString(change ? change(cs) : cs);
        db->Options().DefaultLockTimeout = 200;
        return db;
    }

    std::unique_ptr<TTestDatabase> FPlace;
};

// What a case provokes and what its message must say.
struct TErrorCase {
    const char* Name;
    std::optional<TQmBackend> Only;  // the back end it applies to; none: both
    bool Mounts;                     // needs TTestMount
    std::function<void(const DatabaseErrorKind&, std::vector<std::shared_ptr<void>>&)> Provoke;
    TQmDatabaseErrorKind Kind;
    QStringList Said;  // in the summary
};

}  // namespace

// Each case throws from a real statement or connect; the message is the
// summary, then "Detail: " and the driver's text.
TEST_P(DatabaseErrorKind, EachFailureIsNamedInPlainWordsWithTheDriverTextAsDetail) {
    const QString roleName =
        QStringLiteral("ucr_norights_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const TErrorCase cases[] = {
        {"held",
         {},
         false,
         [](const DatabaseErrorKind& t, auto& keep) {
             auto holder = std::shared_ptr<TQmSQLDatabase>(t.Open());
             holder->StartTransaction();
             holder->ExecSQL(QStringLiteral("UPDATE Sample SET V = 'held' WHERE K = 1"));
             keep.push_back(holder);
             t.Open()->ExecSQL(QStringLiteral("UPDATE Sample SET V = 'waited' WHERE K = 1"));
         },
         TQmDatabaseErrorKind::Held,
         {QStringLiteral("Another program holds the UCR database"),
          QStringLiteral("try again when it has finished")}},
        {"read-only folder",
         TQmBackend::SQLite,
         true,
         [](const DatabaseErrorKind& t, auto& keep) {
             keep.push_back(std::shared_ptr<TTestMount>(TTestMount::ReadOnly(t.FPlace->Folder())));
             t.Open()->ExecSQL(QStringLiteral("INSERT INTO Sample (K, V) VALUES (2, 'two')"));
         },
         TQmDatabaseErrorKind::ReadOnly,
         {QStringLiteral("The UCR database"),
          QStringLiteral("cannot be written: the account ") + ProcessAccountName() +
              QStringLiteral(" may only read that file"),
          QStringLiteral("Ask the administrator to give this account write access")}},
        {"full disk",
         TQmBackend::SQLite,
         true,
         [](const DatabaseErrorKind& t, auto& keep) {
             const QString disk = QDir(t.FPlace->Folder()).filePath(QStringLiteral("disk"));
             QDir().mkpath(disk);
             keep.push_back(
                 std::shared_ptr<TTestMount>(TTestMount::Tmpfs(disk, QStringLiteral("256k"))));
             auto db = std::make_unique<TQmSQLDatabase>();
             db->SetCreateMissingFiles(true);
             db->SetConnectString(QStringLiteral("Provider=SQLITE;Data Source=") + disk +
                                  QStringLiteral("/ucr.db"));
             db->ExecSQL(QStringLiteral("CREATE TABLE Sample (K integer, V blob)"));
             db->ExecSQL(
                 QStringLiteral("INSERT INTO Sample (K, V) VALUES (1, randomblob(1048576))"));
         },
         TQmDatabaseErrorKind::DiskFull,
         {QStringLiteral("cannot be written: the disk is full (file system tmpfs mounted on "),
          QStringLiteral("Free space on it, then try again.")}},
        {"user without rights",
         TQmBackend::PostgreSQL,
         false,
         [roleName](const DatabaseErrorKind& t, auto& keep) {
             t.Open()->ExecSQL(QStringLiteral("CREATE ROLE %1 LOGIN").arg(roleName));
             keep.push_back(std::shared_ptr<void>(nullptr, [&t, roleName](void*) {
                 t.Open()->ExecSQL(QStringLiteral("DROP ROLE %1").arg(roleName));
             }));
             t.Open([&](QString cs) {
                  return TQuelmarkIni::ApplyConnectionStringOverlay(
                      cs, QStringLiteral("User ID=") + roleName);
              })->ExecSQL(QStringLiteral("SELECT V FROM %1.Sample").arg(Ucr().SchemaName));
         },
         TQmDatabaseErrorKind::AccessDenied,
         {QStringLiteral("refused the database user ") + roleName,
          QStringLiteral("Ask the database administrator")}},
        {"unknown user",
         TQmBackend::PostgreSQL,
         false,
         [](const DatabaseErrorKind& t, auto&) {
             t.Open([](QString cs) {
                  return TQuelmarkIni::ApplyConnectionStringOverlay(
                      cs, QStringLiteral("User ID=ucr_no_such_user"));
              })->Connect();
         },
         TQmDatabaseErrorKind::AccessDenied,
         {QStringLiteral("The database server 127.0.0.1:"),
          QStringLiteral("refused the database user ucr_no_such_user")}},
        {"read-only server database",
         TQmBackend::PostgreSQL,
         false,
         [](const DatabaseErrorKind& t, auto&) {
             t.Open()->ExecSQL(
                 QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on")
                     .arg(t.FPlace->DatabaseName()));
             t.Open()->ExecSQL(QStringLiteral("INSERT INTO Sample (K, V) VALUES (2, 'two')"));
         },
         TQmDatabaseErrorKind::ReadOnly,
         {QStringLiteral("cannot be written: the database server"),
          QStringLiteral("accepts no changes"), QStringLiteral("Ask the database administrator")}},
    };
    for (const TErrorCase& c : cases) {
        if (c.Only && *c.Only != GetParam()) continue;
        if (c.Mounts && !TTestMount::Unavailable().isEmpty()) {
            std::cout << "[  SKIPPED ] " << c.Name << ": "
                      << TTestMount::Unavailable().toStdString() << "\n";
            continue;
        }
        std::vector<std::shared_ptr<void>> keep;
        try {
            c.Provoke(*this, keep);
            ADD_FAILURE() << c.Name << ": nothing failed";
        } catch (const EQmDatabaseError& e) {
            EXPECT_EQ(e.Kind(), c.Kind) << c.Name << ": " << e.Message().toStdString();
            for (const QString& said : c.Said)
                EXPECT_TRUE(e.Summary().contains(said))
                    << c.Name << ": " << said.toStdString() << "\n"
                    << e.Message().toStdString();
            EXPECT_FALSE(e.Detail().isEmpty()) << c.Name;
            const TQmMessageParts parts = SplitMessageDetail(e.Message());
            EXPECT_EQ(parts.Text, e.Summary()) << c.Name;
            EXPECT_EQ(parts.Detail, e.Detail()) << c.Name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseErrorKind, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });
