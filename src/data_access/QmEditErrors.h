// EDBEditError: text typed into a masked edit does not fit its mask. It is
// shown to the user as a plain message and never produces an error report.
#pragma once

#include "QmErrors.h"

class EDBEditError : public EQmError {
public:
    using EQmError::EQmError;
};
