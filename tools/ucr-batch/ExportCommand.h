// export: writes the FDLE submission files of a stored submission report.
#pragma once

#include "BatchCommand.h"

TBatchCommand ExportCommand();
