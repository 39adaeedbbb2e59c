// ucr-demo init on both back ends: a complete installation that the
// program reaches through its configuration file and ConnectLib.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "DemoCheck.h"
#include "DemoInstaller.h"
#include "access/dmAccess.h"
#include "data_access/IniFile.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "support/TestBackends.h"

namespace {

// Runs each installation test once per back end from TestBackends. SetUp gives every test a fresh
// test place, so installations from different tests never meet.
class DemoInstall : public ::testing::TestWithParam<TQmBackend> {
protected:
    void SetUp() override { FPlace = std::make_unique<TTestDatabase>(GetParam()); }

    // Options for a small installation into the place's demo folder. The fixed seed and period
    // make every run produce the same records. records.admin is the account the schema-only test
    // later finds as the single full-access user. Only PostgreSQL needs the server connection
    // info.
    TDemoInstallOptions Options(bool schemaOnly) const {
        TDemoInstallOptions options;
        options.Dir = QDir(FPlace->Folder()).filePath(QStringLiteral("demo"));
        options.SchemaOnly = schemaOnly;
        options.Offenses = 300;
        options.Arrests = 200;
        options.Seed = 7;
        options.PeriodFrom = QDate(2025, 1, 1);
        options.PeriodTo = QDate(2025, 12, 31);
        options.OperatingSystemUser = QStringLiteral("records.admin");
        options.Backend = GetParam();
        if (GetParam() == TQmBackend::PostgreSQL) options.PgConnInfo = FPlace->PgConnInfo();
        return options;
    }

    // Opens the installation as the program does.
    void LoadConfig(const TDemoInstallOptions& options) {
        // A new component on each call, so loading a second installation discards the first.
        FConfig = std::make_unique<TQmConfigInfo>();
        // The file is named explicitly, so this flag must be set before SetQuelmarkIni; Loaded
        // then reads the file.
        FConfig->SetOverrideIniFileName(true);
        FConfig->SetQuelmarkIni(
            QDir(options.Dir).filePath(QStringLiteral("Quelmark.Cfg/Quelmark.ini")));
        FConfig->Loaded();
    }

    // Runs one query against the database the loaded configuration assigns to programId. It opens
    // a new connection each time and returns the query's single value.
    QVariant Value(const QString& programId, const QString& sql, const QVariantList& params = {}) {
        TQmSQLDatabase db;
        db.SetQmConfigInfo(FConfig.get());
        db.SetProgramName(programId);
        return LookupSingleValue(db, sql, params);
    }

    int Count(const QString& programId, const QString& sql, const QVariantList& params = {}) {
        // A null or missing value converts to 0.
        return Value(programId, sql, params).toInt();
    }

