// The batch tool ucr-batch, run as a separate process on a schema-only
// installation: usage errors, sign-in and access, the offense run, and
// listing and deleting stored reports.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DemoInstaller.h"
#include "DemoRecordGenerator.h"
#include "access/QmPasswordHash.h"
#include "data_access/QmDateText.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmRecordLock.h"
#include "data_access/QmSQLDatabase.h"
#include "export/StagedFileSet.h"
#include "reports/PdfText.h"
#include "support/SpecialFiles.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"
#include "support/TestMounts.h"

// The process environment, declared for the posix_spawn calls. RunOnTerminal passes it to the
// child unchanged. The password-prompt test builds a copy without UCR_PASSWORD from it.
extern char** environ;

namespace {

// Program ids of the logical databases that FSite->Exec and FSite->Value address: UCR holds the
// stored reports and their line tables, EmpMast the USERS and EMPMAST tables, and UserAccess the
// ACCESSv4 level rows.
const QString kUcr = QStringLiteral("UCR");
const QString kEmpMast = QStringLiteral("EmpMast");
const QString kUserAccess = QStringLiteral("UserAccess");
// The period of the offense rows the tests write, and one without any.
const QString kRecordsFrom = QStringLiteral("2025-01-01");
const QString kRecordsTo = QStringLiteral("2025-12-31");
// The empty period lies after kRecordsTo, so none of the rows WriteOffenses or the arrest
// generator write fall into it. Runs on it are expected to store nothing and end with exit 3 (the
// validation listing is the exception and still stores its messages).
const QString kEmptyFrom = QStringLiteral("2030-01-01");
const QString kEmptyTo = QStringLiteral("2030-01-31");

// One finished tool run. Exit stays -1 when no normal exit status was obtained: the child was
// ended by a signal, or RunOnTerminal could not open a terminal. Out and Err are decoded with the
// local 8-bit codec. In RunOnTerminal both streams land in Out and Err stays empty.
struct TBatchRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

// Lets a whole run be streamed into a gtest failure message, so every failing EXPECT shows the
// exit status, standard output and standard error together.
std::ostream& operator<<(std::ostream& out, const TBatchRun& run) {
    return out << "exit " << run.Exit << "\nstdout: " << run.Out.toStdString()
               << "\nstderr: " << run.Err.toStdString();
}

// The silent user of the installation signs in by the account the child
// process really runs as.
class BatchTool : public ::testing::TestWithParam<TQmBackend> {
protected:
    // Each test gets a new installation of the parameter's backend. The USERS update ties
    // RECORDS.ADMIN to the operating-system account the tests run as, so a child started by Run
    // signs in without a password. It must be done before any Run.
    void SetUp() override {
        FSite = std::make_unique<TTestInstallation>(GetParam());
        FConfig.Loaded();
        FSite->Exec(kEmpMast,
                    QStringLiteral("UPDATE USERS SET WindowsUserName = :Account WHERE UserName = 'RECORDS.ADMIN'"),
                    {{QStringLiteral("Account"), TDemoInstaller::CurrentOperatingSystemUser()}});
    }

    // Runs ucr-batch on the installation with Arguments; Environment adds
    // to the test's own (without UCR_PASSWORD). Standard input is empty.
    TBatchRun Run(const QStringList& arguments, const QVariantMap& environment = {}) const {
        // The process is owned here only until Finish returns. Finish waits with no time limit, so
        // a tool that hangs also hangs the test.
        const std::unique_ptr<QProcess> process = Start(arguments, environment);
        return Finish(*process);
    }

    // Starts ucr-batch as Run does, without waiting for it.
    std::unique_ptr<QProcess> Start(const QStringList& arguments, const QVariantMap& environment = {}) const {
        // The child inherits the test's environment except UCR_PASSWORD, so a password set in the
        // developer's shell cannot let the dialog-login cases pass. Entries of Environment are
        // then inserted over it, converted with QVariant::toString.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("UCR_PASSWORD"));
        for (auto it = environment.begin(); it != environment.end(); ++it) env.insert(it.key(), it.value().toString());
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        // --config and the installation's ini file always come before the caller's arguments.
        // UCR_BATCH_BINARY is a string macro naming the tool's executable.
        process->start(QStringLiteral(UCR_BATCH_BINARY),
                       QStringList{QStringLiteral("--config"), FSite->IniFile()} + arguments);
        // Closing the write channel gives the child end of input at once, so a prompt that reads
        // standard input sees end of file instead of waiting forever.
        process->closeWriteChannel();
        return process;
    }

