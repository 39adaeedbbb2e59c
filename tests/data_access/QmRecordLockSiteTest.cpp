// Record locks at a site: the life of a holder row (its lease, a holder
// that ended, a zombie holder, a holder on another computer), the renewal
// of a live holder's lease, and an SQLite installation shared by several
// operating-system accounts, with a lock store one of them may not write.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmRecordLock.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmSQLiteRecordLocks.h"
#include "support/TestBackends.h"

// Passed to posix_spawnp so that each helper process inherits this test's environment.
extern char** environ;

namespace {

// Used both in the lock names and in the holder helper's arguments, so the two must agree.
const QString kTable = QStringLiteral("LockRows");
// Differs from QmComputerName, so rows that carry it stand for a holder on another computer.
const QString kFarHost = QStringLiteral("far-away-workstation");

// Waits up to 30 s for Done; false when it never came.
bool Eventually(const std::function<bool()>& done) {
    // Done is checked before the clock, so a condition that is already true returns at once
    // without sleeping; otherwise it is polled every 20 ms.
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 30000) return false;
        QThread::msleep(20);
    }
    return true;
}

// Returns the state letter from /proc/<pid>/stat, or 0 when the file cannot be opened or is too
// short. It searches for the last ')' because the command name in parentheses may itself hold
// spaces or ')'. The state sits two characters later, past one space: in "123 (a b) Z 1", ')' is
// at index 8 and 'Z' is at index 10.
char ProcessState(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() ? 0 : text[close + 2];
}

// A child process that ended at once; a zombie until Reap.
class TEndedChild {
public:
    // The parent waits until the child shows as a zombie, so the child's start ticks can still be
    // read from /proc before it is reaped; Eventually's result is not checked here.
    TEndedChild() {
        FPid = fork();
        // _exit skips the exit handlers and the stdio flushing that the forked copy of this test
        // would otherwise run.
        if (FPid == 0) _exit(0);
        Eventually([this] { return ProcessState(FPid) == 'Z'; });
        FStartTicks = TQmSQLiteRecordLocks::ProcessStartTicks(FPid);
    }
    ~TEndedChild() { Reap(); }
    // Reap flips FPid's sign and waits only while FPid is positive, so the destructor's Reap after
    // an explicit one does not wait again.
    void Reap() {
        if (FPid > 0) waitpid(FPid, nullptr, 0);
        FPid = -FPid;
    }
    // Returns the absolute value, so the id stays usable after reaping, for a row that describes a
    // process that has ended.
    pid_t Pid() const { return FPid > 0 ? FPid : -FPid; }
    QString StartTicks() const { return FStartTicks; }

private:
    // Its sign tells whether the child still needs reaping.
    pid_t FPid = 0;
    QString FStartTicks;
};

// --- The life of a holder row ----------------------------------------------

enum class TRowHolder { Live, Ended, Zombie };

// One holder row; Held is the expected answer of both Holder and HeldLocks, and the opposite of
// what TryAcquire returns.
struct TLifeCase {
    const char* Name;
    bool FarHost;
    TRowHolder Process;
    std::optional<qint64> LeaseFromNowMs;  // none: a row of a release without leases
    // How far back TimeLocked is written; it is varied only in the cases without a lease.
    qint64 LockedSecondsAgo;
    bool Held;
};

// Holder rows written as another program (or another computer) would,
// judged by a store of this process.
class SQLiteLockLife : public ::testing::TestWithParam<TLifeCase> {
protected:
    // The store is built first, and then a separate "life-rows" connection opens the lock file at
    // the store's path. The test's INSERTs go through that connection, bypassing the store, and
    // they rely on the RecordLocks table being present by then.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        const QString dataSource = FDir.filePath(QStringLiteral("ucr.db"));
        // Creates an empty data source file; the temporary QFile closes it at the end of the
        // statement.
        QFile(dataSource).open(QIODevice::WriteOnly);
        FStore = std::make_unique<TQmSQLiteRecordLocks>(
            TQmConnectionString(QStringLiteral("Provider=SQLITE;Data Source=") + dataSource),
            QStringLiteral("life-store"), 5000, 60);
        QSqlDatabase rows =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("life-rows"));
        rows.setDatabaseName(TQmSQLiteRecordLocks::LockFilePath(dataSource));
        ASSERT_TRUE(rows.open());
    }
    // The store goes first; the connection is closed through a temporary handle, so no
    // QSqlDatabase copy is still alive when removeDatabase runs.
    void TearDown() override {
        FStore.reset();
        QSqlDatabase::database(QStringLiteral("life-rows"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("life-rows"));
    }

    // Binds Values positionally, in order. A failed ASSERT here returns only from Run, not from
    // the test.
    void Run(const QString& sql, const QVariantList& values) {
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("life-rows")));
        ASSERT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
        for (const QVariant& value : values) query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }

    QTemporaryDir FDir;
    std::unique_ptr<TQmSQLiteRecordLocks> FStore;
};

