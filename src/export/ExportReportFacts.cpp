#include "export/ExportReportFacts.h"

#include "access/dmAccess.h"
#include "data_access/QmMSAccess.h"
#include "master_config/dmMastCfg.h"

namespace {

bool IsEmptyFact(const QString& value) { return value.trimmed().isEmpty(); }

// Moves Agencies to the row of Agency (exact match), else to the primary
// agency's row; false when neither exists.
bool LocateAgencyRow(TQmMSTable& agencies, const QString& agency) {
    // An exact, case-sensitive abbreviation match wins over the primary row even when the primary
    // row comes first; either pass leaves the table on the found row, which the caller then reads.
    for (agencies.First(); !agencies.Eof(); agencies.Next()) {
        if (agencies.FieldByName(QStringLiteral("ORG_ABBREV")).AsString() == agency) return true;
    }
    for (agencies.First(); !agencies.Eof(); agencies.Next()) {
        if (agencies.FieldByName(QStringLiteral("PRIMARY")).AsBoolean()) return true;
    }
    return false;
}

}  // namespace

TReportFactSources ModuleReportFacts(const TUcrHeader& report) {
    TReportFactSources sources;
    if (dtmMastCfg && dtmMastCfg->tblCFGAGNCY()) {
        TQmMSTable& agencies = *dtmMastCfg->tblCFGAGNCY();
        // Reopened so the scan starts from a fresh open, and closed again afterwards; with either
        // module absent its sources simply stay empty.
        agencies.Close();
        agencies.Open();
        if (LocateAgencyRow(agencies, report.Agency)) {
            sources.AgencyName = agencies.FieldByName(QStringLiteral("ORG")).AsString().trimmed();
            sources.AgencyORI = agencies.FieldByName(QStringLiteral("ORI")).AsString().trimmed();
        }
        agencies.Close();
    }
    if (dtmAccess) {
        sources.PreparerName = dtmAccess->GetUserLongName(report.UserName, false);
        sources.Telephone = dtmAccess->Telephone();
    }
    return sources;
}

QStringList MissingExportFacts(const TUcrHeader& report, const TReportFactSources& sources) {
    QStringList missing;
    // A fact counts as missing only when both sides are empty, so a report with its own ORI never
    // gets "Agency ORI is missing.", even when the agency row has none.
    if (IsEmptyFact(report.AgencyFull) && IsEmptyFact(sources.AgencyName))
        missing << QStringLiteral("Agency Name is missing.");
    if (IsEmptyFact(report.AgencyORI) && IsEmptyFact(sources.AgencyORI))
        missing << QStringLiteral("Agency ORI is missing.");
    if (IsEmptyFact(report.PreparedBy) && IsEmptyFact(sources.PreparerName))
        missing << QStringLiteral("Preparer Name is missing.");
    if (IsEmptyFact(report.Telephone) && IsEmptyFact(sources.Telephone))
        missing << QStringLiteral("Preparer Phone Number is missing.");
    return missing;
}

QString MissingExportFactsText(const QStringList& missing) {
    QString text;
    // Two lines give "Agency Name is missing.\nAgency ORI is missing.\nContact your RMS
    // administrator"; an empty list gives only the last line.
    for (const QString& line : missing) text += line + u'\n';
    return text + QStringLiteral("Contact your RMS administrator");
}

TUcrHeader WithMissingFactsFilled(const TUcrHeader& report, const TReportFactSources& sources) {
    TUcrHeader filled = report;
    const auto fill = [](QString& fact, const QString& source, const char* column) {
        if (IsEmptyFact(fact))
            fact = CutToSize(source, TdtmUCR::HeaderColumnSize(QLatin1String(column)));
    };
    fill(filled.AgencyORI, sources.AgencyORI, "AgencyORI");
    fill(filled.AgencyFull, sources.AgencyName, "AgencyFull");
    fill(filled.PreparedBy, sources.PreparerName, "PreparedBy");
    fill(filled.Telephone, StripPhoneNumber(sources.Telephone), "Telephone");
    return filled;
}