    std::unique_ptr<TTestDatabase> FPlace;
    std::unique_ptr<TQmConfigInfo> FConfig;
};

// A folder whose name holds ";", "=" and quotes keeps every database inside
// it; one that no configuration can spell is refused before anything is made.
TEST_P(DemoInstall, FolderNamesAreSpelledSafelyInConnectionStrings) {
    // Schema-only installation into a folder whose name holds ';', '=', a space and both kinds of
    // quote. A connection string built from that name without care would split it.
    TDemoInstallOptions options = Options(true);
    const QString parent = FPlace->Folder();
    options.Dir = QDir(parent).filePath(QStringLiteral("a;b = \"c\" 'd'"));
    TDemoInstaller(options, {}).Install();
    LoadConfig(options);
    // Reaching the 16 Florida rows through the loaded configuration shows that the connection
    // strings name the right database.
    EXPECT_EQ(Count(QStringLiteral("UCR"),
                    QStringLiteral("SELECT COUNT(*) FROM URCfgPrp WHERE State = 'FL'")),
              16);
    EXPECT_NO_THROW(CheckInstallation(FConfig->QuelmarkIni()));
    // Nothing outside the installation's folder.
    const QStringList outside = QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(outside, QStringList{QStringLiteral("a;b = \"c\" 'd'")});
    // With SQLite, the UCR database is a file inside the installation's Quelmark.Data folder.
    if (GetParam() == TQmBackend::SQLite) {
        EXPECT_TRUE(
            QFile::exists(QDir(options.Dir).filePath(QStringLiteral("Quelmark.Data/ucr.db"))));
    }

    // A newline cannot be written into the configuration, so Install must throw before it creates
    // the folder.
    TDemoInstallOptions refused = Options(true);
    refused.Dir = QDir(parent).filePath(QStringLiteral("line\nbreak"));
    EXPECT_THROW(TDemoInstaller(refused, {}).Install(), EQmError);
    EXPECT_FALSE(QDir(refused.Dir).exists());
}

// Every installation has a fallback SQL login of its own, in a file open to
// its owner only; the configuration file holds none.
TEST_P(DemoInstall, EachInstallationHasItsOwnPrivateFallbackLogin) {
    // Runs on SQLite only, since the file's rules are the same for every back end.
    if (GetParam() != TQmBackend::SQLite)
        GTEST_SKIP() << "the login file does not depend on the back end";
    // Under a 022 mask a new file would get mode 0644, so a 0600 mode must come from the installer
    // itself. The previous mask is restored after the loop.
    const mode_t savedMask = umask(022);
    QStringList logins;
    for (const char* name : {"first", "second"}) {
        TDemoInstallOptions options = Options(true);
        options.Dir = QDir(FPlace->Folder()).filePath(QLatin1String(name));
        TDemoInstaller installer(options, {});
        installer.Install();
        // The login file's location is derived from this installation's ini file.
        const QString file = TdtmAccess::FallbackLoginFile(installer.IniFile());
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(file).constData(), &info), 0) << name;
        // 07777 keeps the permission and special bits, so any group or other bit fails the check.
        EXPECT_EQ(info.st_mode & 07777, 0600u) << name;
        const TIniFile login(file);
        const QString user =
            login.ReadString(QStringLiteral("SQL"), QStringLiteral("FallbackUsername"), {});
        const QString password =
            login.ReadString(QStringLiteral("SQL"), QStringLiteral("FallbackPassword"), {});
        EXPECT_FALSE(user.isEmpty()) << name;
        // The password must be at least 20 characters long.
        EXPECT_GE(password.size(), 20) << name;
        logins << user << password;
        QFile ini(installer.IniFile());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        // The raw ini text must not contain the word Fallback anywhere.
        EXPECT_FALSE(ini.readAll().contains("Fallback")) << name;
    }
    umask(savedMask);
    // logins holds the user and password of the first installation, then of the second. Indexes 0
    // and 2 compare the users, 1 and 3 the passwords.
    EXPECT_NE(logins[0], logins[2]);
    EXPECT_NE(logins[1], logins[3]);
}

