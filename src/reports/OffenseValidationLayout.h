// The printed offense validation listing: portrait Letter, the facts, the
// offenses reported (rows without a clear date) with their totals, the
// clearances with the count, adult, juvenile, arrest and exceptional
// totals, and the two-column error list.
#pragma once

#include <vector>

#include "reports/PrintedReport.h"
#include "reports/RbLayout.h"

// The totals of the clearances list. Adult and Juvenile add a row's Count
// when its AJ is exactly "A" or "J", Arrest and Exceptional when its
// Clearance is exactly "Arrest" or "Exceptional"; Count adds every row's.
struct TClearanceTotals {
    qint64 Count = 0;
    qint64 Adult = 0;
    qint64 Juvenile = 0;
    qint64 Arrest = 0;
    qint64 Exceptional = 0;

    // Adds one clearance row.
    void Add(const TStoredRow& clearance);
};
TClearanceTotals ClearanceTotals(const std::vector<TStoredRow>& clearances);

TRbLayout OffenseValidationLayout(const TPrintedReport& report, const TPrintTitle& title);
