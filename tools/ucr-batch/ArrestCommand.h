// arrest: runs an arrest submission (per person and arrest date, or per
// jail booking with --jailbook) for the selection of the command line;
// output as the offense command's.
#pragma once

#include "BatchCommand.h"

TBatchCommand ArrestCommand();
