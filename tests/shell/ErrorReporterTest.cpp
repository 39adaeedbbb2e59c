// The reporter's decisions over real archives and a real HTTP server on
// loopback: what is reported, once, with which contents, and where it goes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "data_access/QmEditErrors.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "data_access/QuelmarkCfg.h"
#include "shell/QmErrorReportArchive.h"
#include "shell/QmErrorReporter.h"
#include "shell/QuelmarkEurekaProcs7.h"
#include "support/LoopbackServers.h"
#include "support/TestInstallation.h"

namespace {

const QString kPassword = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + "window";

class TFakeUi final : public IQmErrorReportUi {
public:
    TQmErrorDialogChoice ShowErrorDialog(const TQmErrorDialogRequest& request) override {
        Requests.push_back(request);
        return Answer;
    }
    void FillActiveControls(TQmErrorFacts& facts) override {
        facts.ActiveFormClass = QStringLiteral("TfrmFaultTest");
        facts.ActiveFormCaption = QStringLiteral("Fault Test");
        facts.ActiveControlClass = QStringLiteral("QPushButton");
        facts.ActiveControlText = QStringLiteral("Fail");
    }
    QByteArray ActiveWindowScreenshot() override { return kPng; }

    std::vector<TQmErrorDialogRequest> Requests;
    TQmErrorDialogChoice Answer;
};

class EInjectedFault : public EQmDatabaseError {
public:
    using EQmDatabaseError::EQmDatabaseError;
};

class EDerivedEditError : public EDBEditError {
public:
    using EDBEditError::EDBEditError;
};

class ErrorReporter : public ::testing::Test {
protected:
    void SetUp() override {
        FSavedIni = TQuelmarkIni::ProcessIniFileName();
        FSavedNames = QmErrorFieldNames();
        FSavedValues = QmErrorFieldValues();
        QmErrorFieldNames() = {QStringLiteral("QMUserName"), QStringLiteral("QMAgencyName")};
        QmErrorFieldValues() = {QStringLiteral("UNKNOWN"), QStringLiteral("UNKNOWN")};
        TQuelmarkIni::SetProcessIniFileName(FDir.filePath(QStringLiteral("Quelmark.ini")));
        Servers().Clear();
        FReporter.SetReportFolder(FDir.filePath(QStringLiteral("reports")));
        FReporter.SetDefaults(
            {Servers().HttpUrl(QStringLiteral("/builtin")), {}, {}, {}, kPassword});
        FUi.Answer.Steps = QStringLiteral("Clicked Fail on the test window.");
    }
    void TearDown() override {
        TQuelmarkIni::SetProcessIniFileName(FSavedIni);
        QmErrorFieldNames() = FSavedNames;
        QmErrorFieldValues() = FSavedValues;
    }

    const TLoopbackServers& Servers() const { return TLoopbackServers::Instance(); }

    // ErrorReporting.ini beside the configuration file; nullptr removes it.
    void WriteErrorReportingIni(const char* keys) {
        const QString path = FDir.filePath(QStringLiteral("ErrorReporting.ini"));
        QFile::remove(path);
        if (!keys) return;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[ErrorReporting]\n") + keys);
    }
    void SendToServer(const QString& path = QStringLiteral("/reports")) {
        WriteErrorReportingIni(
            QStringLiteral("Method=4\nURL=%1\n").arg(Servers().HttpUrl(path)).toUtf8().constData());
    }

    // Throws Error and reports it from the catch block.
    template <class TError>
    TQmErrorReporter::TResult ThrowAndReport(const QString& message) {
        try {
            throw TError(message);
        } catch (...) {
            return FReporter.ReportCurrentException();
        }
    }

    // The archives the HTTP server received.
    QStringList ReceivedArchives() const {
        return Servers().Files(QStringLiteral("http-")).filter(QStringLiteral(".zip"));
    }
    std::optional<QByteArray> ReceivedEntry(const QString& archive, const QString& entry) const {
        return ReadErrorReportArchiveEntry(Servers().Folder() + u'/' + archive, kPassword, entry);
    }

