// The exit statuses of the tool and the error that carries one. Output goes
// to QmStdOut() and QmStdErr().
#pragma once

#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"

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
