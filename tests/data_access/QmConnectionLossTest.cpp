// Lost server sessions: a session the server ended (restart, terminated
// session, idle timeout) is opened again at the next statement, without
// driver noise; a transaction whose session was lost fails as a whole; a
// server that does not answer is named in the message; sessions carry the
// program's and the user's name.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <vector>

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmMessages.h"
#include "data_access/QmSQLDatabase.h"
#include "support/TestBackends.h"

namespace {

// Everything Qt logs while it lives (the drivers' warnings among it).
class TLoggedMessages {
public:
    // Installs Record and keeps the handler it replaces. The static list is cleared, so lines
    // logged before this instance never count. Because the list is static, two live instances
    // would share it.
    TLoggedMessages() : FPrevious(qInstallMessageHandler(&Record)) { Lines().clear(); }
    // Puts back the handler that was active at construction, so nested instances must end in
    // reverse order for the first handler to return.
    ~TLoggedMessages() { qInstallMessageHandler(FPrevious); }
    // A function-local static, so Record, a plain function pointer with no instance, can reach the
    // list.
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }

private:
    // Type and context are dropped, so a debug line fails a test's empty-list check as surely as a
    // warning.
    static void Record(QtMsgType, const QMessageLogContext&, const QString& text) {
        Lines() << text;
    }
    QtMessageHandler FPrevious;
};

class ConnectionLoss : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a configured server every test of the fixture is skipped, not failed.
        if (!TPgTestServer::FromEnvironment()) GTEST_SKIP() << "no PostgreSQL server (UCR_TEST_PG)";
        FPlace = std::make_unique<TTestDatabase>(TQmBackend::PostgreSQL);
        FPlace->CreateSchemas({QStringLiteral("ucr")});
        // FAdmin is a second session that builds the table, counts rows and ends the other
        // sessions. The termination query excludes the session it runs in, so FAdmin survives
        // every termination.
        FAdmin = FPlace->Connect(Ucr());
        FAdmin->ExecSQL(QStringLiteral(
            "CREATE TABLE Reports (UniqueKey VARCHAR(22), No INTEGER, Name VARCHAR(20))"));
        FAdmin->ExecSQL(
            QStringLiteral("INSERT INTO Reports VALUES ('K1', 1, 'one'), ('K2', 2, 'two')"));
        // FDb connects only after the rows exist; it is the session whose loss each test provokes.
        FDb = FPlace->Connect(Ucr());
    }

    // Dereferenced without a check, so the UCR logical database must be known.
    static const TQmLogicalDatabase& Ucr() { return *FindLogicalDatabase(QStringLiteral("UCR")); }

    // Ends every session of this program on the test database but the
    // administrator's, as pg_terminate_backend does for a restart, and
    // waits until they are gone.
    int TerminateProgramSessions() {
        // Shared tail of both queries below, so the set of sessions ended is the same set polled
        // afterwards, matched by the application name the program gives its sessions.
        const QString mine = QStringLiteral(
            "FROM pg_stat_activity WHERE datname = current_database() AND application_name = :Name "
            "AND pid <> pg_backend_pid()");
        const QVariantList name{QmSessionApplicationName()};
        // COUNT over pg_terminate_backend calls it once per matching row, so the result is the
        // number of sessions asked to end.
        const int ended =
            LookupSingleValue(
                *FAdmin, QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) ") + mine, name)
                .toInt();
        // Polls without pause until no matching session is listed. Returning earlier could let the
        // next statement still reach a session that is going away.
        while (LookupSingleValue(*FAdmin, QStringLiteral("SELECT COUNT(*) ") + mine, name).toInt() >
               0) {
        }
        return ended;
    }

    // Counts through FAdmin, so it sees only rows that FDb's session has committed.
    int Count() {
        return LookupSingleValue(*FAdmin, QStringLiteral("SELECT COUNT(*) FROM Reports")).toInt();
    }

    std::unique_ptr<TTestDatabase> FPlace;
    std::unique_ptr<TQmSQLDatabase> FAdmin;
    std::unique_ptr<TQmSQLDatabase> FDb;
};

