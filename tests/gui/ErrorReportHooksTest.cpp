// Exceptions escaping the event handlers of a real window reach the error
// dialog and the configured destination once; ignored classes and repeats
// only show their message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "WhenModal.h"
#include "data_access/QmEditErrors.h"
#include "data_access/QmMessages.h"
#include "data_access/QuelmarkCfg.h"
#include "shell/QmErrorReportArchive.h"
#include "shell/QuelmarkEurekaProcs7.h"
#include "shell/fmErrorReport.h"
#include "shell/utErrorReporting.h"
#include "support/LoopbackServers.h"
#include "support/TestInstallation.h"

namespace {

// Passed as the fifth reporter default and used again below to open entries of the uploaded
// archive. The two uses must match, or each read yields nothing and the checks on the log and the
// screenshot fail.
const QString kPassword = QStringLiteral("{ABCDEF01-2345-6789-ABCD-EF0123456789}");

// A type of its own for the Fail button, apart from EDBEditError, which the test expects to be
// shown as a message without any report.
class EWindowFault : public EQmError {
public:
    using EQmError::EQmError;
};

// A window whose buttons fail.
class TfrmFaultTest : public QWidget {
    Q_OBJECT
public:
    // Each button's clicked slot throws. The exception leaves a Qt slot, so only the application
    // object's handling of escaping exceptions can catch it; no test code sits around the click.
    TfrmFaultTest() {
        setWindowTitle(QStringLiteral("Fault Test"));
        btnFail = new QPushButton(QStringLiteral("Fail"), this);
        btnFailIgnored = new QPushButton(QStringLiteral("Fail Ignored"), this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(btnFail);
        layout->addWidget(btnFailIgnored);
        connect(btnFail, &QPushButton::clicked, this,
                [] { throw EWindowFault(QStringLiteral("Injected window fault")); });
        connect(btnFailIgnored, &QPushButton::clicked, this,
                [] { throw EDBEditError(QStringLiteral("Invalid input value")); });
        // The fixed size is what the screenshot in the report is later compared against.
        resize(240, 100);
    }
    QPushButton* btnFail;
    QPushButton* btnFailIgnored;
};

// Closes a modal widget that appears while the queued events run; true
// when one appeared.
bool ModalAppearedDuring(const std::function<void()>& action) {
    // The check is queued before the action runs. If the action opens a modal widget, the widget's
    // own event loop runs the check, which closes it and lets the action return. Otherwise the
    // check runs in processEvents below and finds nothing.
    bool appeared = false;
    QMetaObject::invokeMethod(
        qApp,
        [&appeared] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                appeared = true;
                modal->close();
            }
        },
        Qt::QueuedConnection);
    action();
    QApplication::processEvents();
    return appeared;
}

