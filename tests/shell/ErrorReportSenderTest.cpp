// Sending error-report archives: HTTP and SMTP against real servers on
// loopback, FTP as the request libcurl is given, the desktop's mail
// program as the argument list it receives.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "data_access/QmErrors.h"
#include "shell/QmErrorReportArchive.h"
#include "shell/QmErrorReportSender.h"
#include "support/LoopbackServers.h"

namespace {

const QString kPassword = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

class ErrorReportSender : public ::testing::Test {
protected:
    void SetUp() override {
        TLoopbackServers::Instance().Clear();
        FArchive = FDir.filePath(QStringLiteral("ucr_20261213_101500.zip"));
        WriteErrorReportArchive(FArchive, kPassword,
                                {{QStringLiteral("ErrorReport.txt"), "QMUserName=UNKNOWN\n"}});
    }
    const TLoopbackServers& Servers() const { return TLoopbackServers::Instance(); }
    // HTTP to Path of the loopback server, with a login.
    TQmErrorReportSending LoopbackHttp(const QString& path) const {
        TQmErrorReportSending s;
        s.Method = TQmReportMethod::Http;
        s.URL = Servers().HttpUrl(path);
        s.WebPort = Servers().HttpPort();
        s.WebUser = QStringLiteral("reporter");
        s.WebPassword = QStringLiteral("web-secret");
        return s;
    }

