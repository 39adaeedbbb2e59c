// The stored reports: list prints one report a line, delete removes one.
#pragma once

#include "BatchCommand.h"

TBatchCommand ListCommand();
TBatchCommand DeleteCommand();
