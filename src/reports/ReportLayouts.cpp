/*
 * Builds the printed layout of a stored report by mapping its report type to a print layout and
 * handing the report and title to that layout's builder, and makes the title from the primary
 * agency's name and head.
 */
#include "reports/ReportLayouts.h"

#include "master_config/dmMastCfg.h"
#include "reports/ArrestSubmissionLayout.h"
#include "reports/OffenseSubmissionLayout.h"
#include "reports/OffenseValidationLayout.h"

std::optional<TRbLayout> StoredReportLayout(const TPrintedReport& report,
                                            const TPrintTitle& title) {
    switch (PrintLayoutOf(report.Header.ReportType)) {
        case EPrintLayout::OffenseSubmission:
            return OffenseSubmissionLayout(report, title);
        case EPrintLayout::OffenseValidation:
            return OffenseValidationLayout(report, title);
        case EPrintLayout::ArrestSubmission:
            return ArrestSubmissionLayout(report, title);
        case EPrintLayout::None:
            break;
    }
    // Reached for EPrintLayout::None and for any layout value the switch does not list, so such
    // reports get no layout.
    return std::nullopt;
}

TPrintTitle PrimaryAgencyTitle() {
    return {GetPrimaryAgencyInfo(QStringLiteral("NAME")).trimmed(),
            GetPrimaryAgencyInfo(QStringLiteral("BOSS")).trimmed()};
}
