// Exception hierarchy of the suite's data-access layer.
//
// Every failure the program reports is one of these. EQmError is the
// "general error" of the design; the others narrow it down so that callers
// catch only what they can handle.
#pragma once

#include <QString>
#include <stdexcept>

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
};

// A failure reported by the database client: connect refused, SQL error,
// unsupported provider. The message keeps the driver's own text.
class EQmDatabaseError : public EQmError {
public:
    using EQmError::EQmError;
};
