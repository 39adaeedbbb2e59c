/*
 * Carries an error from its facts to a sent or kept archive. Report filters out ignored classes
 * and repeats, then asks the UI for the active controls, a screenshot and the dialog choice, and
 * hands the report to Deliver. Deliver reads the sending set-up again, writes the
 * password-protected archive into the report folder and sends it. It turns each failure into an
 * outcome and a message instead of letting an exception through.
 */
#include "shell/QmErrorReporter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "shell/QmErrorReportArchive.h"
#include "shell/QuelmarkEurekaProcs7.h"

namespace {

QString DefaultReportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/ErrorReports");
}

// Class and message together identify a repeat, so the same message from another class is reported
// again.
QString DuplicateKey(const TQmErrorFacts& error) { return error.ClassName + u'\n' + error.Message; }

}  // namespace

TQmErrorReporter::TQmErrorReporter(IQmErrorReportUi* ui)
    : FUi(ui), FReportFolder(DefaultReportFolder()), FDefaults(TQmErrorReportDefaults::BuiltIn()) {}

TQmErrorReporter::TResult TQmErrorReporter::ReportCurrentException() {
    return Report(CurrentExceptionFacts());
}

TQmErrorReporter::TResult TQmErrorReporter::Report(TQmErrorFacts error) {
    if (IsIgnoredExceptionClass(error.ClassName)) {
        QmMessages().ReportError(error.Message);
        return {TOutcome::Ignored, false, {}};
    }
    if (FReported.contains(DuplicateKey(error))) {
        QmMessages().ReportError(error.Message);
        return {TOutcome::Duplicate, false, {}};
    }
    FReported.insert(DuplicateKey(error));
    // Counted before the dialog, so the first error shows number 1 and ending the program is
    // offered from the second on.
    ++FErrorCount;
    if (FUi) FUi->FillActiveControls(error);
    // Taken before the dialog covers the window.
    const QByteArray screenshot = FUi ? FUi->ActiveWindowScreenshot() : QByteArray();
    TQmErrorReport report = BuildErrorReport(error);

    // Without a UI the default choice stands: send, and attach the screenshot, which is empty
    // because none was taken.
    TQmErrorDialogChoice choice;
    if (FUi) {
        choice = FUi->ShowErrorDialog(
            {error.ClassName, error.Message, report.ToText(), FErrorCount, FErrorCount >= 2});
    }
    // Stays NotSent when the user declines sending.
    TResult result;
    if (choice.SendReport) {
        AddUserSteps(report, choice.Steps);
        result = Deliver(report, error, choice.AttachScreenshot ? screenshot : QByteArray());
    }
    result.EndProgram = choice.EndProgram;
    return result;
}

TQmErrorReporter::TResult TQmErrorReporter::Deliver(const TQmErrorReport& report,
                                                    const TQmErrorFacts& error,
                                                    const QByteArray& screenshot) {
    // Read on each delivery, so changes to ErrorReporting.ini take effect without a restart.
    const TQmErrorReportSending sending =
        ReadErrorReportSending(ErrorReportingIniPath(), FDefaults, QmProgramName());
    if (sending.Method == TQmReportMethod::None) return {TOutcome::NotSent, false, {}};

    std::vector<TQmArchiveEntry> entries{
        {QStringLiteral("ErrorReport.txt"), report.ToText().toUtf8()}};
    if (!screenshot.isEmpty()) entries.push_back({QStringLiteral("Screenshot.png"), screenshot});
    // An error without a valid time is named by the moment of delivery.
    const QString path =
        FReportFolder + u'/' +
        ErrorReportFileName(QmProgramName(),
                            error.Time.isValid() ? error.Time : QDateTime::currentDateTime());
    try {
        MakePrivateReportFolder(FReportFolder);
        WriteErrorReportArchive(path, sending.ArchivePassword, entries);
    } catch (const EQmError& e) {
        QmMessages().ReportError(e.Message());
        // A failed write leaves nothing to keep, hence NotSent rather than Kept.
        return {TOutcome::NotSent, false, {}};
    }
    try {
        SendErrorReport(sending, path);
    } catch (const EQmError& e) {
        QmMessages().ReportError(e.Message() + QStringLiteral("\nThe error report is kept in ") +
                                 QDir::toNativeSeparators(path) + u'.');
        return {TOutcome::Kept, false, path};
    }
    // The mail program reads the attachment after this returns.
    if (sending.Method != TQmReportMethod::MailShell) QFile::remove(path);
    // The path is returned even when the file has just been removed.
    return {TOutcome::Sent, false, path};
}

TQmErrorReporter& QmErrorReporter() {
    // Created on first use without a UI; SetUi attaches one.
    static TQmErrorReporter reporter;
    return reporter;
}