// Rows are written with this exact upper-case name, and every lookup in the test uses it too.
const QString kName = RecordLockName(QStringLiteral("UCR"), kTable, QStringLiteral("k1")).toUpper();

TEST_P(SQLiteLockLife, AHolderRowHoldsOnlyWhileItsHolderLivesAndItsLeaseRuns) {
    const TLifeCase& c = GetParam();
    // For the Ended and Zombie cases a forked child supplies the pid and start ticks. Ended reaps
    // that child before the row is written, so the pid no longer exists; Zombie leaves it
    // unreaped.
    std::optional<TEndedChild> child;
    qint64 pid = getpid();
    QString ticks = TQmSQLiteRecordLocks::ProcessStartTicks(getpid());
    if (c.Process != TRowHolder::Live) {
        child.emplace();
        pid = child->Pid();
        ticks = child->StartTicks();
        ASSERT_FALSE(ticks.isEmpty());
        if (c.Process == TRowHolder::Ended) child->Reap();
    }
    // Written in local time as "yyyy-MM-dd HH:mm:ss". LeaseExpires is in ms since the epoch: 60000
    // puts it one minute ahead, -1000 one second behind, and nullopt binds a NULL typed as
    // LongLong.
    const QDateTime locked = QDateTime::currentDateTime().addSecs(-c.LockedSecondsAgo);
    Run(QStringLiteral(
            "INSERT INTO RecordLocks (LockName, DatabaseName, TableName, UniqueKey, ComputerName, "
            "UserName, ProgramName, TimeLocked, HostName, ProcessId, ProcessStart, SessionId, "
            "LeaseExpires) VALUES (?, 'UCR', 'LockRows', 'k1', ?, 'other.clerk', 'ucr', ?, ?, ?, "
            "?, "
            "'other-session', ?)"),
        {kName, c.FarHost ? kFarHost : QmComputerName(),
         locked.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
         c.FarHost ? kFarHost : QmComputerName(), pid, ticks,
         c.LeaseFromNowMs ? QVariant(QDateTime::currentMSecsSinceEpoch() + *c.LeaseFromNowMs)
                          : QVariant(QMetaType(QMetaType::LongLong))});

    const std::optional<TQmLockHolder> holder = FStore->Holder(kName);
    EXPECT_EQ(holder.has_value(), c.Held);
    if (holder) {
        EXPECT_EQ(holder->UserName.toStdString(), "other.clerk");
    }
    const std::vector<TQmHeldLock> listed = FStore->HeldLocks();
    ASSERT_EQ(listed.size(), c.Held ? 1u : 0u);
    if (c.Held) {
        EXPECT_EQ(listed[0].LockName, kName);
        EXPECT_EQ(listed[0].Holder.ComputerName, c.FarHost ? kFarHost : QmComputerName());
        EXPECT_EQ(listed[0].HolderId.toStdString(), "other-session");
    }
    const TQmLockHolder mine = NewLockHolder(QStringLiteral("UCR"), kTable, QStringLiteral("k1"));
    // TryAcquire must succeed exactly when the row does not hold.
    EXPECT_EQ(FStore->TryAcquire(kName, mine), !c.Held);
    if (c.Held) {
        // Once the lease has run out without renewal, the lock is free.
        Run(QStringLiteral("UPDATE RecordLocks SET LeaseExpires = ?"),
            {QDateTime::currentMSecsSinceEpoch() - 1});
        EXPECT_TRUE(FStore->TryAcquire(kName, mine));
    }
    // Whichever path acquired the lock, exactly one row remains: ours, with its lease ending more
    // than 50 s ahead. The old row was therefore replaced, not added to.
    const std::vector<TQmHeldLock> after = FStore->HeldLocks();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].Holder.UserName, mine.UserName);
    EXPECT_GT(after[0].LeaseExpires, QDateTime::currentDateTime().addSecs(50));
}

