// Record locks of the datasets: the edit, post, cancel and delete cycle,
// two connections and two processes on each back end, the holder's
// details, and the on-site SQL Server statement texts.
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmMSSqlRecordLocks.h"
#include "data_access/QmPgRecordLocks.h"
#include "data_access/QmRecordLock.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmSqlText.h"
#include "support/TestBackends.h"

#include <QElapsedTimer>
#include <functional>
#include <QLocale>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Tests the record locks that datasets take when a row is edited or deleted. The first groups
// check pure text helpers: the lock name, the holder's cut widths, the PostgreSQL advisory-lock
// key, the SQL Server statement texts and how a query's updating table is picked from its SQL. The
// RecordLockOnBackend fixture runs once per back end from TestBackends, with two connections, FA
// and FB, to the same fresh database, so one session holds a lock while the other is refused. Row
// opens a one-row query on LockRows, and Refusal turns a lock error into a value. The process
// tests start the UCR_LOCK_HOLDER_BINARY helper, which prints LOCKED once it holds the row.
const QString kTable = QStringLiteral("LockRows");
// Longer than the 22-character UniqueKey width of the holder, so the cut in the holder can be told
// apart from the whole key in the lock name.
const QString kLongKey = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");  // 30 characters
// Shares its first 22 characters with kLongKey.
const QString kLongKeyTwin = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ9999");

// --- Texts -------------------------------------------------------------------

TEST(RecordLockName, HoldsDatabaseTableAndTheWholeKey) {
    // The name is "##LOCK-", then database, table and key joined by dots; all 30 characters of the
    // key are kept here even though the holder keeps only 22.
    EXPECT_EQ(RecordLockName(QStringLiteral("UCR"), QStringLiteral("UCR"), kLongKey).toStdString(),
              "##LOCK-UCR.UCR." + kLongKey.toStdString());
}

// The widths match the VARCHAR widths of the SQL Server holder table below: 40 'D's become 30 and
// 120 'T's become 100.
TEST(RecordLockName, HolderTextsAreCutToTheirWidths) {
    const TQmLockHolder holder =
        NewLockHolder(QString(40, u'D'), QString(120, u'T'), kLongKey);
    EXPECT_EQ(holder.DatabaseName.size(), 30);
    EXPECT_EQ(holder.TableName.size(), 100);
    EXPECT_EQ(holder.UniqueKey, kLongKey.left(22));
    // User, computer and program come from the running process, not from the arguments, so they
    // are compared against the same helpers cut to 30.
    EXPECT_EQ(holder.UserName, QmProcessUserName().left(30));
    EXPECT_EQ(holder.ComputerName, QmComputerName().left(30));
    EXPECT_EQ(holder.ProgramName, QmProgramFileName().left(30));
    EXPECT_FALSE(holder.UserName.isEmpty());
    EXPECT_TRUE(holder.TimeLocked.isValid());
}

// The advisory-lock key must never change between releases: workstations
// of different versions share the locks.
TEST(RecordLockName, PostgreSqlKeyIsStableAndIgnoresCase) {
    const QString name = QStringLiteral("##LOCK-UCR.UCR.k1");
    // Lowering the name gives the same key, so names that differ only in letter case share one
    // advisory lock.
    EXPECT_EQ(QmPgLockKey(name), QmPgLockKey(name.toLower()));
    EXPECT_NE(QmPgLockKey(name), QmPgLockKey(QStringLiteral("##LOCK-UCR.UCR.k2")));
    // The fixed value pins the key across builds; on failure the actual key is printed in hex.
    EXPECT_EQ(QmPgLockKey(name), Q_INT64_C(0x5bc0ba6951312dca)) << std::hex << QmPgLockKey(name);
}

// One statement case: the Name field becomes the test name, Build makes the text from the lock
// table name, and Expected is the exact text.
struct MSSqlTextCase {
    const char* Name;
    QString (*Build)(const QString&);
    const char* Expected;
};

// Already qualified and bracketed, as LockTableName would return it, so each builder is handed the
// finished name.
const char* const kLockTable = "[tempdb].[dbo].[##LOCK-UCR.UCR.k1]";

