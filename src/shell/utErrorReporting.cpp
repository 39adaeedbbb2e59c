/*
 * Connects the Qt side of the program to the error reporter. TQmReportingApplication wraps every
 * event delivery in a try block and reports any exception that escapes. TQmQtErrorReportUi gives
 * the reporter its dialog, the active window and control details, and a screenshot.
 * StartErrorReporting registers that UI, takes the crash note a previous run left, installs the
 * fatal-error handlers and reports the note. Every report goes through ReportAndMaybeEnd, which
 * leaves the event loop with code 1 when the user chooses to end the program.
 */
#include "shell/utErrorReporting.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QThread>

#include "shell/QmCrashNote.h"
#include "shell/fmErrorReport.h"

namespace {

// The text a control shows, where it has one.
QString ControlText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        // Any echo mode other than Normal (password and no-echo edits) gives empty text, so hidden
        // input never reaches a report.
        return edit->echoMode() == QLineEdit::Normal ? edit->text() : QString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    return {};
}

// Reports Error; the user may end the program from the dialog.
void ReportAndMaybeEnd(const TQmErrorFacts& error) {
    // exit(1) only makes the running event loop return; main then ends with code 1.
    if (QmErrorReporter().Report(error).EndProgram) QCoreApplication::exit(1);
}

void ReportEscapedException() { ReportAndMaybeEnd(CurrentExceptionFacts()); }

}  // namespace

TQmReportingApplication::TQmReportingApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool TQmReportingApplication::notify(QObject* receiver, QEvent* event) {
    // Refreshed only for events delivered on the application object's own thread.
    if (QThread::currentThread() == thread()) RefreshCrashNoteUserFields();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportEscapedException();
        // false reports the event as unhandled, and delivery of later events goes on.
        return false;
    }
}

TQmErrorDialogChoice TQmQtErrorReportUi::ShowErrorDialog(const TQmErrorDialogRequest& request) {
    TfrmErrorReport dialog(request, QApplication::activeWindow());
    dialog.exec();
    return dialog.Choice();
}

void TQmQtErrorReportUi::FillActiveControls(TQmErrorFacts& facts) {
    if (const QWidget* window = QApplication::activeWindow()) {
        facts.ActiveFormClass = QString::fromLatin1(window->metaObject()->className());
        facts.ActiveFormCaption = window->windowTitle();
    }
    if (const QWidget* control = QApplication::focusWidget()) {
        facts.ActiveControlClass = QString::fromLatin1(control->metaObject()->className());
        facts.ActiveControlText = ControlText(control);
    }
}

QByteArray TQmQtErrorReportUi::ActiveWindowScreenshot() {
    QWidget* window = QApplication::activeWindow();
    if (!window) return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // grab() renders the window into a pixmap, which is written as PNG into the byte array through
    // the buffer.
    window->grab().save(&buffer, "PNG");
    return png;
}

QString CrashNotePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Creates the folder so the handlers can write the note there.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/CrashNote.txt");
}

void StartErrorReporting() {
    // Static so the pointer handed to the reporter stays valid for the rest of the process.
    static TQmQtErrorReportUi ui;
    QmErrorReporter().SetUi(&ui);
    const QString note = CrashNotePath();
    // The old note is taken before the handlers are installed on the same path.
    const std::optional<TQmErrorFacts> crash = TakeCrashNote(note);
    InstallFatalErrorHandlers(note);
    if (crash) ReportAndMaybeEnd(*crash);
}

std::unique_ptr<TQmHangWatch> StartHangWatch() {
    // A main-loop hang of 60 seconds is reported through the same path as exceptions.
    return std::make_unique<TQmHangWatch>(std::chrono::seconds(60), ReportAndMaybeEnd);
}
