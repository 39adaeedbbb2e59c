/*
 * Gathers the signed-in user's and primary agency's header facts for report runs, and frees the
 * three process-wide data modules.
 */
#include "ucr_data/DataModules.h"

#include "access/dmAccess.h"
#include "master_config/dmMastCfg.h"
#include "ucr_data/dmUCR.h"

TUcrHeaderFacts SignedInHeaderFacts() {
    TUcrHeaderFacts facts;
    facts.PrimaryAgencyORI = GetPrimaryAgencyInfo(QStringLiteral("ORI"));
    if (!dtmAccess) return facts;
    TUcrPreparer& preparer = facts.Preparer;
    preparer.UserName = dtmAccess->UserName();
    // Without an access module or a user name, the preparer stays empty and only the agency ORI is
    // filled.
    if (preparer.UserName.isEmpty()) return facts;
    preparer.PreparedBy = dtmAccess->GetUserLongName(preparer.UserName, false);
    preparer.Telephone = dtmAccess->Telephone();
    return facts;
}

void DestroyDataModules() {
    delete dtmUCR;
    dtmUCR = nullptr;
    delete dtmMastCfg;
    dtmMastCfg = nullptr;
    delete dtmAccess;
    dtmAccess = nullptr;
}
