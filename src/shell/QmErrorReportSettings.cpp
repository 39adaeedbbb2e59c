/*
 * Turns the build's built-in destination and an optional ErrorReporting.ini into one
 * TQmErrorReportSending. BuiltInErrorReportSending fills every field from TQmErrorReportDefaults.
 * ReadErrorReportSending starts from that and, once the file exists and names a valid method, lays
 * only the keys of that method over it. ErrorReportingIniPath finds the file beside the local
 * configuration, and when it returns an empty path the built-in set-up stays.
 */
#include "shell/QmErrorReportSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "QmErrorReportDefaults.h"
#include "data_access/IniFile.h"
#include "data_access/QmErrors.h"
#include "data_access/QuelmarkCfg.h"

namespace {

const QString kSection = QStringLiteral("ErrorReporting");

// Accepts exactly the values of TQmReportMethod, None (0) through Ftp (6); any other number makes
// the whole file be ignored.
bool IsValidMethod(int method) { return method >= 0 && method <= 6; }

// The port a web method uses: WebPort from the file, else the URL's own,
// else the method's.
int WebPortOf(const TIniFile& ini, const QString& url, TQmReportMethod method) {
    const int fromUrl = QUrl::fromUserInput(url).port(DefaultWebPort(method));
    return ini.ReadInteger(kSection, QStringLiteral("WebPort"), fromUrl);
}

}  // namespace

TQmErrorReportDefaults TQmErrorReportDefaults::BuiltIn() {
    return {QStringLiteral(QM_ERROR_REPORT_URL), QStringLiteral(QM_ERROR_REPORT_EMAIL),
            QStringLiteral(QM_ERROR_REPORT_SMTP_FROM), QStringLiteral(QM_ERROR_REPORT_SMTP_HOST),
            QStringLiteral(QM_ERROR_REPORT_ARCHIVE_PASSWORD)};
}

bool TQmErrorReportSending::SendsByMail() const {
    return Method == TQmReportMethod::MailShell || Method == TQmReportMethod::SmtpDirect ||
           Method == TQmReportMethod::SmtpClient;
}

bool TQmErrorReportSending::SendsByWeb() const {
    return Method == TQmReportMethod::Http || Method == TQmReportMethod::Https ||
           Method == TQmReportMethod::Ftp;
}

QStringList TQmErrorReportSending::Recipients() const {
    // Both ";" and "," split addresses, and pieces that are empty or only spaces are dropped, so
    // "a@x; ,b@y" gives "a@x" and "b@y".
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    QStringList recipients;
    for (const QString& address : EmailDestAddress.split(separators, Qt::SkipEmptyParts)) {
        if (!address.trimmed().isEmpty()) recipients << address.trimmed();
    }
    return recipients;
}

int DefaultWebPort(TQmReportMethod method) {
    switch (method) {
        case TQmReportMethod::Https:
            return 443;
        case TQmReportMethod::Ftp:
            return 21;
        default:
            return 80;
    }
}

TQmErrorReportSending BuiltInErrorReportSending(const TQmErrorReportDefaults& defaults,
                                                const QString& programName) {
    TQmErrorReportSending s;
    s.Method = TQmReportMethod::Http;
    s.EmailDestAddress = defaults.EmailDestAddress;
    s.Subject = QStringLiteral("Technical support from: ") + programName;
    s.Message = QStringLiteral(
        "An untrapped exception occured, see attached log and screenshot for more details.");
    s.SMTPFrom = defaults.SMTPFrom;
    s.SMTPHost = defaults.SMTPHost;
    s.URL = defaults.Url;
    // Only a port written in the URL counts here; without one the port is 80 whatever the scheme.
    s.WebPort = QUrl::fromUserInput(defaults.Url).port(80);
    s.ArchivePassword = defaults.ArchivePassword;
    return s;
}

TQmErrorReportSending ReadErrorReportSending(const QString& iniPath,
                                             const TQmErrorReportDefaults& defaults,
                                             const QString& programName) {
    TQmErrorReportSending s = BuiltInErrorReportSending(defaults, programName);
    // A missing file keeps the whole built-in set-up, including Method Http.
    if (iniPath.isEmpty() || !QFileInfo(iniPath).isFile()) return s;
    const TIniFile ini(iniPath);
    // A file without a Method key behaves as method 4 (Http).
    const int method = ini.ReadInteger(kSection, QStringLiteral("Method"), 4);
    if (!IsValidMethod(method)) return s;
    s.Method = static_cast<TQmReportMethod>(method);
    const auto read = [&ini](const char* key, const QString& fallback) {
        return ini.ReadString(kSection, QLatin1String(key), fallback);
    };
    // Only the keys of the chosen method are read; the fields of the other methods keep their
    // built-in values.
    if (s.SendsByMail()) {
        s.EmailDestAddress = read("EmailDestAddress", s.EmailDestAddress);
        s.Subject = read("Subject", s.Subject);
        s.Message = read("Message", s.Message);
    }
    if (s.Method == TQmReportMethod::SmtpDirect || s.Method == TQmReportMethod::SmtpClient) {
        s.SMTPFrom = read("SMTPFrom", s.SMTPFrom);
    }
    if (s.Method == TQmReportMethod::SmtpClient) {
        s.SMTPHost = read("SMTPHost", s.SMTPHost);
        s.SMTPPort = ini.ReadInteger(kSection, QStringLiteral("SMTPPort"), 25);
        // Credentials fall back to empty texts, not to any built-in value.
        s.SMTPUserID = read("SMTPUserID", {});
        s.SMTPPassword = read("SMTPPassword", {});
    }
    if (s.SendsByWeb()) {
        s.URL = read("URL", s.URL);
        s.WebUser = read("WebUser", {});
        s.WebPassword = read("WebPassword", {});
        // Must follow the URL read above, because the port falls back to that URL's own port.
        s.WebPort = WebPortOf(ini, s.URL, s.Method);
    }
    return s;
}

QString ErrorReportingIniPath() {
    try {
        const QString config = SearchedConfigFile(QCoreApplication::applicationFilePath());
        return QFileInfo(config).absolutePath() + QStringLiteral("/ErrorReporting.ini");
    } catch (const EQmConfigFileError&) {
        return {};
    }
}
