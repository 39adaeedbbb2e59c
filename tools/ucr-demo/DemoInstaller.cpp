/*
 * Builds a demo installation in a new or empty folder. Install checks the folder and options,
 * checks that every connection string can be written, creates the folders, and then in order
 * creates the databases or PostgreSQL schemas, writes the ConnectLib rows, the demo users and
 * their access, the generated records unless only the schema is wanted, and finally the ini file
 * and the fallback login file. ConnectionStringFor is shared by every step, so FPg must be parsed
 * before any PostgreSQL string is built. Any failure drops the schemas this run created and leaves
 * the folder empty again.
 */
#include "DemoInstaller.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <memory>

#include "DemoRecordGenerator.h"
#include "access/QmPasswordHash.h"
#include "access/QmPasswordPolicy.h"
#include "access/dmAccess.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmSchema.h"

namespace {

// Agency bound to both PrimaryAgency and AGENCY of every demo employee row.
const char* const kFloridaPrimaryAgency = "GPD";

// With create set, the connection may make missing database files; only the per-database
// connections in CreateDatabases pass true.
std::unique_ptr<TQmSQLDatabase> ConnectTo(const QString& connectionString, bool create) {
    auto db = std::make_unique<TQmSQLDatabase>();
    db->SetCreateMissingFiles(create);
    db->SetConnectString(connectionString);
    db->Connect();
    return db;
}

}  // namespace

// A missing or invalid period end replaces both ends with the previous calendar year: run in year
// Y, the period runs from January 1 to December 31 of Y-1. The folder is made absolute, because it
// is written into connection strings, ConnectLib and the ini file.
TDemoInstaller::TDemoInstaller(TDemoInstallOptions options, TDemoLog log)
    : FOptions(std::move(options)), FLog(std::move(log)) {
    if (!FLog) FLog = [](const QString&) {};
    if (!FOptions.PeriodFrom.isValid() || !FOptions.PeriodTo.isValid()) {
        const int lastYear = QDate::currentDate().year() - 1;
        FOptions.PeriodFrom = QDate(lastYear, 1, 1);
        FOptions.PeriodTo = QDate(lastYear, 12, 31);
    }
    if (FOptions.OperatingSystemUser.isEmpty()) {
        FOptions.OperatingSystemUser = CurrentOperatingSystemUser();
    }
    FOptions.Dir = QDir(FOptions.Dir).absolutePath();
}

// Uses the password entry of the effective user ID and falls back to the USER variable when there
// is none.
QString TDemoInstaller::CurrentOperatingSystemUser() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) {
        return QString::fromLocal8Bit(pw->pw_name);
    }
    return qEnvironmentVariable("USER");
}

QString TDemoInstaller::DataDir() const {
    return QDir(FOptions.Dir).filePath(QStringLiteral("Quelmark.Data"));
}

QString TDemoInstaller::IniFile() const {
    return QDir(FOptions.Dir).filePath(QStringLiteral("Quelmark.Cfg/Quelmark.ini"));
}

// Hidden and system entries count, so a folder holding only a dotfile is refused; a folder that
// does not exist passes.
void TDemoInstaller::CheckTargetFolder() const {
    const QDir dir(FOptions.Dir);
    if (dir.exists() &&
        !dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        throw EQmError(QStringLiteral("The folder %1 is not empty. Choose a new or empty folder; "
                                      "nothing was changed.")
                           .arg(FOptions.Dir));
    }
}

// Pairs are split on spaces, so each key=value must hold no space. The value is everything after
// the first "=": "password=a=b" gives the value "a=b". A pair without "=" keeps its whole text as
// the key and an empty value, so "host" alone leaves Host empty and fails the check below.
TDemoInstaller::TPgFacts TDemoInstaller::ParsePgConnInfo() const {
    TPgFacts facts;
    for (const QString& pair : FOptions.PgConnInfo.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0).trimmed().toLower();
        const QString value = pair.section(u'=', 1).trimmed();
        if (key == u"host" || key == u"hostaddr")
            facts.Host = value;
        else if (key == u"port")
            facts.Port = value;
        else if (key == u"dbname")
            facts.Database = value;
        else if (key == u"user")
            facts.User = value;
        else if (key == u"password")
            facts.Password = value;
        else {
            throw EQmError(QStringLiteral("--conninfo: \"%1\" is not supported; give host, port, "
                                          "dbname and user.")
                               .arg(key));
        }
    }
    if (facts.Host.isEmpty() || facts.Database.isEmpty()) {
        throw EQmError(
            QStringLiteral("--conninfo must name at least host and dbname, e.g. "
                           "\"host=127.0.0.1 port=5432 dbname=ucr user=ucr\"."));
    }
    return facts;
}

