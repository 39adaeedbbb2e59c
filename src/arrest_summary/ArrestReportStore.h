// TArrestReportStore: the arrest lines of a new report from the state's
// arrest configuration, and the writing of a counted report.
#pragma once

#include <functional>

#include "arrest_summary/ArrestReport.h"

class TdtmUCR;

class TArrestReportStore {
public:
    // Ucr must outlive the store.
    explicit TArrestReportStore(TdtmUCR& ucr);

    // Appends to Report one line per Florida arrest configuration row, in
    // its order, with its code, description and a new key. A configuration
    // that cannot be read or has no lines throws EQmError
    // (CreateConfiguredLines).
    void CreateLines(TArrestReport& report);

    // Writes the header, the lines and the messages in one transaction, as
    // TOffenseReportStore::Write does: CancelRequested is asked between the
    // steps and just before the commit; true when committed.
    bool Write(TArrestReport& report, const std::function<bool()>& cancelRequested = {});

private:
    TdtmUCR& FUcr;
};