TEST_P(DemoInstall, SchemaOnlyHasConfigurationAgenciesAndOneFullAccessUser) {
    const TDemoInstallOptions options = Options(true);
    TDemoInstaller(options, {}).Install();
    LoadConfig(options);

    // The server key is 22 characters long, the same length as the record keys checked in the
    // record-generator tests.
    EXPECT_EQ(FConfig->ServerKey().size(), 22);
    EXPECT_FALSE(FConfig->IsMobile());

    // Every program ID the program uses reaches its database.
    for (const char* id :
         {"UCR", "OFFENSE", "ARREST", "CFG", "Cfg", "CAD", "EMPMAST", "EmpMast", "UserAccess"}) {
        // Upper- and mixed-case spellings of the same ID, such as CFG and Cfg, must both give a
        // connection string.
        EXPECT_FALSE(FConfig->GetConnectString(QString::fromLatin1(id)).isEmpty()) << id;
    }
    EXPECT_EQ(Count(QStringLiteral("UCR"),
                    QStringLiteral("SELECT COUNT(*) FROM URCfgPrp WHERE State = 'FL'")),
              16);
    // Each offense line of the state configuration exists exactly once.
    for (int code : {110, 120, 400, 1700, 5001, 5002, 5003, 5004}) {
        EXPECT_EQ(
            Count(QStringLiteral("UCR"),
                  QStringLiteral(
                      "SELECT COUNT(*) FROM URCfgOff WHERE State = 'fl' AND Offense_Type = :Code"),
                  {code}),
            1)
            << "offense line " << code;
    }
    EXPECT_EQ(Count(QStringLiteral("UCR"),
                    QStringLiteral("SELECT COUNT(*) FROM UcrCfgArson WHERE State = 'FL' AND "
                                   "Location_Type IN (100, 1000, 5000)")),
              3);
    EXPECT_EQ(Count(QStringLiteral("UCR"),
                    QStringLiteral(
                        "SELECT COUNT(*) FROM URCfgArr WHERE State = 'FL' AND Arrest_Type = 5000")),
              1);
    // A UCR type may be seeded as a code or as a hierarchy, so a match in either column counts.
    for (int type : {570, 571, 572, 573, 574, 577, 590, 602}) {
        EXPECT_GE(Count(QStringLiteral("CFG"),
                        QStringLiteral("SELECT COUNT(*) FROM CfgUcrNibrsChoices WHERE State = 'FL' "
                                       "AND (CodeID = :T OR Hiearchy = :T)"),
                        {type}),
                  1)
            << "UCR type " << type;
    }
    // GPD is the primary agency, and exactly two agencies exist.
    EXPECT_EQ(Value(QStringLiteral("Cfg"),
                    QStringLiteral("SELECT ORG_ABBREV FROM CFGAGNCY WHERE \"primary\" = 1"))
                  .toString(),
              QStringLiteral("GPD"));
    EXPECT_EQ(Count(QStringLiteral("CFG"), QStringLiteral("SELECT COUNT(*) FROM CFGAGNCY")), 2);
    EXPECT_GE(Count(QStringLiteral("CAD"), QStringLiteral("SELECT COUNT(*) FROM CFG_PGEO")), 1);

    // The account running the tool signs in silently with full access.
    EXPECT_EQ(Count(QStringLiteral("EmpMast"), QStringLiteral("SELECT COUNT(*) FROM USERS")), 1);
    EXPECT_EQ(Value(QStringLiteral("EmpMast"),
                    QStringLiteral("SELECT UserName FROM USERS WHERE WindowsUserName = :W AND "
                                   "UseWindowsAuthentication = 1"),
                    {QStringLiteral("records.admin")})
                  .toString(),
              QStringLiteral("RECORDS.ADMIN"));
    // Person 1001 holds level FA for section UCR_AARUN of the RMS suite's UCR module.
    EXPECT_EQ(Value(QStringLiteral("UserAccess"),
                    QStringLiteral("SELECT \"level\" FROM AccessV4 WHERE PerNo = :P AND Suite = "
                                   "'RMS' AND Module = 'UCR' AND Section = 'UCR_AARUN' LIMIT 1"),
                    {QStringLiteral("1001")})
                  .toString(),
              QStringLiteral("FA"));

    // A schema-only installation writes no offense, arrest or UCR report rows.
    EXPECT_EQ(Count(QStringLiteral("OFFENSE"), QStringLiteral("SELECT COUNT(*) FROM Offense")), 0);
    EXPECT_EQ(Count(QStringLiteral("ARREST"), QStringLiteral("SELECT COUNT(*) FROM Arrest")), 0);
    EXPECT_EQ(Count(QStringLiteral("UCR"), QStringLiteral("SELECT COUNT(*) FROM UCR")), 0);
    // The record locks' holder table comes with the schemas, not with a first lock.
    if (GetParam() == TQmBackend::PostgreSQL) {
        // On PostgreSQL the lock table exists, and is empty, right after installation.
        EXPECT_EQ(Count(QStringLiteral("UCR"),
                        QStringLiteral("SELECT COUNT(*) FROM public.qm_record_locks")),
                  0);
    }
}