// The whole strings are compared, double spaces included, so any change in spacing or column order
// fails the case.
const MSSqlTextCase kMSSqlTexts[] = {
    {"create", &QmMSSqlRecordLocks::CreateLockTable,
     "CREATE TABLE [tempdb].[dbo].[##LOCK-UCR.UCR.k1](  DatabaseName VARCHAR(30),  TableName    VARCHAR(100),"
     "  UniqueKey    VARCHAR(22),  ComputerName VARCHAR(30),  UserName     VARCHAR(30),  ProgramName  "
     "VARCHAR(30),  TimeLocked   DateTime)"},
    {"insert", &QmMSSqlRecordLocks::InsertLockRow,
     "INSERT INTO [tempdb].[dbo].[##LOCK-UCR.UCR.k1]  (DatabaseName, TableName, UniqueKey, ComputerName, "
     "UserName, ProgramName, TimeLocked) VALUES   (:DatabaseName, :TableName, :UniqueKey, :ComputerName, "
     ":UserName, :ProgramName, :TimeLocked)"},
    {"select", &QmMSSqlRecordLocks::SelectLockRow, "SELECT * FROM [tempdb].[dbo].[##LOCK-UCR.UCR.k1]"},
    {"drop", &QmMSSqlRecordLocks::DropLockTable, "DROP TABLE [tempdb].[dbo].[##LOCK-UCR.UCR.k1]"},
};

class MSSqlLockText : public ::testing::TestWithParam<MSSqlTextCase> {};

TEST_P(MSSqlLockText, IsTheOnSiteStatement) {
    const MSSqlTextCase& c = GetParam();
    // kLockTable is plain ASCII, so reading it as Latin-1 gives the same characters.
    EXPECT_EQ(c.Build(QString::fromLatin1(kLockTable)).toStdString(), c.Expected);
}

// The name generator makes each case appear as
// Statements/MSSqlLockText.IsTheOnSiteStatement/create and so on.
INSTANTIATE_TEST_SUITE_P(Statements, MSSqlLockText, ::testing::ValuesIn(kMSSqlTexts),
                         [](const auto& info) { return std::string(info.param.Name); });

// The named parameters of the insert appear in the same order as its column list, so each value
// lands in its own column.
TEST(MSSqlLockText, ValuesAreBoundInColumnOrder) {
    EXPECT_EQ(QmSqlText::ParameterNames(QmMSSqlRecordLocks::InsertLockRow(QString::fromLatin1(kLockTable))),
              (QStringList{"DatabaseName", "TableName", "UniqueKey", "ComputerName", "UserName", "ProgramName",
                           "TimeLocked"}));
}

// A "]" inside the key is doubled to "]]", the escape inside brackets in T-SQL, so "a];DROP TABLE
// x--" stays inside one bracketed identifier that ends at the final "]".
TEST(MSSqlLockText, ABracketInTheKeyCannotEndTheName) {
    EXPECT_EQ(QmMSSqlRecordLocks::LockTableName(QStringLiteral("##LOCK-UCR.UCR.a];DROP TABLE x--")).toStdString(),
              "[tempdb].[dbo].[##LOCK-UCR.UCR.a]];DROP TABLE x--]");
}

// --- The updating table of a query ---------------------------------------------

class QueryProbe : public TQmMSQuery {
public:
    using TQmMSQuery::UpdatingTable;
};

// One SQL text and the table name UpdatingTable is expected to return for it.
struct UpdatingTableCase {
    const char* Name;
    const char* Sql;
    const char* Table;
};

// Qualified names keep their ".." and brackets are kept, while an alias is dropped. A FROM inside
// a parenthesised subquery is skipped, and SQL with no FROM gives an empty name.
const UpdatingTableCase kUpdatingTables[] = {
    {"plain", "SELECT * FROM UCR WHERE UcrReportNo = :R", "UCR"},
    {"qualified", "SELECT * FROM UCR..UCROff ORDER BY Offense_Type", "UCR..UCROff"},
    {"bracketed_alias", "SELECT o.* FROM [UCROff] o JOIN URCfgOff c ON c.Offense_Type = o.Offense_Type", "[UCROff]"},
    {"subquery_skipped", "SELECT (SELECT COUNT(*) FROM UCRError) AS n, u.* FROM UCR u", "UCR"},
    {"none", "SELECT 1", ""},
};

class UpdatingTable : public ::testing::TestWithParam<UpdatingTableCase> {};

