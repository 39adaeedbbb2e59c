#include "ucr_data/DataModules.h"

#include "access/dmAccess.h"
#include "master_config/dmMastCfg.h"
#include "ucr_data/dmUCR.h"

void DestroyDataModules() {
    delete dtmUCR;
    dtmUCR = nullptr;
    delete dtmMastCfg;
    dtmMastCfg = nullptr;
    delete dtmAccess;
    dtmAccess = nullptr;
}
