// print: renders a stored report's printed layout to a PDF file;
// arrestees: renders the arrestee listing of a period to a PDF file.
#pragma once

#include "BatchCommand.h"

TBatchCommand PrintCommand();
TBatchCommand ArresteesCommand();
