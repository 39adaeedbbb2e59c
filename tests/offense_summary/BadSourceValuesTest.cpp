// Bad values in the source records: a value that is no number, not finite
// or beyond what the report's columns hold becomes one message naming the
// offense, the table and the column (and the item of a money value), and
// the report is the one the records give with that value missing.
#include <gtest/gtest.h>

#include <memory>

#include "data_access/QmErrors.h"
#include "offense_summary/OffenseFixture.h"
#include "offense_summary/OffenseSubmissionRun.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

namespace {

using namespace UcrTypes;
namespace PT = PropertyTypes;

// One bad source value: the offense that receives it, the row and column it is written to, and the
// single message it must add to that year's report.
struct TBadValue {
    const char* Name;
    TFixtureOffense Offense;  // a sound offense that receives the bad value
    const char* Table;        // the source table of the value
    const char* Key;  // the row's key suffix ("-O": the offense, "-C000": its first charge, ...)
    const char* Column;
    QVariant Bad;
    // The message the bad value gives; "N" stands for the offense number.
    const char* Message;
    bool SQLiteOnly;  // PostgreSQL's typed columns cannot hold the value
};

// Extra columns merged into an offense row, so the offense passes the checks for its offense type.
const QVariantMap kArsonPlace{{QStringLiteral("LocationType"), QStringLiteral("4002")},
                              {QStringLiteral("LocationStatus"), QStringLiteral("7001")}};
const QVariantMap kBurglaryFacts{{QStringLiteral("OC_NoPrim"), 1},
                                 {QStringLiteral("EntryM_04"), 1},
                                 {QStringLiteral("LocationCategory"), QStringLiteral("3001")},
                                 {QStringLiteral("LightingCond"), QStringLiteral("5004")}};
// The ClearDate here is a placeholder that the test moves into the year of each run.
const QVariantMap kClearedByArrest{{QStringLiteral("LCleared"), 1},
                                   {QStringLiteral("ClearanceType"), QStringLiteral("9001")},
                                   {QStringLiteral("Clear_AJ"), QStringLiteral("A")},
                                   {QStringLiteral("NumOfClearances"), 2},
                                   {QStringLiteral("ClearDate"), QDate(1, 1, 1)}};

const TFixtureOffense kLarceny{.Charges = {{AllOtherLarceny}},
                               .Items = {{QStringLiteral("S"), 400, PT::Television},
                                         {QStringLiteral("S"), 120, PT::Currency}}};
const TFixtureOffense kArson{.Columns = kArsonPlace,
                             .Charges = {{.UcrType = Arson, .Counts = 2}},
                             .Items = {{QStringLiteral("D"), 900, PT::Television}}};
const TFixtureOffense kRecovered{.Charges = {{AllOtherLarceny}},
                                 .Items = {{QStringLiteral("*"), 400, PT::Television, 300}}};
const TFixtureOffense kVehicleTheft{.Charges = {{VehicleTheft}},
                                    .Vehicles = {{QStringLiteral("SV"), 8000, PT::Automobile}}};
const TFixtureOffense kBurglary{.Columns = kBurglaryFacts, .Charges = {{Burglary}}};
const TFixtureOffense kClearedLarceny{.Columns = kClearedByArrest, .Charges = {{AllOtherLarceny}}};

// The table is a function-local static, built on first use after the namespace-scope offenses it
// copies. The two "Beyond" count cases show that an over-long digit string is reported in exponent
// form, while 5000000000 is quoted as stored.
const std::vector<TBadValue>& Cases() {
    static const std::vector<TBadValue> cases = {
        // Money beyond what a report column holds, or not finite.
        {"StolenValueBeyondTheColumns", kLarceny, "OFF_Prp", "-R000", "Value", 5e9,
         "N: OFF_Prp.Value 5000000000 of item N-R000 is beyond what the report can hold; the item "
         "is left "
         "out of the totals.",
         false},
        {"ArsonLossOf1e15", kArson, "OFF_Prp", "-R000", "Value", 1e15,
         "N: OFF_Prp.Value 1e+15 of item N-R000 is beyond what the report can hold; the item is "
         "left out "
         "of the totals.",
         true},
        {"StolenValueOf1e308", kLarceny, "OFF_Prp", "-R000", "Value", 1e308,
         "N: OFF_Prp.Value 1e+308 of item N-R000 is beyond what the report can hold; the item is "
         "left out "
         "of the totals.",
         true},
        {"StolenValueNotFinite", kLarceny, "OFF_Prp", "-R001", "Value", QStringLiteral("inf"),
         "N: OFF_Prp.Value 'inf' of item N-R001 is not an amount; the item is left out of the "
         "totals.",
         true},
        {"RecoveredValueBeyondTheColumns", kRecovered, "OFF_Prp", "-R000", "ValRecover", 7e9,
         "N: OFF_Prp.ValRecover 7000000000 of item N-R000 is beyond what the report can hold; the "
         "item is "
         "left out of the totals.",
         false},
        {"VehicleValueBeyondTheColumns", kVehicleTheft, "OFF_Veh", "-V000", "Value", 4e12,
         "N: OFF_Veh.Value 4000000000000 of item N-V000 is beyond what the report can hold; the "
         "item is left out "
         "of the totals.",
         true},
        // Numbers that are no numbers.
        {"UcrTypeNotANumber", kLarceny, "OFF_AFSS", "-C000", "UCRType", QStringLiteral("x5"),
         "N: OFF_AFSS.UCRType 'x5' is not a whole number the report can count; read as missing.",
         true},
        {"CountsNotANumber", kArson, "OFF_AFSS", "-C000", "counts", QStringLiteral("many"),
         "N: OFF_AFSS.counts 'many' is not a whole number the report can count; read as missing.",
         true},
        {"CountsBeyond64Bits", kArson, "OFF_AFSS", "-C000", "counts",
         QStringLiteral("99999999999999999999"),
         "N: OFF_AFSS.counts '1e+20' is not a whole number the report can count; read as missing.",
         true},
        {"CountsBeyond32Bits", kArson, "OFF_AFSS", "-C000", "counts", QStringLiteral("5000000000"),
         "N: OFF_AFSS.counts '5000000000' is not a whole number the report can count; read as "
         "missing.",
         true},
        {"PropertyValueNotANumber", kLarceny, "OFF_Prp", "-R000", "Value", QStringLiteral("abc"),
         "N: OFF_Prp.Value 'abc' of item N-R000 is not an amount; the item is left out of the "
         "totals.",
         true},
        {"PremisesNotANumber", kBurglary, "Offense", "-O", "OC_NoPrim", QStringLiteral("two"),
         "N: Offense.OC_NoPrim 'two' is not a whole number the report can count; read as missing.",
         true},
        {"ClearancesNotANumber", kClearedLarceny, "Offense", "-O", "NumOfClearances",
         QStringLiteral("2x"),
         "N: Offense.NumOfClearances '2x' is not a whole number the report can count; read as "
         "missing.",
         true},
    };
    return cases;
}

class BadSourceValues : public ::testing::TestWithParam<TQmBackend> {};

// The report of one year: its counts and its messages with the offense
// numbers written "N".
struct TYearReport {
    std::map<QString, qint64> Counts;
    QStringList Messages;
};

// Reports the whole given year for agency GPD. A run that throws EQmError is recorded as a failure
// and yields an empty report. Otherwise the run must complete, and its stored counts and messages
// are read back.
TYearReport RunYear(TdtmUCR& ucr, int year, const QString& offenseNo) {
    TUcrHeaderChoices choices;
    choices.Agency = QStringLiteral("GPD");
    choices.DateFrom = QDate(year, 1, 1);
    choices.DateTo = QDate(year, 12, 31);
    choices.Facts.Preparer = TUcrPreparer{QStringLiteral("CLERK"), QStringLiteral("Pat Clerk"),
                                          QStringLiteral("8505550100")};
    TQuietProgress progress;
    TYearReport report;
    TOffenseRunResult result;
    try {
        result = TOffenseSubmissionRun(ucr).Run(choices, progress);
    } catch (const EQmError& e) {
        ADD_FAILURE() << year << ": the run stopped: " << e.Message().toStdString();
        return report;
    }
    EXPECT_EQ(result.Outcome, EOffenseRunOutcome::Completed) << year;
    report.Counts = StoredCounts(ucr, result.ReportNo);
    // The message is taken by value so replace can change it. Writing the offense number as "N"
    // and sorting lets two runs with different numbers and message orders be compared.
    for (QString message : StoredMessages(ucr, result.ReportNo))
        report.Messages << message.replace(offenseNo, QStringLiteral("N"));
    report.Messages.sort();
    return report;
}

// Each case runs twice, each time in its own year so the runs never share records. For the first
// case, 2101 holds the bad value and 2102 holds NULL. The counts must match, and the bad run's
// messages must equal the NULL run's plus the one expected message.
TEST_P(BadSourceValues, BecomeMessagesAndReadAsMissing) {
    TTestInstallation site(GetParam());
    TdtmUCR ucr;
    int year = 2100;
    for (const TBadValue& c : Cases()) {
        // Cases whose bad value PostgreSQL's typed columns cannot store run only on SQLite.
        if (c.SQLiteOnly && GetParam() != TQmBackend::SQLite) continue;
        // The record with the bad value, and the same record with the value missing.
        TYearReport reports[2];
        for (int variant = 0; variant < 2; ++variant) {
            ++year;
            TFixtureOffense offense = c.Offense;
            offense.OffenseNo = QStringLiteral("GPD%1-1").arg(year);
            offense.RepDate = QDate(year, 3, 1);
            // Moves the clearance into the year being reported, so the cleared offense counts as
            // cleared in that period.
            if (offense.Columns.contains(QStringLiteral("ClearDate")))
                offense.Columns.insert(QStringLiteral("ClearDate"), QDate(year, 6, 1));
            WriteFixtureOffense(site, offense);
            // A second, sound offense of the period.
            TFixtureOffense other = kLarceny;
            other.OffenseNo = QStringLiteral("GPD%1-2").arg(year);
            other.RepDate = QDate(year, 4, 1);
            WriteFixtureOffense(site, other);
            // Table and column names are spliced in with arg, because only values can be bound.
            // The row is found by the offense number plus the case's suffix, for example
            // GPD2101-1-C000.
            site.Exec(QStringLiteral("OFFENSE"),
                      QStringLiteral("UPDATE %1 SET %2 = :V WHERE UNIQUEKEY = :K")
                          .arg(QLatin1String(c.Table), QLatin1String(c.Column)),
                      {{QStringLiteral("V"), variant == 0 ? c.Bad : QVariant()},
                       {QStringLiteral("K"), offense.OffenseNo + QLatin1String(c.Key)}});
            SCOPED_TRACE(c.Name);
            reports[variant] = RunYear(ucr, year, offense.OffenseNo);
        }
        // The bad value must change no count compared with the same record holding NULL.
        EXPECT_EQ(reports[0].Counts, reports[1].Counts) << c.Name;
        QStringList expected = reports[1].Messages;
        expected << QLatin1String(c.Message);
        expected.sort();
        // Joined into one string so a failure shows the full message lists side by side.
        EXPECT_EQ(reports[0].Messages.join(u'\n').toStdString(), expected.join(u'\n').toStdString())
            << c.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BadSourceValues, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
