// The printed layout of a stored report, chosen by its type.
#pragma once

#include <optional>

#include "reports/PrintedReport.h"
#include "reports/RbLayout.h"

// The layout of Report; empty for a type no layout prints.
std::optional<TRbLayout> StoredReportLayout(const TPrintedReport& report, const TPrintTitle& title);
// The title of the primary agency (its name and head), as the desktop
// program shows it; needs the master configuration module.
TPrintTitle PrimaryAgencyTitle();