// Rows from this host hold only with a live, non-zombie process and a running lease. Far-host rows
// follow their lease, or without one their lock time: locked now holds, locked 3600 s ago does
// not.
const TLifeCase kLifeCases[] = {
    {"far_host_lease_running", true, TRowHolder::Live, 60000, 0, true},
    {"far_host_lease_over", true, TRowHolder::Live, -1000, 0, false},
    {"far_host_without_lease_locked_long_ago", true, TRowHolder::Live, std::nullopt, 3600, false},
    {"far_host_without_lease_locked_now", true, TRowHolder::Live, std::nullopt, 0, true},
    {"this_host_live_process", false, TRowHolder::Live, 60000, 0, true},
    {"this_host_live_process_lease_over", false, TRowHolder::Live, -1000, 0, false},
    {"this_host_ended_process", false, TRowHolder::Ended, 60000, 0, false},
    {"this_host_zombie_process", false, TRowHolder::Zombie, 60000, 0, false},
};

// The case names become test-name suffixes, so each must be a unique identifier.
INSTANTIATE_TEST_SUITE_P(Cases, SQLiteLockLife, ::testing::ValuesIn(kLifeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- Holder processes ----------------------------------------------------------

// A lock-holder helper process started without anyone reaping it, so that
// once killed it stays a zombie until Reap.
class THolderProcess {
public:
    // Runs the helper with Arguments, as the account Run (empty: this one).
    explicit THolderProcess(const QStringList& arguments, const QStringList& runAs = {}) {
        // Pipes for the helper's stdin, stdout and stderr. In the child, each end is dup2'd onto
        // 0, 1 or 2, and all six originals are then closed. Without that close the child would
        // keep in[1] open, and closing FIn in Finish would never bring the helper end-of-file.
        int in[2];
        int out[2];
        int err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        // The runAs prefix (for example setpriv ...) comes first, then the helper binary, then
        // Arguments. The argv pointers are taken only after texts has stopped growing, so no
        // reallocation can leave them dangling.
        std::vector<std::string> texts;
        for (const QString& a : runAs) texts.push_back(a.toStdString());
        texts.push_back(UCR_LOCK_HOLDER_BINARY);
        for (const QString& a : arguments) texts.push_back(a.toStdString());
        std::vector<char*> argv;
        for (std::string& t : texts) argv.push_back(t.data());
        argv.push_back(nullptr);
        // posix_spawnp searches PATH for argv[0], so a prefix such as setpriv is found by name.
        posix_spawnp(&FPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes the child's ends, keeping only stdin's write end and the read ends of
        // stdout and stderr.
        close(in[0]);
        close(out[1]);
        close(err[1]);
        FIn = in[1];
        FOut = out[0];
        FErr = err[0];
    }
    // Kills and reaps the helper only when Finish has not already waited for it.
    ~THolderProcess() {
        if (FIn >= 0) close(FIn);
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        close(FOut);
        close(FErr);
    }
    // Whether the helper says it holds the lock.
    bool Locked() {
        // Reads until "LOCKED" appears or stdout reaches end-of-file, blocking while the helper
        // stays silent. Chunks are accumulated, so a marker split across two reads is still found;
        // a helper that exits without printing it gives false.
        QByteArray seen;
        char buffer[64];
        ssize_t n = 0;
        while (!seen.contains("LOCKED") && (n = read(FOut, buffer, sizeof buffer)) > 0)
            seen.append(buffer, n);
        return seen.contains("LOCKED");
    }
    // Ends the helper's input and waits for it; its exit status and error output.
    std::pair<int, QString> Finish() {
        // Closing stdin tells the helper to end. Stderr is drained to end-of-file before waitpid,
        // so a helper blocked on a full stderr pipe cannot stall the wait. The status is -1 when a
        // signal ended the helper, and FPid becomes -1 so the destructor does not kill.
        close(FIn);
        FIn = -1;
        QByteArray errors;
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(FErr, buffer, sizeof buffer)) > 0) errors.append(buffer, n);
        int status = 0;
        waitpid(FPid, &status, 0);
        FPid = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromLocal8Bit(errors)};
    }
    pid_t Pid() const { return FPid; }

private:
    pid_t FPid = -1;
    int FIn = -1;
    int FOut = -1;
    int FErr = -1;
};

