// The start-up sequence and the main window's login, on the offscreen
// platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "access/dmAccess.h"
#include "access/fmLoginDialog.h"
#include "access/fmQtLoginUi.h"
#include "data_access/QmDbRoutines.h"
#include "main_window/fmUCRMain.h"
#include "master_config/dmMastCfg.h"
#include "shell/utStartup.h"
#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

namespace {

// The current directory is an empty temporary folder. Start-up finds no Quelmark.ini, stops at the
// Server Access step and leaves no main window, no access module and no override cursor.
TEST(Startup, MissingConfigurationEndsStartUpWhileServerAccessIsShown) {
    QTemporaryDir empty;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(empty.path()));
    TRecordingMessages messages;
    {
        // The inner scope destroys the start-up object before the directory is restored and the
        // messages are counted. The single expected message therefore covers the run and its
        // teardown.
        TUcrStartup startup;
        EXPECT_FALSE(startup.Run());
        EXPECT_EQ(startup.LastStepCaption().toStdString(), "Server Access");
        EXPECT_EQ(frmUcrMain, nullptr);
        EXPECT_EQ(dtmAccess, nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Restored before the assertions, since a failing ASSERT returns from the test at once.
    QDir::setCurrent(previous);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text.toStdString(), "Quelmark.ini not found.");
}

// The desktop program started where no configuration can be found says why
// on standard error before it shows the message.
TEST(Startup, MissingConfigurationIsWrittenToStandardError) {
    // Starts the real program with both its working directory and HOME set to the empty folder.
    // The expected searched path therefore lies under that folder whichever one the program uses.
    QTemporaryDir empty;
    QProcess program;
    program.setWorkingDirectory(empty.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), empty.path());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(UCR_DESKTOP_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    // The platform may warn first; the program's own line names it.
    QByteArray err;
    // True once a "ucr: " prefix has been read and a newline follows it, so the program's line is
    // complete.
    const auto ownLine = [&err] {
        const qsizetype at = err.indexOf("ucr: ");
        return at >= 0 && err.indexOf('\n', at) > at;
    };
    // At most 100 waits of 100 ms each. Output is appended each time because standard error can
    // arrive in pieces.
    for (int i = 0; i < 100 && !ownLine(); ++i) {
        program.waitForReadyRead(100);
        err += program.readAllStandardError();
    }
    // Killed rather than awaited: after the line the program goes on to show its message and would
    // not exit by itself.
    program.kill();
    program.waitForFinished();
    const QString text = QString::fromLocal8Bit(err);
    // Takes the text from the first "ucr: " up to the end of that line.
    const QString line = text.mid(text.indexOf(QStringLiteral("ucr: "))).section(u'\n', 0, 0);
    const QString searched =
        QDir(empty.path()).filePath(QStringLiteral("Quelmark.Cfg/Quelmark.ini"));
    EXPECT_TRUE(
        line.startsWith(QStringLiteral("ucr: Quelmark.ini not found. Searched: ") + searched))
        << err.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("/etc/Quelmark.Cfg/Quelmark.ini")))
        << err.toStdString();
}

// Each test gets its own installation, recorded messages and scripted login UI, built in this
// order and destroyed in reverse.
class StartedProgram : public ::testing::Test {
protected:
    TTestInstallation FInstall;
    TRecordingMessages FMessages;
    TScriptedLoginUi FUi;
};

TEST_F(StartedProgram, CreatesEverythingAndLogsInSilently) {
    TUcrStartup startup;
    // Recorded messages are joined into the failure text, so a failed start says why.
    ASSERT_TRUE(startup.Run()) << FMessages.Texts().join(u'|').toStdString();
    EXPECT_EQ(startup.LastStepCaption().toStdString(), "User Interface");
    ASSERT_NE(dtmAccess, nullptr);
    ASSERT_NE(dtmMastCfg, nullptr);
    ASSERT_NE(dtmUCR, nullptr);
    ASSERT_NE(frmUcrMain, nullptr);
    // Run leaves the main window hidden; login happens only after show. The wait below polls
    // status panel 0 until it leaves its placeholder.
    EXPECT_FALSE(frmUcrMain->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QSignalSpy terminate(frmUcrMain, &TfrmUcrMain::terminateRequested);
    frmUcrMain->show();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return frmUcrMain->StatusPanelText(0) != u"<User Name>"; }, 10000));
    EXPECT_EQ(frmUcrMain->StatusPanelText(0).toStdString(), "RECORDS.ADMIN");
    EXPECT_EQ(frmUcrMain->StatusPanelText(1).toStdString(), "FA");
    EXPECT_EQ(frmUcrMain->StatusPanelText(2).toStdString(), "Greenfield Police Department");
    EXPECT_EQ(terminate.count(), 0);
    EXPECT_EQ(FUi.LoginDialogsShown, 0);

    // Closing asks first; only Yes closes.
    FMessages.Answers = {TQmModalResult::No};
    // Each close asks for confirmation and takes the next queued answer. No keeps the window
    // visible; Yes hides it.
    frmUcrMain->close();
    EXPECT_TRUE(frmUcrMain->isVisible());
    FMessages.Answers = {TQmModalResult::Yes};
    frmUcrMain->close();
    EXPECT_FALSE(frmUcrMain->isVisible());
    ASSERT_GE(FMessages.Shown.size(), 2u);
    EXPECT_EQ(FMessages.Shown.back().Text.toStdString(), "Are you sure you want to exit?");
    EXPECT_EQ(FMessages.Shown.back().Kind.toStdString(), "Confirmation");
}

