// The sending set-up of error reports: built in, or chosen per
// installation by ErrorReporting.ini.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "shell/QmErrorReportSettings.h"

namespace {

TQmErrorReportDefaults Defaults() {
    return {QStringLiteral("http://127.0.0.1/builtin"), QStringLiteral("support@127.0.0.1"),
            QStringLiteral("noreply@127.0.0.1"), QStringLiteral("127.0.0.2"),
            QStringLiteral("{00000000-0000-0000-0000-000000000001}")};
}

struct TSettingsCase {
    const char* Name;
    const char* Ini;  // nullptr: no file
    TQmReportMethod Method;
    const char* Url;
    int WebPort;
    const char* Recipients;
    const char* SmtpHost;
    int SmtpPort;
    const char* SmtpPassword;
};

const TSettingsCase kCases[] = {
    {"no file: built-in HTTP on port 80", nullptr, TQmReportMethod::Http,
     "http://127.0.0.1/builtin", 80, "support@127.0.0.1", "127.0.0.2", 25, ""},
    {"no Method key: HTTP with the file's URL", "URL=http://10.1.1.1/in\n", TQmReportMethod::Http,
     "http://10.1.1.1/in", 80, "support@127.0.0.1", "127.0.0.2", 25, ""},
    {"the URL's own port unless WebPort is given", "Method=4\nURL=http://10.1.1.1:8080/in\n",
     TQmReportMethod::Http, "http://10.1.1.1:8080/in", 8080, "support@127.0.0.1", "127.0.0.2", 25,
     ""},
    {"WebPort given", "Method=4\nURL=10.1.1.1/in\nWebPort=81\n", TQmReportMethod::Http,
     "10.1.1.1/in", 81, "support@127.0.0.1", "127.0.0.2", 25, ""},
    {"method 0: no sending", "Method=0\nURL=http://10.1.1.1/in\n", TQmReportMethod::None,
     "http://127.0.0.1/builtin", 80, "support@127.0.0.1", "127.0.0.2", 25, ""},
    {"method 7: the built-in set-up stays", "Method=7\nURL=http://10.1.1.1/in\nWebPort=81\n",
     TQmReportMethod::Http, "http://127.0.0.1/builtin", 80, "support@127.0.0.1", "127.0.0.2", 25,
     ""},
    {"method -1 as well", "Method=-1\n", TQmReportMethod::Http, "http://127.0.0.1/builtin", 80,
     "support@127.0.0.1", "127.0.0.2", 25, ""},
    {"method 5: HTTPS on 443", "Method=5\nURL=10.1.1.1/in\n", TQmReportMethod::Https, "10.1.1.1/in",
     443, "support@127.0.0.1", "127.0.0.2", 25, ""},
    {"method 6: FTP on 21", "Method=6\nURL=10.1.1.1/in\n", TQmReportMethod::Ftp, "10.1.1.1/in", 21,
     "support@127.0.0.1", "127.0.0.2", 25, ""},
    {"method 1: recipients from the file", "Method=1\nEmailDestAddress=a@x.test;b@y.test\n",
     TQmReportMethod::MailShell, "http://127.0.0.1/builtin", 80, "a@x.test;b@y.test", "127.0.0.2",
     25, ""},
    {"method 2 reads no mail server", "Method=2\nSMTPHost=10.9.9.9\nSMTPPort=26\n",
     TQmReportMethod::SmtpDirect, "http://127.0.0.1/builtin", 80, "support@127.0.0.1", "127.0.0.2",
     25, ""},
    {"method 3: mail server, port and login",
     "Method=3\nSMTPHost=10.9.9.9\nSMTPPort=26\n"
     "SMTPUserID=rep\nSMTPPassword=pw\nURL=http://10.1.1.1/in\n",
     TQmReportMethod::SmtpClient, "http://127.0.0.1/builtin", 80, "support@127.0.0.1", "10.9.9.9",
     26, "pw"},
};

TEST(ErrorReportSettings, MethodsAndTheirKeys) {
    for (const TSettingsCase& c : kCases) {
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("ErrorReporting.ini"));
        if (c.Ini) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("[ErrorReporting]\n") + c.Ini);
        }
        const TQmErrorReportSending s =
            ReadErrorReportSending(path, Defaults(), QStringLiteral("ucr"));
        EXPECT_EQ(s.Method, c.Method) << c.Name;
        EXPECT_EQ(s.URL.toStdString(), c.Url) << c.Name;
        EXPECT_EQ(s.WebPort, c.WebPort) << c.Name;
        EXPECT_EQ(s.EmailDestAddress.toStdString(), c.Recipients) << c.Name;
        EXPECT_EQ(s.SMTPHost.toStdString(), c.SmtpHost) << c.Name;
        EXPECT_EQ(s.SMTPPort, c.SmtpPort) << c.Name;
        EXPECT_EQ(s.SMTPPassword.toStdString(), c.SmtpPassword) << c.Name;
        EXPECT_EQ(s.ArchivePassword, Defaults().ArchivePassword) << c.Name;
    }
}

TEST(ErrorReportSettings, MailTextsDefaultToTheProgram) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ErrorReporting.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[ErrorReporting]\nMethod=1\n");
    file.close();
    const TQmErrorReportSending s = ReadErrorReportSending(path, Defaults(), QStringLiteral("ucr"));
    EXPECT_EQ(s.Subject.toStdString(), "Technical support from: ucr");
    EXPECT_EQ(s.Message.toStdString(),
              "An untrapped exception occured, see attached log and screenshot for more details.");
    EXPECT_EQ(s.SMTPFrom.toStdString(), "noreply@127.0.0.1");
}

TEST(ErrorReportSettings, RecipientsSplitAtSemicolonsAndCommas) {
    TQmErrorReportSending s;
    s.EmailDestAddress = QStringLiteral(" a@x.test; b@y.test ,c@z.test;; ");
    EXPECT_EQ(s.Recipients(), (QStringList{QStringLiteral("a@x.test"), QStringLiteral("b@y.test"),
                                           QStringLiteral("c@z.test")}));
}

TEST(ErrorReportSettings, BuildArchivePasswordIsABracedGuid) {
    const QString password = TQmErrorReportDefaults::BuiltIn().ArchivePassword;
    EXPECT_EQ(password.size(), 38);
    EXPECT_TRUE(password.startsWith(u'{') && password.endsWith(u'}')) << password.toStdString();
}

}  // namespace