    QTemporaryDir FDir;
    QString FArchive;
};

TEST_F(ErrorReportSender, HttpPostsTheArchiveWithTheLogin) {
    const TQmErrorReportSending s = LoopbackHttp(QStringLiteral("/reports"));
    SendErrorReport(s, FArchive);
    const QStringList files = Servers().Files(QStringLiteral("http-"));
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    const QString prefix = files.first().section(u'-', 0, 1);
    EXPECT_EQ(files, (QStringList{prefix + QStringLiteral("-ucr_20261213_101500.zip"),
                                  prefix + QStringLiteral(".headers")}));
    const QString received = Servers().Folder() + u'/' + files.first();
    EXPECT_EQ(ReadErrorReportArchiveEntry(received, kPassword, QStringLiteral("ErrorReport.txt")),
              QByteArray("QMUserName=UNKNOWN\n"));
    const QByteArray headers = Servers().Read(prefix + QStringLiteral(".headers"));
    EXPECT_TRUE(headers.startsWith("POST /reports")) << headers.toStdString();
    EXPECT_TRUE(
        headers.contains("Authorization: Basic " + QByteArray("reporter:web-secret").toBase64()))
        << headers.toStdString();
}

TEST_F(ErrorReportSender, HttpFailureNamesTheServerNotThePassword) {
    const TQmErrorReportSending s = LoopbackHttp(QStringLiteral("/fail"));
    try {
        SendErrorReport(s, FArchive);
        FAIL() << "a 500 answer must fail";
    } catch (const EQmError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("500"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/fail"))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("web-secret")))
            << e.Message().toStdString();
    }
}

TEST_F(ErrorReportSender, MailThroughAGivenServerWithLogin) {
    TQmErrorReportSending s;
    s.Method = TQmReportMethod::SmtpClient;
    s.EmailDestAddress = QStringLiteral("first@one.test; second@two.test");
    s.Subject = QStringLiteral("Technical support from: ucr");
    s.Message = QStringLiteral("See the attached log.");
    s.SMTPFrom = QStringLiteral("station@one.test");
    s.SMTPHost = QStringLiteral("127.0.0.1");
    s.SMTPPort = Servers().SmtpPort();
    s.SMTPUserID = QStringLiteral("mailer");
    s.SMTPPassword = QStringLiteral("mail-secret");
    SendErrorReport(s, FArchive);
    ASSERT_EQ(Servers().Files(QStringLiteral("smtp-")).size(), 3)
        << Servers().Files({}).join(u' ').toStdString();
    const QString prefix = Servers().Files(QStringLiteral("smtp-")).first().section(u'-', 0, 1);
    const QByteArray envelope = Servers().Read(prefix + QStringLiteral(".envelope"));
    EXPECT_TRUE(envelope.contains("MAIL FROM:<station@one.test>")) << envelope.toStdString();
    EXPECT_TRUE(envelope.contains("RCPT TO:<first@one.test>")) << envelope.toStdString();
    EXPECT_TRUE(envelope.contains("RCPT TO:<second@two.test>")) << envelope.toStdString();
    EXPECT_TRUE(envelope.contains("AUTH")) << envelope.toStdString();
    const QByteArray mail = Servers().Read(prefix + QStringLiteral(".eml"));
    EXPECT_TRUE(mail.contains("Subject: Technical support from: ucr")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("See the attached log.")) << mail.toStdString();
    const QString attachment =
        Servers().Folder() + u'/' + prefix + QStringLiteral("-ucr_20261213_101500.zip");
    EXPECT_EQ(ReadErrorReportArchiveEntry(attachment, kPassword, QStringLiteral("ErrorReport.txt")),
              QByteArray("QMUserName=UNKNOWN\n"));
}

TEST_F(ErrorReportSender, DirectMailGoesToEachDomainsMailServer) {
    TQmErrorReportSending s;
    s.Method = TQmReportMethod::SmtpDirect;
    s.EmailDestAddress = QStringLiteral("first@one.test;second@two.test");
    s.SMTPFrom = QStringLiteral("station@one.test");
    s.SMTPPort = Servers().SmtpPort();
    QStringList asked;
    const auto lookup = [&asked](const QString& domain) {
        asked << domain;
        // The first server of one.test refuses connections; the second takes the mail.
        return domain == QLatin1String("one.test")
                   ? QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")}
                   : QStringList{QStringLiteral("127.0.0.1")};
    };
    const std::vector<TQmSendRequest> requests = BuildSendRequests(s, FArchive, lookup);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Url, QStringLiteral("smtp://127.0.0.2:%1").arg(Servers().SmtpPort()));
    EXPECT_EQ(requests[0].Recipients, QStringList{QStringLiteral("first@one.test")});
    EXPECT_EQ(requests[2].Recipients, QStringList{QStringLiteral("second@two.test")});
    EXPECT_TRUE(requests[0].UserName.isEmpty());

    SendErrorReport(s, FArchive, QStringLiteral("xdg-email"), lookup);
    QStringList envelopes = Servers().Files(QStringLiteral("smtp-"));
    envelopes = envelopes.filter(QStringLiteral(".envelope"));
    ASSERT_EQ(envelopes.size(), 2) << "one mail per domain";
    QByteArray all;
    for (const QString& e : envelopes) all += Servers().Read(e);
    EXPECT_TRUE(all.contains("RCPT TO:<first@one.test>"));
    EXPECT_TRUE(all.contains("RCPT TO:<second@two.test>"));
    EXPECT_FALSE(all.contains("AUTH"));
}

TEST_F(ErrorReportSender, FtpUploadsIntoTheUrlsFolder) {
    const struct {
        const char* Name;
        const char* Url;
        int Port;
        const char* Expected;
    } cases[] = {
        {"folder with slash", "127.0.0.1/incoming/", 2121,
         "ftp://127.0.0.1:2121/incoming/ucr_20261213_101500.zip"},
        {"folder without slash", "ftp://127.0.0.1/incoming", 21,
         "ftp://127.0.0.1:21/incoming/ucr_20261213_101500.zip"},
        {"scheme follows the method", "http://127.0.0.1", 21,
         "ftp://127.0.0.1:21/ucr_20261213_101500.zip"},
    };
    for (const auto& c : cases) {
        TQmErrorReportSending s;
        s.Method = TQmReportMethod::Ftp;
        s.URL = QString::fromLatin1(c.Url);
        s.WebPort = c.Port;
        s.WebUser = QStringLiteral("uploader");
        s.WebPassword = QStringLiteral("ftp-secret");
        const std::vector<TQmSendRequest> requests = BuildSendRequests(s, FArchive);
        ASSERT_EQ(requests.size(), 1u) << c.Name;
        EXPECT_EQ(requests[0].Kind, TQmSendRequest::TKind::FtpUpload) << c.Name;
        EXPECT_EQ(requests[0].Url.toStdString(), c.Expected) << c.Name;
        EXPECT_EQ(requests[0].UserName.toStdString(), "uploader") << c.Name;
        EXPECT_EQ(requests[0].Password.toStdString(), "ftp-secret") << c.Name;
        EXPECT_EQ(requests[0].ArchivePath, FArchive) << c.Name;
        EXPECT_FALSE(requests[0].Describe().contains(QStringLiteral("ftp-secret"))) << c.Name;
    }
}

TEST_F(ErrorReportSender, DescriptionNeverShowsAPassword) {
    TQmErrorReportSending s;
    s.Method = TQmReportMethod::Http;
    s.URL = QStringLiteral("http://reporter:url-secret@127.0.0.1/reports");
    s.WebPort = 80;
    s.WebUser = QStringLiteral("reporter");
    s.WebPassword = QStringLiteral("web-secret");
    const std::vector<TQmSendRequest> requests = BuildSendRequests(s, FArchive);
    ASSERT_EQ(requests.size(), 1u);
    const QString text = requests[0].Describe();
    EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1"))) << text.toStdString();
}

TEST_F(ErrorReportSender, HttpsKeepsItsSchemeAndPort) {
    TQmErrorReportSending s;
    s.Method = TQmReportMethod::Https;
    s.URL = QStringLiteral("127.0.0.1/reports");
    s.WebPort = 443;
    const std::vector<TQmSendRequest> requests = BuildSendRequests(s, FArchive);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Kind, TQmSendRequest::TKind::HttpPost);
    EXPECT_EQ(requests[0].Url.toStdString(), "https://127.0.0.1:443/reports");
}