    // Runs ucr-batch as Run does with a terminal on its standard streams,
    // types Answer and a line end once it asks "[y/N]"; Out holds
    // everything the terminal showed.
    TBatchRun RunOnTerminal(const QStringList& arguments, const char* answer) const {
        int master = -1;
        int slave = -1;
        // If no pseudo-terminal can be opened, the run is returned with its defaults: Exit -1 and
        // empty output.
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The slave side becomes the child's standard input, output and error, so the tool sees a
        // terminal on all three. Both original descriptors are closed in the child, so only 0, 1
        // and 2 refer to the terminal there.
        for (int fd : {0, 1, 2}) posix_spawn_file_actions_adddup2(&actions, slave, fd);
        posix_spawn_file_actions_addclose(&actions, master);
        posix_spawn_file_actions_addclose(&actions, slave);
        // texts owns the argument strings and argv points into them. texts must therefore stay
        // alive and unchanged until posix_spawn has returned.
        std::vector<std::string> texts = {UCR_BATCH_BINARY, "--config",
                                          FSite->IniFile().toStdString()};
        for (const QString& a : arguments) texts.push_back(a.toStdString());
        std::vector<char*> argv;
        for (std::string& t : texts) argv.push_back(t.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const bool started =
            posix_spawn(&pid, UCR_BATCH_BINARY, &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops its own slave descriptor. Afterwards the only holders of the slave are
        // the child's standard streams, so reading the master fails once the tool has ended, and
        // the loop below stops.
        close(slave);
        TBatchRun run;
        std::string seen;
        bool answered = false;
        char buffer[256];
        ssize_t n = 0;
        // The terminal reports EIO once the tool has ended.
        while (started && (n = read(master, buffer, sizeof buffer)) > 0) {
            seen.append(buffer, static_cast<size_t>(n));
            // seen keeps everything read so far, so a prompt split over two reads still matches.
            // The answer is typed only once. If the write is short, answered stays false and the
            // whole line is sent again after the next read.
            if (!answered && seen.find("[y/N]") != std::string::npos) {
                const std::string line = std::string(answer) + "\n";
                answered =
                    write(master, line.data(), line.size()) == static_cast<ssize_t>(line.size());
            }
        }
        int status = 0;
        // Reaps the child. When spawning failed, status stays 0.
        if (started) waitpid(pid, &status, 0);
        close(master);
        // A child ended by a signal gives -1, as in Finish.
        run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Out holds everything the terminal showed: the prompt, the echoed answer and the tool's
        // messages from both streams.
        run.Out = QString::fromLocal8Bit(seen.c_str());
        return run;
    }

    // Waits without a time limit, then reads both channels that QProcess has buffered. A crash or
    // signal gives Exit -1 instead of QProcess's exit code.
    static TBatchRun Finish(QProcess& process) {
        process.waitForFinished(-1);
        TBatchRun run;
        run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.Err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    // Reads one value from the UCR database and converts it with QVariant::toInt, so a NULL result
    // counts as 0.
    int Count(const QString& sql, const QVariantList& values = {}) const {
        return FSite->Value(kUcr, sql, values).toInt();
    }
    // Counts every stored report, of any type, so tests can prove that a refused run stored or
    // deleted nothing.
    int ReportCount() const { return Count(QStringLiteral("SELECT COUNT(*) FROM UCR")); }

    // A stored report with one offense line and one message.
    void InsertReport(const QString& reportNo, const QString& type, const QString& agency,
                      const QDate& from, const QDate& to) const {
        // ReportTime is parsed from the number itself as yyyyMMddHHmmss. For example,
        // "20250102080000" gives 2025-01-02 08:00:00; a number in any other form gives an invalid
        // time. DateFrom and DateTo are stored as the start of their day.
        FSite->Exec(kUcr,
                    QStringLiteral("INSERT INTO UCR (UNIQUEKEY, UcrReportNo, ReportType, ReportTime, Agency, "
                                   "DateFrom, DateTo) VALUES (:K, :R, :Type, :T, :A, :F, :D)"),
                    {{QStringLiteral("K"), NewUniqueKey()},
                     {QStringLiteral("R"), reportNo},
                     {QStringLiteral("Type"), type},
                     {QStringLiteral("T"), QDateTime::fromString(reportNo, QStringLiteral("yyyyMMddHHmmss"))},
                     {QStringLiteral("A"), agency},
                     {QStringLiteral("F"), from.startOfDay()},
                     {QStringLiteral("D"), to.startOfDay()}});
        // One key map serves both child rows, so UCROff and UCRError each get a row under the same
        // UNIQUEKEY and report number. The 'X: y' message is what the print test later finds in
        // the PDF.
        const QVariantMap line = {{QStringLiteral("K"), NewUniqueKey()}, {QStringLiteral("R"), reportNo}};
        FSite->Exec(kUcr, QStringLiteral("INSERT INTO UCROff (UNIQUEKEY, UcrReportNo, Offense_Type) VALUES (:K, :R, 110)"),
                    line);
        FSite->Exec(kUcr, QStringLiteral("INSERT INTO UCRError (UNIQUEKEY, UcrReportNo, Error) VALUES (:K, :R, 'X: y')"),
                    line);
    }

    // Sums the report's rows over UCR, UCROff and UCRError. A report made by InsertReport gives 3,
    // and a fully deleted one gives 0.
    int RowsOfReport(const QString& reportNo) const {
        int rows = 0;
        for (const char* table : {"UCR", "UCROff", "UCRError"})
            rows += Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UcrReportNo = :R").arg(QLatin1String(table)),
                          {reportNo});
        return rows;
    }

    // Synthetic offenses reported in 2025 in the offense database.
    void WriteOffenses() const {
        // The generator writes through its own TQmConfigInfo and a database object bound to
        // program OFFENSE. Sixty offenses are dated inside kRecordsFrom..kRecordsTo, so runs on
        // that period have data and runs on the empty period have none.
        TDemoRecordOptions options;
        options.Offenses = 60;
        options.From = QDate(2025, 1, 1);
        options.To = QDate(2025, 12, 31);
        TQmConfigInfo config;
        config.Loaded();
        TQmSQLDatabase offense;
        offense.SetQmConfigInfo(&config);
        offense.SetProgramName(QStringLiteral("OFFENSE"));
        TDemoRecordGenerator(options).WriteOffenses(offense);
    }

    // Sets the level of employee PerNo on a UCR section; empty removes it.
    void SetLevel(const QString& perNo, const QString& section, const QString& level) const {
        // The delete runs first, so this helper leaves at most one row per employee and section.
        // An empty level leaves none, which the tests expect to mean no access at all (exit 2).
        FSite->Exec(kUserAccess, QStringLiteral("DELETE FROM ACCESSv4 WHERE PERNO = :P AND SECTION = :S"),
                    {{QStringLiteral("P"), perNo}, {QStringLiteral("S"), section}});
        if (level.isEmpty()) return;
        FSite->Exec(kUserAccess,
                    QStringLiteral("INSERT INTO ACCESSv4 (UNIQUEKEY, SUITE, MODULE, SECTION, \"level\", PERNO) "
                                   "VALUES (:K, 'RMS', 'UCR', :S, :L, :P)"),
                    {{QStringLiteral("K"), NewUniqueKey()},
                     {QStringLiteral("S"), section},
                     {QStringLiteral("L"), level},
                     {QStringLiteral("P"), perNo}});
    }
    // The UCR_AARUN section gates the commands, as AccessLevelsGateTheCommands and the dialog
    // login show; employee 2002 with level LA may only list.
    void SetRunsLevel(const QString& perNo, const QString& level) const {
        SetLevel(perNo, QStringLiteral("UCR_AARUN"), level);
    }

    // The folder of the installation's SQLite files.
    QString DataDir() const {
        // The data folder is the sibling Quelmark.Data of the folder that holds the ini file, and
        // cleanPath removes the "..". For example, /t/site/cfg/ucr.ini gives
        // /t/site/Quelmark.Data.
        return QDir::cleanPath(QFileInfo(FSite->IniFile()).absolutePath() +
                               QStringLiteral("/../Quelmark.Data"));
    }

    // Makes every statement of the installation wait Seconds for a held database.
    void SetLockWait(int seconds) const {
        // Only processes started afterwards read the new value. The ASSERTs return from this void
        // helper on failure, leaving the ini file as it was.
        QFile ini(FSite->IniFile());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(ini.readAll());
        ini.close();
        // Every existing LockWait line is removed before one is inserted under the [DataProvider]
        // header, so calling this with 1 and then 600 leaves exactly one line. Both patterns
        // expect "\n" line ends; without the header nothing is inserted.
        text.remove(QRegularExpression(QStringLiteral("LockWait=\\d*\n")));
        text.replace(QStringLiteral("[DataProvider]\n"),
                     QStringLiteral("[DataProvider]\nLockWait=%1\n").arg(seconds));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text.toUtf8());
    }

    // A database held as another program would hold it: the SQLite file
    // exclusively, or a table in a transaction on PostgreSQL.
    struct THeldDatabase {
        std::unique_ptr<TQmSQLDatabase> Server;  // PostgreSQL
        QString FileConnection;                  // SQLite: the Qt connection that holds the file
        // Closing the SQLite connection ends its EXCLUSIVE transaction and frees the file. The
        // handle that database() returns is a temporary gone before removeDatabase, so no copy of
        // the connection is still in use when it is removed.
        ~THeldDatabase() {
            if (FileConnection.isEmpty()) return;
            QSqlDatabase::database(FileConnection, false).close();
            QSqlDatabase::removeDatabase(FileConnection);
        }
    };

    // Holds the logical database ProgramId (on PostgreSQL its table Table).
    std::unique_ptr<THeldDatabase> Hold(const QString& programId, const QString& table) const {
        // QMADMIN uses the installation's main connection string; every other program id is
        // resolved through the configuration's connect strings.
        const QString cs = programId == u"QMADMIN" ? FConfig.ConnectionString()
                                                   : FConfig.GetConnectString(programId);
        auto held = std::make_unique<THeldDatabase>();
        if (GetParam() == TQmBackend::SQLite) {
            // The connection name includes the program id, so holders of different databases can
            // exist at once under distinct Qt connection names.
            held->FileConnection = QStringLiteral("holder-") + programId;
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), held->FileConnection);
            // The SQLite file is taken from the connection string's Data Source entry.
            db.setDatabaseName(TQmConnectionString(cs).Value(QStringLiteral("Data Source")));
            // BEGIN EXCLUSIVE takes the file's lock at once and keeps it until the destructor
            // closes the connection. EXPECT is used instead of ASSERT because the function returns
            // a value.
            EXPECT_TRUE(db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")))
                << programId.toStdString();
            return held;
        }
        held->Server = std::make_unique<TQmSQLDatabase>();
        held->Server->SetConnectString(cs);
        // On PostgreSQL the open transaction keeps the ACCESS EXCLUSIVE lock until the session
        // ends it. That lock blocks even plain reads of the table from other sessions.
        held->Server->StartTransaction();
        held->Server->ExecSQL(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
        return held;
    }

    // Whether the process Pid waits for the database that Holder holds: on
    // SQLite it has opened the installation's files, on PostgreSQL a
    // session waits for a lock.
    bool WaitsForTheDatabase(const THeldDatabase& holder, qint64 pid) const {
        // Counts every lock request not granted, through the holder's own session. Any waiting
        // session on the server counts, not only the tool's.
        if (GetParam() == TQmBackend::PostgreSQL)
            return LookupSingleValue(
                       *holder.Server,
                       QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted"))
                       .toInt() > 0;
        // On SQLite this uses the Linux /proc view of the child's open descriptors. The child
        // counts as waiting once any descriptor points into the data folder. QDir::System lists
        // entries whose targets are not plain files too.
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget().startsWith(DataDir())) return true;
        return false;
    }

    std::unique_ptr<TTestInstallation> FSite;
    // mutable lets the const helpers such as Hold call TQmConfigInfo methods. It is loaded once in
    // SetUp.
    mutable TQmConfigInfo FConfig;
};

// --help is no error: usage goes to standard output with exit 0, and each command's synopsis and
// the exit-status section must appear in it.
TEST_P(BatchTool, HelpPrintsUsage) {
    const TBatchRun run = Run({QStringLiteral("--help")});
    EXPECT_EQ(run.Exit, 0) << run;
    EXPECT_TRUE(run.Out.startsWith(QStringLiteral("Usage: ucr-batch"))) << run;
    for (const char* text : {"offense (--from YYYY-MM-DD --to YYYY-MM-DD | --period PERIOD)", "list", "delete --report NO",
                             "locks [--release KEY [--yes]]", "Exit status"})
        EXPECT_TRUE(run.Out.contains(QLatin1String(text))) << text << "\n" << run;
}

TEST_P(BatchTool, WrongUsageExits1WithUsageAndStoresNothing) {
    // A report stored before the runs. ReportCount() still being 1 at the end shows that no
    // refused run stored or deleted a report.
    InsertReport(QStringLiteral("20250101000000"), QStringLiteral("Offense Submission Report"),
                 QStringLiteral("GPD"), QDate(2024, 7, 1), QDate(2024, 12, 31));
    struct TCase {
        const char* Name;
        QStringList Arguments;
        const char* Message;
    };
    // Prefixes the offense command to the given options.
    const auto offense = [](const QStringList& more) {
        return QStringList{QStringLiteral("offense")} + more;
    };
    // Every case must end with exit 1, its message and the usage on standard error, and nothing on
    // standard output. The date cases accept only four-digit years from 0001, two-digit months and
    // real calendar days, given as YYYY-MM-DD (or as the locale's short dates shown last).
    const TCase cases[] = {
        {"no command", {}, "Give a command."},
        {"unknown command", {QStringLiteral("purge")}, "Unknown command \"purge\"."},
        {"extra argument", {QStringLiteral("list"), QStringLiteral("now")}, "Unexpected argument \"now\"."},
        {"unknown option", {QStringLiteral("list"), QStringLiteral("--all")}, "Unknown option 'all'."},
        {"option of another command",
         {QStringLiteral("list"), QStringLiteral("--report"), QStringLiteral("20250101000000")},
         "The option --report does not belong to the command list."},
        {"option without value", offense({QStringLiteral("--to")}), "Missing value after '--to'."},
        {"missing from", offense({QStringLiteral("--to"), kRecordsTo}), "Give --from YYYY-MM-DD."},
        {"missing to", offense({QStringLiteral("--from"), kRecordsFrom}), "Give --to YYYY-MM-DD."},
        {"not a date",
         offense({QStringLiteral("--from"), QStringLiteral("01/01/2025"), QStringLiteral("--to"), kRecordsTo}),
         "--from \"01/01/2025\" is no date; write it as YYYY-MM-DD."},
        {"impossible date",
         offense({QStringLiteral("--from"), kRecordsFrom, QStringLiteral("--to"), QStringLiteral("2025-02-30")}),
         "--to \"2025-02-30\" is no date"},
        {"negative year",
         offense({QStringLiteral("--from"), QStringLiteral("-2025-01-01"), QStringLiteral("--to"), kRecordsTo}),
         "--from \"-2025-01-01\" is no date"},
        {"signed year",
         offense({QStringLiteral("--from"), QStringLiteral("+2025-01-01"), QStringLiteral("--to"), kRecordsTo}),
         "--from \"+2025-01-01\" is no date"},
        {"five-digit year",
         offense({QStringLiteral("--from"), kRecordsFrom, QStringLiteral("--to"), QStringLiteral("12025-01-01")}),
         "--to \"12025-01-01\" is no date"},
        {"year zero",
         offense({QStringLiteral("--from"), QStringLiteral("0000-01-01"), QStringLiteral("--to"), kRecordsTo}),
         "--from \"0000-01-01\" is no date"},
        {"one-digit month",
         offense({QStringLiteral("--from"), QStringLiteral("2025-1-01"), QStringLiteral("--to"), kRecordsTo}),
         "--from \"2025-1-01\" is no date"},
        {"period backwards", offense({QStringLiteral("--from"), kRecordsTo, QStringLiteral("--to"), kRecordsFrom}),
         "The period ends (--to) before it begins (--from)."},
        {"option twice",
         offense({QStringLiteral("--from"), kRecordsFrom, QStringLiteral("--from"), kRecordsFrom,
                  QStringLiteral("--to"), kRecordsTo}),
         "The option --from is given more than once."},
        {"unknown agency",
         offense({QStringLiteral("--from"), kRecordsFrom, QStringLiteral("--to"), kRecordsTo,
                  QStringLiteral("--agency"), QStringLiteral("NOPE")}),
         "The agency \"NOPE\" is not in the agency table."},
        {"delete without report", {QStringLiteral("delete")}, "Give --report NO."},
        // Dates in the locale's short form pass as in the desktop's fields
        // (the agency is refused next).
        {"short dates of the locale",
         offense({QStringLiteral("--from"), QStringLiteral("1 Jan 2025"), QStringLiteral("--to"),
                  QStringLiteral("31 Dec 25"), QStringLiteral("--agency"), QStringLiteral("NOPE")}),
         "The agency \"NOPE\" is not in the agency table."},
    };
    for (const TCase& c : cases) {
        // The C locale: "01/01/2025" is none of its dates.
        const TBatchRun run = Run(c.Arguments, {{QStringLiteral("LC_ALL"), QStringLiteral("C")}});
        EXPECT_EQ(run.Exit, 1) << c.Name << "\n" << run;
        EXPECT_TRUE(run.Err.contains(QLatin1String(c.Message))) << c.Name << "\n" << run;
        EXPECT_TRUE(run.Err.contains(QStringLiteral("Usage: ucr-batch"))) << c.Name << "\n" << run;
        EXPECT_TRUE(run.Out.isEmpty()) << c.Name << "\n" << run;
    }
    EXPECT_EQ(ReportCount(), 1);
}

// A plain QProcess is used instead of Run because the installation's own ini file must not be
// passed. A missing configuration file is wrong usage: exit 1 and "does not exist" on standard
// error.
TEST_P(BatchTool, MissingConfigurationFileIsWrongUsage) {
    QProcess process;
    process.start(QStringLiteral(UCR_BATCH_BINARY),
                  {QStringLiteral("--config"), FSite->Folder() + QStringLiteral("/none.ini"), QStringLiteral("list")});
    process.waitForFinished(-1);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardError()).contains(QStringLiteral("does not exist")));
}

