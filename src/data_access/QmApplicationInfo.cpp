/*
 * Resets the application record and provides its one instance, a function-local static created on
 * first call.
 */
#include "QmApplicationInfo.h"

void TQmApplicationInfo::Clear() {
    FReportTypeName.clear();
    FLongName.clear();
    FShortName.clear();
    FLongGroupName.clear();
    FReportNumberPrefix.clear();
    FShortGroupName.clear();
    FHelpFileName.clear();
    FVariation = 0;
    FConfigStrings.clear();
}

TQmApplicationInfo& QmApplicationInfo() {
    static TQmApplicationInfo info;
    return info;
}
