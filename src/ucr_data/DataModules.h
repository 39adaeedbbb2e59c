// The process-wide data modules as a group.
#pragma once

// Frees dtmUCR, dtmMastCfg and dtmAccess, in the reverse order of their
// creation, and clears the references. Freeing the access module logs the
// user out. Modules that were never created are passed over.
void DestroyDataModules();
