// TQmErrorReporter: makes an error report of an unhandled error. Errors of
// an ignored class (QuelmarkEurekaProcs7.h) and repeats of an error already
// reported in this run only show their message. Otherwise the user sees the
// error dialog; when the report is to be sent it is packed with the user's
// description and, if chosen, a screenshot of the active window into one
// password-protected archive and sent the way ErrorReporting.ini chooses.
// A sent archive is deleted; one that could not be sent stays in the
// report folder and the user is told where.
//
// User-interface thread only.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include "shell/QmErrorReport.h"
#include "shell/QmErrorReportSender.h"
#include "shell/QmErrorReportSettings.h"

// What the error dialog shows.
struct TQmErrorDialogRequest {
    QString ClassName;
    QString Message;
    QString Details;               // the report log
    int ErrorNumber = 1;           // of this run, counting reported errors
    bool OfferEndProgram = false;  // from the second error on
};

// What the user chose; the dialog starts with both boxes ticked, and one
// that closes by itself keeps what is ticked.
struct TQmErrorDialogChoice {
    bool SendReport = true;
    bool AttachScreenshot = true;
    QString Steps;
    bool EndProgram = false;
};

// The reporter's window side: the dialog, the active controls and the
// screenshot.
class IQmErrorReportUi {
public:
    virtual ~IQmErrorReportUi() = default;
    virtual TQmErrorDialogChoice ShowErrorDialog(const TQmErrorDialogRequest& request) = 0;
    // Fills the active form and control fields of Facts.
    virtual void FillActiveControls(TQmErrorFacts& facts) = 0;
    // A PNG of the active window; empty when there is none.
    virtual QByteArray ActiveWindowScreenshot() = 0;
};

class TQmErrorReporter {
public:
    enum class TOutcome {
        Ignored,    // an ignored class: message only
        Duplicate,  // reported before in this run: message only
        NotSent,    // the user or the set-up (method 0) chose no sending
        Sent,
        Kept,  // sending failed; the archive stays in the report folder
    };
    struct TResult {
        TOutcome Outcome = TOutcome::NotSent;
        bool EndProgram = false;
        QString ArchivePath;  // the archive written (removed again once sent, except by the mail
                              // program)
    };

    // Ui may be nullptr: no dialog, the dialog's initial choice is taken.
    explicit TQmErrorReporter(IQmErrorReportUi* ui = nullptr);
    TQmErrorReporter(const TQmErrorReporter&) = delete;
    TQmErrorReporter& operator=(const TQmErrorReporter&) = delete;

    // Not owned; must outlive its use.
    void SetUi(IQmErrorReportUi* ui) { FUi = ui; }
    // Where archives are written; by default ErrorReports in the user's
    // application data folder.
    QString ReportFolder() const { return FReportFolder; }
    void SetReportFolder(const QString& folder) { FReportFolder = folder; }
    // The built-in destination and password; by default the build's.
    void SetDefaults(const TQmErrorReportDefaults& defaults) { FDefaults = defaults; }

    // Reports the exception being handled (call inside a catch block).
    TResult ReportCurrentException();
    // Reports Error as described above.
    TResult Report(TQmErrorFacts error);

    // Errors reported (dialog shown) in this run.
    int ErrorCount() const { return FErrorCount; }

private:
    // Packs Report and Screenshot (a PNG, may be empty) and sends them;
    // returns Sent, Kept or NotSent.
    TResult Deliver(const TQmErrorReport& report, const TQmErrorFacts& error,
                    const QByteArray& screenshot);

    IQmErrorReportUi* FUi;
    QString FReportFolder;
    TQmErrorReportDefaults FDefaults;
    QSet<QString> FReported;  // class and message of every error reported
    int FErrorCount = 0;
};

// The program's reporter.
TQmErrorReporter& QmErrorReporter();
