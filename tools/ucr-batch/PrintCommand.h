// print: renders a stored report's printed layout to a PDF file.
#pragma once

#include "BatchCommand.h"

TBatchCommand PrintCommand();