// For SQLite each logical database is its own file in the data folder. For PostgreSQL every
// database shares one server database, and Port, User ID and Schema are written only when given.
// An empty SchemaName leaves out Schema, which is how the server-wide connections are formed.
QString TDemoInstaller::ConnectionStringFor(const TQmLogicalDatabase& database) const {
    // Values are quoted as they need, so that a folder or name holding ";",
    // "=" or a quote reads back as written.
    using Cs = TQmConnectionString;
    if (FOptions.Backend == TQmBackend::SQLite) {
        return QStringLiteral("Provider=SQLITE;") +
               Cs::Entry(QStringLiteral("Data Source"),
                         QDir(DataDir()).filePath(database.FileName));
    }
    // The password is never written down: the client reads it from
    // PGPASSFILE or ~/.pgpass.
    QString text =
        QStringLiteral("Provider=PostgreSQL;") + Cs::Entry(QStringLiteral("Data Source"), FPg.Host);
    if (!FPg.Port.isEmpty()) text += u';' + Cs::Entry(QStringLiteral("Port"), FPg.Port);
    text += u';' + Cs::Entry(QStringLiteral("Initial Catalog"), FPg.Database);
    if (!FPg.User.isEmpty()) text += u';' + Cs::Entry(QStringLiteral("User ID"), FPg.User);
    if (!database.SchemaName.isEmpty())
        text += u';' + Cs::Entry(QStringLiteral("Schema"), database.SchemaName);
    return text;
}

// The steps up to the folder creation change nothing on disk, so a failure there leaves the target
// untouched.
void TDemoInstaller::Install() {
    CheckTargetFolder();
    if (FOptions.Backend == TQmBackend::PostgreSQL) FPg = ParsePgConnInfo();
    // What the configuration cannot spell is refused before anything is made.
    TQmConnectionString::QuoteValue(FOptions.Dir,
                                    QStringLiteral("The folder \"%1\"").arg(FOptions.Dir));
    // The strings are built only for the exceptions they throw; their values are not kept.
    for (const TQmLogicalDatabase& database : QmLogicalDatabases()) ConnectionStringFor(database);
    if (!FPg.Password.isEmpty()) {
        // Used for this run only; the installation relies on ~/.pgpass.
        qputenv("PGPASSWORD", FPg.Password.toLocal8Bit());
    }

    // Recorded before mkpath so the rollback knows whether to make the folder again.
    const bool createdDir = !QDir(FOptions.Dir).exists();
    if (!QDir().mkpath(QDir(FOptions.Dir).filePath(QStringLiteral("Quelmark.Cfg"))) ||
        !QDir().mkpath(QDir(FOptions.Dir).filePath(QStringLiteral("logs"))) ||
        (FOptions.Backend == TQmBackend::SQLite && !QDir().mkpath(DataDir()))) {
        throw EQmError(QStringLiteral("Cannot create the folder %1.").arg(FOptions.Dir));
    }
    try {
        CreateDatabases();
        WriteConnectLib();
        WriteUsers();
        if (!FOptions.SchemaOnly) WriteRecords();
        WriteIniFile();
    } catch (...) {
        // FCreatedSchemas is set only once schema creation returns, so schemas are dropped only
        // when this run created them.
        if (FOptions.Backend == TQmBackend::PostgreSQL && FCreatedSchemas) DropPostgreSqlSchemas();
        // The folder was new or empty: leave it as it was.
        QDir(FOptions.Dir).removeRecursively();
        // CheckTargetFolder allowed only an empty folder, so recreating it empty restores what was
        // there before.
        if (!createdDir) QDir().mkpath(FOptions.Dir);
        throw;
    }
}

void TDemoInstaller::CreateDatabases() {
    if (FOptions.Backend == TQmBackend::PostgreSQL) {
        FLog(QStringLiteral("Creating the schemas in PostgreSQL database %1").arg(FPg.Database));
        // Connects to the server database without a schema, because the schemas do not exist yet.
        auto server = ConnectTo(ConnectionStringFor({QString(), QString(), QString()}), false);
        QmSchema::CreatePostgreSqlSchemas(*server);
        FCreatedSchemas = true;
    }
    for (const TQmLogicalDatabase& database : QmLogicalDatabases()) {
        FLog(QStringLiteral("Creating %1").arg(database.Name));
        auto db = ConnectTo(ConnectionStringFor(database), true);
        // Runs once per logical database, each through its own connection with file creation
        // allowed.
        QmSchema::Install(*db, database, true);
    }
}

