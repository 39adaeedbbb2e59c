/*
 * Sends a finished report archive by the method set up for error reports. BuildSendRequests turns
 * the set-up into concrete requests: one for a web or FTP address or a configured mail server, and
 * for direct mail one per mail exchanger of each recipient domain. PerformSendRequest runs one
 * request with libcurl. SendErrorReport either starts the desktop mail program or builds and
 * performs the requests. For direct mail it treats consecutive requests with the same recipients
 * as alternatives, and it relies on BuildSendRequests keeping each domain's servers adjacent.
 */
#include "shell/QmErrorReportSender.h"

#include <arpa/nameser.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <resolv.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <cstdio>
#include <map>
#include <memory>

#include "data_access/QmErrors.h"

namespace {

QString SchemeOf(TQmReportMethod method) {
    switch (method) {
        case TQmReportMethod::Https:
            return QStringLiteral("https");
        case TQmReportMethod::Ftp:
            return QStringLiteral("ftp");
        // Http and every method not listed, including the mail methods, map to http.
        default:
            return QStringLiteral("http");
    }
}

// URL with the method's scheme and Port; for FTP the archive's file name is
// added to the folder the URL names.
QString WebUrl(const TQmErrorReportSending& sending, const QString& archivePath) {
    QString text = sending.URL.trimmed();
    // A scheme is added first because QUrl would otherwise read a bare host as a relative path.
    if (!text.contains(QLatin1String("://")))
        text = SchemeOf(sending.Method) + QStringLiteral("://") + text;
    QUrl url(text);
    // The method decides the scheme even when the entry names another one.
    url.setScheme(SchemeOf(sending.Method));
    // The configured port always replaces any port given in the entry.
    url.setPort(sending.WebPort);
    if (sending.Method == TQmReportMethod::Ftp) {
        QString path = url.path();
        // The slash makes the file name land inside the folder: path "/in" becomes "/in/" followed
        // by the archive's file name.
        if (!path.endsWith(u'/')) path += u'/';
        url.setPath(path + QFileInfo(archivePath).fileName());
    }
    return url.toString(QUrl::FullyEncoded);
}

QString SmtpUrl(const QString& host, int port) {
    return QStringLiteral("smtp://%1:%2").arg(host).arg(port);
}

TQmSendRequest MailRequest(const TQmErrorReportSending& sending, const QString& archivePath,
                           const QString& host, const QStringList& recipients) {
    TQmSendRequest r;
    r.Kind = TQmSendRequest::TKind::SmtpMail;
    // No credentials are set here; only the configured-server case adds them.
    r.Url = SmtpUrl(host, sending.SMTPPort);
    r.MailFrom = sending.SMTPFrom;
    r.Recipients = recipients;
    r.Subject = sending.Subject;
    r.Message = sending.Message;
    r.ArchivePath = archivePath;
    return r;
}

[[noreturn]] void NoDestination(const char* what) {
    throw EQmError(QStringLiteral("No %1 is set up for error reports (ErrorReporting.ini).")
                       .arg(QLatin1String(what)));
}

// libcurl handles, freed on every way out.
struct TCurlDeleter {
    // unique_ptr skips the deleter for a null pointer, so handles that were never set are fine.
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    void operator()(FILE* file) const { std::fclose(file); }
};
template <class T>
using TCurlPtr = std::unique_ptr<T, TCurlDeleter>;

curl_slist* Append(curl_slist* list, const QString& text) {
    return curl_slist_append(list, text.toUtf8().constData());
}

// The server's answer is not needed.
size_t DiscardAnswer(char*, size_t size, size_t count, void*) { return size * count; }

void EnsureCurlGlobalInit() {
    // The static is initialised once; a failed start is remembered, and every later call throws.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) throw EQmError(QStringLiteral("The transfer library cannot start."));
}

}  // namespace

QString TQmSendRequest::Describe() const {
    // RemovePassword keeps credentials written in the URL out of messages, and the Password field
    // is never added.
    QString text = QUrl(Url).toString(QUrl::RemovePassword);
    if (!UserName.isEmpty()) text += QStringLiteral(" as ") + UserName;
    if (!Recipients.isEmpty())
        text += QStringLiteral(" to ") + Recipients.join(QStringLiteral(", "));
    return text;
}