TEST_P(BatchTool, AccessLevelsGateTheCommands) {
    const QString kept = QStringLiteral("20250101000000");
    // The kept report is the one the delete cases name. Its three rows surviving every case shows
    // the refusals changed nothing.
    InsertReport(kept, QStringLiteral("Offense Submission Report"), QStringLiteral("GPD"), QDate(2024, 7, 1),
                 QDate(2024, 12, 31));
    // Offense rows exist, so an offense run that got past the access check would have stored a
    // report and raised ReportCount.
    WriteOffenses();
    struct TCase {
        const char* Level;  // "" : no access row
        QStringList Arguments;
        int Exit;
    };
    const QStringList offense = {QStringLiteral("offense"), QStringLiteral("--from"), kRecordsFrom,
                                 QStringLiteral("--to"), kRecordsTo};
    const QStringList remove = {QStringLiteral("delete"), QStringLiteral("--report"), kept};
    const QStringList list = {QStringLiteral("list")};
    const QStringList locks = {QStringLiteral("locks")};
    // Level LA allows only list (exit 0); offense, delete and locks are refused with exit 2.
    // Without an access row every command, list included, is refused.
    const TCase cases[] = {
        {"LA", offense, 2}, {"LA", remove, 2}, {"LA", list, 0}, {"LA", locks, 2},
        {"", offense, 2},   {"", remove, 2},   {"", list, 2},   {"", locks, 2},
    };
    for (const TCase& c : cases) {
        // The level is set before each run, so each case sees only its own row for employee 1001.
        SetRunsLevel(QStringLiteral("1001"), QLatin1String(c.Level));
        const TBatchRun run = Run(c.Arguments);
        EXPECT_EQ(run.Exit, c.Exit) << "level \"" << c.Level << "\" " << c.Arguments.join(u' ').toStdString()
                                    << "\n" << run;
        if (c.Exit == 2) {
            // Every access refusal names the access level on standard error.
            EXPECT_TRUE(run.Err.contains(QStringLiteral("access level"))) << run;
        }
        EXPECT_EQ(ReportCount(), 1) << c.Arguments.join(u' ').toStdString();
        EXPECT_EQ(RowsOfReport(kept), 3);
    }
}

// A user of the login dialog with a known password; the account does not
// sign in silently.
class BatchDialogLogin : public BatchTool {
protected:
    // The password the tests type or set in UCR_PASSWORD. It must never appear on standard error
    // in any case.
    static constexpr const char* kPassword = "R3CORDS9X";

    void SetUp() override {
        BatchTool::SetUp();
        // Silent sign-in is switched off for every user, RECORDS.ADMIN included, so each run must
        // name a user and give a password.
        FSite->Exec(kEmpMast, QStringLiteral("UPDATE USERS SET UseWindowsAuthentication = 0"));
        // Employee 2002 of agency GPD, the person behind the JCLERK user created next.
        FSite->Exec(kEmpMast,
                    QStringLiteral("INSERT INTO EMPMAST (UNIQUEKEY, PERNO, FNAME, LNAME, NAME, PrimaryAgency, "
                                   "Office_No, HIDE) VALUES (:K, '2002', 'Jo', 'Clerk', 'Clerk, Jo', 'GPD', "
                                   "'850-555-0100', 0)"),
                    {{QStringLiteral("K"), NewUniqueKey()}});
        // The stored value is QmPasswordHash::HashPassword of kPassword, so only that text, in any
        // case as the lower-case case shows, signs JCLERK in.
        FSite->Exec(kEmpMast,
                    QStringLiteral("INSERT INTO USERS (UNIQUEKEY, UserName, PerNo, UseWindowsAuthentication, "
                                   "EncryptedPassword, PwdLastChanged, PwdChangeNow) VALUES (:K, 'JCLERK', "
                                   "'2002', 0, :P, :T, 0)"),
                    {{QStringLiteral("K"), NewUniqueKey()},
                     {QStringLiteral("P"), QmPasswordHash::HashPassword(QLatin1String(kPassword))},
                     {QStringLiteral("T"), QDateTime::currentDateTime()}});
        // JCLERK gets level LA on the runs section, enough for list and refused for offense with
        // "needs full access".
        SetRunsLevel(QStringLiteral("2002"), QStringLiteral("LA"));
    }
};

TEST_P(BatchDialogLogin, SignsInWithUserAndPasswordFromTheEnvironment) {
    struct TCase {
        const char* Name;
        QStringList Arguments;
        QVariantMap Environment;
        int Exit;
        const char* Message;  // on standard error
    };
    // --user is given in lower case while the stored name is JCLERK, so the user name is matched
    // without regard to case.
    const QStringList asClerk = {QStringLiteral("--user"), QStringLiteral("jclerk"), QStringLiteral("list")};
    const auto password = [](const QString& text) { return QVariantMap{{QStringLiteral("UCR_PASSWORD"), text}}; };
    // Sign-in failures all end with exit 2. The limited user's offense run uses the empty period,
    // so nothing could be stored even if the access check let it through.
    const TCase cases[] = {
        {"right password", asClerk, password(QLatin1String(kPassword)), 0, ""},
        {"password in lower case, as the dialog upper-cases it", asClerk,
         password(QString::fromLatin1(kPassword).toLower()), 0, ""},
        {"wrong password", asClerk, password(QStringLiteral("WRONG1PASS")), 2, "Invalid user name or password."},
        {"no password", asClerk, {}, 2, "set UCR_PASSWORD"},
        {"no user", {QStringLiteral("list")}, password(QLatin1String(kPassword)), 2, "give --user NAME"},
        {"limited user runs nothing",
         {QStringLiteral("--user"), QStringLiteral("JCLERK"), QStringLiteral("offense"), QStringLiteral("--from"),
          kEmptyFrom, QStringLiteral("--to"), kEmptyTo},
         password(QLatin1String(kPassword)), 2, "needs full access"},
    };
    for (const TCase& c : cases) {
        const TBatchRun run = Run(c.Arguments, c.Environment);
        EXPECT_EQ(run.Exit, c.Exit) << c.Name << "\n" << run;
        EXPECT_TRUE(run.Err.contains(QLatin1String(c.Message))) << c.Name << "\n" << run;
        // The password must not leak into error text, compared case-insensitively so the
        // lower-case form also counts.
        EXPECT_FALSE(run.Err.contains(QLatin1String(kPassword), Qt::CaseInsensitive)) << c.Name;
    }
    // No case, including the refused offense run, stores a report.
    EXPECT_EQ(ReportCount(), 0);
}

// How a run at the password prompt ends: a signal, or end of input (Ctrl-D).
struct TPromptExit {
    const char* Name;
    int Signal;  // 0: end of input
    int Exit;    // the exit status; -1: ended by the signal
};

// Runs ucr-batch on a pseudo-terminal up to its password prompt, ends it
// the way the case says, and checks that the terminal echoes again.
TEST_P(BatchDialogLogin, EveryWayOutOfThePasswordPromptRestoresTheEcho) {
    // Ctrl-C is expected to end the tool with exit 4 and "Cancelled.". Terminate, hang-up and quit
    // must kill it by that same signal. End of input gives exit 2, the status of the sign-in
    // refusals above.
    const TPromptExit exits[] = {{"Ctrl-C", SIGINT, 4},
                                 {"terminate", SIGTERM, -1},
                                 {"hang-up", SIGHUP, -1},
                                 {"quit", SIGQUIT, -1},
                                 {"end of input", 0, 2}};
    for (const TPromptExit& way : exits) {
        int master = -1;
        int slave = -1;
        // A fresh terminal must echo; otherwise the final check that echo is back would prove
        // nothing.
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios terminal{};
        ASSERT_EQ(tcgetattr(slave, &terminal), 0);
        ASSERT_TRUE(terminal.c_lflag & ECHO);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int fd : {0, 1, 2}) posix_spawn_file_actions_adddup2(&actions, slave, fd);
        posix_spawn_file_actions_addclose(&actions, master);
        posix_spawn_file_actions_addclose(&actions, slave);
        std::vector<std::string> arguments = {UCR_BATCH_BINARY, "--config", FSite->IniFile().toStdString(),
                                              "--user", "jclerk", "list"};
        // The child's environment is the test's without UCR_PASSWORD, so the tool has to prompt.
        // rfind with position 0 is a prefix test.
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("UCR_PASSWORD=", 0) != 0) environment.emplace_back(*e);
        }
        // Builds a null-terminated char* array into the strings. The string vectors must outlive
        // posix_spawn.
        const auto pointers = [](std::vector<std::string>& texts) {
            std::vector<char*> result;
            for (std::string& t : texts) result.push_back(t.data());
            result.push_back(nullptr);
            return result;
        };
        std::vector<char*> argv = pointers(arguments);
        std::vector<char*> envp = pointers(environment);
        pid_t pid = 0;
        // Unlike RunOnTerminal, the parent keeps the slave open so that tcgetattr can read the
        // terminal's modes. Reading the master therefore does not fail when the tool ends, which
        // is why the loops below use poll and waitpid.
        ASSERT_EQ(posix_spawn(&pid, UCR_BATCH_BINARY, &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);

        // The prompt, then the echo switched off.
        std::string seen;
        // Reads until the exact prompt has arrived. A failed read stops the loop, and the ASSERT
        // below then fails with what was seen.
        while (seen.find("Password for jclerk: ") == std::string::npos) {
            char buffer[256];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<size_t>(n));
        }
        ASSERT_NE(seen.find("Password for jclerk: "), std::string::npos) << way.Name << ": " << seen;
        int status = 0;
        // The prompt can appear before echo is switched off. The loop spins until ECHO is cleared,
        // tcgetattr fails, or the child has already exited (waitpid with WNOHANG returns
        // non-zero).
        while (tcgetattr(slave, &terminal) == 0 && (terminal.c_lflag & ECHO) && waitpid(pid, &status, WNOHANG) == 0)
            sched_yield();
        // The tool must really have turned echo off, or the restoration check at the end would be
        // trivially true.
        EXPECT_FALSE(terminal.c_lflag & ECHO) << way.Name;

        if (way.Signal != 0) {
            kill(pid, way.Signal);
        } else {
            // The terminal's end-of-file character (Ctrl-D by default) typed at the start of a
            // line makes the tool's read return end of input.
            const char endOfInput = static_cast<char>(terminal.c_cc[VEOF]);
            ASSERT_EQ(write(master, &endOfInput, 1), 1);
        }
        // Drain the output so that the tool never blocks on a full terminal.
        seen.clear();
        // poll with timeout 0 never blocks; the loop ends once waitpid reaps the child and fills
        // status.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            char buffer[256];
            pollfd out{master, POLLIN, 0};
            if (poll(&out, 1, 0) > 0) {
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0) break;
                seen.append(buffer, static_cast<size_t>(n));
            }
            sched_yield();
        }
        if (way.Exit < 0) {
            // For these exits the status must show death by exactly the signal sent, not a normal
            // exit.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == way.Signal) << way.Name << " status " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == way.Exit)
                << way.Name << " status " << status;
        }
        if (way.Signal == SIGINT) {
            // Output written just before the exit can still be waiting in the terminal, so it is
            // read before looking for "Cancelled.".
            for (pollfd out{master, POLLIN, 0}; poll(&out, 1, 0) > 0;) {
                char buffer[256];
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0) break;
                seen.append(buffer, static_cast<size_t>(n));
            }
            EXPECT_NE(seen.find("Cancelled."), std::string::npos) << seen;
        }
        // The decisive check: after every way out, echo is on again on the shared terminal.
        ASSERT_EQ(tcgetattr(slave, &terminal), 0);
        EXPECT_TRUE(terminal.c_lflag & ECHO) << way.Name;
        // Both sides are closed, so each way starts on a new terminal.
        close(master);
        close(slave);
    }
}