class LockHolderOnBackend : public ::testing::TestWithParam<TQmBackend> {
protected:
    // The DDL goes through the dialect's translation; the INSERT is plain SQL that every backend
    // accepts.
    void SetUp() override {
        FPlace = std::make_unique<TTestDatabase>(GetParam());
        FPlace->CreateSchemas({QStringLiteral("ucr")});
        FDb = FPlace->Connect(Ucr());
        FDb->ExecSQL(FDb->Dialect().TranslateDdl(
            QStringLiteral("CREATE TABLE LockRows (UNIQUEKEY varchar(30) NOT NULL PRIMARY KEY, "
                           "Name varchar(20))")));
        FDb->ExecSQL(QStringLiteral("INSERT INTO LockRows (UNIQUEKEY, Name) VALUES ('k1', 'one')"));
    }
    // The result is dereferenced unchecked, so a logical database named UCR must be registered.
    static const TQmLogicalDatabase& Ucr() { return *FindLogicalDatabase(QStringLiteral("UCR")); }
    // Connection string, table and key; a test may append further helper arguments.
    QStringList HolderArguments() const {
        return {FPlace->ConnectionString(Ucr()), kTable, QStringLiteral("k1")};
    }

    // Opens row k1 over the test's own connection, separate from the helper's, to ask IsLocked and
    // to Edit.
    std::unique_ptr<TQmMSQuery> Row() {
        auto row = std::make_unique<TQmMSQuery>();
        row->SetConnection(FDb.get());
        row->SetSQL(QStringLiteral("SELECT * FROM LockRows WHERE UNIQUEKEY = 'k1'"));
        row->Open();
        return row;
    }

    std::unique_ptr<TTestDatabase> FPlace;
    std::unique_ptr<TQmSQLDatabase> FDb;
};

// A holder that died but was not reaped by its parent yet holds nothing.
TEST_P(LockHolderOnBackend, AZombieHolderProcessHoldsNothing) {
    THolderProcess holder(HolderArguments());
    ASSERT_TRUE(holder.Locked());
    auto row = Row();
    ASSERT_TRUE(row->IsLocked());
    // No one reaps the helper, so after SIGKILL it stays a zombie; the lock must vanish while it
    // is still one.
    kill(holder.Pid(), SIGKILL);
    ASSERT_TRUE(Eventually([&] { return ProcessState(holder.Pid()) == 'Z'; }));
    // PostgreSQL ends the session once it sees the closed socket.
    EXPECT_TRUE(Eventually([&] { return !row->IsLocked(); })) << "the zombie still holds the row";
    EXPECT_NO_THROW(row->Edit());
}

