// The record locks of the installation, for its administrator: locks
// lists the held ones, locks --release KEY frees one after confirmation.
#pragma once

#include "BatchCommand.h"

TBatchCommand LocksCommand();
