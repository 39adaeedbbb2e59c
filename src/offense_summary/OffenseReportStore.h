// TOffenseReportStore: reads the state configuration that decides an
// offense report's lines, and writes a counted report or a validation
// listing to the UCR store.
#pragma once

#include <functional>
#include <vector>

#include "offense_summary/OffenseReport.h"

struct TValidationEntry;

class TdtmUCR;

class TOffenseReportStore {
public:
    // Ucr must outlive the store.
    explicit TOffenseReportStore(TdtmUCR& ucr);

    // Appends to Report one offense, property and arson line per Florida
    // configuration row, in configuration order, each with a new key, and
    // the single vehicle recovery line. A configuration that cannot be read
    // or has no lines throws EQmError (CreateConfiguredLines).
    void CreateLines(TOffenseReport& report);

    // Writes the header, every line and every message of Report in one
    // transaction on the UCR store; the header's number moves on when it
    // was taken meanwhile. CancelRequested is asked between the steps and
    // last just before the commit: when it answers true the transaction is
    // rolled back and the result is false. True: the report is committed.
    // On any error nothing is written and EQmError passes through (a count
    // too large for its column included).
    bool Write(TOffenseReport& report, const std::function<bool()>& cancelRequested = {});

    // Writes the header and messages of Report (its lines are not written)
    // and Entries as the report's UCRVal rows, each with a new key, as
    // Write does: in one transaction, asking CancelRequested between the
    // steps and last before the commit. Texts are cut to their columns; a
    // value or count beyond a 32-bit column throws EQmError.
    bool WriteListing(TOffenseReport& report, const std::vector<TValidationEntry>& entries,
                      const std::function<bool()>& cancelRequested = {});

private:
    // Writes Report's header, then runs Steps, in one transaction.
    bool Commit(TOffenseReport& report, const std::vector<std::function<void()>>& steps,
                const std::function<bool()>& cancelRequested);

    TdtmUCR& FUcr;
};