TEST_P(BatchTool, OffenseOnAnEmptyPeriodGeneratesNoReport) {
    WriteOffenses();
    // The lower-case agency "gpd" is accepted, as the store test also shows.
    const TBatchRun run = Run({QStringLiteral("offense"), QStringLiteral("--from"), kEmptyFrom,
                               QStringLiteral("--to"), kEmptyTo, QStringLiteral("--agency"), QStringLiteral("gpd")});
    // An empty period is exit 3, not an error. The counters go to standard error, and standard
    // output stays empty because no report number exists.
    EXPECT_EQ(run.Exit, 3) << run;
    EXPECT_TRUE(run.Out.isEmpty()) << run;
    EXPECT_TRUE(run.Err.contains(QStringLiteral("0 Offense Reports Processed.\n0 Clearances Processed.\n"))) << run;
    EXPECT_TRUE(run.Err.contains(QStringLiteral("No Report Generated."))) << run;
    EXPECT_EQ(ReportCount(), 0);
}

// Needs the counting engine: the run stores a report and prints its number.
TEST_P(BatchTool, OffenseStoresAReportAndPrintsItsNumber) {
    WriteOffenses();
    struct TCase {
        QStringList AgencyArguments;
        const char* Agency;
        const char* AgencyFull;
    };
    // With --agency the report stores the code in upper case and the agency's full name. Without
    // it Agency is empty or NULL (hence COALESCE) and AgencyFull reads "All Agencies".
    const TCase cases[] = {
        {{QStringLiteral("--agency"), QStringLiteral("gpd")}, "GPD", "Greenfield Police Department"},
        {{}, "", "All Agencies"},
    };
    for (const TCase& c : cases) {
        const TBatchRun run = Run(QStringList{QStringLiteral("offense"), QStringLiteral("--from"), kRecordsFrom,
                                              QStringLiteral("--to"), kRecordsTo} +
                                  c.AgencyArguments);
        ASSERT_EQ(run.Exit, 0) << run;
        // Standard output is exactly one 14-digit report number and a line end, so scripts can
        // read the number directly.
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}\\n$")).match(run.Out).hasMatch()) << run;
        EXPECT_TRUE(run.Err.contains(QStringLiteral("Offense Reports Processed."))) << run;
        EXPECT_TRUE(run.Err.contains(QStringLiteral("stored with the report."))) << run;
        const QString reportNo = run.Out.trimmed();
        EXPECT_EQ(FSite->Value(kUcr, QStringLiteral("SELECT COALESCE(Agency, '') FROM UCR WHERE UcrReportNo = :R"),
                               {reportNo})
                      .toString(),
                  QLatin1String(c.Agency));
        EXPECT_EQ(FSite->Value(kUcr, QStringLiteral("SELECT AgencyFull FROM UCR WHERE UcrReportNo = :R"), {reportNo})
                      .toString(),
                  QLatin1String(c.AgencyFull));
    }
}

// The arrest run in both variants: a stored arrest report with every
// configured line, or no report for an empty period.
TEST_P(BatchTool, ArrestStoresAReportInBothVariants) {
    // Sixty arrests inside the records period, written through a database bound to program ARREST.
    TDemoRecordOptions options;
    options.Arrests = 60;
    options.From = QDate(2025, 1, 1);
    options.To = QDate(2025, 12, 31);
    TQmConfigInfo config;
    config.Loaded();
    TQmSQLDatabase arrest;
    arrest.SetQmConfigInfo(&config);
    arrest.SetProgramName(QStringLiteral("ARREST"));
    TDemoRecordGenerator(options).WriteArrests(arrest);
    const QStringList period = {QStringLiteral("arrest"), QStringLiteral("--from"), kRecordsFrom,
                                QStringLiteral("--to"), kRecordsTo};
    // Runs the plain arrest report and the --jailbook variant on the same period; each must store
    // its own report.
    for (const QStringList& variant : {QStringList{}, QStringList{QStringLiteral("--jailbook")}}) {
        const TBatchRun run = Run(period + variant);
        ASSERT_EQ(run.Exit, 0) << run;
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}\\n$")).match(run.Out).hasMatch()) << run;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d+ Arrest Reports Processed.\n\\d+ did not indicate "
                                                      "Reporting Agency.\n\\d+ messages? stored with the report."))
                        .match(run.Err)
                        .hasMatch())
            << run;
        const QString reportNo = run.Out.trimmed();
        EXPECT_EQ(FSite->Value(kUcr, QStringLiteral("SELECT ReportType FROM UCR WHERE UcrReportNo = :R"), {reportNo})
                      .toString(),
                  variant.isEmpty() ? QStringLiteral("Arrest Submission Report")
                                    : QStringLiteral("Arrest Submission Report (Jail Book)"));
        // The report holds one UCRArr line per arrest line configured for state FL, counted from
        // URCfgArr.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM UCRArr WHERE UcrReportNo = :R"), {reportNo}),
                  Count(QStringLiteral("SELECT COUNT(*) FROM URCfgArr WHERE State = 'FL'")));
        // The Arrest_Type 5000 line must have at least one arrestee across its four race columns.
        EXPECT_GT(Count(QStringLiteral("SELECT Race_White + Race_Black + Race_Indian + Race_Oriental FROM UCRArr "
                                       "WHERE UcrReportNo = :R AND Arrest_Type = 5000"),
                        {reportNo}),
                  0);
    }
    const TBatchRun empty = Run({QStringLiteral("arrest"), QStringLiteral("--from"), kEmptyFrom, QStringLiteral("--to"),
                                 kEmptyTo, QStringLiteral("--jailbook")});
    // Like the offense run, an empty arrest period ends with exit 3 and names the period it
    // searched.
    EXPECT_EQ(empty.Exit, 3) << empty;
    EXPECT_TRUE(empty.Err.contains(QStringLiteral(
        "0 Arrest Reports Processed.\n0 did not indicate Reporting Agency.\nNo Report Generated.\nNo arrest of All "
        "Agencies was made from ")))
        << empty;
    // Only the two variant runs stored reports; the empty run added none.
    EXPECT_EQ(ReportCount(), 2);
}

