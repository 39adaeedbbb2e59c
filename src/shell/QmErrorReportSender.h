// Sending an error-report archive the way the installation chose: through
// the desktop's mail program, by SMTP, HTTP(S) POST or FTP upload (libcurl).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "shell/QmErrorReportSettings.h"

// One transfer as libcurl is given it.
struct TQmSendRequest {
    enum class TKind { HttpPost, FtpUpload, SmtpMail };
    TKind Kind = TKind::HttpPost;
    QString Url;  // with scheme and port; for FTP the target file
    QString UserName;
    QString Password;  // never logged nor shown
    QString MailFrom;
    QStringList Recipients;
    QString Subject;
    QString Message;
    QString ArchivePath;  // the file posted, uploaded or attached

    // Kind, URL, user and recipients for messages; never the password.
    QString Describe() const;
};

// The mail servers that accept mail for Domain, most preferred first (its
// MX records; the domain itself when it has none).
using TQmMailExchangerLookup = std::function<QStringList(const QString& domain)>;
QStringList LookupMailExchangers(const QString& domain);

// The transfers that send ArchivePath by Sending: one for a web method or a
// mail server, one per recipient domain and mail server for direct mail,
// none for MailShell and None. Throws EQmError when Sending has no
// destination (no URL, recipients or mail server).
std::vector<TQmSendRequest> BuildSendRequests(
    const TQmErrorReportSending& sending, const QString& archivePath,
    const TQmMailExchangerLookup& lookup = LookupMailExchangers);

// Carries out Request. Throws EQmError with libcurl's reason on failure
// (including an HTTP status of 400 or above).
void PerformSendRequest(const TQmSendRequest& request);

// The argument list of the desktop's mail program for Sending: subject,
// body, the attachment and the recipients.
QStringList MailShellArguments(const TQmErrorReportSending& sending, const QString& archivePath);

// Sends ArchivePath by Sending: MailShell starts Program ("xdg-email") with
// MailShellArguments, without a shell; direct mail tries each mail server
// of a domain until one accepts; the other methods perform their request.
// None does nothing. Throws EQmError when the report could not be handed on.
void SendErrorReport(const TQmErrorReportSending& sending, const QString& archivePath,
                     const QString& mailProgram = QStringLiteral("xdg-email"),
                     const TQmMailExchangerLookup& lookup = LookupMailExchangers);
