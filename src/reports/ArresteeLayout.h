// The printed arrestee listing: every arrested person of a date range with
// each UCR-coded charge, grouped by person, repeated values left blank.
#pragma once

#include <QDateTime>

#include "reports/RbLayout.h"
#include "ucr_data/StoredRows.h"

// Rows of the arrestee query (kvroid, FullName, dob, race, sex,
// arresttype, ARRESTNO, JAILBOOKNO, ARR_DATE, UCR) in the query's order,
// read each time the layout is rendered; DateRange is the text after
// "Date Range: "; PrintedOn the time of printing.
TRbLayout ArresteeLayout(TStoredRowSource rows, const QString& dateRange,
                         const QDateTime& printedOn);