    QTemporaryDir FDir;
    TRecordingMessages FMessages;  // installed while the fixture lives
    TFakeUi FUi;
    TQmErrorReporter FReporter{&FUi};
    QString FSavedIni;
    QStringList FSavedNames;
    QStringList FSavedValues;
};

TEST_F(ErrorReporter, InjectedFaultIsReportedOnceWithTheUserFields) {
    SendToServer();
    QmErrorFieldNames() << QStringLiteral("QMFullName") << QStringLiteral("QMAgencyAbbrev");
    QmErrorFieldValues() << QString(60, u'F') << QStringLiteral("ABCDEF");

    const auto first = ThrowAndReport<EInjectedFault>(QStringLiteral("Injected fault"));
    EXPECT_EQ(first.Outcome, TQmErrorReporter::TOutcome::Sent);
    ASSERT_EQ(FUi.Requests.size(), 1u);
    EXPECT_EQ(FUi.Requests[0].ClassName.toStdString(), "(anonymous namespace)::EInjectedFault");
    EXPECT_EQ(FUi.Requests[0].Message.toStdString(), "Injected fault");
    EXPECT_FALSE(FUi.Requests[0].OfferEndProgram);
    EXPECT_TRUE(FUi.Requests[0].Details.contains(QStringLiteral("QMUserName=UNKNOWN")));

    const QStringList archives = ReceivedArchives();
    ASSERT_EQ(archives.size(), 1);
    EXPECT_TRUE(archives[0].contains(QStringLiteral("-ucr_tests_"))) << archives[0].toStdString();
    const QString log = QString::fromUtf8(
        ReceivedEntry(archives[0], QStringLiteral("ErrorReport.txt")).value_or(QByteArray()));
    const QStringList expectedLines = {
        QStringLiteral("Type: (anonymous namespace)::EInjectedFault"),
        QStringLiteral("Message: Injected fault"),
        QStringLiteral("Form Class: TfrmFaultTest"),
        QStringLiteral("Control Text: Fail"),
        QStringLiteral("QMUserName=UNKNOWN"),
        QStringLiteral("QMFullName=") + QString(50, u'F'),
        QStringLiteral("QMAgencyName=UNKNOWN"),
        QStringLiteral("QMAgencyAbbrev=ABCD"),
        QStringLiteral("Clicked Fail on the test window."),
        QStringLiteral("Name/Description: ucr_tests"),
    };
    for (const QString& line : expectedLines) {
        EXPECT_TRUE(log.split(u'\n').contains(line)) << line.toStdString() << "\n"
                                                     << log.toStdString();
    }
    EXPECT_FALSE(log.contains(QString(51, u'F')));
    EXPECT_TRUE(log.contains(QStringLiteral("[Call Stack]")));
    EXPECT_TRUE(log.contains(QStringLiteral("[Network]")));
    EXPECT_TRUE(log.contains(QStringLiteral("libQt6Core.so.")));
    EXPECT_EQ(ReceivedEntry(archives[0], QStringLiteral("Screenshot.png")), kPng);
    EXPECT_TRUE(QDir(FReporter.ReportFolder()).isEmpty()) << "a sent archive is not kept";

    // The same fault again: its message only, no dialog and no report.
    const auto second = ThrowAndReport<EInjectedFault>(QStringLiteral("Injected fault"));
    EXPECT_EQ(second.Outcome, TQmErrorReporter::TOutcome::Duplicate);
    EXPECT_EQ(FUi.Requests.size(), 1u);
    EXPECT_EQ(ReceivedArchives().size(), 1);
    EXPECT_EQ(FMessages.Texts(), QStringList{QStringLiteral("Injected fault")});

    // Another fault is the second error: the dialog offers to end the program.
    FUi.Answer.EndProgram = true;
    const auto third = ThrowAndReport<EInjectedFault>(QStringLiteral("Another fault"));
    ASSERT_EQ(FUi.Requests.size(), 2u);
    EXPECT_EQ(FUi.Requests[1].ErrorNumber, 2);
    EXPECT_TRUE(FUi.Requests[1].OfferEndProgram);
    EXPECT_TRUE(third.EndProgram);
    EXPECT_EQ(ReceivedArchives().size(), 2);
}

TEST_F(ErrorReporter, IgnoredClassShowsItsMessageOnly) {
    SendToServer();
    const auto ignored = ThrowAndReport<EDBEditError>(QStringLiteral("Invalid input value"));
    EXPECT_EQ(ignored.Outcome, TQmErrorReporter::TOutcome::Ignored);
    EXPECT_TRUE(FUi.Requests.empty());
    EXPECT_TRUE(ReceivedArchives().isEmpty());
    EXPECT_EQ(FMessages.Texts(), QStringList{QStringLiteral("Invalid input value")});
    EXPECT_EQ(FReporter.ErrorCount(), 0);

    // Membership is by exact class: a subclass is reported.
    const auto derived = ThrowAndReport<EDerivedEditError>(QStringLiteral("Invalid input value"));
    EXPECT_EQ(derived.Outcome, TQmErrorReporter::TOutcome::Sent);
    EXPECT_EQ(FUi.Requests.size(), 1u);
}

TEST_F(ErrorReporter, SendingChoices) {
    const struct {
        const char* Name;
        const char* Ini;  // nullptr: no ErrorReporting.ini
        bool SendTicked;
        bool ScreenshotTicked;
        TQmErrorReporter::TOutcome Outcome;
        const char* ServerPath;  // where the report arrived; nullptr: nowhere
        bool WithScreenshot;
    } cases[] = {
        {"no file: the built-in destination", nullptr, true, true, TQmErrorReporter::TOutcome::Sent,
         "POST /builtin", true},
        {"method 7: the built-in destination, not the file's URL",
         "Method=7\nURL=http://127.0.0.1:9/nowhere\n", true, true, TQmErrorReporter::TOutcome::Sent,
         "POST /builtin", true},
        {"method 0: nothing is sent", "Method=0\n", true, true, TQmErrorReporter::TOutcome::NotSent,
         nullptr, false},
        {"send unticked", nullptr, false, true, TQmErrorReporter::TOutcome::NotSent, nullptr,
         false},
        {"screenshot unticked", nullptr, true, false, TQmErrorReporter::TOutcome::Sent,
         "POST /builtin", false},
    };
    int number = 0;
    for (const auto& c : cases) {
        Servers().Clear();
        WriteErrorReportingIni(c.Ini);
        FUi.Answer.SendReport = c.SendTicked;
        FUi.Answer.AttachScreenshot = c.ScreenshotTicked;
        const auto result =
            ThrowAndReport<EQmError>(QStringLiteral("Fault %1").arg(++number));  // never a repeat
        EXPECT_EQ(result.Outcome, c.Outcome) << c.Name;
        const QStringList archives = ReceivedArchives();
        if (!c.ServerPath) {
            EXPECT_TRUE(archives.isEmpty()) << c.Name;
            EXPECT_TRUE(QDir(FReporter.ReportFolder()).isEmpty()) << c.Name;
            continue;
        }
        ASSERT_EQ(archives.size(), 1) << c.Name;
        const QString prefix = archives[0].section(u'-', 0, 1);
        EXPECT_TRUE(Servers().Read(prefix + QStringLiteral(".headers")).startsWith(c.ServerPath))
            << c.Name;
        EXPECT_EQ(ReceivedEntry(archives[0], QStringLiteral("Screenshot.png")).has_value(),
                  c.WithScreenshot)
            << c.Name;
    }
    EXPECT_TRUE(FMessages.Texts().isEmpty()) << FMessages.Texts().join(u'\n').toStdString();
}

TEST_F(ErrorReporter, ReportThatCannotBeSentIsKept) {
    SendToServer(QStringLiteral("/fail"));
    const auto result = ThrowAndReport<EQmError>(QStringLiteral("Unsendable fault"));
    EXPECT_EQ(result.Outcome, TQmErrorReporter::TOutcome::Kept);
    ASSERT_TRUE(QFile::exists(result.ArchivePath));
    EXPECT_TRUE(result.ArchivePath.startsWith(FReporter.ReportFolder()));
    EXPECT_TRUE(ReadErrorReportArchiveEntry(result.ArchivePath, kPassword,
                                            QStringLiteral("ErrorReport.txt"))
                    .has_value());
    ASSERT_EQ(FMessages.Texts().size(), 1);
    EXPECT_TRUE(FMessages.Texts()[0].contains(result.ArchivePath))
        << FMessages.Texts()[0].toStdString();
}

// A kept archive and its folder are open to their owner only, whatever the
// umask and whatever the folder's permissions before.
TEST_F(ErrorReporter, KeptArchiveAndItsFolderArePrivate) {
    SendToServer(QStringLiteral("/fail"));
    const mode_t savedMask = umask(022);
    struct TCase {
        const char* Name;
        std::optional<mode_t> FolderBefore;  // nullopt: no folder yet
    };
    const TCase cases[] = {{"new folder", std::nullopt},
                           {"folder open to all", 0755},
                           {"folder writable by all", 0777}};
    for (const TCase& c : cases) {
        const QString folder =
            FDir.filePath(QStringLiteral("reports-") + QString::number(&c - cases));
        if (c.FolderBefore) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), *c.FolderBefore), 0);
        }
        FReporter.SetReportFolder(folder);
        const auto result =
            ThrowAndReport<EQmError>(QStringLiteral("Private fault %1").arg(c.Name));
        ASSERT_EQ(result.Outcome, TQmErrorReporter::TOutcome::Kept) << c.Name;
        struct stat archive {};
        ASSERT_EQ(stat(QFile::encodeName(result.ArchivePath).constData(), &archive), 0) << c.Name;
        EXPECT_EQ(archive.st_mode & 07777, 0600u) << c.Name;
        struct stat dir {};
        ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &dir), 0) << c.Name;
        EXPECT_EQ(dir.st_mode & 07777, 0700u) << c.Name;
    }
    umask(savedMask);
}