// Only SetSQL is called, with no connection or Open, so the table is found from the text alone;
// QueryProbe just makes the protected UpdatingTable callable.
TEST_P(UpdatingTable, IsTheFirstTopLevelFromTable) {
    QueryProbe query;
    query.SetSQL(QString::fromLatin1(GetParam().Sql));
    EXPECT_EQ(query.UpdatingTable().toStdString(), GetParam().Table);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdatingTable, ::testing::ValuesIn(kUpdatingTables),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- On each back end --------------------------------------------------------

class RecordLockOnBackend : public ::testing::TestWithParam<TQmBackend> {
protected:
    // Each test gets a fresh database for its back end, with two separate sessions to the same
    // logical UCR database.
    void SetUp() override {
        FPlace = std::make_unique<TTestDatabase>(GetParam());
        FPlace->CreateSchemas({QStringLiteral("ucr")});
        FA = FPlace->Connect(Ucr());
        FB = FPlace->Connect(Ucr());
        // The DDL goes through the dialect's TranslateDdl so one text serves each back end;
        // LockRows has UNIQUEKEY as its primary key, which the locking tests use.
        FA->ExecSQL(FA->Dialect().TranslateDdl(QStringLiteral(
            "CREATE TABLE LockRows (UNIQUEKEY varchar(30) NOT NULL PRIMARY KEY, Name varchar(20))")));
        // PlainRows has no UNIQUEKEY column; WithoutUniqueKeyNoLockStatementRuns relies on that.
        FA->ExecSQL(FA->Dialect().TranslateDdl(QStringLiteral("CREATE TABLE PlainRows (Name varchar(20), Amount int)")));
        // k1 and k2 for the ordinary cases, plus the long key and its twin, which differ only
        // after character 22.
        for (const QString& key : {QStringLiteral("k1"), QStringLiteral("k2"), kLongKey, kLongKeyTwin}) {
            FA->ExecSQL(QStringLiteral("INSERT INTO LockRows (UNIQUEKEY, Name) VALUES (:K, :N)"),
                        {{QStringLiteral("K"), key}, {QStringLiteral("N"), QStringLiteral("one")}});
        }
        FA->ExecSQL(QStringLiteral("INSERT INTO PlainRows (Name, Amount) VALUES ('plain', 1)"));
    }

    // The registered UCR logical database; both connections and the helper's connection string use
    // it.
    static const TQmLogicalDatabase& Ucr() { return *FindLogicalDatabase(QStringLiteral("UCR")); }

    // The row Key of LockRows on Db, open.
    static std::unique_ptr<TQmMSQuery> Row(TQmSQLDatabase& db, const QString& key) {
        // The caller owns the dataset, which is left open in Browse on the one matching row.
        auto row = std::make_unique<TQmMSQuery>();
        row->SetConnection(&db);
        row->SetSQL(QStringLiteral("SELECT * FROM LockRows WHERE UNIQUEKEY = :Key"));
        // The parameter is bound before Open; the query reads it only when it runs.
        row->ParamByName(QStringLiteral("Key")).Value = key;
        row->Open();
        return row;
    }

    // The lock error of editing (or deleting) Row.
    static std::optional<EQmDBLockError> Refusal(TQmCustomDataSet& row, bool deleting = false) {
        try {
            if (deleting) {
                row.Delete();
            } else {
                row.Edit();
            }
        } catch (const EQmDBLockError& e) {
            return e;
        }
        return std::nullopt;
    }

    // Reads with a new query on FA, so it shows what is stored rather than the buffer of a dataset
    // under test.
    QString Name(const QString& key) {
        return LookupText(QStringLiteral("SELECT Name FROM LockRows WHERE UNIQUEKEY = :K"), key);
    }
    QString LookupText(const QString& sql, const QString& key) {
        TQmMSQuery query;
        query.SetConnection(FA.get());
        query.SetSQL(sql);
        query.ParamByName(QStringLiteral("K")).Value = key;
        query.Open();
        return query.Eof() ? QStringLiteral("<none>") : query.Fields(0).AsString();
    }

    // Members are destroyed in reverse order, so FB and FA close before the database in FPlace
    // goes away.
    std::unique_ptr<TTestDatabase> FPlace;
    std::unique_ptr<TQmSQLDatabase> FA;
    std::unique_ptr<TQmSQLDatabase> FB;
};

TEST_P(RecordLockOnBackend, SecondConnectionIsRefusedWithTheHoldersDetails) {
    auto a = Row(*FA, QStringLiteral("k1"));
    auto b = Row(*FB, QStringLiteral("k1"));
    // The window is widened by a second on each side, so a stored time that is rounded still falls
    // inside it.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    a->Edit();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_EQ(a->State(), TQmDataSetState::Edit);

    // Both connections belong to this process, so the holder's user, computer and program equal
    // this process's own, cut to 30.
    const std::optional<EQmDBLockError> refused = Refusal(*b);
    ASSERT_TRUE(refused);
    EXPECT_EQ(b->State(), TQmDataSetState::Browse);
    EXPECT_EQ(refused->DatabaseName().toStdString(), "UCR");
    EXPECT_EQ(refused->TableName().toStdString(), "LockRows");
    EXPECT_EQ(refused->UniqueKey().toStdString(), "k1");
    EXPECT_EQ(refused->UserName(), QmProcessUserName().left(30));
    EXPECT_EQ(refused->ComputerName(), QmComputerName().left(30));
    EXPECT_EQ(refused->ProgramName(), QmProgramFileName().left(30));
    EXPECT_GE(refused->TimeLocked(), before);
    EXPECT_LE(refused->TimeLocked(), after);
    // Lines end in CRLF, the labels are indented five spaces, and the time uses the default
    // locale's short format; what() carries the same text as Message().
    const QString expected = QStringLiteral(
                                 "The requested lock could not be granted.\r\n\r\nThe record is already being "
                                 "edited.\r\n     User Name: %1\r\n     Computer Name: %2\r\n     Program Name: "
                                 "%3\r\n     Time Locked: %4\r\n     Table Name: LockRows")
                                 .arg(refused->UserName(), refused->ComputerName(), refused->ProgramName(),
                                      QLocale().toString(refused->TimeLocked(), QLocale::ShortFormat));
    EXPECT_EQ(refused->Message().toStdString(), expected.toStdString());
    EXPECT_EQ(std::string(refused->what()), expected.toStdString());

    // Deleting the held row is refused the same way and deletes nothing.
    EXPECT_TRUE(Refusal(*b, true));
    // The refused delete left the row in place.
    EXPECT_EQ(Name(QStringLiteral("k1")).toStdString(), "one");
    // Another row is free.
    auto other = Row(*FB, QStringLiteral("k2"));
    // The lock covers a single row, so k2 stays free while k1 is held.
    EXPECT_NO_THROW(other->Edit());
}

// Every dataset that reaches the row locks the same name: a table dataset,
// a query naming the table with its database, or in other letter case.
TEST_P(RecordLockOnBackend, EveryWayOfNamingTheRowTakesTheSameLock) {
    // Each case opens k1 on the given connection in a different way; Name labels failures.
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TQmCustomDataSet>(TQmSQLDatabase&)> Open;
    };
    // Each lambda keeps only the pointer to its string literal, which lives for the whole program.
    const auto query = [](const char* sql) {
        return [sql](TQmSQLDatabase& db) -> std::unique_ptr<TQmCustomDataSet> {
            auto q = std::make_unique<TQmMSQuery>();
            q->SetConnection(&db);
            q->SetSQL(QString::fromLatin1(sql));
            q->ParamByName(QStringLiteral("Key")).Value = QStringLiteral("k1");
            q->Open();
            return q;
        };
    };
    // The table dataset reads all of LockRows, so Locate moves it to k1 before the lock is tried.
    const TCase cases[] = {
        {"table dataset",
         [](TQmSQLDatabase& db) -> std::unique_ptr<TQmCustomDataSet> {
             auto t = std::make_unique<TQmMSTable>();
             t->SetConnection(&db);
             t->SetTableName(QStringLiteral("LockRows"));
             t->Open();
             t->Locate(QStringLiteral("UNIQUEKEY"), {QStringLiteral("k1")}, false);
             return t;
         }},
        {"quoted", query("SELECT * FROM \"lockrows\" WHERE UNIQUEKEY = :Key")},
        {"other case", query("SELECT r.* FROM lockrows r WHERE r.UNIQUEKEY = :Key")},
    };
    // One dataset holds for every case; each case ends with both a and b back in Browse.
    auto a = Row(*FA, QStringLiteral("k1"));
    for (const TCase& c : cases) {
        auto b = c.Open(*FB);
        ASSERT_EQ(b->FieldByName(QStringLiteral("UNIQUEKEY")).AsString().toStdString(), "k1") << c.Name;
        // In turn: a holds, so b is refused; a cancels, so b gets the row; then a is refused; b
        // cancels so the next case starts free.
        a->Edit();
        EXPECT_TRUE(Refusal(*b)) << c.Name << " got a row that a holds";
        a->Cancel();
        // ASSERT, since the checks after it mean nothing if b did not get the row.
        ASSERT_FALSE(Refusal(*b)) << c.Name;
        EXPECT_TRUE(Refusal(*a)) << c.Name << " holds the row for a";
        b->Cancel();
    }
}