QStringList LookupMailExchangers(const QString& domain) {
    unsigned char answer[NS_PACKETSZ * 4];
    const int length =
        res_query(domain.toUtf8().constData(), ns_c_in, ns_t_mx, answer, sizeof answer);
    ns_msg message;
    // When the query or its parsing fails, the domain itself is used as the only host.
    if (length < 0 || ns_initparse(answer, length, &message) < 0) return {domain};
    std::multimap<int, QString> byPreference;
    for (int i = 0; i < ns_msg_count(message, ns_s_an); ++i) {
        ns_rr record;
        // Only MX records of the answer section are used; others, and records that fail to parse,
        // are skipped.
        if (ns_parserr(&message, ns_s_an, i, &record) < 0 || ns_rr_type(record) != ns_t_mx)
            continue;
        char name[NS_MAXDNAME];
        const unsigned char* data = ns_rr_rdata(record);
        // MX data is a 2-byte preference followed by a compressed host name, so the name starts 2
        // bytes in and ns_get16 reads the preference.
        if (ns_name_uncompress(ns_msg_base(message), ns_msg_end(message), data + 2, name,
                               sizeof name) < 0)
            continue;
        // The multimap keeps hosts in ascending preference, so the most preferred comes first;
        // equal preferences keep their answer order.
        byPreference.emplace(ns_get16(data), QString::fromLatin1(name));
    }
    QStringList hosts;
    for (const auto& entry : byPreference) hosts << entry.second;
    return hosts.isEmpty() ? QStringList{domain} : hosts;
}

std::vector<TQmSendRequest> BuildSendRequests(const TQmErrorReportSending& sending,
                                              const QString& archivePath,
                                              const TQmMailExchangerLookup& lookup) {
    std::vector<TQmSendRequest> requests;
    switch (sending.Method) {
        case TQmReportMethod::None:
        case TQmReportMethod::MailShell:
            break;
        case TQmReportMethod::SmtpClient: {
            if (sending.Recipients().isEmpty()) NoDestination("mail recipient");
            if (sending.SMTPHost.trimmed().isEmpty()) NoDestination("mail server");
            TQmSendRequest r =
                MailRequest(sending, archivePath, sending.SMTPHost.trimmed(), sending.Recipients());
            r.UserName = sending.SMTPUserID;
            r.Password = sending.SMTPPassword;
            requests.push_back(r);
            break;
        }
        case TQmReportMethod::SmtpDirect: {
            if (sending.Recipients().isEmpty()) NoDestination("mail recipient");
            std::map<QString, QStringList> byDomain;
            for (const QString& address : sending.Recipients()) {
                // The domain is the text after the last '@', lowercased, so differently cased
                // domains form one group; an address without '@' is its own domain.
                byDomain[address.section(u'@', -1).toLower()] << address;
            }
            // std::map orders the domains, and each domain's hosts are pushed consecutively, which
            // the fallback loop in SendErrorReport depends on.
            for (const auto& [domain, recipients] : byDomain) {
                for (const QString& host : lookup(domain)) {
                    requests.push_back(MailRequest(sending, archivePath, host, recipients));
                }
            }
            break;
        }
        case TQmReportMethod::Http:
        case TQmReportMethod::Https:
        case TQmReportMethod::Ftp: {
            if (sending.URL.trimmed().isEmpty()) NoDestination("address");
            TQmSendRequest r;
            r.Kind = sending.Method == TQmReportMethod::Ftp ? TQmSendRequest::TKind::FtpUpload
                                                            : TQmSendRequest::TKind::HttpPost;
            r.Url = WebUrl(sending, archivePath);
            r.UserName = sending.WebUser;
            r.Password = sending.WebPassword;
            r.ArchivePath = archivePath;
            requests.push_back(r);
            break;
        }
    }
    return requests;
}

