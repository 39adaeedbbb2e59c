// The printed offense submission form: landscape Letter, the facts, the
// property, vehicle and arson blocks, the twenty-column offense table and
// the two-column error list.
#pragma once

#include "reports/PrintedReport.h"
#include "reports/RbLayout.h"

TRbLayout OffenseSubmissionLayout(const TPrintedReport& report, const TPrintTitle& title);