TEST_P(RecordLockOnBackend, CancelReleasesAndTheRowCanBeEditedAgain) {
    auto a = Row(*FA, QStringLiteral("k1"));
    auto b = Row(*FB, QStringLiteral("k1"));
    // Three rounds show that a release can be followed by a new lock each time.
    for (int round = 0; round < 3; ++round) {
        a->Edit();
        a->SetFieldValue(QStringLiteral("Name"), QStringLiteral("dropped"));
        EXPECT_TRUE(Refusal(*b)) << "round " << round;
        a->Cancel();
        EXPECT_EQ(a->State(), TQmDataSetState::Browse);
        // Cancel also throws away the unposted "dropped", so the buffer shows the stored "one"
        // again.
        EXPECT_EQ(a->FieldByName(QStringLiteral("Name")).AsString().toStdString(), "one");
        ASSERT_FALSE(Refusal(*b)) << "round " << round;
        b->Cancel();
    }
    EXPECT_EQ(Name(QStringLiteral("k1")).toStdString(), "one");
}

// Post both writes the row and gives the lock back; b's buffer stays stale until its own Edit
// re-reads the row.
TEST_P(RecordLockOnBackend, PostWritesTheRowAndReleases) {
    auto a = Row(*FA, QStringLiteral("k1"));
    auto b = Row(*FB, QStringLiteral("k1"));
    a->Edit();
    a->SetFieldValue(QStringLiteral("Name"), QStringLiteral("two"));
    a->Post();
    EXPECT_EQ(a->RowsAffected(), 1);
    EXPECT_EQ(a->State(), TQmDataSetState::Browse);
    EXPECT_EQ(Name(QStringLiteral("k1")).toStdString(), "two");
    // b still shows the old value; editing re-reads the row first.
    EXPECT_EQ(b->FieldByName(QStringLiteral("Name")).AsString().toStdString(), "one");
    ASSERT_FALSE(Refusal(*b));
    EXPECT_EQ(b->FieldByName(QStringLiteral("Name")).AsString().toStdString(), "two");
}

