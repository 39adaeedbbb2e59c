// The printed arrest submission form: landscape Letter, the facts on the
// first page, then from a new page the arrest table (titles repeated on
// every page) and the two-column error list.
#pragma once

#include "reports/PrintedReport.h"
#include "reports/RbLayout.h"

TRbLayout ArrestSubmissionLayout(const TPrintedReport& report, const TPrintTitle& title);