// SQLite: an idle holder renews its lease by itself; each renewal moves
// the lease's end on.
TEST_P(LockHolderOnBackend, ALiveHolderRenewsItsLease) {
    if (GetParam() != TQmBackend::SQLite)
        GTEST_SKIP() << "a PostgreSQL lock lasts as long as its session";
    // The extra "2" goes to the helper; the first lease seen is expected to end at most 2 s ahead.
    THolderProcess holder(HolderArguments() << QStringLiteral("2"));
    ASSERT_TRUE(holder.Locked());
    // A second store on the same lock file that only observes the helper's row.
    TQmSQLiteRecordLocks store(TQmConnectionString(FPlace->ConnectionString(Ucr())),
                               QStringLiteral("renewal-probe"), 5000);
    // An invalid QDateTime stands for no listed lock, so the first Eventually waits for the row to
    // appear.
    const auto leaseEnd = [&store] {
        const std::vector<TQmHeldLock> held = store.HeldLocks();
        return held.empty() ? QDateTime() : held.front().LeaseExpires;
    };
    ASSERT_TRUE(Eventually([&] { return leaseEnd().isValid(); }));
    const QDateTime first = leaseEnd();
    EXPECT_LE(first, QDateTime::currentDateTime().addSecs(2));
    // Each of the two renewals must push the end past its previous value, with each wait bounded
    // at 30 s.
    for (int renewal = 0; renewal < 2; ++renewal) {
        const QDateTime before = leaseEnd();
        ASSERT_TRUE(Eventually([&] { return leaseEnd() > before; })) << "renewal " << renewal;
    }
    EXPECT_GT(leaseEnd(), first);
    // After stdin closes, the helper exits with 0 and leaves no lock row behind.
    EXPECT_EQ(holder.Finish().first, 0);
    EXPECT_TRUE(store.HeldLocks().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, LockHolderOnBackend, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

// --- Several accounts on one SQLite installation -----------------------------------

const char* const kSiteGroup = "ucrlocksite";
// Two clerk accounts: one holds the lock while the other is refused or tried.
const char* const kClerks[] = {"ucrlockclerk1", "ucrlockclerk2"};

// Creates the group and the clerk accounts (group "users" first, the site
// group besides) when missing; false when that fails.
bool EnsureSiteAccounts() {
    // The group is created only when missing; a non-zero groupadd exit gives false.
    if (!getgrnam(kSiteGroup) &&
        QProcess::execute(QStringLiteral("groupadd"), {QString::fromLatin1(kSiteGroup)}) != 0)
        return false;
    for (const char* clerk : kClerks) {
        if (getpwnam(clerk)) continue;
        // -M skips a home folder, -N skips a group named after the user, and -G adds the site
        // group as a supplementary group.
        if (QProcess::execute(QStringLiteral("useradd"),
                              {QStringLiteral("-M"), QStringLiteral("-N"), QStringLiteral("-G"),
                               QString::fromLatin1(kSiteGroup), QStringLiteral("-s"),
                               QStringLiteral("/usr/sbin/nologin"), QString::fromLatin1(clerk)}) !=
            0)
            return false;
    }
    return true;
}

// The command prefix that runs a program as Clerk with its groups.
QStringList AsClerk(const char* clerk) {
    // setpriv sets the real and effective uid and gid, and --init-groups loads the supplementary
    // groups, including the site group. pw is unchecked, so EnsureSiteAccounts must have run
    // first.
    const passwd* pw = getpwnam(clerk);
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(pw->pw_uid),
            QStringLiteral("--regid=%1").arg(pw->pw_gid), QStringLiteral("--init-groups")};
}

// An installation folder that the site group may write, as an
// administrator lays it out for several accounts: the folder and the
// database file group-writable, in the site group.
class SharedSQLiteInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        // chown, useradd and setpriv all need root.
        if (geteuid() != 0) GTEST_SKIP() << "needs root to act as other accounts";
        ASSERT_TRUE(EnsureSiteAccounts());
        FPlace = std::make_unique<TTestDatabase>(TQmBackend::SQLite);
        {
            // The connection object is destroyed at the end of this block, before ownership and
            // modes change.
            auto db = FPlace->Connect(Ucr());
            db->ExecSQL(QStringLiteral(
                "CREATE TABLE LockRows (UNIQUEKEY varchar(30) NOT NULL PRIMARY KEY, Name "
                "varchar(20))"));
            db->ExecSQL(
                QStringLiteral("INSERT INTO LockRows (UNIQUEKEY, Name) VALUES ('k1', 'one')"));
        }
        // Root owns the folder and the database file, with the site group as their group. Mode
        // 0770 lets members create the lock file and journal in the folder, 0660 lets them write
        // the database, and everyone else gets nothing.
        const gid_t site = getgrnam(kSiteGroup)->gr_gid;
        for (const QString& path : {FPlace->Folder(), DataSource()}) {
            ASSERT_EQ(chown(QFile::encodeName(path).constData(), 0, site), 0);
        }
        ASSERT_EQ(chmod(QFile::encodeName(FPlace->Folder()).constData(), 0770), 0);
        ASSERT_EQ(chmod(QFile::encodeName(DataSource()).constData(), 0660), 0);
    }
    static const TQmLogicalDatabase& Ucr() { return *FindLogicalDatabase(QStringLiteral("UCR")); }
    QString DataSource() const { return QDir(FPlace->Folder()).filePath(Ucr().FileName); }
    // The lock store's path, derived from the data source.
    QString LockFile() const { return TQmSQLiteRecordLocks::LockFilePath(DataSource()); }
    QStringList HolderArguments() const {
        return {FPlace->ConnectionString(Ucr()), kTable, QStringLiteral("k1")};
    }

    std::unique_ptr<TTestDatabase> FPlace;
};