// Errors are logged, not thrown, because this runs inside Install's catch block while another
// exception is being rethrown.
void TDemoInstaller::DropPostgreSqlSchemas() noexcept {
    try {
        auto server = ConnectTo(ConnectionStringFor({QString(), QString(), QString()}), false);
        QmSchema::DropPostgreSqlSchemas(*server);
    } catch (const std::exception& e) {
        FLog(QStringLiteral("Could not remove the schemas again: %1")
                 .arg(QString::fromLocal8Bit(e.what())));
    }
}

// Writes one ConnectLib row per program ID, in one transaction on QMADMIN. Each row holds the
// connection string of that program's logical database, the logs folder and a new unique key.
void TDemoInstaller::WriteConnectLib() {
    auto admin =
        ConnectTo(ConnectionStringFor(*FindLogicalDatabase(QStringLiteral("QMADMIN"))), false);
    TQmTransaction transaction(*admin);
    // Program IDs compare without regard to case, so "Cfg" and "EmpMast"
    // share the rows of "CFG" and "EMPMAST".
    for (const char* id : {"UCR", "OFFENSE", "ARREST", "CFG", "CAD", "EMPMAST", "UserAccess"}) {
        const QString programId = QString::fromLatin1(id);
        admin->ExecSQL(
            QStringLiteral("INSERT INTO ConnectLib (ProgramID, ConnString, UseInitial, HelpFile, "
                           "LogFile, UNIQUEKEY) VALUES (:ProgramID, :ConnString, 0, :HelpFile, "
                           ":LogFile, :UNIQUEKEY)"),
            {{QStringLiteral("ProgramID"), programId},
             {QStringLiteral("ConnString"), ConnectionStringFor(*FindLogicalDatabase(programId))},
             {QStringLiteral("HelpFile"), QString()},
             {QStringLiteral("LogFile"), QDir(FOptions.Dir).filePath(QStringLiteral("logs"))},
             {QStringLiteral("UNIQUEKEY"), NewUniqueKey()}});
    }
    transaction.Commit();
}