// A full installation writes exactly the requested 300 offenses and 200 arrests, and person 1002
// gets level LA.
TEST_P(DemoInstall, FullDemoHasRecordsAndALimitedUser) {
    const TDemoInstallOptions options = Options(false);
    TDemoInstaller(options, {}).Install();
    LoadConfig(options);

    EXPECT_EQ(Count(QStringLiteral("OFFENSE"), QStringLiteral("SELECT COUNT(*) FROM Offense")),
              300);
    EXPECT_EQ(Count(QStringLiteral("ARREST"), QStringLiteral("SELECT COUNT(*) FROM Arrest")), 200);
    EXPECT_EQ(Value(QStringLiteral("UserAccess"),
                    QStringLiteral("SELECT \"level\" FROM AccessV4 WHERE PerNo = :P AND Section = "
                                   "'UCR_AARUN' LIMIT 1"),
                    {QStringLiteral("1002")})
                  .toString(),
              QStringLiteral("LA"));
    // Most charges carry a UCR type the configuration knows, read across databases.
    EXPECT_GT(Count(QStringLiteral("OFFENSE"),
                    QStringLiteral(
                        "SELECT COUNT(*) FROM OFF_AFSS AFSS LEFT JOIN CFG.CfgUcrNibrsChoices CFG "
                        " ON AFSS.UCRType = CFG.CodeID WHERE CFG.CodeID IS NOT NULL")),
              300);

    // CheckInstallation returns report lines; row counts appear as table lines indented by two
    // spaces.
    const QStringList report =
        CheckInstallation(QDir(options.Dir).filePath(QStringLiteral("Quelmark.Cfg/Quelmark.ini")));
    EXPECT_TRUE(report.contains(QStringLiteral("  OFFENSE.Offense: 300 rows")))
        << report.join(u'\n').toStdString();
}

// A folder holding any entry is refused with this exact message. The existing file stays the
// folder's only entry.
TEST_P(DemoInstall, RefusesAPlaceThatIsNotEmptyAndChangesNothing) {
    TDemoInstallOptions options = Options(true);
    QDir().mkpath(options.Dir);
    QFile keep(QDir(options.Dir).filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    try {
        TDemoInstaller(options, {}).Install();
        ADD_FAILURE() << "installed into a folder that is not empty";
    } catch (const EQmError& e) {
        EXPECT_EQ(e.Message().toStdString(),
                  "The folder " + options.Dir.toStdString() +
                      " is not empty. Choose a new or empty folder; nothing was changed.");
    }
    EXPECT_EQ(QDir(options.Dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("keep.txt")});

    // Both installations use the place's PostgreSQL connection. Once the database holds an
    // installation, a second one into a new folder is refused, and the first keeps its two
    // agencies.
    if (GetParam() == TQmBackend::PostgreSQL) {
        // A database that already holds an installation is refused too.
        TDemoInstallOptions first = Options(true);
        first.Dir = QDir(FPlace->Folder()).filePath(QStringLiteral("first"));
        TDemoInstaller(first, {}).Install();
        TDemoInstallOptions second = Options(true);
        second.Dir = QDir(FPlace->Folder()).filePath(QStringLiteral("second"));
        EXPECT_THROW(TDemoInstaller(second, {}).Install(), EQmError);
        LoadConfig(first);
        EXPECT_EQ(Count(QStringLiteral("CFG"), QStringLiteral("SELECT COUNT(*) FROM CFGAGNCY")), 2);
    }
}

// BackendName supplies the test-name suffix for each back end.
INSTANTIATE_TEST_SUITE_P(Backends, DemoInstall, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