TEST_P(RecordLockOnBackend, AFailedPostKeepsTheLockUntilCancel) {
    auto a = Row(*FA, QStringLiteral("k1"));
    auto b = Row(*FB, QStringLiteral("k1"));
    a->Edit();
    // Forty characters do not fit Name varchar(20), so PostgreSQL refuses the Post.
    a->SetFieldValue(QStringLiteral("Name"), QString(40, u'x'));
    if (GetParam() == TQmBackend::PostgreSQL) {  // SQLite does not enforce text widths
        EXPECT_THROW(a->Post(), EQmDatabaseError);
        EXPECT_EQ(a->State(), TQmDataSetState::Edit);
        EXPECT_TRUE(Refusal(*b));
    }
    // On every back end Cancel is what finally releases, so b's edit then succeeds.
    a->Cancel();
    EXPECT_FALSE(Refusal(*b));
}

// IsLocked counts an own insert-mode row as locked, yet RecordLockStatements shows the connection
// ran no lock statement for the append.
TEST_P(RecordLockOnBackend, AppendTakesNoLock) {
    auto a = Row(*FA, QStringLiteral("k1"));
    a->Append();
    EXPECT_TRUE(a->IsLocked()) << "a row in insert mode is the dataset's own";
    a->SetFieldValue(QStringLiteral("UNIQUEKEY"), QStringLiteral("k9"));
    a->SetFieldValue(QStringLiteral("Name"), QStringLiteral("new"));
    a->Post();
    EXPECT_EQ(a->RowsAffected(), 1);
    EXPECT_EQ(a->FieldByName(QStringLiteral("UNIQUEKEY")).AsString().toStdString(), "k9");
    EXPECT_EQ(Name(QStringLiteral("k9")).toStdString(), "new");
    EXPECT_EQ(FA->RecordLockStatements(), 0);
}

// The row is gone when the edit re-reads it: the edit fails and gives the
// lock it took back.
TEST_P(RecordLockOnBackend, AnEditThatFailsAfterLockingReleases) {
    auto a = Row(*FA, QStringLiteral("k1"));
    // FB deletes the row outside any dataset, so a still shows k1 when it tries to edit.
    FB->ExecSQL(QStringLiteral("DELETE FROM LockRows WHERE UNIQUEKEY = 'k1'"));
    EXPECT_THROW(a->Edit(), EQmDatabaseError);
    EXPECT_EQ(a->State(), TQmDataSetState::Browse);
    const QString name = RecordLockName(QStringLiteral("UCR"), kTable, QStringLiteral("k1"));
    // FB, the other session, can take the name, so a's failed edit did not keep the lock.
    EXPECT_TRUE(FB->RecordLocks().TryAcquire(name, NewLockHolder(QStringLiteral("UCR"), kTable, QStringLiteral("k1"))));
}

