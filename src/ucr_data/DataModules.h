// The process-wide data modules as a group.
#pragma once

// Frees dtmUCR, dtmMastCfg and dtmAccess, in the reverse order of their
// creation, and clears the references. Freeing the access module logs the
// user out. Modules that were never created are passed over.
void DestroyDataModules();

struct TUcrHeaderFacts;
// The header facts of the signed-in user (dtmAccess; empty without it) and
// of the primary agency (dtmMastCfg; unknown without it), for the runs.
TUcrHeaderFacts SignedInHeaderFacts();