TEST_P(BatchTool, ValidateStoresAListingThatPrints) {
    WriteOffenses();
    // Validation needs --category; "All Categories" is one accepted value, and the stored
    // ReportType joins it to "Offense Validation - ".
    const TBatchRun run = Run({QStringLiteral("validate"), QStringLiteral("--category"), QStringLiteral("All Categories"),
                               QStringLiteral("--from"), kRecordsFrom, QStringLiteral("--to"), kRecordsTo,
                               QStringLiteral("--agency"), QStringLiteral("gpd")});
    ASSERT_EQ(run.Exit, 0) << run;
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}\\n$")).match(run.Out).hasMatch()) << run;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d+ Offense Reports Processed.\n\\d+ Clearances Processed.\n"))
                    .match(run.Err)
                    .hasMatch())
        << run;
    const QString reportNo = run.Out.trimmed();
    EXPECT_EQ(FSite->Value(kUcr, QStringLiteral("SELECT ReportType FROM UCR WHERE UcrReportNo = :R"), {reportNo})
                  .toString(),
              QStringLiteral("Offense Validation - All Categories"));
    // At least one UCRVal row belongs to the listing, so it holds data from the written offenses.
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM UCRVal WHERE UcrReportNo = :R"), {reportNo}), 0);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    // The stored listing is printed through the same print command as submission reports, into a
    // PDF whose text PdfText extracts.
    const TBatchRun printed =
        Run({QStringLiteral("print"), QStringLiteral("--report"), reportNo, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(printed.Exit, 0) << printed;
    const QString text = PdfText(pdf);
    for (const char* expected : {"Uniform Crime Reports Offense Validation Report",
                                 "Offense Validation - All Categories", "Offenses", "Clearances"}) {
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    }
}

TEST_P(BatchTool, ValidateRefusesAnUnknownCategoryWithTheValidOnes) {
    struct TCase {
        QStringList Arguments;
        const char* Text;
    };
    // "Larceny - Bicycle" misses the valid "Larceny - Bicycles" by one letter. Both refusals list
    // the valid categories on standard error, one per line, indented by two spaces.
    const TCase cases[] = {
        {{"validate", "--category", "Larceny - Bicycle", "--from", kRecordsFrom, "--to", kRecordsTo},
         "Unknown category \"Larceny - Bicycle\"."},
        {{"validate", "--from", kRecordsFrom, "--to", kRecordsTo}, "Give --category TEXT."},
    };
    for (const TCase& c : cases) {
        const TBatchRun run = Run(c.Arguments);
        EXPECT_EQ(run.Exit, 1) << run;
        EXPECT_TRUE(run.Err.contains(QLatin1String(c.Text))) << run;
        for (const char* valid : {"\n  Larceny - Bicycles\n", "\n  DV - Threat Intimidation\n", "\n  Hate Crime\n"})
            EXPECT_TRUE(run.Err.contains(QLatin1String(valid))) << valid << "\n" << run;
    }
    // Neither refusal stores a listing.
    EXPECT_EQ(ReportCount(), 0);
}

TEST_P(BatchTool, ValidateOnAnEmptyPeriodStoresAListingThatSaysSo) {
    // No offenses are written here. Unlike offense and arrest runs, an empty validation still
    // stores its listing with exit 0, holding two messages.
    const TBatchRun run = Run({QStringLiteral("validate"), QStringLiteral("--category"), QStringLiteral("Murder"),
                               QStringLiteral("--from"), kEmptyFrom, QStringLiteral("--to"), kEmptyTo});
    ASSERT_EQ(run.Exit, 0) << run;
    EXPECT_TRUE(run.Err.contains(QStringLiteral("0 Offense Reports Processed.\n0 Clearances Processed.\n"
                                                "2 messages stored with the report.")))
        << run;
    // The two messages counted on standard error are the two UCRError rows of the stored listing.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM UCRError WHERE UcrReportNo = :R"), {run.Out.trimmed()}), 2);
}

// --period stands for --from and --to: the listing of the previous month
// covers that month; with --from or an unknown name it is wrong usage.
TEST_P(BatchTool, PeriodNamesThePreviousMonthQuarterHalfOrYear) {
    // Prefixes the validate command with the Murder category to the period options.
    const auto validate = [](const QStringList& more) {
        return QStringList{QStringLiteral("validate"), QStringLiteral("--category"), QStringLiteral("Murder")} + more;
    };
    // Every accepted period name is tried. The stored DateFrom and DateTo must equal what
    // PreviousPeriod computes for the same name from today's date.
    for (const QString& name : PreviousPeriodNames()) {
        const TBatchRun run = Run(validate({QStringLiteral("--period"), name}));
        ASSERT_EQ(run.Exit, 0) << name.toStdString() << run;
        const std::optional<TDatePeriod> expected = PreviousPeriod(name, QDate::currentDate());
        ASSERT_TRUE(expected);
        const QString reportNo = run.Out.trimmed();
        EXPECT_EQ(FSite->Value(kUcr, QStringLiteral("SELECT DateFrom FROM UCR WHERE UcrReportNo = :R"), {reportNo})
                      .toDate(),
                  expected->From)
            << name.toStdString();
        EXPECT_EQ(FSite->Value(kUcr, QStringLiteral("SELECT DateTo FROM UCR WHERE UcrReportNo = :R"), {reportNo})
                      .toDate(),
                  expected->To)
            << name.toStdString();
    }
    // An unknown name and --period combined with --from are both wrong usage with exit 1.
    const struct {
        QStringList Arguments;
        const char* Message;
    } wrong[] = {
        {{QStringLiteral("--period"), QStringLiteral("last-month")},
         "--period \"last-month\" is no period; give one of previous-month, previous-quarter, previous-half, "
         "previous-year."},
        {{QStringLiteral("--period"), QStringLiteral("previous-month"), QStringLiteral("--from"), kRecordsFrom},
         "Give either --period or --from and --to, not both."},
    };
    for (const auto& w : wrong) {
        const TBatchRun run = Run(validate(w.Arguments));
        EXPECT_EQ(run.Exit, 1) << run;
        EXPECT_TRUE(run.Err.contains(QLatin1String(w.Message))) << run;
    }
}

TEST_P(BatchTool, ListPrintsOneReportALineOldestFirst) {
    // The later report is inserted first, so the expected order shows that list sorts by number
    // rather than by insertion.
    InsertReport(QStringLiteral("20250715093000"), QStringLiteral("Arrest Submission Report"), QString(),
                 QDate(2025, 1, 1), QDate(2025, 6, 30));
    InsertReport(QStringLiteral("20250102080000"), QStringLiteral("Offense Submission Report"),
                 QStringLiteral("GPD"), QDate(2024, 7, 1), QDate(2024, 12, 31));
    const TBatchRun run = Run({QStringLiteral("list")});
    EXPECT_EQ(run.Exit, 0) << run;
    // Each line is tab-separated: number, type, agency, from and to as YYYY-MM-DD. The report
    // stored without an agency shows ALL.
    EXPECT_EQ(run.Out, QStringLiteral("20250102080000\tOffense Submission Report\tGPD\t2024-07-01\t2024-12-31\n"
                                      "20250715093000\tArrest Submission Report\tALL\t2025-01-01\t2025-06-30\n"))
        << run;
}

TEST_P(BatchTool, DeleteRemovesTheReportWithItsLines) {
    const QString gone = QStringLiteral("20250102080000");
    const QString kept = QStringLiteral("20250715093000");
    // Two reports with the same type, agency and period differ only by number, so only the number
    // decides what delete removes.
    for (const QString& reportNo : {gone, kept})
        InsertReport(reportNo, QStringLiteral("Offense Submission Report"), QStringLiteral("GPD"),
                     QDate(2024, 7, 1), QDate(2024, 12, 31));

    const TBatchRun run = Run({QStringLiteral("delete"), QStringLiteral("--report"), gone});
    EXPECT_EQ(run.Exit, 0) << run;
    EXPECT_EQ(RowsOfReport(gone), 0);
    EXPECT_EQ(RowsOfReport(kept), 3);

    // Deleting the same number again is exit 4, "not found", and still leaves the other report
    // intact.
    const TBatchRun unknown = Run({QStringLiteral("delete"), QStringLiteral("--report"), gone});
    EXPECT_EQ(unknown.Exit, 4) << unknown;
    EXPECT_TRUE(unknown.Err.contains(QStringLiteral("Report 20250102080000 not found."))) << unknown;
    EXPECT_EQ(RowsOfReport(kept), 3);
}

// The record locks for the administrator: the listing shows the lock a
// second program holds; --release frees it with --yes or after a "y" on
// the terminal, and keeps it when declined or without a way to confirm.
TEST_P(BatchTool, LocksListsAndReleasesAfterConfirmation) {
    const QString reportNo = QStringLiteral("20250102080000");
    InsertReport(reportNo, QStringLiteral("Offense Submission Report"), QStringLiteral("GPD"),
                 QDate(2024, 7, 1), QDate(2024, 12, 31));
    const QString key =
        FSite
            ->Value(kUcr, QStringLiteral("SELECT UNIQUEKEY FROM UCR WHERE UcrReportNo = :R"),
                    {reportNo})
            .toString();
    // The lock name for the UCR row, upper-cased as the listing shows it. The release cases pass
    // it in lower case, so lookup ignores case.
    const QString lockKey = RecordLockName(kUcr, kUcr, key).toUpper();
    TQmConfigInfo config;
    config.Loaded();
    const QString ucrConnection = config.GetConnectString(kUcr);
    // Starts the holder program on the row and waits until it prints LOCKED. It returns false if
    // 30 seconds pass without new output. The holder keeps the lock until its standard input is
    // closed.
    const auto startHolder = [&](QProcess& holder) {
        holder.start(QStringLiteral(UCR_LOCK_HOLDER_BINARY), {ucrConnection, kUcr, key});
        while (!holder.readAllStandardOutput().contains("LOCKED")) {
            if (!holder.waitForReadyRead(30000)) return false;
        }
        return true;
    };
    const auto listed = [&] { return Run({QStringLiteral("locks")}); };

    QProcess first;
    ASSERT_TRUE(startHolder(first));
    const TBatchRun list = listed();
    ASSERT_EQ(list.Exit, 0) << list;
    ASSERT_TRUE(list.Out.endsWith(u'\n')) << list;
    // The listing must be one line of eight tab-separated fields: lock name, table, row key, user,
    // computer, program, the time since when it is held, and an eighth that is empty only on
    // PostgreSQL.
    const QStringList fields = list.Out.chopped(1).split(u'\t');
    ASSERT_EQ(fields.size(), 8) << list;
    EXPECT_EQ(fields[0], lockKey);
    EXPECT_EQ(fields.mid(1, 5), (QStringList{kUcr, key, QmProcessUserName(), QmComputerName(),
                                             QStringLiteral("ucr-test-lock-holder")}));
    EXPECT_TRUE(QDateTime::fromString(fields[6], QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        << list;
    // SQLite: a lease; PostgreSQL: the lock lasts as long as its session.
    EXPECT_EQ(fields[7].isEmpty(), GetParam() == TQmBackend::PostgreSQL) << list;
    // Once the holder has ended, the listing is empty; the lock does not outlive its program.
    first.closeWriteChannel();
    first.waitForFinished(30000);
    EXPECT_EQ(listed().Out, QString());

    struct TCase {
        const char* Name;
        QStringList Options;
        const char* Answer;  // typed on a terminal; nullptr: no terminal
        int Exit;
        bool Released;
    };
    // A release happens with --yes or after "y" on a terminal. Without a terminal and without
    // --yes it is exit 1; a declined prompt is exit 4. Either refusal keeps the lock.
    const TCase cases[] = {
        {"--yes", {QStringLiteral("--yes")}, nullptr, 0, true},
        {"no terminal, no --yes", {}, nullptr, 1, false},
        {"declined on the terminal", {}, "n", 4, false},
        {"confirmed on the terminal", {}, "y", 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QProcess holder;
        ASSERT_TRUE(startHolder(holder));
        const QStringList arguments =
            QStringList{QStringLiteral("locks"), QStringLiteral("--release"), lockKey.toLower()} +
            c.Options;
        // Cases with an answer run on a pseudo-terminal; the others use Run, whose standard input
        // is already closed.
        const TBatchRun run = c.Answer ? RunOnTerminal(arguments, c.Answer) : Run(arguments);
        EXPECT_EQ(run.Exit, c.Exit) << run;
        if (c.Answer) {
            // The prompt names the lock, its user and computer, and ends in "? [y/N]".
            EXPECT_TRUE(
                run.Out.contains(QStringLiteral("Release the lock %1 held by %2 on %3 since ")
                                     .arg(lockKey, QmProcessUserName(), QmComputerName())))
                << run;
            EXPECT_TRUE(run.Out.contains(QStringLiteral("? [y/N]"))) << run;
        }
        EXPECT_EQ(listed().Out.isEmpty(), c.Released) << run;
        // After a release a new holder must lock the row at once, so the release freed it rather
        // than only hiding it.
        if (c.Released) {
            // Another program gets the row at once.
            QProcess next;
            EXPECT_TRUE(startHolder(next));
            next.closeWriteChannel();
            next.waitForFinished(30000);
        }
        holder.closeWriteChannel();
        holder.waitForFinished(30000);
    }
    // With every holder gone, releasing the same name is exit 4 with "No lock ... is held.".
    const TBatchRun unknown = Run(
        {QStringLiteral("locks"), QStringLiteral("--release"), lockKey, QStringLiteral("--yes")});
    EXPECT_EQ(unknown.Exit, 4) << unknown;
    EXPECT_TRUE(unknown.Err.contains(QStringLiteral("No lock %1 is held.").arg(lockKey)))
        << unknown;
}

// A damaged database file ends the run with one message that names the
// logical database and the file, and exit status 4.
TEST_P(BatchTool, DamagedDatabaseFileIsNamedOnce) {
    if (GetParam() != TQmBackend::SQLite) GTEST_SKIP() << "database files exist on SQLite only";
    struct TCase {
        const char* Name;
        const char* Database;
        const char* File;
        std::function<void(QFile&)> Damage;
    };
    // Three damages, each to a different file: half the bytes cut off, every byte zeroed, and the
    // start overwritten with text.
    const TCase cases[] = {
        {"truncated", "UCR", "ucr.db", [](QFile& f) { ASSERT_TRUE(f.resize(f.size() / 2)); }},
        {"zeroed", "OFFENSE", "offense.db",
         [](QFile& f) {
             const qint64 size = f.size();
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(size, '\0'));
             f.close();
         }},
        {"overwritten with text", "CFG", "cfg.db",
         [](QFile& f) {
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write("not a database at all; something wrote over its first page");
             f.close();
         }},
    };
    // The same data folder that DataDir() computes.
    const QString dataDir =
        QDir::cleanPath(QFileInfo(FSite->IniFile()).absolutePath() + QStringLiteral("/../Quelmark.Data"));
    for (const TCase& c : cases) {
        const QString path = QDir(dataDir).filePath(QLatin1String(c.File));
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        // A copy of the intact file is put back after the case, so each case starts from undamaged
        // files.
        const QString saved = path + QStringLiteral(".saved");
        ASSERT_TRUE(QFile::copy(path, saved));
        {
            QFile file(path);
            c.Damage(file);
        }
        // Both a read-only command and the offense run must report the damage the same way.
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("list")},
              QStringList{QStringLiteral("offense"), QStringLiteral("--from"), kRecordsFrom, QStringLiteral("--to"),
                          kRecordsTo}}) {
            const TBatchRun run = Run(arguments);
            EXPECT_EQ(run.Exit, 4) << c.Name << "\n" << run;
            const QString named = QStringLiteral("the %1 database file %2 is damaged").arg(QLatin1String(c.Database), path);
            // The message naming the logical database and the file must appear exactly once, and
            // SQLite's own "malformed" text must not be passed through.
            EXPECT_EQ(run.Err.count(named, Qt::CaseInsensitive), 1) << c.Name << "\n" << run;
            EXPECT_FALSE(run.Err.contains(QStringLiteral("malformed"))) << c.Name << "\n" << run;
            EXPECT_TRUE(run.Out.isEmpty()) << c.Name << "\n" << run;
        }
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(saved, path));
    }
    // With every file restored, list works again.
    EXPECT_EQ(Run({QStringLiteral("list")}).Exit, 0);
}

