/*
 * Keeps the one installed dialog interface in a function-local static pointer.
 */
#include "QmLoginUi.h"

namespace {
IQmLoginUi*& Installed() {
    static IQmLoginUi* installed = nullptr;
    return installed;
}
}  // namespace

IQmLoginUi* QmLoginUi() { return Installed(); }

void SetQmLoginUi(IQmLoginUi* ui) { Installed() = ui; }