TEST_F(SharedSQLiteInstallation, ASecondAccountLocksAfterTheFirstCreatedTheLockStore) {
    // The first clerk creates the lock store; both it and its -journal must be in the site group
    // and group-writable.
    THolderProcess first(HolderArguments(), AsClerk(kClerks[0]));
    ASSERT_TRUE(first.Locked()) << first.Finish().second.toStdString();
    const gid_t site = getgrnam(kSiteGroup)->gr_gid;
    for (const QString& path : {LockFile(), LockFile() + QStringLiteral("-journal")}) {
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        EXPECT_EQ(st.st_gid, site) << path.toStdString();
        // 0060 masks the group's read and write bits: 0660 gives 0060 and passes, 0640 gives 0040
        // and fails.
        EXPECT_EQ(st.st_mode & 0060, 0060u) << path.toStdString();
    }
    {
        // Refused by the first account's lock, with its holder's details.
        THolderProcess second(HolderArguments(), AsClerk(kClerks[1]));
        // Finish closes stdin at once; a refusal exits with 2 and names the first clerk as holder.
        const auto [exit, errors] = second.Finish();
        EXPECT_EQ(exit, 2);
        EXPECT_TRUE(errors.contains(QStringLiteral("User Name: %1").arg(QLatin1String(kClerks[0]))))
            << errors.toStdString();
    }
    // Once the first clerk has ended with 0, the second one's lock succeeds.
    EXPECT_EQ(first.Finish().first, 0);
    THolderProcess second(HolderArguments(), AsClerk(kClerks[1]));
    ASSERT_TRUE(second.Locked()) << second.Finish().second.toStdString();
    EXPECT_EQ(second.Finish().first, 0);
}

// Each case breaks a permission, and then a second clerk's helper must fail with exit 2. Its error
// must name the file or folder and the clerk, and must not use the "could not be granted" wording.
TEST_F(SharedSQLiteInstallation, APermissionProblemNamesTheFileOrFolder) {
    struct TCase {
        const char* Name;
        std::function<void()> Break;
        QString Named;
    };
    const QByteArray folder = QFile::encodeName(FPlace->Folder());
    const TCase cases[] = {
        {"lock file not writable by the group",
         [&] {
             // A failed ASSERT in this lambda returns only from the lambda.
             THolderProcess creator(HolderArguments(), AsClerk(kClerks[0]));
             ASSERT_TRUE(creator.Locked());
             creator.Finish();
             // 0640 leaves the group read-only on the lock file that the first clerk created.
             ASSERT_EQ(chmod(QFile::encodeName(LockFile()).constData(), 0640), 0);
         },
         QStringLiteral("write access to %1.").arg(LockFile())},
        {"folder not writable by the group, no lock file yet",
         [&] { ASSERT_EQ(chmod(folder.constData(), 0750), 0); },
         QStringLiteral("write access to the folder %1.").arg(FPlace->Folder())},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with no lock file or journal, and the folder back at 0770, because the
        // second case leaves it at 0750.
        for (const QString& path : {LockFile(), LockFile() + QStringLiteral("-journal")})
            QFile::remove(path);
        ASSERT_EQ(chmod(folder.constData(), 0770), 0);
        c.Break();
        THolderProcess clerk(HolderArguments(), AsClerk(kClerks[1]));
        const auto [exit, errors] = clerk.Finish();
        EXPECT_EQ(exit, 2);
        EXPECT_TRUE(errors.contains(c.Named)) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(kClerks[1]))) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("could not be granted")))
            << errors.toStdString();
    }
}

}  // namespace
