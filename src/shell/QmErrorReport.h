// The contents of one error report: what happened, where in the program, on
// which workstation, for which user; written as the report's text log.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The error itself and where the user was when it happened.
struct TQmErrorFacts {
    QString ClassName;  // "EQmDatabaseError", "SIGSEGV"
    QString Message;
    QDateTime Time;
    QStringList StackTrace;  // innermost frame first
    QString ActiveFormClass;
    QString ActiveFormCaption;
    QString ActiveControlClass;
    QString ActiveControlText;
    // The user fields of the run the error happened in ("QMUserName=..."
    // lines); empty: the current ones.
    QStringList CustomData;
};

// Inside a handler of an exception (a catch block, std::terminate with an
// active exception): its exact class, message, the time and the stack of
// the handler. Without an exception: class "std::terminate".
TQmErrorFacts CurrentExceptionFacts();

// A report: titled sections of "name: value" lines.
class TQmErrorReport {
public:
    struct TSection {
        QString Title;
        std::vector<std::pair<QString, QString>> Lines;
    };

    const std::vector<TSection>& Sections() const { return FSections; }
    // Appends a section; Lines may be empty.
    TSection& AddSection(const QString& title);
    // The value of Name in section Title; empty when absent.
    QString Value(const QString& title, const QString& name) const;

    // The report log: per section a "[Title]" line, then "Name: Value"
    // lines (a line without a name is written as its value alone).
    QString ToText() const;

private:
    std::vector<TSection> FSections;
};

// The report of Error: application, error, active controls, computer,
// operating system, network, the user fields of the error-report set-up and
// the loaded modules.
TQmErrorReport BuildErrorReport(const TQmErrorFacts& error);
// Appends the user's description of the steps that led to the error; a
// blank text adds nothing.
void AddUserSteps(TQmErrorReport& report, const QString& userSteps);

// The report's archive file name: program, date and time of Error
// ("ucr_20261213_084433.zip").
QString ErrorReportFileName(const QString& programName, const QDateTime& time);