// Creates the demo users in EMPMAST, in its USERS table and in ACCESSv4. The first user is always
// made from the operating system account; the clerk is added only when records are generated.
void TDemoInstaller::WriteUsers() {
    struct DemoUser {
        QString UserName, WindowsUserName, PerNo, First, Last, Rank, Badge, Unit, Phone, Level;
        bool WindowsLogin;
    };
    // The user name is the account name in capitals, cut to 15 characters; the account name itself
    // is kept up to 30.
    std::vector<DemoUser> users = {
        {FOptions.OperatingSystemUser.toUpper().left(15), FOptions.OperatingSystemUser.left(30),
         QStringLiteral("1001"), QStringLiteral("Morgan"), QStringLiteral("Ellis"),
         QStringLiteral("Records Supervisor"), QStringLiteral("B1001"), QStringLiteral("RECORDS"),
         QStringLiteral("850-555-0142"), QStringLiteral("FA"), true}};
    if (!FOptions.SchemaOnly) {
        users.push_back({QStringLiteral("CLERK"), QString(), QStringLiteral("1002"),
                         QStringLiteral("Jamie"), QStringLiteral("Ortiz"),
                         QStringLiteral("Records Clerk"), QStringLiteral("B1002"),
                         QStringLiteral("RECORDS"), QStringLiteral("850-555-0177"),
                         QStringLiteral("LA"), false});
    }

    auto empMast =
        ConnectTo(ConnectionStringFor(*FindLogicalDatabase(QStringLiteral("EMPMAST"))), false);
    auto access =
        ConnectTo(ConnectionStringFor(*FindLogicalDatabase(QStringLiteral("USERACCESS"))), false);
    // The policy comes from EMPMAST, so generated passwords meet the rules the program checks at
    // login.
    const TQmPasswordPolicy policy = TQmPasswordPolicy::Read(*empMast);
    TQmTransaction empTransaction(*empMast);
    TQmTransaction accessTransaction(*access);
    // Both transactions stay open across all users; EMPMAST is committed before ACCESSv4.
    for (const DemoUser& u : users) {
        FLog(QStringLiteral("User %1 (%2 access%3)")
                 .arg(u.UserName, u.Level,
                      u.WindowsLogin
                          ? QStringLiteral(", signs in as the account ") + u.WindowsUserName
                          : QString()));
        // The account user signs in silently and has no password; a user of
        // the login dialog gets a random initial password, shown once here
        // and stored only as its hash.
        QVariant passwordHash;
        if (!u.WindowsLogin) {
            QString initial;
            // Draws until the policy reports no strength error for this user name, so the loop
            // ends only on an accepted password.
            do {
                initial = QmPasswordHash::RandomPassword(10);
            } while (!policy.StrengthError(u.UserName, initial).isEmpty());
            passwordHash = QmPasswordHash::HashPassword(initial);
            FLog(QStringLiteral("Initial password of %1: %2 (must be changed at first login)")
                     .arg(u.UserName, initial));
        }
        empMast->ExecSQL(
            QStringLiteral("INSERT INTO EMPMAST (UNIQUEKEY, PERNO, FNAME, LNAME, NAME, RANK, "
                           "BADGE_NUMBER, UNIT, PrimaryAgency, Office_No, AGENCY, HIDE) VALUES "
                           "(:UNIQUEKEY, :PERNO, :FNAME, :LNAME, :NAME, :RANK, :BADGE, :UNIT, "
                           ":AGENCY, :PHONE, :AGENCY, 0)"),
            {{QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
             {QStringLiteral("PERNO"), u.PerNo},
             {QStringLiteral("FNAME"), u.First},
             {QStringLiteral("LNAME"), u.Last},
             {QStringLiteral("NAME"), u.Last + QStringLiteral(", ") + u.First},
             {QStringLiteral("RANK"), u.Rank},
             {QStringLiteral("BADGE"), u.Badge},
             {QStringLiteral("UNIT"), u.Unit},
             {QStringLiteral("AGENCY"), QString::fromLatin1(kFloridaPrimaryAgency)},
             {QStringLiteral("PHONE"), u.Phone}});
        empMast->ExecSQL(
            QStringLiteral("INSERT INTO USERS (UNIQUEKEY, UserName, PerNo, WindowsUserName, "
                           "UseWindowsAuthentication, EncryptedPassword, PwdLastChanged, "
                           "PwdChangeNow) VALUES (:UNIQUEKEY, :UserName, :PerNo, :WindowsUserName, "
                           ":UseWindowsAuthentication, :EncryptedPassword, NULL, 1)"),
            {{QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
             {QStringLiteral("EncryptedPassword"), passwordHash},
             {QStringLiteral("UserName"), u.UserName},
             {QStringLiteral("PerNo"), u.PerNo},
             {QStringLiteral("WindowsUserName"),
              u.WindowsUserName.isEmpty() ? QVariant() : u.WindowsUserName},
             {QStringLiteral("UseWindowsAuthentication"), u.WindowsLogin}});
        // Each user gets the two UCR sections at the user's own level.
        const QStringList sections = {QStringLiteral("UCR_AASUB"), QStringLiteral("UCR_AARUN")};
        for (const QString& section : sections) {
            access->ExecSQL(
                QStringLiteral(
                    "INSERT INTO ACCESSv4 (UNIQUEKEY, SUITE, MODULE, SECTION, \"level\", PERNO) "
                    "VALUES (:UNIQUEKEY, 'RMS', 'UCR', :SECTION, :LEVEL, :PERNO)"),
                {{QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
                 {QStringLiteral("SECTION"), section},
                 {QStringLiteral("LEVEL"), u.Level},
                 {QStringLiteral("PERNO"), u.PerNo}});
        }
        // Only full-access users keep FA for VIEWJUV; every other level is written as XX.
        access->ExecSQL(
            QStringLiteral(
                "INSERT INTO ACCESSv4 (UNIQUEKEY, SUITE, MODULE, SECTION, \"level\", PERNO) "
                "VALUES (:UNIQUEKEY, 'RMS', 'ALL_APPS', 'VIEWJUV', :LEVEL, :PERNO)"),
            {{QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
             {QStringLiteral("LEVEL"),
              u.Level == u"FA" ? QStringLiteral("FA") : QStringLiteral("XX")},
             {QStringLiteral("PERNO"), u.PerNo}});
    }
    empTransaction.Commit();
    accessTransaction.Commit();
}

// Copies the counts, seed and period into the generator and writes offenses through the OFFENSE
// connection before arrests through the ARREST connection.
void TDemoInstaller::WriteRecords() {
    TDemoRecordOptions options;
    options.Offenses = FOptions.Offenses;
    options.Arrests = FOptions.Arrests;
    options.Seed = FOptions.Seed;
    options.From = FOptions.PeriodFrom;
    options.To = FOptions.PeriodTo;
    TDemoRecordGenerator generator(options);

    // Each call makes a progress callback with its own label and its own last reported percentage.
    auto report = [this](const QString& what) {
        return [this, what, last = qint64(-1)](qint64 done, qint64 total) mutable {
            const qint64 percent = total > 0 ? done * 100 / total : 100;
            // Logs when the tens digit of the percentage changes, and always at the end. With a
            // total of 200, done 20 (10%) is logged and done 25 (12%) is skipped. A total of 0
            // counts as 100%.
            if (percent / 10 != last / 10 || done == total) {
                FLog(QStringLiteral("%1: %2 of %3").arg(what).arg(done).arg(total));
                last = percent;
            }
        };
    };
    auto offense =
        ConnectTo(ConnectionStringFor(*FindLogicalDatabase(QStringLiteral("OFFENSE"))), false);
    generator.WriteOffenses(*offense, report(QStringLiteral("Offenses")));
    auto arrest =
        ConnectTo(ConnectionStringFor(*FindLogicalDatabase(QStringLiteral("ARREST"))), false);
    generator.WriteArrests(*arrest, report(QStringLiteral("Arrests")));
}

// The ini file names only the QMADMIN connection; ConnectLib there holds the strings for every
// other program ID.
void TDemoInstaller::WriteIniFile() const {
    const TQmLogicalDatabase& admin = *FindLogicalDatabase(QStringLiteral("QMADMIN"));
    auto cfg = ConnectTo(ConnectionStringFor(*FindLogicalDatabase(QStringLiteral("CFG"))), false);
    // ServerKey comes from the first primary agency row; with no such row an empty key is written.
    const QString serverKey =
        LookupSingleValue(
            *cfg, QStringLiteral("SELECT ServerKey FROM CfgAgncy WHERE \"primary\" = 1 LIMIT 1"))
            .toString();
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
    // leaves no partial ini file.
    QSaveFile file(IniFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        throw EQmError(QStringLiteral("Cannot write %1: %2").arg(IniFile(), file.errorString()));
    }
    QTextStream out(&file);
    out << "; Demo installation of the UCR module, written by ucr-demo.\n"
        << "[DataProvider]\n"
        << "ConnStr=" << ConnectionStringFor(admin) << "\n\n"
        << "[Paths]\n"
        << "HelpPath=\n"
        << "LogPath=" << QDir(FOptions.Dir).filePath(QStringLiteral("logs")) << "\n"
        << "LibPath=\n\n"
        << "[Server]\n"
        << "ServerKey=" << serverKey << "\n\n"
        << "[Paging]\n"
        << "Enabled=0\n\n"
        << "[UserAccess]\n"
        << "UseWindowsAuthentication=1\n"
        << "AllowAllAgencyAccess=1\n"
        << "PermissionCaching=1\n";
    out.flush();
    if (!file.commit()) {
        throw EQmError(QStringLiteral("Cannot write %1: %2").arg(IniFile(), file.errorString()));
    }
    // Runs after the ini file, because its path is derived from the ini file's path.
    WriteFallbackLogin();
}

void TDemoInstaller::WriteFallbackLogin() const {
    const QString path = TdtmAccess::FallbackLoginFile(IniFile());
    QSaveFile file(path);
    // Private before anything is written into it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw EQmError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    QTextStream out(&file);
    // The user name is "ucr_" plus 10 random characters in lower case; the password has 32 random
    // characters.
    out << "; SQL login of modules created with a credentials file that names none.\n"
        << "; Made for this installation only; readable by its owner only.\n"
        << "[SQL]\n"
        << "FallbackUsername=ucr_" << QmPasswordHash::RandomPassword(10).toLower() << "\n"
        << "FallbackPassword=" << QmPasswordHash::RandomPassword(32) << "\n";
    out.flush();
    if (!file.commit()) {
        throw EQmError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
}
