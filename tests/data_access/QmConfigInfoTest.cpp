/*
 * Tests how TQmConfigInfo finds per-program connection strings, help paths and log paths in a
 * ConnectLib table of an administration database. The database itself is reached through the
 * configured connection string. The fixture builds that table in a temporary SQLite file with rows
 * that cover own values, NULL columns, the UseInitial flag and a quote in a program ID. The
 * configuration also carries an overlay that is merged into each connection string it returns. The
 * tests show that rows are read once and cached until an unknown ID is asked for. Bad column names
 * and database failures come back as exceptions.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestFiles.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmErrors.h"
#include "data_access/QmSQLDatabase.h"

namespace {

// The empty Integrated Security entry removes that setting from a string, while the two other
// entries are appended. The ConnectionString assertion shows this: its SSPI entry disappears.
const QString kOverlay = QStringLiteral("Integrated Security=;User ID=ucr;Password=pw");

// An administration database with a ConnectLib table in a temporary folder,
// and a configuration that reaches it.
class ConnectLibTest : public ::testing::Test {
protected:
    // Builds the administration database first, then points the configuration at it.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FAdminFile = FDir.filePath(QStringLiteral("qmadmin.db"));
        TQmSQLDatabase db;
        db.SetConnectString(QStringLiteral("Provider=SQLITE;Data Source=") + FAdminFile);
        db.SetCreateMissingFiles(true);
        db.ExecSQL(
            QStringLiteral("CREATE TABLE ConnectLib (ProgramID varchar(30) NOT NULL PRIMARY KEY, "
                           "ConnString varchar(500), UseInitial bit, HelpFile varchar(255), "
                           "LogFile varchar(255))"));
        // UCR has its own string and help file but no log file. CFG sets UseInitial, so its
        // "ignored" columns must never surface. OFFENSE has NULL string and help file. O'Brien
        // puts a quote in the key.
        const struct {
            QString Id;
            QVariant ConnString;
            bool UseInitial;
            QVariant HelpFile;
            QVariant LogFile;
        } rows[] = {
            {QStringLiteral("UCR"), QStringLiteral("Provider=SQLITE;Data Source=/d/ucr.db"), false,
             QStringLiteral("/help/ucr"), QVariant()},
            {QStringLiteral("CFG"), QStringLiteral("ignored"), true, QStringLiteral("ignored"),
             QStringLiteral("ignored")},
            {QStringLiteral("OFFENSE"), QVariant(), false, QVariant(), QStringLiteral("/log/off")},
            {QStringLiteral("O'Brien"), QStringLiteral("Data Source=q"), false, QVariant(),
             QVariant()},
        };
        for (const auto& r : rows) {
            // Named parameters bind the quote in O'Brien as data, so the row is stored as written.
            db.ExecSQL(QStringLiteral("INSERT INTO ConnectLib (ProgramID, ConnString, UseInitial, "
                                      "HelpFile, LogFile) VALUES (:Id, :Conn, :UseInitial, "
                                      ":Help, :Log)"),
                       {{QStringLiteral("Id"), r.Id},
                        {QStringLiteral("Conn"), r.ConnString},
                        {QStringLiteral("UseInitial"), r.UseInitial},
                        {QStringLiteral("Help"), r.HelpFile},
                        {QStringLiteral("Log"), r.LogFile}});
        }

        FConfig.SetOverrideSettings(true);
        FConfig.SetConnectionString(QStringLiteral("Provider=SQLITE;Integrated Security=SSPI;"
                                                   "Data Source=") +
                                    FAdminFile);
        FConfig.SetConnectionStringOverlay(kOverlay);
        FConfig.SetHelpFilePath(QStringLiteral("/default/help"));
        FConfig.SetLogFilePath(QStringLiteral("/default/log"));
    }

    QTemporaryDir FDir;
    QString FAdminFile;
    TQmConfigInfo FConfig;
};

TEST_F(ConnectLibTest, ConnectString) {
    // The configuration's own string, with the overlay merged: the Integrated Security entry is
    // gone and User ID and Password are appended.
    const QString own = FConfig.ConnectionString();
    ASSERT_EQ(own, QStringLiteral("Provider=SQLITE;Data Source=") + FAdminFile +
                       QStringLiteral(";User ID=ucr;Password=pw"));
    // A NULL connection string, an unknown ID, an empty ID and an ID holding SQL text all give an
    // empty string. The injection-shaped ID matches no row, rather than selecting all of them.
    const struct {
        QString Id;
        QString Expected;
    } cases[] = {
        {QStringLiteral("UCR"),
         QStringLiteral("Provider=SQLITE;Data Source=/d/ucr.db;User ID=ucr;Password=pw")},
        {QStringLiteral("CFG"), own},  // UseInitial: the overlay laid twice changes nothing
        {QStringLiteral("OFFENSE"), QString()},
        {QStringLiteral("O'Brien"), QStringLiteral("Data Source=q;User ID=ucr;Password=pw")},
        {QStringLiteral("UCR' OR '1'='1"), QString()},
        {QStringLiteral("NOPE"), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FConfig.GetConnectString(c.Id), c.Expected) << c.Id.toStdString();
    }
}

// Only a UseInitial row falls back to the configured default paths. A NULL column on an ordinary
// row gives an empty path, not the default, and an unknown ID gives empty paths.
TEST_F(ConnectLibTest, HelpAndLogPaths) {
    const struct {
        QString Id;
        QString Help;
        QString Log;
    } cases[] = {
        {QStringLiteral("UCR"), QStringLiteral("/help/ucr"), QString()},
        {QStringLiteral("CFG"), QStringLiteral("/default/help"), QStringLiteral("/default/log")},
        {QStringLiteral("OFFENSE"), QString(), QStringLiteral("/log/off")},
        {QStringLiteral("NOPE"), QString(), QString()},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FConfig.GetHelpPath(c.Id), c.Help) << c.Id.toStdString();
        EXPECT_EQ(FConfig.GetLogPath(c.Id), c.Log) << c.Id.toStdString();
    }
}

TEST_F(ConnectLibTest, ReadsTheRowsOnce) {
    // The first lookup loads the rows; the count is taken only after it.
    FConfig.GetConnectString(QStringLiteral("UCR"));
    const qint64 before = TQmSQLDatabase::ConnectionsOpenedInProcess();
    // No connection is opened for these lookups, so every ID here, including lowercase "ucr", is
    // served from the cached rows. Since an unknown ID would make the rows be read again, "ucr"
    // must match UCR ignoring case.
    for (const char* id : {"UCR", "CFG", "OFFENSE", "O'Brien", "ucr"}) {
        FConfig.GetConnectString(QLatin1String(id));
        FConfig.GetHelpPath(QLatin1String(id));
        FConfig.GetLogPath(QLatin1String(id));
    }
    EXPECT_EQ(TQmSQLDatabase::ConnectionsOpenedInProcess() - before, 0);

    // A program added since is found: an unknown one makes the rows read again.
    TQmSQLDatabase db;
    // The row is added through a separate connection behind the cache's back. ARREST is unknown to
    // the cached rows, so asking for it makes them be read again.
    db.SetConnectString(QStringLiteral("Provider=SQLITE;Data Source=") + FAdminFile);
    db.ExecSQL(
        QStringLiteral("INSERT INTO ConnectLib (ProgramID, ConnString, UseInitial) "
                       "VALUES ('ARREST', 'Data Source=a', 0)"));
    db.Disconnect();
    EXPECT_EQ(FConfig.GetConnectString(QStringLiteral("ARREST")),
              QStringLiteral("Data Source=a;User ID=ucr;Password=pw"));
}

// Only known value columns are looked up. ProgramID, or a column name carrying extra SQL, is
// refused with EQmError before any value is returned.
TEST_F(ConnectLibTest, LookupRefusesOtherColumns) {
    EXPECT_THROW(FConfig.LookupProgramValue(QStringLiteral("UCR"), QStringLiteral("ProgramID"), {}),
                 EQmError);
    EXPECT_THROW(FConfig.LookupProgramValue(QStringLiteral("UCR"),
                                            QStringLiteral("ConnString FROM ConnectLib --"), {}),
                 EQmError);
    EXPECT_EQ(FConfig.LookupProgramValue(QStringLiteral("UCR"), QStringLiteral("HelpFile"),
                                         QStringLiteral("d")),
              QStringLiteral("/help/ucr"));
}

TEST_F(ConnectLibTest, ProgramList) {
    QStringList programs{QStringLiteral("stale")};
    // The list is replaced rather than appended to, so "stale" is gone. The IDs come back sorted,
    // with O'Brien before OFFENSE because the apostrophe sorts before F.
    FConfig.GetProgramList(programs);
    EXPECT_EQ(programs, (QStringList{QStringLiteral("CFG"), QStringLiteral("O'Brien"),
                                     QStringLiteral("OFFENSE"), QStringLiteral("UCR")}));
}

// With no connection string set, every lookup returns an empty string and no database is opened or
// created.
TEST_F(ConnectLibTest, EmptyConnectionStringNeedsNoDatabase) {
    TQmConfigInfo config;
    config.SetOverrideSettings(true);
    EXPECT_EQ(config.GetConnectString(QStringLiteral("UCR")), QString());
    EXPECT_EQ(config.GetHelpPath(QStringLiteral("UCR")), QString());
    EXPECT_EQ(config.GetLogPath(QStringLiteral("UCR")), QString());
}

// A missing SQLite file is not created here, so the lookup throws EQmDatabaseError. Once the table
// has been dropped, both the lookup and the program list rethrow the database error instead of
// returning empty results.
TEST_F(ConnectLibTest, DatabaseErrorsPassThrough) {
    TQmConfigInfo config;
    config.SetOverrideSettings(true);
    config.SetConnectionString(QStringLiteral("Provider=SQLITE;Data Source=") +
                               FDir.filePath(QStringLiteral("missing.db")));
    EXPECT_THROW(config.GetConnectString(QStringLiteral("UCR")), EQmDatabaseError);

    TQmSQLDatabase db;
    db.SetConnectString(QStringLiteral("Provider=SQLITE;Data Source=") + FAdminFile);
    db.ExecSQL(QStringLiteral("DROP TABLE ConnectLib"));
    db.Disconnect();
    EXPECT_THROW(FConfig.GetConnectString(QStringLiteral("UCR")), EQmDatabaseError);
    QStringList programs;
    EXPECT_THROW(FConfig.GetProgramList(programs), EQmDatabaseError);
}

}  // namespace
