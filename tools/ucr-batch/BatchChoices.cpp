/*
 * Turns the selection options into the run's choices. SelectedPeriod takes either an explicit
 * --from/--to range or a named previous period counted from today, SelectionChoices adds the
 * normalized agency, county, zone and district filters, and SetAgencyName, called separately,
 * resolves the agency name from the agency table. Every failure throws EBatchError with
 * EBatchExit::Usage and a message naming the option.
 */
#include "BatchChoices.h"

#include <QLocale>
#include <optional>

#include "BatchCommandLine.h"
#include "data_access/QmDateText.h"
#include "data_access/QmDbRoutines.h"
#include "master_config/dmMastCfg.h"
#include "ucr_data/DataModules.h"

namespace {

const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kPeriod = QStringLiteral("period");
const QString kAgency = QStringLiteral("agency");
const QString kCounty = QStringLiteral("county");
const QString kZone = QStringLiteral("zone");
const QString kDistrict = QStringLiteral("district");

[[noreturn]] void FailUsage(const QString& message) { throw EBatchError(EBatchExit::Usage, message); }

// Missing and unreadable dates fail with separate messages, so the user learns whether to give the
// option or to rewrite its value.
QDate RequiredDate(const TBatchCommandLine& line, const QString& option) {
    if (!line.IsSet(option)) FailUsage(QStringLiteral("Give --%1 YYYY-MM-DD.").arg(option));
    const QString text = line.Value(option);
    // As the desktop's date fields read it: ISO form, or the short date of
    // the locale.
    const QDate date = ReadTypedDate(text, QLocale());
    if (!date.isValid())
        FailUsage(QStringLiteral("--%1 \"%2\" is no date; write it as YYYY-MM-DD.").arg(option, text));
    return date;
}

// The name of Agency in the agency table; nullopt when it is not there.
std::optional<QString> AgencyName(const QString& agency) {
    // A missing row gives a null value and so nullopt; COALESCE turns a row whose ORG is NULL into
    // an empty string, so a listed agency without a name yields an empty name, not an error.
    const QVariant name = LookupSingleValue(*dtmMastCfg->dbCFG(),
                                            QStringLiteral("SELECT COALESCE(ORG, '') FROM CFGAGNCY "
                                                           "WHERE ORG_ABBREV = :Agency"),
                                            {agency});
    if (name.isNull()) return std::nullopt;
    return name.toString().trimmed();
}

}  // namespace

QList<QCommandLineOption> PeriodOptions() {
    return {{kFrom, QStringLiteral("First day of the period."), QStringLiteral("YYYY-MM-DD")},
            {kTo, QStringLiteral("Last day of the period."), QStringLiteral("YYYY-MM-DD")},
            {kPeriod,
             QStringLiteral("Instead of --from and --to: %1 (the last complete one before today).")
                 .arg(PreviousPeriodNames().join(QStringLiteral(", "))),
             QStringLiteral("PERIOD")}};
}

TBatchPeriod SelectedPeriod(const TBatchCommandLine& line) {
    if (line.IsSet(kPeriod)) {
        // --period excludes both --from and --to, even when only one of them is given.
        if (line.IsSet(kFrom) || line.IsSet(kTo))
            FailUsage(QStringLiteral("Give either --period or --from and --to, not both."));
        const QString name = line.Value(kPeriod).trimmed();
        // Resolved against today's date, so the same name selects a different period as time
        // passes.
        const std::optional<TDatePeriod> period = PreviousPeriod(name, QDate::currentDate());
        if (!period) {
            FailUsage(QStringLiteral("--period \"%1\" is no period; give one of %2.")
                          .arg(name, PreviousPeriodNames().join(QStringLiteral(", "))));
        }
        return {period->From, period->To};
    }
    // Both dates are required on this path; equal dates pass the check below and select a single
    // day.
    const TBatchPeriod period{RequiredDate(line, kFrom), RequiredDate(line, kTo)};
    if (period.To < period.From) FailUsage(QStringLiteral("The period ends (--to) before it begins (--from)."));
    return period;
}

QList<QCommandLineOption> SelectionOptions() {
    return PeriodOptions() + QList<QCommandLineOption>{
            {kAgency, QStringLiteral("Agency abbreviation (default: all agencies)."), QStringLiteral("ABBR")},
            {kCounty, QStringLiteral("County."), QStringLiteral("NAME")},
            {kZone, QStringLiteral("Primary geographic area (zone)."), QStringLiteral("CODE")},
            {kDistrict, QStringLiteral("Geographic sub-area (district)."), QStringLiteral("CODE")}};
}

TUcrHeaderChoices SelectionChoices(const TBatchCommandLine& line) {
    TUcrHeaderChoices choices;
    const TBatchPeriod period = SelectedPeriod(line);
    choices.DateFrom = period.From;
    choices.DateTo = period.To;
    // Agency and county are upper-cased, so " abc " becomes "ABC" for the ORG_ABBREV lookup; zone
    // and district are only trimmed and keep their case. An absent option gives an empty string.
    choices.Agency = line.Value(kAgency).trimmed().toUpper();
    choices.County = line.Value(kCounty).trimmed().toUpper();
    choices.PrimaryArea = line.Value(kZone).trimmed();
    choices.SubArea = line.Value(kDistrict).trimmed();
    choices.Facts = SignedInHeaderFacts();
    return choices;
}

void SetAgencyName(TUcrHeaderChoices& choices) {
    // An empty agency means no agency filter, so no table lookup is made.
    if (choices.Agency.isEmpty()) {
        choices.AgencyName = QStringLiteral("All Agencies");
        return;
    }
    const std::optional<QString> name = AgencyName(choices.Agency);
    if (!name) FailUsage(QStringLiteral("The agency \"%1\" is not in the agency table.").arg(choices.Agency));
    choices.AgencyName = *name;
}