// A database that another program holds while the tool signs in ends the
// run, after the configured wait, with a message that names the held
// database and exit status 4; Ctrl-C while the tool waits cancels it with
// the same status.
TEST_P(BatchTool, HeldDatabaseAtSignInEndsTheRunWithItsMessage) {
    struct TCase {
        const char* Database;
        const char* Table;  // PostgreSQL: the table held
    };
    // One case per database the sign-in reads, each with the PostgreSQL table to hold.
    const TCase cases[] = {{"QMADMIN", "ConnectLib"}, {"EMPMAST", "USERS"}, {"UCR", "UCR"}};
    // A one-second wait keeps the held-database cases short; the message must quote that wait.
    SetLockWait(1);
    for (const TCase& c : cases) {
        // The UCR store is first read after the sign-in on PostgreSQL.
        const bool atSignIn =
            GetParam() == TQmBackend::SQLite || QLatin1String(c.Database) != u"UCR";
        TBatchRun run;
        {
            // The holder lives only for this run; it is released before the checks and before the
            // next case.
            const auto holder = Hold(QLatin1String(c.Database), QLatin1String(c.Table));
            run = Run({QStringLiteral("list")});
        }
        EXPECT_EQ(run.Exit, 4) << c.Database << "\n" << run;
        EXPECT_TRUE(run.Err.contains(
            QStringLiteral("Another program holds the %1 database").arg(QLatin1String(c.Database))))
            << c.Database << "\n"
            << run;
        EXPECT_TRUE(run.Err.contains(
            QStringLiteral("(waited up to 1 seconds); try again when it has finished.\nDetail: ")))
            << c.Database << "\n"
            << run;
        EXPECT_FALSE(run.Err.contains(QStringLiteral("Login refused"))) << c.Database << "\n"
                                                                        << run;
        if (atSignIn)
            EXPECT_TRUE(run.Err.contains(QStringLiteral("The login could not be completed")))
                << c.Database << "\n"
                << run;
        EXPECT_TRUE(run.Out.isEmpty()) << c.Database << "\n" << run;
    }

    // A wait of 600 seconds means Ctrl-C, not the timeout, has to end the run.
    SetLockWait(600);
    const auto holder = Hold(QStringLiteral("QMADMIN"), QStringLiteral("ConnectLib"));
    const std::unique_ptr<QProcess> waiting = Start({QStringLiteral("list")});
    ASSERT_TRUE(waiting->waitForStarted());
    // Polls every 20 ms until the child is seen waiting on the held database, or has already
    // ended. That way SIGINT reaches it while it waits.
    while (waiting->state() == QProcess::Running &&
           !WaitsForTheDatabase(*holder, waiting->processId()))
        QThread::msleep(20);
    kill(static_cast<pid_t>(waiting->processId()), SIGINT);
    const TBatchRun cancelled = Finish(*waiting);
    // Cancelling while waiting gives the same exit 4 as the timeout, with "Cancelled." on standard
    // error.
    EXPECT_EQ(cancelled.Exit, 4) << cancelled;
    EXPECT_TRUE(cancelled.Err.contains(QStringLiteral("Cancelled."))) << cancelled;
}

// Runs started together on one installation each store their own report
// under their own number; none waits forever or fails on the other.
TEST_P(BatchTool, ConcurrentOffenseRunsAllSucceed) {
    WriteOffenses();
    constexpr int kRounds = 4;
    constexpr int kTogether = 4;
    // Each stored offense report must hold one UCROff line per offense line configured for state
    // FL.
    const int offenseLines = Count(QStringLiteral("SELECT COUNT(*) FROM URCfgOff WHERE State = 'FL'"));
    ASSERT_GT(offenseLines, 0);
    const QStringList offense = {QStringLiteral("offense"), QStringLiteral("--from"), kRecordsFrom,
                                 QStringLiteral("--to"), kRecordsTo};
    QSet<QString> reportNos;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> processes;
        // All four processes of a round start before any is waited for, so their runs overlap.
        for (int i = 0; i < kTogether; ++i) processes.push_back(Start(offense));
        for (auto& process : processes) {
            const TBatchRun run = Finish(*process);
            ASSERT_EQ(run.Exit, 0) << "round " << round << "\n" << run;
            ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}\\n$")).match(run.Out).hasMatch()) << run;
            const QString reportNo = run.Out.trimmed();
            // Report numbers must be unique across every round, not only within one.
            EXPECT_FALSE(reportNos.contains(reportNo)) << reportNo.toStdString();
            reportNos.insert(reportNo);
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM UCROff WHERE UcrReportNo = :R"), {reportNo}),
                      offenseLines)
                << reportNo.toStdString();
            // Each report holds exactly one UCRVeh line.
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM UCRVeh WHERE UcrReportNo = :R"), {reportNo}), 1);
        }
    }
    EXPECT_EQ(reportNos.size(), kRounds * kTogether);
    EXPECT_EQ(ReportCount(), kRounds * kTogether);
    // A number moved on to stay unique never names a time after its
    // report's completion (ReportTime is the number's time).
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM UCR WHERE ReportCompleted < ReportTime")), 0);
}