TEST_F(ErrorReporter, PasswordsOfTheSetUpNeverReachTheReport) {
    WriteErrorReportingIni(
        QStringLiteral("Method=4\nURL=%1\nWebUser=reporter\nWebPassword=pw-in-ini\n"
                       "SMTPPassword=smtp-pw-in-ini\n")
            .arg(Servers().HttpUrl())
            .toUtf8()
            .constData());
    const auto result = ThrowAndReport<EQmError>(QStringLiteral("Fault with a login"));
    EXPECT_EQ(result.Outcome, TQmErrorReporter::TOutcome::Sent);
    const QStringList archives = ReceivedArchives();
    ASSERT_EQ(archives.size(), 1);
    const QByteArray log =
        ReceivedEntry(archives[0], QStringLiteral("ErrorReport.txt")).value_or(QByteArray());
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains("pw-in-ini"));
    EXPECT_FALSE(FUi.Requests.at(0).Details.contains(QStringLiteral("pw-in-ini")));
}

TEST_F(ErrorReporter, ReportBeforeLoginCarriesOnlyTheUnknownLines) {
    SendToServer();
    ThrowAndReport<EQmError>(QStringLiteral("Fault before login"));
    const QStringList archives = ReceivedArchives();
    ASSERT_EQ(archives.size(), 1);
    const QString log = QString::fromUtf8(
        ReceivedEntry(archives[0], QStringLiteral("ErrorReport.txt")).value_or(QByteArray()));
    EXPECT_TRUE(
        log.contains(QStringLiteral("[Custom Data]\nQMUserName=UNKNOWN\nQMAgencyName=UNKNOWN\n\n")))
        << log.toStdString();
}

}  // namespace