TEST_P(RecordLockOnBackend, DeleteTakesTheLockAndReleasesIt) {
    auto a = Row(*FA, QStringLiteral("k1"));
    auto b = Row(*FB, QStringLiteral("k1"));
    a->Edit();
    // Refusal already did b->Delete() and it failed; the Delete below is a new attempt once a lets
    // go.
    EXPECT_TRUE(Refusal(*b, true));  // b's delete needs the lock a holds
    a->Cancel();
    b->Delete();
    EXPECT_EQ(b->RowsAffected(), 1);
    EXPECT_TRUE(b->IsEmpty());
    EXPECT_EQ(Name(QStringLiteral("k1")).toStdString(), "<none>");
    // The lock went with the delete: a row stored again under the key is free.
    FA->ExecSQL(QStringLiteral("INSERT INTO LockRows (UNIQUEKEY, Name) VALUES ('k1', 'again')"));
    auto again = Row(*FA, QStringLiteral("k1"));
    EXPECT_NO_THROW(again->Edit());
}

TEST_P(RecordLockOnBackend, AFailedDeleteReleasesTheLockToo) {
    auto b = Row(*FB, QStringLiteral("k1"));
    // Dropping the table makes b's delete fail after the lock has been tried.
    FA->ExecSQL(QStringLiteral("DROP TABLE LockRows"));
    EXPECT_THROW(b->Delete(), EQmDatabaseError);
    const QString name = RecordLockName(QStringLiteral("UCR"), kTable, QStringLiteral("k1"));
    // Holder is empty on FB and FA can acquire, so neither side still holds the name.
    EXPECT_FALSE(FB->RecordLocks().Holder(name));
    EXPECT_TRUE(FA->RecordLocks().TryAcquire(name, NewLockHolder(QStringLiteral("UCR"), kTable, QStringLiteral("k1"))));
}

TEST_P(RecordLockOnBackend, CloseAndDisconnectRelease) {
    auto b = Row(*FB, QStringLiteral("k1"));
    {
        auto a = Row(*FA, QStringLiteral("k1"));
        a->Edit();
        // Close releases at once: b gets the row and then cancels so a can lock it again.
        a->Close();
        ASSERT_FALSE(Refusal(*b));
        b->Cancel();
        a->Open();
        a->Edit();
        // Disconnecting also releases; a itself is only destroyed when the block ends.
        FA->Disconnect();
    }
    EXPECT_FALSE(Refusal(*b));
}

TEST_P(RecordLockOnBackend, WithoutUniqueKeyNoLockStatementRuns) {
    // PlainRows has no UNIQUEKEY, so these table datasets never lock.
    const auto plain = [](TQmSQLDatabase& db) {
        auto rows = std::make_unique<TQmMSTable>();
        rows->SetConnection(&db);
        rows->SetTableName(QStringLiteral("PlainRows"));
        rows->Open();
        return rows;
    };
    auto a = plain(*FA);
    auto b = plain(*FB);
    a->Edit();
    b->Edit();  // not locked: both edit at once
    a->SetFieldValue(QStringLiteral("Amount"), 2);
    a->Post();
    // b's buffer is stale; reopening shows the 2 that a posted.
    b->Cancel();
    b->Close();
    b->Open();
    EXPECT_EQ(b->FieldByName(QStringLiteral("Amount")).AsInteger(), 2);
    b->Delete();
    EXPECT_EQ(b->RowsAffected(), 1);
    // Neither connection ran a lock statement through edit, post or delete.
    EXPECT_EQ(FA->RecordLockStatements(), 0);
    EXPECT_EQ(FB->RecordLockStatements(), 0);
}

TEST_P(RecordLockOnBackend, RecordLocksMakeOffNeverLocks) {
    auto a = Row(*FA, QStringLiteral("k1"));
    auto b = Row(*FB, QStringLiteral("k1"));
    a->SetRecordLocksMake(false);
    EXPECT_FALSE(a->RecordLocksCheck());
    a->Edit();
    ASSERT_FALSE(Refusal(*b));  // a took no lock
    EXPECT_FALSE(a->IsLocked()) << "a does not look at locks";
    a->Cancel();
    a->Edit();  // nor does it respect b's
    a->Cancel();
    // This deletes k1, so the second half uses k2.
    a->Delete();
    EXPECT_EQ(a->RowsAffected(), 1);
    EXPECT_EQ(FA->RecordLockStatements(), 0);

    // Switched off while a lock is held, the lock is still given back.
    auto c = Row(*FA, QStringLiteral("k2"));
    auto d = Row(*FB, QStringLiteral("k2"));
    c->Edit();
    // c already holds k2 when the switch goes off, yet its Cancel still returns the lock, as d's
    // edit shows.
    c->SetRecordLocksCheck(false);
    EXPECT_FALSE(c->RecordLocksMake());
    c->Cancel();
    EXPECT_FALSE(Refusal(*d));
}

