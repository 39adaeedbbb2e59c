// validate: runs an offense validation listing of one category for the
// selection of the command line; prints the new report number on standard
// output, the pass counters and the number of messages on standard error.
#pragma once

#include "BatchCommand.h"

TBatchCommand ValidateCommand();