TEST_F(ErrorReportSender, NoDestinationIsAnError) {
    const struct {
        const char* Name;
        TQmReportMethod Method;
    } cases[] = {{"HTTP without URL", TQmReportMethod::Http},
                 {"FTP without URL", TQmReportMethod::Ftp},
                 {"SMTP without recipients", TQmReportMethod::SmtpClient},
                 {"direct mail without recipients", TQmReportMethod::SmtpDirect},
                 {"mail program without recipients", TQmReportMethod::MailShell}};
    for (const auto& c : cases) {
        TQmErrorReportSending s;
        s.Method = c.Method;
        s.SMTPHost = QStringLiteral("127.0.0.1");
        EXPECT_THROW(SendErrorReport(s, FArchive), EQmError) << c.Name;
    }
    TQmErrorReportSending none;
    none.Method = TQmReportMethod::None;
    EXPECT_NO_THROW(SendErrorReport(none, FArchive));
    EXPECT_TRUE(BuildSendRequests(none, FArchive).empty());
}

TEST_F(ErrorReportSender, MailProgramGetsItsArgumentsWithoutAShell) {
    TQmErrorReportSending s;
    s.Method = TQmReportMethod::MailShell;
    s.EmailDestAddress = QStringLiteral("first@one.test;second@two.test");
    s.Subject = QStringLiteral("Support from: ucr $(touch pwned) `id`");
    s.Message = QStringLiteral("Line one; rm -rf /tmp/nothing\n\"quoted\"");
    const QStringList expected = {QStringLiteral("--utf8"),
                                  QStringLiteral("--subject"),
                                  s.Subject,
                                  QStringLiteral("--body"),
                                  s.Message,
                                  QStringLiteral("--attach"),
                                  FArchive,
                                  QStringLiteral("first@one.test"),
                                  QStringLiteral("second@two.test")};
    EXPECT_EQ(MailShellArguments(s, FArchive), expected);

    // A stand-in mail program writes its arguments, NUL-terminated.
    const QString program = FDir.filePath(QStringLiteral("mail-program"));
    const QString out = FDir.filePath(QStringLiteral("arguments"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        QStringLiteral("#!/bin/sh\ncd '%1'\nprintf '%s\\0' \"$@\" > '%2.part'\nmv '%2.part' '%2'\n")
            .arg(FDir.path(), out)
            .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SendErrorReport(s, FArchive, program);
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(out) && !deadline.hasExpired()) QThread::msleep(20);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the mail program did not run";
    QStringList received = QString::fromUtf8(written.readAll()).split(QChar(0));
    received.removeLast();
    EXPECT_EQ(received, expected);
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("pwned"))));
}

}  // namespace
