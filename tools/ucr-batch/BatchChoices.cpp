#include "BatchChoices.h"

#include "BatchCommandLine.h"
#include "data_access/QmDbRoutines.h"
#include "master_config/dmMastCfg.h"

#include <optional>

namespace {

const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kAgency = QStringLiteral("agency");
const QString kCounty = QStringLiteral("county");
const QString kZone = QStringLiteral("zone");
const QString kDistrict = QStringLiteral("district");

[[noreturn]] void FailUsage(const QString& message) { throw EBatchError(EBatchExit::Usage, message); }

QDate RequiredDate(const TBatchCommandLine& line, const QString& option) {
    if (!line.IsSet(option)) FailUsage(QStringLiteral("Give --%1 YYYY-MM-DD.").arg(option));
    const QString text = line.Value(option);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        FailUsage(QStringLiteral("--%1 \"%2\" is no date; write it as YYYY-MM-DD.").arg(option, text));
    return date;
}

// The name of Agency in the agency table; nullopt when it is not there.
std::optional<QString> AgencyName(const QString& agency) {
    const QVariant name = LookupSingleValue(*dtmMastCfg->dbCFG(),
                                            QStringLiteral("SELECT COALESCE(ORG, '') FROM CFGAGNCY "
                                                           "(readuncommitted) WHERE ORG_ABBREV = :Agency"),
                                            {agency});
    if (name.isNull()) return std::nullopt;
    return name.toString().trimmed();
}

}  // namespace

QList<QCommandLineOption> SelectionOptions() {
    return {{kFrom, QStringLiteral("First day of the period."), QStringLiteral("YYYY-MM-DD")},
            {kTo, QStringLiteral("Last day of the period."), QStringLiteral("YYYY-MM-DD")},
            {kAgency, QStringLiteral("Agency abbreviation (default: all agencies)."), QStringLiteral("ABBR")},
            {kCounty, QStringLiteral("County."), QStringLiteral("NAME")},
            {kZone, QStringLiteral("Primary geographic area (zone)."), QStringLiteral("CODE")},
            {kDistrict, QStringLiteral("Geographic sub-area (district)."), QStringLiteral("CODE")}};
}

TUcrHeaderChoices SelectionChoices(const TBatchCommandLine& line) {
    TUcrHeaderChoices choices;
    choices.DateFrom = RequiredDate(line, kFrom);
    choices.DateTo = RequiredDate(line, kTo);
    if (choices.DateTo < choices.DateFrom)
        FailUsage(QStringLiteral("The period ends (--to) before it begins (--from)."));
    choices.Agency = line.Value(kAgency).trimmed().toUpper();
    choices.County = line.Value(kCounty).trimmed().toUpper();
    choices.PrimaryArea = line.Value(kZone).trimmed();
    choices.SubArea = line.Value(kDistrict).trimmed();
    return choices;
}

void SetAgencyName(TUcrHeaderChoices& choices) {
    if (choices.Agency.isEmpty()) {
        choices.AgencyName = QStringLiteral("All Agencies");
        return;
    }
    const std::optional<QString> name = AgencyName(choices.Agency);
    if (!name) FailUsage(QStringLiteral("The agency \"%1\" is not in the agency table.").arg(choices.Agency));
    choices.AgencyName = *name;
}
