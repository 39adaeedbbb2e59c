// Standard output and standard error of the tool as text streams, and the
// exit statuses it ends with.
#pragma once

#include "data_access/QmErrors.h"

#include <QTextStream>

QTextStream& Out();
QTextStream& Err();

// The exit status of a run.
enum class EBatchExit : int {
    Done = 0,
    Usage = 1,            // wrong usage: the command line or its values
    Refused = 2,          // login or access refused
    NothingSelected = 3,  // the run selected nothing; nothing stored
    Failed = 4,           // a data or database error, or cancelled; nothing stored
};

// An error that ends the run with Exit; the message says what to do.
class EBatchError : public EQmError {
public:
    EBatchError(EBatchExit exit, const QString& message) : EQmError(message), FExit(exit) {}
    EBatchExit Exit() const noexcept { return FExit; }

private:
    EBatchExit FExit;
};
