// Exception hierarchy of the suite's data-access layer.
//
// Every failure the program reports is one of these. EQmError is the
// "general error" of the design; the others narrow it down so that callers
// catch only what they can handle.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <utility>

// General error: misuse of a component, a bad argument, a failed conversion.
class EQmError : public std::runtime_error {
public:
    explicit EQmError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}

    // The message as the user sees it.
    const QString& Message() const noexcept { return FMessage; }

private:
    QString FMessage;
};

// The local configuration file is missing or lacks a required value.
class EQmConfigFileError : public EQmError {
public:
    using EQmError::EQmError;
    // Message, and the files looked for in vain.
    EQmConfigFileError(const QString& message, QStringList searched)
        : EQmError(message), FSearched(std::move(searched)) {}

    const QStringList& Searched() const { return FSearched; }

private:
    QStringList FSearched;
};

// What a database failure means for the user, judged from the back end's
// error code (see QmSqlErrorKind.h).
enum class TQmDatabaseErrorKind {
    Other,         // none of the below: the driver's text says what happened
    Held,          // another program holds the database past the lock wait
    ReadOnly,      // the database cannot be written (file, folder or server)
    DiskFull,      // no room left on the disk that holds the database
    AccessDenied,  // the account or database user may not open or do this
    Damaged,       // a database file is damaged
};

// A failure reported by the database client: connect refused, SQL error,
// unsupported provider. Message() says what happened and what to do; for a
// failure the back end reported, the driver's own text (and the statement)
// follows on one last line that begins with DetailPrefix().
class EQmDatabaseError : public EQmError {
public:
    using EQmError::EQmError;
    // Summary: what happened and what to do; Detail: the driver's text.
    EQmDatabaseError(TQmDatabaseErrorKind kind, const QString& summary, const QString& detail)
        : EQmError(detail.isEmpty() ? summary : summary + u'\n' + DetailPrefix() + detail),
          FKind(kind),
          FSummary(summary),
          FDetail(detail) {}

    static QString DetailPrefix() { return QStringLiteral("Detail: "); }

    TQmDatabaseErrorKind Kind() const noexcept { return FKind; }
    // The message without the detail line.
    QString Summary() const { return FSummary.isEmpty() ? Message() : FSummary; }
    // The driver's text (and the statement); empty when there is none.
    const QString& Detail() const noexcept { return FDetail; }

private:
    TQmDatabaseErrorKind FKind = TQmDatabaseErrorKind::Other;
    QString FSummary;
    QString FDetail;
};

// The database server cannot be reached or ended the session: it restarted,
// the session was terminated or timed out, the network failed. Server names
// the server ("host:port, database NAME"); Detail is the driver's text.
class EQmConnectionLostError : public EQmDatabaseError {
public:
    EQmConnectionLostError(const QString& message, QString server, QString detail)
        : EQmDatabaseError(message), FServer(std::move(server)), FDetail(std::move(detail)) {}

    const QString& Server() const { return FServer; }
    const QString& Detail() const { return FDetail; }

private:
    QString FServer;
    QString FDetail;
};

// A record lock refused: another connection holds the row. The message is
// "The requested lock could not be granted." followed, when the holder's
// details could be read, by those details on their own lines. Shown as a
// plain message, never as an error report.
class EQmDBLockError : public EQmDatabaseError {
public:
    EQmDBLockError(const QString& AMessage, const QString& ADatabaseName, const QString& ATableName,
                   const QString& AUniqueKey, const QString& AComputerName,
                   const QString& AUserName, const QString& AProgramName,
                   const QDateTime& ATimeLocked)
        : EQmDatabaseError(AMessage),
          FDatabaseName(ADatabaseName),
          FTableName(ATableName),
          FUniqueKey(AUniqueKey),
          FComputerName(AComputerName),
          FUserName(AUserName),
          FProgramName(AProgramName),
          FTimeLocked(ATimeLocked) {}

    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& value) { FDatabaseName = value; }
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& value) { FTableName = value; }
    const QString& UniqueKey() const { return FUniqueKey; }
    void SetUniqueKey(const QString& value) { FUniqueKey = value; }
    const QString& ComputerName() const { return FComputerName; }
    void SetComputerName(const QString& value) { FComputerName = value; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& value) { FUserName = value; }
    const QString& ProgramName() const { return FProgramName; }
    void SetProgramName(const QString& value) { FProgramName = value; }
    const QDateTime& TimeLocked() const { return FTimeLocked; }
    void SetTimeLocked(const QDateTime& value) { FTimeLocked = value; }

private:
    QString FDatabaseName;
    QString FTableName;
    QString FUniqueKey;
    QString FComputerName;
    QString FUserName;
    QString FProgramName;
    QDateTime FTimeLocked;
};