TEST(ErrorReportHooks, FaultInAWindowIsReportedOnceWithTheUserFields) {
    QTemporaryDir dir;
    // Kept so the process ini can be restored at the end; the reporter reads ErrorReporting.ini
    // from the temporary folder meanwhile.
    const QString savedIni = TQuelmarkIni::ProcessIniFileName();
    TQuelmarkIni::SetProcessIniFileName(dir.filePath(QStringLiteral("Quelmark.ini")));
    const TLoopbackServers& servers = TLoopbackServers::Instance();
    // Clearing the loopback servers makes the count of received archives start at zero for this
    // test.
    servers.Clear();
    {
        QFile ini(dir.filePath(QStringLiteral("ErrorReporting.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The upload URL points at the loopback HTTP server, whose received files are counted
        // below.
        ini.write(
            QStringLiteral("[ErrorReporting]\nMethod=4\nURL=%1\n").arg(servers.HttpUrl()).toUtf8());
    }
    TRecordingMessages messages;  // installed while it lives
    TQmQtErrorReportUi ui;
    TQmErrorReporter& reporter = QmErrorReporter();
    reporter.SetUi(&ui);
    reporter.SetReportFolder(dir.filePath(QStringLiteral("reports")));
    // Only the fifth default is given. The test expects the empty user fields to appear as UNKNOWN
    // in the report log.
    reporter.SetDefaults({{}, {}, {}, {}, kPassword});
    // The reporter is shared by the whole process, so its count is checked relative to the value
    // before the test.
    const int errorsBefore = reporter.ErrorCount();

    TfrmFaultTest window;
    window.show();
    QApplication::setActiveWindow(&window);
    // The focused button is what the report names as the control: its class and text are expected
    // in the log.
    window.btnFail->setFocus();

    TQmErrorDialogRequest seen;
    // Queued before the click. The click's slot throws, the error dialog opens modally, and this
    // action runs in the dialog's loop. It reads the fields, types the steps and presses Continue,
    // which lets mouseClick return.
    WhenModal<TfrmErrorReport>([&seen](TfrmErrorReport* dialog) {
        seen.Message = dialog->lblMessage->text();
        seen.Details = dialog->memDetails->toPlainText();
        QTest::keyClicks(dialog->memSteps, QStringLiteral("Pressed Fail."));
        dialog->btnContinue->click();
    });
    QTest::mouseClick(window.btnFail, Qt::LeftButton);
    EXPECT_EQ(seen.Message.toStdString(), "Injected window fault");
    EXPECT_TRUE(seen.Details.contains(QStringLiteral("Form Class: TfrmFaultTest")))
        << seen.Details.toStdString();
    EXPECT_EQ(reporter.ErrorCount(), errorsBefore + 1);

    const QStringList archives =
        servers.Files(QStringLiteral("http-")).filter(QStringLiteral(".zip"));
    ASSERT_EQ(archives.size(), 1);
    const QString archive = servers.Folder() + u'/' + archives[0];
    const QString log = QString::fromUtf8(
        ReadErrorReportArchiveEntry(archive, kPassword, QStringLiteral("ErrorReport.txt"))
            .value_or(QByteArray()));
    for (const char* line :
         {"QMUserName=UNKNOWN", "QMAgencyName=UNKNOWN", "Pressed Fail.", "Form Text: Fault Test",
          "Control Class: QPushButton", "Control Text: Fail"}) {
        // Splitting into lines makes each expected text match a whole line, not just part of one.
        EXPECT_TRUE(log.split(u'\n').contains(QString::fromLatin1(line))) << line << "\n"
                                                                          << log.toStdString();
    }
    QImage screenshot;
    EXPECT_TRUE(screenshot.loadFromData(
        ReadErrorReportArchiveEntry(archive, kPassword, QStringLiteral("Screenshot.png"))
            .value_or(QByteArray()),
        "PNG"));
    // Dividing by the device pixel ratio compares logical sizes, so the check also holds when the
    // process runs at a scale factor above 1.
    EXPECT_EQ(screenshot.size() / screenshot.devicePixelRatio(), window.size());

    // The same fault again: its message, no dialog, no second report.
    EXPECT_FALSE(ModalAppearedDuring([&] { QTest::mouseClick(window.btnFail, Qt::LeftButton); }));
    // Exactly one recorded message: the first fault went through the dialog, not the message list,
    // and the repeat shows only its message.
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Injected window fault")});
    EXPECT_EQ(servers.Files(QStringLiteral("http-")).filter(QStringLiteral(".zip")).size(), 1);

    // An ignored class: its message only.
    EXPECT_FALSE(
        ModalAppearedDuring([&] { QTest::mouseClick(window.btnFailIgnored, Qt::LeftButton); }));
    // last() because the repeated fault's message is already recorded.
    EXPECT_EQ(messages.Texts().last().toStdString(), "Invalid input value");
    EXPECT_EQ(servers.Files(QStringLiteral("http-")).filter(QStringLiteral(".zip")).size(), 1);
    EXPECT_EQ(reporter.ErrorCount(), errorsBefore + 1);

    // Detached because ui is a local that dies with the test while the reporter lives on.
    reporter.SetUi(nullptr);
    TQuelmarkIni::SetProcessIniFileName(savedIni);
}

}  // namespace

#include "ErrorReportHooksTest.moc"