TEST_P(RecordLockOnBackend, IsLockedProbesWithoutLeavingALock) {
    auto a = Row(*FA, QStringLiteral("k1"));
    auto b = Row(*FB, QStringLiteral("k1"));
    // b holds k1 on the other connection, so a's probe answers true without a entering Edit.
    b->Edit();
    EXPECT_TRUE(a->IsLocked());
    EXPECT_EQ(a->State(), TQmDataSetState::Browse);
    b->Cancel();
    EXPECT_FALSE(a->IsLocked());
    EXPECT_EQ(a->State(), TQmDataSetState::Browse);
    // The probe left nothing behind: b gets the row.
    EXPECT_FALSE(Refusal(*b));
    b->Cancel();
    // An own row in Edit counts as locked, while a closed dataset reports false.
    a->Edit();
    EXPECT_TRUE(a->IsLocked()) << "a row in edit mode is locked by its own dataset";
    a->Cancel();
    a->Close();
    EXPECT_FALSE(a->IsLocked());

    // A row another program deleted is not "locked": the probe fails.
    auto gone = Row(*FA, QStringLiteral("k1"));
    FB->ExecSQL(QStringLiteral("DELETE FROM LockRows WHERE UNIQUEKEY = 'k1'"));
    // The probe re-reads the row, so a row deleted by the other connection gives a database error,
    // not false, and the dataset stays in Browse.
    EXPECT_THROW(gone->IsLocked(), EQmDatabaseError);
    EXPECT_EQ(gone->State(), TQmDataSetState::Browse);
}

// Only the holder's UniqueKey is cut to 22; the lock itself uses the whole key.
TEST_P(RecordLockOnBackend, ALongKeyIsCutTo22InTheHolderButLocksWhole) {
    auto a = Row(*FA, kLongKey);
    auto b = Row(*FB, kLongKey);
    a->Edit();
    const std::optional<EQmDBLockError> refused = Refusal(*b);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->UniqueKey(), kLongKey.left(22));
    // The lock name holds the whole key: a key sharing the first 22
    // characters is another row and free.
    auto twin = Row(*FB, kLongKeyTwin);
    EXPECT_FALSE(Refusal(*twin));
}

TEST_P(RecordLockOnBackend, LocksAreTakenOutsideTheConnectionsTransaction) {
    auto a = Row(*FA, QStringLiteral("k1"));
    auto b = Row(*FB, QStringLiteral("k1"));
    {
        // TQmTransaction lives only for this block; the comment at its end says it is rolled back
        // there.
        TQmTransaction transaction(*FA);
        a->Edit();
        const std::optional<EQmDBLockError> refused = Refusal(*b);
        ASSERT_TRUE(refused);
        // FB sees the holder's details while FA's transaction is still open, so the holder row is
        // written outside that transaction.
        EXPECT_EQ(refused->UserName(), QmProcessUserName().left(30)) << "the holder's row is visible at once";
    }  // rolled back; the lock stays with the edit
    // The rollback did not release the lock; only Cancel does.
    EXPECT_TRUE(Refusal(*b));
    a->Cancel();
    EXPECT_FALSE(Refusal(*b));
}

// PostgreSQL: a holder row whose session is gone is not taken for the
// holder's details, even while another session holds the advisory lock
// without having written its own row yet.
TEST_P(RecordLockOnBackend, AStaleHolderRowIsNeverShown) {
    // Only PostgreSQL keeps holder rows with a backend_pid.
    if (GetParam() != TQmBackend::PostgreSQL) GTEST_SKIP() << "PostgreSQL holder rows";
    const QString name = RecordLockName(QStringLiteral("UCR"), kTable, QStringLiteral("k1"));
    FA->RecordLocks();  // creates the holder table
    // A fake row under the upper-cased name with backend_pid 0, so no live session owns it.
    FA->ExecSQL(QStringLiteral("INSERT INTO public.qm_record_locks (lock_name, user_name, backend_pid) "
                               "VALUES (:Name, 'gone.user', 0)"),
                {{QStringLiteral("Name"), name.toUpper()}});
    // FA takes the advisory lock directly, with no holder row of its own, so b is refused while
    // the only matching row is stale.
    FA->ExecSQL(QStringLiteral("SELECT pg_advisory_lock(:LockKey)"), {{QStringLiteral("LockKey"), QmPgLockKey(name)}});
    auto b = Row(*FB, QStringLiteral("k1"));
    const std::optional<EQmDBLockError> refused = Refusal(*b);
    ASSERT_TRUE(refused);
    // With no live holder the message is just the first line, and no details are filled in.
    EXPECT_EQ(refused->Message().toStdString(), "The requested lock could not be granted.");
    EXPECT_TRUE(refused->UserName().isEmpty());
    EXPECT_TRUE(FB->RecordLocks().HeldLocks().empty())
        << "the administrator's list shows live holders only";
    // With the advisory lock released, the stale row alone must not block b.
    FA->ExecSQL(QStringLiteral("SELECT pg_advisory_unlock(:LockKey)"), {{QStringLiteral("LockKey"), QmPgLockKey(name)}});
    // Free again, the stale row does not block.
    EXPECT_FALSE(Refusal(*b));
}

