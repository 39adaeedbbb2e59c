/*
 * Has an empty body: calling it here changes nothing.
 */
#include "shell/utDisableProcessWindowsGhosting.h"

void DisableProcessWindowsGhosting() {}
