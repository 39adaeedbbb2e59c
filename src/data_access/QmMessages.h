// Every message box, timed message and error notification of the program
// goes through IQmMessages, so that the desktop shows them as Qt dialogs,
// the headless tools print them and tests read and answer them.
#pragma once

#include <QString>
#include <QTextStream>
#include <exception>

enum class TQmMsgDlgType { Information, Warning, Error, Confirmation };
// YesNoDefaultNo: Yes and No with No as the default button, for questions
// whose Yes destroys something.
enum class TQmMsgDlgButtons { Ok, OkCancel, YesNo, YesNoDefaultNo };
enum class TQmModalResult { Ok, Cancel, Yes, No };

class IQmMessages {
public:
    virtual ~IQmMessages() = default;
    // A modal box with Text; returns the button chosen (Ok for a single OK
    // button). Caption empty: the application's title.
    virtual TQmModalResult MessageDlg(const QString& text, TQmMsgDlgType type,
                                      TQmMsgDlgButtons buttons, const QString& caption = {}) = 0;
    // A window without buttons, caption Title, that blocks the program for
    // Seconds and closes itself.
    virtual void ShowTimedMessage(const QString& title, const QString& message, int seconds) = 0;
    // The standard notification of an error the program caught and goes on from.
    virtual void ReportError(const QString& message) = 0;
};

// The program's messages; by default they are written to standard error and
// every confirmation is answered with Cancel / No.
IQmMessages& QmMessages();
// Installs Messages (not owned; must outlive its use); nullptr restores the default.
void SetQmMessages(IQmMessages* messages);

// The process's standard output and standard error as text streams, shared
// by the console messages and the tools so that their texts keep their order.
QTextStream& QmStdOut();
QTextStream& QmStdErr();

// ReportError with the message of E (EQmError's message, else what()).
void QmReportException(const std::exception& e);
// The message of E on one line, with the files a configuration search
// looked for in vain.
QString QmErrorLine(const std::exception& e);
// Writes "Program: " and QmErrorLine(E) to standard error, so that a start
// from a terminal or a service manager shows why the program ended.
void QmWriteFatalError(const QString& program, const std::exception& e);
// A message split into what the user reads first and the detail lines
// (from the first line that begins with EQmDatabaseError::DetailPrefix(),
// the prefix removed, to the end: a driver's text may span lines), each
// part without surrounding blank lines.
struct TQmMessageParts {
    QString Text;
    QString Detail;
};
TQmMessageParts SplitMessageDetail(const QString& message);
// MessageDlg shortcuts.
void ShowMessage(const QString& text);
void ShowWarning(const QString& text);
void ShowError(const QString& text);
// True when the user answers Yes.
bool ConfirmYesNo(const QString& text);
// True when the user answers Yes to a question whose Yes destroys
// something; No is the default button.
bool ConfirmDestructive(const QString& text);
