#include "reports/ReportLayouts.h"

#include "master_config/dmMastCfg.h"
#include "reports/OffenseSubmissionLayout.h"

std::optional<TRbLayout> StoredReportLayout(const TPrintedReport& report, const TPrintTitle& title) {
    switch (PrintLayoutOf(report.Header.ReportType)) {
        case EPrintLayout::OffenseSubmission:
            return OffenseSubmissionLayout(report, title);
        case EPrintLayout::OffenseValidation:
        case EPrintLayout::ArrestSubmission:
        case EPrintLayout::None:
            break;
    }
    return std::nullopt;
}

TPrintTitle PrimaryAgencyTitle() {
    return {GetPrimaryAgencyInfo(QStringLiteral("NAME")).trimmed(), GetPrimaryAgencyInfo(QStringLiteral("BOSS")).trimmed()};
}