void PerformSendRequest(const TQmSendRequest& request) {
    EnsureCurlGlobalInit();
    const TCurlPtr<CURL> curl(curl_easy_init());
    if (!curl) throw EQmError(QStringLiteral("The transfer library cannot start."));
    CURL* c = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.Url.toUtf8();
    const QByteArray user = request.UserName.toUtf8();
    const QByteArray password = request.Password.toUtf8();
    const QByteArray archive = QFile::encodeName(request.ArchivePath);
    const QByteArray from = (u'<' + request.MailFrom + u'>').toUtf8();
    const QByteArray message = request.Message.toUtf8();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // libcurl then uses no signals, including for its timeouts.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, DiscardAnswer);
    // The connection must be made within 30 seconds and the whole transfer must finish within 300.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 300L);
    // Credentials are set only with a user name; a password alone is not sent.
    if (!request.UserName.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    // Declared outside the switch so the lists, form and file live until curl_easy_perform
    // finishes.
    TCurlPtr<curl_mime> mime;
    TCurlPtr<curl_slist> recipients;
    TCurlPtr<curl_slist> headers;
    TCurlPtr<FILE> upload;
    switch (request.Kind) {
        case TQmSendRequest::TKind::HttpPost: {
            mime.reset(curl_mime_init(c));
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, "file");
            curl_mime_filedata(part, archive.constData());
            curl_mime_type(part, "application/zip");
            curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
            // An HTTP status of 400 or higher counts as a failure rather than a completed
            // transfer.
            curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
            break;
        }
        case TQmSendRequest::TKind::FtpUpload: {
            // The upload is read through the FILE handle given as READDATA, and its size comes
            // from the file on disk.
            upload.reset(std::fopen(archive.constData(), "rb"));
            if (!upload) {
                throw EQmError(
                    QStringLiteral("The error report %1 cannot be read.").arg(request.ArchivePath));
            }
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(c, CURLOPT_READDATA, upload.get());
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE,
                             static_cast<curl_off_t>(QFileInfo(request.ArchivePath).size()));
            // Folders in the URL that are missing on the server are created.
            curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, 1L);
            break;
        }
        case TQmSendRequest::TKind::SmtpMail: {
            curl_slist* list = nullptr;
            for (const QString& r : request.Recipients) list = Append(list, u'<' + r + u'>');
            recipients.reset(list);
            // For SMTP these headers go into the message; the "To:" line lists the bare addresses.
            curl_slist* head = Append(nullptr, QStringLiteral("Subject: ") + request.Subject);
            head = Append(head, QStringLiteral("From: <%1>").arg(request.MailFrom));
            head = Append(head,
                          QStringLiteral("To: ") + request.Recipients.join(QStringLiteral(", ")));
            headers.reset(head);
            mime.reset(curl_mime_init(c));
            curl_mimepart* text = curl_mime_addpart(mime.get());
            curl_mime_data(text, message.constData(), static_cast<size_t>(message.size()));
            curl_mime_type(text, "text/plain; charset=utf-8");
            curl_mimepart* attachment = curl_mime_addpart(mime.get());
            curl_mime_filedata(attachment, archive.constData());
            curl_mime_type(attachment, "application/zip");
            // The binary archive is base64-encoded for mail.
            curl_mime_encoder(attachment, "base64");
            curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
            curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
            curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
            // TLS is used when the server offers it; otherwise the mail is sent in plain text.
            curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
            break;
        }
    }
    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        // The error buffer's detailed text is preferred; the generic text for the code is the
        // fallback.
        const QString reason = errorText[0] ? QString::fromLocal8Bit(errorText)
                                            : QString::fromLatin1(curl_easy_strerror(result));
        throw EQmError(QStringLiteral("The error report could not be sent to %1: %2")
                           .arg(request.Describe(), reason));
    }
}

QStringList MailShellArguments(const TQmErrorReportSending& sending, const QString& archivePath) {
    return QStringList{QStringLiteral("--utf8"),
                       QStringLiteral("--subject"),
                       sending.Subject,
                       QStringLiteral("--body"),
                       sending.Message,
                       QStringLiteral("--attach"),
                       archivePath} +
           sending.Recipients();
}

void SendErrorReport(const TQmErrorReportSending& sending, const QString& archivePath,
                     const QString& mailProgram, const TQmMailExchangerLookup& lookup) {
    if (sending.Method == TQmReportMethod::None) return;
    if (sending.Method == TQmReportMethod::MailShell) {
        if (sending.Recipients().isEmpty()) NoDestination("mail recipient");
        // Success only means the program started; whether it sent the mail is not known here.
        if (!QProcess::startDetached(mailProgram, MailShellArguments(sending, archivePath))) {
            throw EQmError(
                QStringLiteral("The mail program %1 cannot be started.").arg(mailProgram));
        }
        return;
    }
    const std::vector<TQmSendRequest> requests = BuildSendRequests(sending, archivePath, lookup);
    // For these methods each request runs in order, and the first failure throws and stops the
    // rest.
    if (sending.Method != TQmReportMethod::SmtpDirect) {
        for (const TQmSendRequest& request : requests) PerformSendRequest(request);
        return;
    }
    // Direct mail: the servers of one recipient group are alternatives.
    for (size_t i = 0; i < requests.size(); ++i) {
        // Computed before trying, so a failure is swallowed only when another server of the same
        // group follows. For example, with groups A (h1, h2) and B (h3): h1 fails and is skipped;
        // h2 succeeds, so the rest of A is passed over; h3 fails and throws. A group whose servers
        // all fail throws the last server's error, and later groups are not tried.
        const bool nextIsAlternative =
            i + 1 < requests.size() && requests[i + 1].Recipients == requests[i].Recipients;
        try {
            PerformSendRequest(requests[i]);
            while (i + 1 < requests.size() && requests[i + 1].Recipients == requests[i].Recipients)
                ++i;
        } catch (const EQmError&) {
            if (!nextIsAlternative) throw;
        }
    }
}
