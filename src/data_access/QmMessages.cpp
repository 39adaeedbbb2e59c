/*
 * Routes every user-facing message through one replaceable IQmMessages sink, falling back to a
 * console implementation that writes to stderr. The Show and Confirm helpers and QmReportException
 * all go through QmMessages(), so a single SetQmMessages call redirects all of them. QmErrorLine
 * flattens an error to one line for fatal output. SplitMessageDetail separates a database error's
 * detail lines from its main text.
 */
#include "QmMessages.h"

#include <QRegularExpression>
#include <QTextStream>

#include "QmErrors.h"

namespace {

class TQmConsoleMessages final : public IQmMessages {
public:
    // With no one to answer, it prints the text and returns Ok for a plain Ok dialog and a refusal
    // otherwise. Under the console, ConfirmYesNo and ConfirmDestructive therefore return false.
    TQmModalResult MessageDlg(const QString& text, TQmMsgDlgType, TQmMsgDlgButtons buttons,
                              const QString&) override {
        QmStdErr() << text << Qt::endl;
        switch (buttons) {
            case TQmMsgDlgButtons::Ok:
                return TQmModalResult::Ok;
            case TQmMsgDlgButtons::OkCancel:
                return TQmModalResult::Cancel;
            case TQmMsgDlgButtons::YesNo:
            case TQmMsgDlgButtons::YesNoDefaultNo:
                return TQmModalResult::No;
        }
        // Reached only for a buttons value outside the four handled cases; Cancel keeps that
        // answer a refusal.
        return TQmModalResult::Cancel;
    }
    void ShowTimedMessage(const QString& title, const QString& message, int) override {
        QmStdErr() << title << ": " << message << Qt::endl;
    }
    void ReportError(const QString& message) override { QmStdErr() << message << Qt::endl; }
};

// Function-local static holding the installed sink, null until SetQmMessages is called. It is
// returned by reference so SetQmMessages can assign it. The sink is not owned, and passing nullptr
// goes back to the console.
IQmMessages*& Installed() {
    static IQmMessages* installed = nullptr;
    return installed;
}

}  // namespace

IQmMessages& QmMessages() {
    static TQmConsoleMessages console;
    return Installed() ? *Installed() : console;
}

void SetQmMessages(IQmMessages* messages) { Installed() = messages; }

QTextStream& QmStdOut() {
    static QTextStream out(stdout);
    return out;
}

QTextStream& QmStdErr() {
    static QTextStream err(stderr);
    return err;
}

void QmReportException(const std::exception& e) {
    // An EQmError supplies its Message(); any other exception gives what(), read in the local
    // 8-bit encoding.
    if (const auto* qm = dynamic_cast<const EQmError*>(&e)) {
        QmMessages().ReportError(qm->Message());
    } else {
        QmMessages().ReportError(QString::fromLocal8Bit(e.what()));
    }
}

QString QmErrorLine(const std::exception& e) {
    const auto* qm = dynamic_cast<const EQmError*>(&e);
    QString line = qm ? qm->Message() : QString::fromLocal8Bit(e.what());
    // A config-file error gets its searched locations appended: "not found" with Searched {a, b}
    // gives "not found Searched: a, b".
    if (const auto* config = dynamic_cast<const EQmConfigFileError*>(&e);
        config && !config->Searched().isEmpty())
        line += QStringLiteral(" Searched: ") + config->Searched().join(QStringLiteral(", "));
    // Each run of line breaks, with its surrounding blanks, becomes one space, and empty pieces
    // are dropped, so "A\n\n  B\r\n" yields "A B".
    return line.split(QRegularExpression(QStringLiteral("\\s*[\\r\\n]+\\s*")), Qt::SkipEmptyParts)
        .join(u' ');
}

void QmWriteFatalError(const QString& program, const std::exception& e) {
    QmStdErr() << program << QStringLiteral(": ") << QmErrorLine(e) << Qt::endl;
}

// Lines before the first one starting with DetailPrefix are text. That line, with the prefix
// removed, and every later line are detail, and each part is trimmed. For example, "Save
// failed\n<prefix>dup key\nrow 3" gives ("Save failed", "dup key\nrow 3").
TQmMessageParts SplitMessageDetail(const QString& message) {
    const QString prefix = EQmDatabaseError::DetailPrefix();
    QStringList text;
    QStringList detail;
    // The detail is last: a driver's text of several lines is detail to
    // its end.
    for (const QString& line : message.split(QRegularExpression(QStringLiteral("\\r?\\n")))) {
        if (line.startsWith(prefix)) {
            detail << line.mid(prefix.size());
        } else if (!detail.isEmpty()) {
            detail << line;
        } else {
            text << line;
        }
    }
    return {text.join(u'\n').trimmed(), detail.join(u'\n').trimmed()};
}

void ShowMessage(const QString& text) {
    QmMessages().MessageDlg(text, TQmMsgDlgType::Information, TQmMsgDlgButtons::Ok);
}

void ShowWarning(const QString& text) {
    QmMessages().MessageDlg(text, TQmMsgDlgType::Warning, TQmMsgDlgButtons::Ok);
}

void ShowError(const QString& text) {
    QmMessages().MessageDlg(text, TQmMsgDlgType::Error, TQmMsgDlgButtons::Ok);
}

bool ConfirmYesNo(const QString& text) {
    // Only an explicit Yes counts as confirmation.
    return QmMessages().MessageDlg(text, TQmMsgDlgType::Confirmation, TQmMsgDlgButtons::YesNo) ==
           TQmModalResult::Yes;
}

bool ConfirmDestructive(const QString& text) {
    // Same Yes-only test as ConfirmYesNo, but passing YesNoDefaultNo, which the console answers
    // the same way, with No.
    return QmMessages().MessageDlg(text, TQmMsgDlgType::Confirmation,
                                   TQmMsgDlgButtons::YesNoDefaultNo) == TQmModalResult::Yes;
}