// The cases run in order on the same rows. The statement renames No 1, the transaction adds K3 so
// Count reaches 3, and the edit renames the first row by No to "first", which the end of the test
// reads back.
TEST_F(ConnectionLoss, TheNextCommandAfterTerminatedSessionsConnectsAgainQuietly) {
    TQmMSQuery byNumber;
    byNumber.SetConnection(FDb.get());
    byNumber.SetSQL(QStringLiteral("SELECT * FROM Reports WHERE No = :No"));
    TQmMSQuery all;
    all.SetConnection(FDb.get());
    all.SetSQL(QStringLiteral("SELECT * FROM Reports ORDER BY No"));
    struct TCase {
        const char* Command;
        std::function<void()> Run;
    };
    // Each command is the first use of FDb after its sessions were ended, so it must reconnect by
    // itself and, for the queries, prepare its statement again.
    const std::vector<TCase> cases = {
        {"a prepared query opened again",
         [&] {
             // Closing and reopening with a new value runs the prepared statement in the new
             // session; No = 2 must give "two".
             byNumber.Close();
             byNumber.ParamByName(QStringLiteral("No")).Value = 2;
             byNumber.Open();
             EXPECT_EQ(byNumber.FieldByName(QStringLiteral("Name")).AsString(), u"two");
         }},
        {"a statement",
         [&] {
             EXPECT_EQ(FDb->ExecSQL(QStringLiteral("UPDATE Reports SET Name = 'uno' WHERE No = 1")),
                       1);
         }},
        {"a transaction",
         [&] {
             TQmTransaction transaction(*FDb);
             FDb->ExecSQL(QStringLiteral("INSERT INTO Reports VALUES ('K3', 3, 'three')"));
             transaction.Commit();
             EXPECT_EQ(Count(), 3);
         }},
        {"an edit that takes a record lock",
         [&] {
             all.Close();
             all.Open();
             all.Edit();
             all.SetFieldValue(QStringLiteral("Name"), QStringLiteral("first"));
             all.Post();
         }},
    };
    // Before every case the sessions are put back into the same state, so each command meets a
    // freshly lost connection that holds prepared statements and a used record lock.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        // Every kind of statement prepared, a record lock taken and released.
        byNumber.ParamByName(QStringLiteral("No")).Value = 1;
        byNumber.Close();
        byNumber.Open();
        all.Close();
        all.Open();
        all.Edit();
        all.Cancel();
        // ASSERT stops the loop at once if fewer than two sessions ended, since the case would
        // then test no loss.
        ASSERT_GE(TerminateProgramSessions(), 2);  // the connection's and its record locks'
        // Created after the termination, so only what the command itself logs is recorded;
        // reconnect warnings from the driver must not appear.
        TLoggedMessages logged;
        ASSERT_NO_THROW(c.Run());
        EXPECT_EQ(logged.Lines(), QStringList());
    }
    // The buffered rows read before the loss stay readable.
    all.Close();
    // Reopened so its rows are buffered from the current session before that session is ended.
    all.Open();
    ASSERT_NO_THROW(TerminateProgramSessions());
    // Reconnects FDb; the dataset's current row must still read "first" from the rows buffered
    // before the loss.
    FDb->ExecSQL(QStringLiteral("SELECT 1"));
    EXPECT_EQ(all.FieldByName(QStringLiteral("Name")).AsString(), u"first");
}

