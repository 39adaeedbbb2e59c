// TOffenseReportStore: reads the state configuration that decides an
// offense report's lines, and writes a counted report to the UCR store.
#pragma once

#include "offense_summary/OffenseReport.h"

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
    // was taken meanwhile. On any error nothing is written and EQmError
    // passes through (a count too large for its column included).
    void Write(TOffenseReport& report);

private:
    TdtmUCR& FUcr;
};
