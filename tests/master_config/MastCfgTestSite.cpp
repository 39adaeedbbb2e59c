/*
 * Routes message boxes to Messages for the site's lifetime and clears both module globals on
 * destruction.
 */
#include "MastCfgTestSite.h"

#include "access/dmAccess.h"
#include "master_config/dmMastCfg.h"

TMastCfgTestSite::TMastCfgTestSite(TQmBackend backend) : FInstallation(backend) {
    SetQmMessages(&Messages);
}

TMastCfgTestSite::~TMastCfgTestSite() {
    dtmMastCfg = nullptr;
    dtmAccess = nullptr;
    SetQmMessages(nullptr);
}
