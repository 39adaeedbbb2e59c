// TOffenseReportStore: reads the state configuration that decides an
// offense report's lines, and writes a counted report to the UCR store.
#pragma once

#include "offense_summary/OffenseReport.h"

#include <functional>

class TdtmUCR;

class TOffenseReportStore {
public:
    // Ucr must outlive the store.
    explicit TOffenseReportStore(TdtmUCR& ucr);

    // Appends to Report one offense, property and arson line per Florida
    // configuration row, in configuration order, each with a new key, and
    // the single vehicle recovery line. Database errors pass through; the
    // lines made until then stay.
    void CreateLines(TOffenseReport& report);

    // Writes the header, every line and every message of Report in one
    // transaction on the UCR store; the header's number moves on when it
    // was taken meanwhile. CancelRequested is asked between the steps and
    // last just before the commit: when it answers true the transaction is
    // rolled back and the result is false. True: the report is committed.
    // On any error nothing is written and EQmError passes through (a count
    // too large for its column included).
    bool Write(TOffenseReport& report, const std::function<bool()>& cancelRequested = {});

private:
    TdtmUCR& FUcr;
};
