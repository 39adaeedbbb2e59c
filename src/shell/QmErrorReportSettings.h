// How error reports are sent: the built-in set-up of this build and the
// per-installation choice of "ErrorReporting.ini" beside the local
// configuration file (section [ErrorReporting]).
//
// The settings hold passwords (SMTPPassword, WebPassword): they are handed
// only to the sender and are never logged nor written into a report.
#pragma once

#include <QString>
#include <QStringList>

enum class TQmReportMethod {
    None = 0,        // no sending at all
    MailShell = 1,   // the desktop's mail program (xdg-email)
    SmtpDirect = 2,  // mail to the recipient's own mail server
    SmtpClient = 3,  // mail through a given mail server
    Http = 4,
    Https = 5,
    Ftp = 6,
};

// The built-in destination and archive password (build settings
// UCR_ERROR_REPORT_*); empty texts where the build gives none.
struct TQmErrorReportDefaults {
    QString Url;
    QString EmailDestAddress;
    QString SMTPFrom;
    QString SMTPHost;
    QString ArchivePassword;

    static TQmErrorReportDefaults BuiltIn();
};

struct TQmErrorReportSending {
    TQmReportMethod Method = TQmReportMethod::Http;
    QString EmailDestAddress;  // recipients, separated by ";" or ","
    QString Subject;
    QString Message;
    QString SMTPFrom;
    QString SMTPHost;
    int SMTPPort = 25;
    QString SMTPUserID;
    QString SMTPPassword;
    QString URL;
    QString WebUser;
    QString WebPassword;
    int WebPort = 80;
    QString ArchivePassword;

    bool SendsByMail() const;
    bool SendsByWeb() const;
    // EmailDestAddress split into single addresses.
    QStringList Recipients() const;
};

// The port a web method uses when the file names none: 80, 443 or 21.
int DefaultWebPort(TQmReportMethod method);

// The built-in set-up: HTTP to Defaults' URL on port 80 (or the URL's own
// port), with the mail texts' defaults for ProgramName.
TQmErrorReportSending BuiltInErrorReportSending(const TQmErrorReportDefaults& defaults,
                                                const QString& programName);

// The sending set-up for the installation: the built-in one when IniPath
// does not exist or its Method (default 4) is not 0..6; else the keys of the
// method read over the defaults.
TQmErrorReportSending ReadErrorReportSending(const QString& iniPath,
                                             const TQmErrorReportDefaults& defaults,
                                             const QString& programName);

// "ErrorReporting.ini" in the folder of the configuration file the search
// of the local configuration finds; empty when there is none.
QString ErrorReportingIniPath();