TEST_P(BatchTool, PrintWritesTheReportsLayoutAsPdf) {
    const QString reportNo = QStringLiteral("20250703120000");
    // The extra text after the type must reach the printed title, as "County: LEON" in the PDF
    // shows.
    InsertReport(reportNo, QStringLiteral("Offense Submission Report   County: LEON"), QStringLiteral("GPD"),
                 QDate(2025, 1, 1), QDate(2025, 6, 30));
    const QString other = QStringLiteral("20250704120000");
    // A report whose type has no printed layout, used by the refusal case below.
    InsertReport(other, QStringLiteral("Unknown Kind"), QStringLiteral("GPD"), QDate(2025, 1, 1), QDate(2025, 6, 30));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const TBatchRun run = Run({QStringLiteral("print"), QStringLiteral("--report"), reportNo, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(run.Exit, 0) << run;
    EXPECT_TRUE(run.Err.contains(QStringLiteral("printed to"))) << run;
    const QString text = PdfText(pdf);
    // The title carries the primary agency of the installation.
    for (const char* expected : {"Greenfield Police Department", "Uniform Crime Reports Offense Submission Report",
                                 "County: LEON", "Potential Errors in Report Processing", "X: y"}) {
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    }

    struct TCase {
        QStringList Arguments;
        int Exit;
        const char* Text;
    };
    const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
    // A missing --pdf is usage (exit 1). An unknown report, a type without a layout, or an
    // unwritable path each give exit 4.
    const TCase cases[] = {
        {{"print", "--report", reportNo}, 1, "Give --pdf FILE."},
        {{"print", "--report", "20000101000000", "--pdf", kept}, 4, "Report 20000101000000 not found."},
        {{"print", "--report", other, "--pdf", kept}, 4, "have no printed layout; nothing was written."},
        {{"print", "--report", reportNo, "--pdf", dir.filePath(QStringLiteral("gone/x.pdf"))}, 4,
         "Cannot write the PDF file"},
    };
    for (const TCase& c : cases) {
        const TBatchRun refused = Run(c.Arguments);
        EXPECT_EQ(refused.Exit, c.Exit) << c.Arguments.join(u' ').toStdString() << "\n" << refused;
        EXPECT_TRUE(refused.Err.contains(QLatin1String(c.Text))) << refused;
    }
    // None of the refused cases created the kept.pdf path.
    EXPECT_FALSE(QFile::exists(kept));
}

// A device, FIFO, socket or folder named as the PDF is refused with exit 4
// and left as it was, by both printing commands.
TEST_P(BatchTool, PrintingRefusesSpecialFiles) {
    const QString reportNo = QStringLiteral("20250703120000");
    InsertReport(reportNo, QStringLiteral("Offense Submission Report"), QStringLiteral("GPD"),
                 QDate(2025, 1, 1), QDate(2025, 6, 30));
    QTemporaryDir dir;
    // MakeSpecialFiles creates the non-regular targets in the temporary folder; at least three are
    // required.
    const std::vector<TSpecialFile> targets = MakeSpecialFiles(QDir(dir.path()));
    ASSERT_GE(targets.size(), 3u);
    for (const TSpecialFile& target : targets) {
        // Both the print command and the arrestees listing must refuse each target before writing.
        const QStringList commands[] = {
            {"print", "--report", reportNo, "--pdf", target.Path},
            {"arrestees", "--from", "2025-01-01", "--to", "2025-06-30", "--pdf", target.Path}};
        for (const QStringList& arguments : commands) {
            const TBatchRun run = Run(arguments);
            EXPECT_EQ(run.Exit, 4) << target.Name << "\n" << run;
            EXPECT_TRUE(run.Err.contains(QStringLiteral("not a regular file"))) << run;
            // The target keeps its file type, so nothing replaced or removed it.
            EXPECT_EQ(FileTypeOf(target.Path), target.Type) << target.Name;
        }
    }
    // Nothing was written into the folder target, and no regular or hidden file was left beside
    // the targets.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_P(BatchTool, ArresteesWritesTheListingAsPdf) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("arrestees.pdf"));
    // No arrests are written here; the listing is still printed for the period.
    const TBatchRun run = Run({QStringLiteral("arrestees"), QStringLiteral("--from"), QStringLiteral("2025-01-01"),
                               QStringLiteral("--to"), QStringLiteral("2025-06-30"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(run.Exit, 0) << run;
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("ARRESTEE REPORT"))) << text.toStdString();
    // The period appears as MM/DD/YYYY in the PDF although it was given as YYYY-MM-DD.
    EXPECT_TRUE(text.contains(QStringLiteral("Date Range: 01/01/2025 to 06/30/2025"))) << text.toStdString();
    const TBatchRun backwards = Run({QStringLiteral("arrestees"), QStringLiteral("--from"), QStringLiteral("2025-06-30"),
                                     QStringLiteral("--to"), QStringLiteral("2025-01-01"), QStringLiteral("--pdf"), pdf});
    // A period that ends before it begins is wrong usage, exit 1, as with the other commands.
    EXPECT_EQ(backwards.Exit, 1) << backwards;
}

// A completed offense submission whose agency facts and telephone the
// export fills from the agency row and the signed-in user.
class BatchExport : public BatchTool {
protected:
    void SetUp() override {
        BatchTool::SetUp();
        InsertReport(kReport, QStringLiteral("Offense Submission Report"), QStringLiteral("GPD"), QDate(2025, 1, 1),
                     QDate(2025, 6, 30));
        // The UPDATE has no WHERE; at this point kReport is the only report, so only it is marked
        // completed and prepared by the named person.
        FSite->Exec(kUcr, QStringLiteral("UPDATE UCR SET ReportCompleted = :C, PreparedBy = 'Morgan Ellis'"),
                    {{QStringLiteral("C"), QDateTime(QDate(2025, 7, 3), QTime(12, 0))}});
    }

    // Lists hidden entries too, so staging folders or journals left in the folder also show up.
    QStringList Written() const {
        return QDir(FOutput.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    TBatchRun Export(const QString& reportNo, const QString& folder) const {
        return Run({QStringLiteral("export"), QStringLiteral("--report"), reportNo, QStringLiteral("--folder"),
                    folder});
    }

    // A completed offense submission for the second half of 2025, whose
    // files differ from kReport's in every line head.
    QString InsertSecondHalfReport() const {
        // A report for July–December 2025 completed on 2026-01-02. The UPDATE is limited to this
        // number, so kReport keeps its own completion date.
        const QString reportNo = QStringLiteral("20260102120000");
        InsertReport(reportNo, QStringLiteral("Offense Submission Report"), QStringLiteral("GPD"),
                     QDate(2025, 7, 1), QDate(2025, 12, 31));
        FSite->Exec(
            kUcr,
            QStringLiteral("UPDATE UCR SET ReportCompleted = :C, PreparedBy = 'Morgan Ellis' "
                           "WHERE UcrReportNo = :R"),
            {{QStringLiteral("C"), QDateTime(QDate(2026, 1, 2), QTime(12, 0))},
             {QStringLiteral("R"), reportNo}});
        return reportNo;
    }

    const QString kReport = QStringLiteral("20250703120000");
    // A new empty output folder for each test.
    QTemporaryDir FOutput;
};

TEST_P(BatchExport, WritesTheFilesWithTheFilledFacts) {
    // A successful export prints nothing on standard output; its completion message goes to
    // standard error.
    const TBatchRun run = Export(kReport, FOutput.path());
    ASSERT_EQ(run.Exit, 0) << run;
    EXPECT_EQ(run.Out, QString()) << run;
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Export complete."))) << run;
    EXPECT_EQ(Written(), (QStringList{"Admin.txt", "Arson.txt", "DomViol.txt", "Offense.txt", "Property.txt",
                                      "Vehicle.txt", "Weapon.txt"}));
    const auto fact = [&](const char* column) {
        return FSite
            ->Value(kUcr, QStringLiteral("SELECT %1 FROM UCR WHERE UcrReportNo = :R").arg(QLatin1String(column)),
                    {kReport})
            .toString();
    };
    // The facts come from the GPD agency row and the signed-in user.
    EXPECT_EQ(fact("AgencyFull"), QStringLiteral("Greenfield Police Department"));
    // The export filled these columns when they were not yet set.
    for (const char* column : {"AgencyORI", "PreparedBy", "Telephone"})
        EXPECT_FALSE(fact(column).isEmpty()) << column;
    QFile admin(QDir(FOutput.path()).filePath(QStringLiteral("Admin.txt")));
    ASSERT_TRUE(admin.open(QIODevice::ReadOnly));
    // Admin.txt is Latin-1 with a CRLF line end. Its last field is the completion date 2025-07-03
    // written as MMddyyyy, "07032025".
    EXPECT_EQ(QString::fromLatin1(admin.readAll()),
              QStringLiteral("\"Greenfield Police Department\", \"%1\", \"S\", 2025, \"%2\", \"%3\", \"07032025\"\r\n")
                  .arg(fact("AgencyORI"), fact("PreparedBy"), fact("Telephone")));
}

TEST_P(BatchExport, RefusalsAndTheirExits) {
    const QString validation = QStringLiteral("20250704120000");
    InsertReport(validation, QStringLiteral("Offense Validation - Burglary"), QStringLiteral("GPD"),
                 QDate(2025, 1, 1), QDate(2025, 6, 30));
    struct TCase {
        QStringList Arguments;
        int Exit;
        QString Text;
    };
    const QString missingFolder = FOutput.filePath(QStringLiteral("gone"));
    // Missing options are usage (exit 1). An unknown report, a validation listing and a missing
    // folder each give exit 4.
    const TCase cases[] = {
        {{"export", "--report", kReport}, 1, QStringLiteral("Give --folder DIR.")},
        {{"export", "--folder", FOutput.path()}, 1, QStringLiteral("Give --report NO.")},
        {{"export", "--report", "20000101000000", "--folder", FOutput.path()}, 4,
         QStringLiteral("Report 20000101000000 not found.")},
        {{"export", "--report", validation, "--folder", FOutput.path()}, 4,
         QStringLiteral("Report type must be a submission report.")},
        {{"export", "--report", kReport, "--folder", missingFolder}, 4,
         QStringLiteral("The folder %1 does not exist.").arg(missingFolder)},
    };
    for (const TCase& c : cases) {
        const TBatchRun run = Run(c.Arguments);
        EXPECT_EQ(run.Exit, c.Exit) << c.Arguments.join(u' ').toStdString() << "\n" << run;
        EXPECT_TRUE(run.Err.contains(c.Text)) << run;
    }
    // None of the refusals wrote anything into the output folder.
    EXPECT_TRUE(Written().isEmpty());
}

TEST_P(BatchExport, MissingFactsAreListed) {
    // The ORI is cleared both on the report and in every row of the CFG agency table, so the
    // export has nowhere to fill it from.
    FSite->Exec(kUcr, QStringLiteral("UPDATE UCR SET AgencyORI = NULL"));
    FSite->Exec(QStringLiteral("CFG"), QStringLiteral("UPDATE CFGAGNCY SET ORI = ''"));
    const TBatchRun run = Export(kReport, FOutput.path());
    EXPECT_EQ(run.Exit, 4) << run;
    // A missing fact is exit 4 with a message naming it, and no file is written.
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Agency ORI is missing.\nContact your RMS administrator"))) << run;
    EXPECT_TRUE(Written().isEmpty());
}

// On an installation nobody may write, the commands that only read work
// with a warning that the login history could not be written; those that
// must write end with a message that says why the database cannot be
// written.
TEST_P(BatchExport, ReadOnlyInstallationReadsAndRefusesChanges) {
    const bool sqlite = GetParam() == TQmBackend::SQLite;
    // On SQLite the test needs a read-only mount; without one it is skipped with the reason
    // TTestMount gives.
    if (sqlite && !TTestMount::Unavailable().isEmpty())
        GTEST_SKIP() << TTestMount::Unavailable().toStdString();
    // Complete facts: the export has nothing to save.
    FSite->Exec(kUcr, QStringLiteral(
                          "UPDATE UCR SET AgencyORI = 'FL0370100', AgencyFull = 'Greenfield Police "
                          "Department', Telephone = '8505550142'"));
    struct TCase {
        QStringList Arguments;
        int Exit;
        QString Text;
    };
    const QString pdf = FOutput.filePath(QStringLiteral("report.pdf"));
    // Runs the commands; Refusal is what the changing ones say of the database.
    const auto expectReadOnly = [&](const QString& deleteText, const QString& refusal) {
        // The PDF is removed first, so its existence afterwards shows that print wrote it in this
        // pass.
        QFile::remove(pdf);
        const TCase cases[] = {
            {{"list"}, 0, kReport + QStringLiteral("\tOffense Submission Report")},
            {{"print", "--report", kReport, "--pdf", pdf}, 0, QStringLiteral("printed to")},
            {{"export", "--report", kReport, "--folder", FOutput.path()},
             0,
             QStringLiteral("Export complete.")},
            {{"delete", "--report", kReport}, 4, deleteText},
            {{"validate", "--category", "All Categories", "--from", kRecordsFrom, "--to",
              kRecordsTo},
             4,
             refusal},
        };
        for (const TCase& c : cases) {
            const TBatchRun run = Run(c.Arguments);
            const std::string name = c.Arguments.first().toStdString();
            EXPECT_EQ(run.Exit, c.Exit) << name << "\n" << run;
            EXPECT_TRUE((run.Out + run.Err).contains(c.Text)) << name << "\n" << run;
            EXPECT_TRUE(
                run.Err.startsWith(QStringLiteral("The login history could not be written")))
                << name << "\n"
                << run;
            // The refusals carry a Detail line after their message.
            if (c.Exit != 0)
                EXPECT_TRUE(run.Err.contains(QStringLiteral("\nDetail: "))) << name << "\n" << run;
        }
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(QFile::exists(FOutput.filePath(QStringLiteral("Offense.txt"))));
        // The refused delete left all three rows of the report.
        EXPECT_EQ(RowsOfReport(kReport), 3);
    };
    if (sqlite) {
        // The data folder mounted read-only.
        const auto readOnly = TTestMount::ReadOnly(DataDir());
        expectReadOnly(
            QStringLiteral("The UCR database (%1/ucr.db) cannot be written").arg(DataDir()),
            QStringLiteral("may only read that file. Ask the administrator to give this account "
                           "write access to it."));
        return;
    }
    // A database user with only SELECT rights, then the database read-only
    // for new sessions.
    FSite->UsePostgreSqlReader();
    const QString rights = QStringLiteral("its rights are not as this program needs them");
    // A reader that lacks rights gets the same text from delete and validate.
    expectReadOnly(rights, rights);
    FSite->MakePostgreSqlReadOnly();
    const QString readOnly = QStringLiteral(
        "accepts no changes at present (it is read-only). Ask the database administrator.");
    // After the database itself is made read-only, both changing commands give the read-only text.
    expectReadOnly(readOnly, readOnly);
}

TEST_P(BatchExport, NeedsFullAccessToSubmissions) {
    struct TCase {
        const char* Section;
        const char* Level;
        int Exit;
    };
    // Less than full access to UCR_AASUB refuses the export with exit 2. Level LA on UCR_AARUN
    // alone does not block it.
    const TCase cases[] = {{"UCR_AASUB", "LA", 2}, {"UCR_AASUB", "", 2}, {"UCR_AARUN", "LA", 0}};
    for (const TCase& c : cases) {
        // Both sections are reset to FA before each case, so a case changes only the one section
        // it names.
        SetLevel(QStringLiteral("1001"), QStringLiteral("UCR_AASUB"), QStringLiteral("FA"));
        SetLevel(QStringLiteral("1001"), QStringLiteral("UCR_AARUN"), QStringLiteral("FA"));
        SetLevel(QStringLiteral("1001"), QLatin1String(c.Section), QLatin1String(c.Level));
        const TBatchRun run = Export(kReport, FOutput.path());
        EXPECT_EQ(run.Exit, c.Exit) << c.Section << " " << c.Level << "\n" << run;
        if (c.Exit == 2) {
            EXPECT_TRUE(run.Err.contains(QStringLiteral("submission exports"))) << run;
        }
        // Files are written only when the export succeeds.
        EXPECT_EQ(Written().isEmpty(), c.Exit != 0) << c.Section << " " << c.Level;
    }
}

// Every entry of Folder with its bytes.
std::map<QString, QByteArray> FolderBytes(const QString& folder) {
    // Entries that cannot be opened, such as folders, map to a fixed marker. Since std::map is
    // ordered, two results compare equal only with the same names and the same bytes.
    std::map<QString, QByteArray> files;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(QDir(folder).filePath(name));
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not a file>");
    }
    return files;
}

// On a full disk the export fails with exit 4 and a message naming the
// disk; the folder keeps its earlier export, nothing hidden is left.
TEST_P(BatchExport, FullDiskKeepsTheEarlierExport) {
    struct TCase {
        const char* Name;
        qint64 Room;
    };
    // The disk is filled until no bytes are free, or until 4096 bytes are left.
    const TCase cases[] = {{"no room at all", 0}, {"room for one file", 4096}};
    // The earlier export is of a different report, so any file that the failed export replaced
    // would show in the byte comparison.
    const QString earlierReport = InsertSecondHalfReport();
    for (const TCase& c : cases) {
        // Skipped with the reason when no test mount can be made.
        if (const QString why = TTestMount::Unavailable(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        const QTemporaryDir mountPoint;
        // A 256k tmpfs mounted for this case, so filling it does not touch the real disk.
        const auto disk = TTestMount::Tmpfs(mountPoint.path(), QStringLiteral("256k"));
        const QString folder = QDir(mountPoint.path()).filePath(QStringLiteral("export"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The earlier export has to succeed before the disk is filled.
        ASSERT_EQ(Export(earlierReport, folder).Exit, 0) << c.Name;
        const std::map<QString, QByteArray> earlier = FolderBytes(folder);
        // TTestMount::Fill leaves c.Room bytes free on the mounted disk.
        TTestMount::Fill(mountPoint.path(), c.Room);
        const TBatchRun run = Export(kReport, folder);
        EXPECT_EQ(run.Exit, 4) << c.Name << "\n" << run;
        EXPECT_TRUE(run.Err.contains(QStringLiteral("The disk holding %1 is full").arg(folder)))
            << c.Name << "\n"
            << run;
        EXPECT_FALSE(run.Err.contains(QStringLiteral("Export complete."))) << c.Name << "\n" << run;
        // Byte for byte the folder is as the earlier export left it, and the listing includes
        // hidden entries, so no staging folder was left behind.
        EXPECT_EQ(FolderBytes(folder), earlier) << c.Name;
    }
}

// Two exports of different reports started together into one folder, many
// times: each says the truth, and the folder always holds exactly one
// report's set.
TEST_P(BatchExport, ConcurrentExportsIntoOneFolderNeverMix) {
    const QString second = InsertSecondHalfReport();
    QTemporaryDir alone;
    // Each report is first exported alone into its own folder, giving the two sets the shared
    // folder may end up holding.
    std::map<QString, std::map<QString, QByteArray>> sets;
    for (const QString& reportNo : {kReport, second}) {
        const QString folder = alone.filePath(reportNo);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(Export(reportNo, folder).Exit, 0);
        sets[reportNo] = FolderBytes(folder);
    }
    // The two Admin.txt files must differ, or a mix could not be told from either set.
    ASSERT_NE(sets[kReport]["Admin.txt"], sets[second]["Admin.txt"]);
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        const std::unique_ptr<QProcess> first =
            Start({QStringLiteral("export"), QStringLiteral("--report"), kReport,
                   QStringLiteral("--folder"), FOutput.path()});
        const std::unique_ptr<QProcess> other =
            Start({QStringLiteral("export"), QStringLiteral("--report"), second,
                   QStringLiteral("--folder"), FOutput.path()});
        // Each process either completes or ends with exit 4 saying another export holds the
        // folder; both outcomes are accepted.
        for (QProcess* process : {first.get(), other.get()}) {
            const TBatchRun run = Finish(*process);
            if (run.Exit == 0) {
                EXPECT_TRUE(run.Err.contains(QStringLiteral("Export complete."))) << run;
            } else {
                EXPECT_EQ(run.Exit, 4) << run;
                EXPECT_TRUE(run.Err.contains(QStringLiteral("Another export into the folder")))
                    << run;
            }
        }
        const std::map<QString, QByteArray> now = FolderBytes(FOutput.path());
        // After each round the folder equals one complete set, never files of both reports.
        ASSERT_TRUE(now == sets[kReport] || now == sets[second])
            << "round " << round << ": a mix of two reports";
    }
}

// An export into a folder that another export holds waits for it, says so,
// and writes nothing until the other has finished.
TEST_P(BatchExport, ExportWaitsWhileAnotherHoldsTheFolder) {
    // A staged file set held open on the output folder plays the other export. Its Admin.txt is
    // only staged, not yet committed.
    auto held = std::make_unique<TStagedFileSet>(FOutput.path());
    held->Write(QStringLiteral("Admin.txt"), "held");
    const std::unique_ptr<QProcess> process =
        Start({QStringLiteral("export"), QStringLiteral("--report"), kReport,
               QStringLiteral("--folder"), FOutput.path()});
    // Standard error becomes the read channel, so waitForReadyRead and readAll below see the
    // tool's messages.
    process->setReadChannel(QProcess::StandardError);
    const QString waiting =
        QStringLiteral(
            "Another export into the folder %1 is in progress; waiting for it to finish.")
            .arg(FOutput.path());
    QString err;
    // Reads until the waiting message appears; an end of output stops the loop and the ASSERT then
    // fails.
    while (!err.contains(waiting) && process->waitForReadyRead(-1))
        err += QString::fromLocal8Bit(process->readAll());
    ASSERT_TRUE(err.contains(waiting)) << "the export did not wait:\n" << err.toStdString();
    // While the other export holds the folder, no file is visible in it, neither the staged one
    // nor the tool's.
    EXPECT_TRUE(QDir(FOutput.path()).entryList(QDir::Files).isEmpty());
    // Committing and destroying the held set releases the folder; only then can the waiting export
    // go on.
    held->Commit();
    held.reset();
    TBatchRun run = Finish(*process);
    // The part of standard error already consumed above is put back, so a failure message shows
    // all of it.
    run.Err.prepend(err);
    ASSERT_EQ(run.Exit, 0) << run;
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Export complete."))) << run;
    EXPECT_EQ(Written(), (QStringList{"Admin.txt", "Arson.txt", "DomViol.txt", "Offense.txt",
                                      "Property.txt", "Vehicle.txt", "Weapon.txt"}));
    // The final Admin.txt is the export's own, not the committed "held" text.
    EXPECT_NE(FolderBytes(FOutput.path())["Admin.txt"], QByteArray("held"));
}

// What crashed exports left in a folder is cleared by the next export.
TEST_P(BatchExport, NextExportClearsLeftoversOfCrashedExports) {
    QDir folder(FOutput.path());
    // Hidden work folders with partial files, as crashed exports would leave them.
    for (const char* path : {".export-new-Ab12Cd/Offense.txt", ".export-new-Zz34Yy/Admin.txt",
                             ".export-old-Qq56Rr/Admin.txt"}) {
        ASSERT_TRUE(folder.mkpath(QFileInfo(folder.filePath(QLatin1String(path))).path()));
        QFile file(folder.filePath(QLatin1String(path)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
    }
    // The journal of a replacement whose work folders are gone.
    QFile journal(folder.filePath(QStringLiteral(".export-journal")));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(
        "UCR export journal 1\nforward\nstaging .export-new-Gone12\nbackup .export-old-Gone34\n"
        "saved Admin.txt\n");
    journal.close();
    const TBatchRun run = Export(kReport, FOutput.path());
    ASSERT_EQ(run.Exit, 0) << run;
    // Written() includes hidden entries, so this list shows that the work folders and the journal
    // are gone and only the seven files remain.
    EXPECT_EQ(Written(), (QStringList{"Admin.txt", "Arson.txt", "DomViol.txt", "Offense.txt",
                                      "Property.txt", "Vehicle.txt", "Weapon.txt"}));
}

// Every test of each suite runs once per backend that TestBackends() returns, named by
// BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, BatchTool, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });
INSTANTIATE_TEST_SUITE_P(Backends, BatchExport, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });
INSTANTIATE_TEST_SUITE_P(Backends, BatchDialogLogin, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