TEST_F(ConnectionLoss, ATransactionWhoseSessionWasLostFailsAsAWholeAndTheNextOneWorks) {
    TLoggedMessages logged;
    {
        TQmTransaction transaction(*FDb);
        FDb->ExecSQL(QStringLiteral("INSERT INTO Reports VALUES ('K3', 3, 'three')"));
        // Ends FDb's session while the transaction holds the uncommitted K3 row.
        TerminateProgramSessions();
        try {
            FDb->ExecSQL(QStringLiteral("INSERT INTO Reports VALUES ('K4', 4, 'four')"));
            // Reached only if the statement ran; the loss must surface as EQmConnectionLostError
            // instead.
            ADD_FAILURE() << "the statement of a lost session ran";
        } catch (const EQmConnectionLostError& e) {
            // The server is named as host:port plus database, built here from the test server's
            // port and the test database's name.
            const QString server = QStringLiteral("127.0.0.1:%1, database %2")
                                       .arg(TPgTestServer::FromEnvironment()->Port)
                                       .arg(FPlace->DatabaseName());
            EXPECT_EQ(e.Server(), server);
            EXPECT_TRUE(
                e.Message().startsWith(QStringLiteral("The connection to the database server ") +
                                       server + QStringLiteral(" was lost")))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("\nDetail: ")))
                << e.Message().toStdString();
        }
        // Nothing of the transaction goes on in a new session.
        EXPECT_THROW(FDb->ExecSQL(QStringLiteral("INSERT INTO Reports VALUES ('K5', 5, 'five')")),
                     EQmConnectionLostError);
        // Commit fails too, so the guard leaving the block is what ends the transaction.
        EXPECT_THROW(transaction.Commit(), EQmConnectionLostError);
    }
    // Still 2, because K3, inserted before the loss, was never committed.
    EXPECT_EQ(Count(), 2);
    {
        // A fresh transaction after the failed one runs in a new session and commits normally.
        TQmTransaction transaction(*FDb);
        FDb->ExecSQL(QStringLiteral("INSERT INTO Reports VALUES ('K6', 6, 'six')"));
        transaction.Commit();
    }
    EXPECT_EQ(Count(), 3);
    // The whole sequence, loss and reconnect included, logs nothing through Qt.
    EXPECT_EQ(logged.Lines(), QStringList());
}

TEST_F(ConnectionLoss, SessionsCarryTheProgramAndTheUserName) {
    const QString program = QmSessionApplicationName();
    EXPECT_FALSE(program.isEmpty());
    // Asks the server through FDb, so each check sees what the open session carries now, not what
    // was set when it connected.
    const auto name = [this] {
        return LookupSingleValue(*FDb, QStringLiteral("SELECT current_setting('application_name')"))
            .toString();
    };
    EXPECT_EQ(name(), program);
    // Setting a user name renames the already open session to the program name followed by the
    // user in parentheses.
    SetQmSessionUserName(QStringLiteral("CLERK"));
    EXPECT_EQ(name(), program + QStringLiteral(" (CLERK)"));
    // An empty user name drops the suffix and leaves the session name as it was at the start of
    // the test.
    SetQmSessionUserName(QString());
    EXPECT_EQ(name(), program);
}

// Needs no server: nothing listens on the port.
TEST(ConnectionToAServerAway, NamesTheServerAndSaysThatNothingWasChanged) {
    // Port 1 on localhost, where the test takes nothing to be listening.
    TQmSQLDatabase db;
    db.SetConnectString(QStringLiteral(
        "Provider=PostgreSQL;Data Source=127.0.0.1;Port=1;Initial Catalog=ucr_site;User ID=clerk"));
    try {
        // A refused connection raises the same EQmConnectionLostError as a lost session.
        db.Connect();
        FAIL() << "connected to a port where nothing listens";
    } catch (const EQmConnectionLostError& e) {
        EXPECT_EQ(e.Server(), u"127.0.0.1:1, database ucr_site");
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("The database server 127.0.0.1:1, database ucr_site does not answer, so "
                           "nothing was changed. "
                           "Try again when the server is back")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\nDetail: ")))
            << e.Message().toStdString();
        // The driver's text, several lines of it, waits behind the details.
        const TQmMessageParts parts = SplitMessageDetail(e.Message());
        EXPECT_TRUE(parts.Text.endsWith(QStringLiteral("tell your system administrator.")))
            << parts.Text.toStdString();
        EXPECT_TRUE(parts.Detail.contains(QStringLiteral("QPSQL"))) << parts.Detail.toStdString();
    }
    // A failed Connect leaves the database disconnected.
    EXPECT_FALSE(db.Connected());
}

}  // namespace