// Reads the holder's first line ("LOCKED") of a helper process.
bool WaitForLine(QProcess& process, const QByteArray& line) {
    QByteArray seen;
    while (!seen.contains(line)) {
        if (!process.waitForReadyRead(30000)) return false;
        seen += process.readAllStandardOutput();
    }
    return true;
}

TEST_P(RecordLockOnBackend, AKilledHolderProcessFreesItsLock) {
    QProcess holder;
    // The helper's stderr goes to the test's own stderr, while its stdout stays readable for
    // WaitForLine.
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper gets the connection string, the table and the key, and locks that row in its own
    // session.
    holder.start(QStringLiteral(UCR_LOCK_HOLDER_BINARY),
                 {FPlace->ConnectionString(Ucr()), kTable, QStringLiteral("k1")});
    ASSERT_TRUE(WaitForLine(holder, "LOCKED")) << "the helper did not lock the row";

    auto a = Row(*FA, QStringLiteral("k1"));
    EXPECT_TRUE(a->IsLocked());
    const std::optional<EQmDBLockError> refused = Refusal(*a);
    ASSERT_TRUE(refused);
    // The program name is the helper's file name; the user is the same as the test's because both
    // run as the same user.
    EXPECT_EQ(refused->ProgramName().toStdString(), "ucr-test-lock-holder");
    EXPECT_EQ(refused->UserName(), QmProcessUserName().left(30));
    EXPECT_EQ(refused->UniqueKey().toStdString(), "k1");

    // On PostgreSQL the holder row's backend_pid gives the server session to watch after the kill.
    qint64 serverSession = 0;
    if (GetParam() == TQmBackend::PostgreSQL) {
        TQmMSQuery row;
        row.SetConnection(FA.get());
        row.SetSQL(QStringLiteral("SELECT backend_pid FROM public.qm_record_locks"));
        row.Open();
        ASSERT_FALSE(row.Eof());
        serverSession = row.Fields(0).AsLargeInt();
    }
    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitStatus(), QProcess::CrashExit);
    // The query reruns every 20 ms until the session is gone or 30 seconds pass; other back ends
    // do not wait here.
    if (GetParam() == TQmBackend::PostgreSQL) {
        // The server ends the dead client's session when it sees the closed socket.
        TQmMSQuery alive;
        alive.SetConnection(FA.get());
        alive.SetSQL(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :Pid"));
        alive.ParamByName(QStringLiteral("Pid")).Value = serverSession;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            alive.Close();
            alive.Open();
            if (alive.Fields(0).AsInteger() == 0 || waited.elapsed() > 30000) break;
            QThread::msleep(20);
        }
    }
    // Once the holder's session is gone, the probe finds the row free and a can edit it.
    EXPECT_FALSE(a->IsLocked());
    EXPECT_NO_THROW(a->Edit());
}

TEST_P(RecordLockOnBackend, AHolderProcessThatEndsNormallyReleases) {
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QStringLiteral(UCR_LOCK_HOLDER_BINARY),
                 {FPlace->ConnectionString(Ucr()), kTable, QStringLiteral("k1")});
    ASSERT_TRUE(WaitForLine(holder, "LOCKED"));
    auto a = Row(*FA, QStringLiteral("k1"));
    ASSERT_TRUE(Refusal(*a));
    // Closing the helper's input is what ends it; the test then expects exit code 0 and the lock
    // freed.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_NO_THROW(a->Edit());
    // And a second process is refused while this one holds the row.
    QProcess second;
    second.start(QStringLiteral(UCR_LOCK_HOLDER_BINARY),
                 {FPlace->ConnectionString(Ucr()), kTable, QStringLiteral("k1")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 2);
    EXPECT_TRUE(second.readAllStandardError().startsWith("The requested lock could not be granted."));
}

// One copy of every fixture test runs per back end in TestBackends, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, RecordLockOnBackend, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