TEST_F(StartedProgram, CancelledLoginEndsTheProgram) {
    // With this operating-system user name the test expects one login dialog and then a request to
    // terminate.
    TdtmAccess::SetOperatingSystemUserName(QStringLiteral("nobody"));
    TUcrStartup startup;
    ASSERT_TRUE(startup.Run());
    QSignalSpy terminate(frmUcrMain, &TfrmUcrMain::terminateRequested);
    frmUcrMain->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminate.count() == 1; }, 10000));
    EXPECT_EQ(FUi.LoginDialogsShown, 1);
}

TEST_F(StartedProgram, NoAccessToTheRunSectionEndsTheProgram) {
    // Changes the level of the UCR_AARUN section before start-up. Start-up still succeeds, and the
    // request to terminate is expected only after the window is shown.
    FInstall.Exec(
        QStringLiteral("UserAccess"),
        QStringLiteral("UPDATE ACCESSv4 SET \"level\" = 'XX' WHERE SECTION = 'UCR_AARUN'"));
    TUcrStartup startup;
    ASSERT_TRUE(startup.Run());
    QSignalSpy terminate(frmUcrMain, &TfrmUcrMain::terminateRequested);
    frmUcrMain->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminate.count() == 1; }, 10000));
}

}  // namespace

namespace {

// The whole road of a dialog login with the real dialog: the user types
// name and password in lower case and presses Enter.
TEST(StartedProgramDialog, AnotherUserSignsInThroughTheLoginDialog) {
    TTestInstallation install;
    TRecordingMessages messages;
    TQmQtLoginUi loginUi;
    SetQmLoginUi(&loginUi);
    TdtmAccess::SetOperatingSystemUserName(QStringLiteral("nobody"));
    // Adds a CLERK user with Windows authentication and forced password change both off. Its
    // password is set after Run, because dtmAccess exists only once start-up has created it.
    install.Exec(
        QStringLiteral("EmpMast"),
        QStringLiteral("INSERT INTO USERS (UNIQUEKEY, UserName, PerNo, UseWindowsAuthentication, "
                       "PwdChangeNow) VALUES (:K, 'CLERK', '1001', 0, 0)"),
        {{QStringLiteral("K"), NewUniqueKey()}});

    TUcrStartup startup;
    ASSERT_TRUE(startup.Run());
    QString message;
    ASSERT_TRUE(dtmAccess->UpdateUserPassword(QStringLiteral("CLERK"), QStringLiteral("TYPED4PASS"),
                                              message))
        << message.toStdString();

    // The timer polls every 50 ms because the login dialog appears only after the window is shown.
    // The flag makes it type once. The lower-case input is expected to sign in the upper-case
    // stored user.
    bool typed = false;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TfrmLoginDialog*>(QApplication::activeModalWidget());
        if (!dialog || typed) return;
        typed = true;
        QTest::keyClicks(dialog->edtUserName, QStringLiteral("clerk"));
        QTest::keyClicks(dialog->edtPassword, QStringLiteral("typed4pass"));
        QTest::keyClick(dialog->edtPassword, Qt::Key_Return);
    });
    typist.start(50);
    frmUcrMain->show();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return frmUcrMain->StatusPanelText(0) != u"<User Name>"; }, 10000));
    EXPECT_TRUE(typed);
    EXPECT_EQ(frmUcrMain->StatusPanelText(0).toStdString(), "CLERK");
    EXPECT_EQ(frmUcrMain->StatusPanelText(1).toStdString(), "FA");
    // The session key made by this login is expected to be 22 characters long.
    EXPECT_EQ(dtmAccess->LoginSessionKey().size(), 22);
    SetQmLoginUi(nullptr);
}

}  // namespace
