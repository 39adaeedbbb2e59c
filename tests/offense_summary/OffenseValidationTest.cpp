// The offense validation listing, case by case: small sets of offense
// records run through the real engine on each back end, each case in its
// own year, checked on every stored entry and every message; and runs that
// must leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "data_access/QmMSAccess.h"
#include "offense_summary/OffenseFixture.h"
#include "offense_summary/OffenseValidation.h"
#include "offense_summary/OffenseValidationRun.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

namespace {

using namespace UcrTypes;
namespace PT = PropertyTypes;

// One row of the table below: the offenses to write for a case, and the sorted entries and
// messages its validation run must store, compared as whole newline-joined listings so any extra
// or missing line fails the case.
struct TValidationCase {
    // Serves as the SCOPED_TRACE label, and CountsRowsOfBothPasses checks it to make sure index 12
    // is still the bank robbery case.
    const char* Name;
    // Passed as the category text to Run, and also expected after "Offense Validation - " in the
    // stored header's ReportType.
    const char* Category;
    // Reported on 1 March of the case's year (unless kLongAgo) and, when
    // cleared, cleared on 1 June.
    std::vector<TFixtureOffense> Offenses;
    // Every entry, as "N R|Description|Value|Weapon|AJ|Clearance|Count" for
    // the Nth offense's entry of pass 1 (R) or pass 2 (C); "~" stands for
    // an empty column.
    QStringList Entries;
    // Every message; "N: " stands for the Nth offense's number and ": ".
    // "No Clearance Dates Match Request" is implied when no offense is
    // cleared.
    QStringList Messages;
};

// Marks an offense cleared. The ClearDate of 1/1/1 is only a marker: WriteCase replaces it with 1
// June of the case's year, and the test relies on the key's presence to decide whether "No
// Clearance Dates Match Request" is implied.
QVariantMap Cleared(const char* type, const char* aj, int clearances) {
    return {{QStringLiteral("LCleared"), 1},
            {QStringLiteral("ClearanceType"), QLatin1String(type)},
            {QStringLiteral("Clear_AJ"), QLatin1String(aj)},
            {QStringLiteral("NumOfClearances"), clearances},
            {QStringLiteral("ClearDate"), QDate(1, 1, 1)}};
}

// Takes a by value so the shared constants such as kKnife stay unchanged. QMap::insert(map)
// replaces values on keys common to both, so b wins on any duplicate.
QVariantMap With(QVariantMap a, const QVariantMap& b) {
    a.insert(b);
    return a;
}

// Premises goes into OC_NoPrim. In BurglaryForcedResidenceNightWithStolenCar a premises of 2 shows
// up as the entry's Count of 2.
QVariantMap BurglaryFacts(int premises, const char* entry, const char* category,
                          const char* lighting) {
    QVariantMap columns{{QStringLiteral("LocationCategory"), QLatin1String(category)},
                        {QStringLiteral("LightingCond"), QLatin1String(lighting)},
                        {QStringLiteral("OC_NoPrim"), premises}};
    // An empty entry adds no entry-method column at all, which is how the first offense of
    // BurglaryFactsMissing produces "Required Entry-Method not selected".
    if (*entry) columns.insert(QLatin1String(entry), 1);
    return columns;
}

// A status left at its default is still stored, as an empty string, rather than omitted.
QVariantMap Place(const char* locationType, const char* status = "") {
    return {{QStringLiteral("LocationType"), QLatin1String(locationType)},
            {QStringLiteral("LocationStatus"), QLatin1String(status)}};
}

// The expected entries show Weapon_01 as "Firearm", Weapon_02 as "Knife" and Weapon_04 as "Hands"
// in the Weapon column.
const QVariantMap kFirearm{{QStringLiteral("Weapon_01"), 1}};
const QVariantMap kKnife{{QStringLiteral("Weapon_02"), 1}};
const QVariantMap kHands{{QStringLiteral("Weapon_04"), 1}};
// Per the DV cases, kVictim yields no relationship ("No UCR DV Relationship found"), kSpouse adds
// ",Spouse" and kSon adds ",Child" to the description.
const TFixturePerson kVictim{};
const TFixturePerson kSpouse{QStringLiteral("1")};
const TFixturePerson kSon{QStringLiteral("6")};
// Sentinel report date that WriteCase leaves in place instead of moving to 1 March, and that
// StoredEntries accepts. In AllCategoriesClearedBankRobbery it keeps offense 2 out of the reported
// pass, so that offense only has a C entry.
const QDate kLongAgo(1999, 6, 1);

// Built once as a function-local static. A case's position fixes its year (2001 + index) and its
// offense numbers, and two tests name index 12, so appending is harmless but reordering is not.
const std::vector<TValidationCase>& Cases() {
    // Worked values from the table: the stolen-car burglary totals 300 + 8000 + 1000 = 9300. The
    // first vehicle theft totals 5000 + 7000 = 12000, leaving out the 3000 vehicle marked "3",
    // which is reported as "1Other Agency Rec". The first murder counts its two victims.
    static const std::vector<TValidationCase> cases = {
        {"AllCategoriesMurderTwoVictimsFirearm",
         "All Categories",
         {{.Columns = kFirearm,
           .Charges = {{Murder}},
           .Persons = {kVictim, kVictim},
           .Items = {{"S", 250, PT::Currency}}}},
         {"1 R|Murder - Criminal Homicide|250|Firearm|~|~|2"},
         {}},
        {"MurderSkipsAggravatedAssault",
         "Murder",
         {{.Columns = kFirearm, .Charges = {{Murder}}, .Persons = {kVictim, kVictim}},
          {.Charges = {{AggAssault}}}},
         {"1 R|Criminal Homicide|0|Firearm|~|~|2"},
         {}},
        {"BurglaryForcedResidenceNightWithStolenCar",
         "Burglary",
         {{.Columns = BurglaryFacts(2, "EntryM_04", "3001", "5004"),
           .Charges = {{Burglary}},
           .Items = {{"S", 300, PT::Television}},
           .Vehicles = {{"SV", 8000, PT::Automobile}, {"SV", 1000, PT::Automobile}}}},
         {"1 R|Forced, To Residence,Night|9300|~|~|~|2"},
         {"1: Stolen vehicle entered on burglary report"}},
        {"BurglaryFactsMissing",
         "Burglary",
         {{.Columns = BurglaryFacts(1, "", "3005", "5009"), .Charges = {{Burglary}}},
          {.Columns = BurglaryFacts(1, "EntryM_02", "abc", "x"), .Charges = {{Burglary}}},
          {.Columns = BurglaryFacts(1, "EntryM_01", "3003", "5007"), .Charges = {{Burglary}}}},
         {"2 R|Not-Forced|0|~|~|~|1",
          "3 R|Attempted Only,Non-Residence,Unknown Lighting|0|~|~|~|1"},
         {"1: Burglary - Required Entry-Method not selected",
          "1: Burglary - Required Residence/Non-Residence not selected",
          "1: Burglary - Required Lighting Condition not selected",
          "2: Cannot determine Residence/Non-Residence Status",
          "2: Cannot determine Lighting Conditions"}},
        {"LarcenyAllCategoriesAttemptedShoplifting",
         "Larceny - All Categories",
         {{.Charges = {{Shoplifting, "A"}}, .Items = {{"S", 120, PT::Television}}},
          {.Charges = {{AllOtherLarceny}}, .Items = {{"S", 30, PT::Bicycle}}}},
         {"1 R|Shoplifting Attempted Only|0|~|~|~|1", "2 R|Bicycles Committed|30|~|~|~|1"},
         {}},
        {"LarcenyBicyclesOnly",
         "Larceny - Bicycles",
         {{.Charges = {{Shoplifting}}, .Items = {{"S", 120, PT::Television}}},
          {.Charges = {{AllOtherLarceny}}, .Items = {{"S", 30, PT::Bicycle}}}},
         {"2 R|Committed|30|~|~|~|1"},
         {}},
        {"VehicleTheftOtherAgencyAndTwoCars",
         "Motor Vehicle Theft",
         {{.Columns = Cleared("9001", "A", 5),
           .Charges = {{VehicleTheft}},
           .Vehicles = {{"SV", 5000, PT::Automobile},
                        {"SV", 7000, PT::Automobile},
                        {"SV", 3000, PT::Automobile, "3"}}},
          {.Charges = {{VehicleTheft}},
           .Vehicles = {{"SV", 3000, PT::Pickup}, {"SV", 900, QString()}}}},
         {"1 R|1Other Agency Rec, 2Automobile(s)|12000|~|~|~|2",
          "1 C|1Other Agency Rec, 2Automobile(s)|~|~|A|Arrest|2",
          "2 R|, 1Truck/Bus(s)|3900|~|~|~|1"},
         {"2: Vehicle type not selected"}},
        {"ArsonInhabitedAndOddStatus",
         "Arson",
         {{.Columns = Place("4001", "7001"),
           .Charges = {{Arson, "C", "806.01", false, false, 2}},
           .Vehicles = {{"DV", 4000, PT::Automobile}}},
          {.Columns = Place("4001", "7003"), .Charges = {{Arson}}},
          {.Columns = Place("4001", "7002"), .Charges = {{Burglary}, {Arson}}}},
         {"1 R|Inhabited|4000|~|~|~|2", "3 R|Abandoned|0|~|~|~|1"},
         {"2: Arson Location Status not Inhabited or Abandoned",
          "3: Arson - No Damaged Property Value"}},
        {"DvAggravatedAssaultWithWifeAndWithoutMark",
         "DV - Aggravated Assault",
         {{.Columns = kKnife,
           .Charges = {{AggAssault, "C", "784.021", true}},
           .Persons = {kSpouse}},
          {.Columns = kKnife,
           .Charges = {{AggAssault, "C", "784.021", false}},
           .Persons = {kSpouse}},
          {.Columns = kKnife,
           .Charges = {{AggAssault, "C", "784.021", true}},
           .Persons = {kVictim}}},
         {"1 R|,Spouse|0|Knife|~|~|1"},
         {"3: No UCR DV Relationship found"}},
        {"DvAllCategoriesConfiguredDescription",
         "DV - All Categories",
         {{.Columns = With(kKnife, Cleared("9003", "J", 4)),
           .Charges = {{AggAssault, "C", "784.021", true}},
           .Persons = {kSpouse, kSon}}},
         {"1 R|Aggravated Assault,Spouse,Child|0|Knife|~|~|2",
          "1 C|Aggravated Assault,Spouse,Child|~|~|J|Exceptional|2"},
         {}},
        {"ThreatWithRelationships",
         "Threat/Intimidation/Stalking",
         {{.Columns = kHands, .Charges = {{Intimidation}}, .Persons = {kSpouse}},
          {.Columns = kHands, .Charges = {{SimpleAssault, "C", "784.048"}}, .Persons = {kVictim}}},
         // Texts are read back without trailing blanks ("Stalking: ").
         {"1 R|Threat/Int: ,Spouse|0|Hands|~|~|1", "2 R|Stalking:|0|Hands|~|~|0"},
         {}},
        {"HateCrimeWhateverTheCode",
         "Hate Crime",
         {{.Charges = {{Drugs, "C", "893.13", false, true}}},
          {.Columns = kFirearm,
           .Charges = {{Murder, "C", "782.04", false, true}},
           .Persons = {kVictim}},
          {.Columns = kFirearm, .Charges = {{Murder}}, .Persons = {kVictim}}},
         {"1 R|Review Report|0|~|~|~|1", "2 R|Review Report|0|Firearm|~|~|1"},
         {}},
        {"AllCategoriesClearedBankRobbery",
         "All Categories",
         {{.Columns = With(Place("4008"), Cleared("9005", "", 3)),
           .Charges = {{Robbery}},
           .Items = {{"S", 500, PT::Currency}}},
          {.RepDate = kLongAgo,
           .Columns = With(Place("X"), Cleared("9001", "A", 1)),
           .Charges = {{Robbery}}},
          {.Columns = With(Place("4001"), Cleared("abc", "J", 1)), .Charges = {{Robbery}}}},
         {"1 R|Robbery - Bank|500|~|~|~|1", "1 C|Robbery - Bank|~|~|*|Error|3",
          "2 C|Robbery - Error Cannot Determine|~|~|A|Arrest|1",
          "3 R|Robbery - Convenience|0|~|~|~|1", "3 C|Robbery - Convenience|~|~|J|Error|1"},
         {"3: Cannot determine Clearance Type"}},
        {"UnfoundedAndUncoded",
         "All Categories",
         {{.Columns = With(kFirearm, Cleared("9002", "A", 1)),
           .Charges = {{Murder}},
           .Persons = {kVictim}},
          {.Columns = {{"OffDesc", "Loud party"}}, .Charges = {{0}}}},
         {},
         {}},
    };
    // Returns a reference into the static, valid for the program's lifetime.
    return cases;
}

// Null columns become "~" so they compare equal to the empty columns written in Entries.
QString Cell(const TQmField& field) {
    return field.IsNull() ? QStringLiteral("~") : field.AsString();
}

// The stored entries of ReportNo in the form of TValidationCase::Entries,
// the offense numbers replaced by their place in Numbers.
QStringList StoredEntries(TdtmUCR& ucr, const QString& reportNo, const QStringList& numbers,
                          int year) {
    // The query is limited to the run's report number, so listings stored by earlier cases on the
    // same installation are not read.
    TQmMSQuery query;
    query.SetConnection(ucr.dbUCR());
    query.SetSQL(QStringLiteral("SELECT * FROM UCRVal WHERE UcrReportNo = :R"));
    query.ParamByName(QStringLiteral("R")).Value = reportNo;
    query.Open();
    QStringList entries;
    for (; !query.Eof(); query.Next()) {
        const QString offNo = query.FieldByName(QStringLiteral("OffNo")).AsString();
        // A row counts as the clearance pass (C) exactly when its ClearDate is non-null; otherwise
        // it belongs to the reported pass (R).
        const bool cleared = !query.FieldByName(QStringLiteral("ClearDate")).IsNull();
        // indexOf gives -1 for an OffNo not written by this case, so such a row appears as "0
        // ...", which no expected entry uses, and the comparison fails.
        QString entry = QString::number(numbers.indexOf(offNo) + 1) +
                        (cleared ? QStringLiteral(" C|") : QStringLiteral(" R|"));
        for (const char* column : {"Description", "Value", "Weapon", "AJ", "Clearance", "Count"})
            entry += Cell(query.FieldByName(QLatin1String(column))) + u'|';
        // Drops the trailing '|' left by the column loop.
        entry.chop(1);
        // Flags a clear date other than the 1 June WriteCase set, so the mismatch surfaces in the
        // compared text instead of passing unnoticed.
        if (cleared && query.FieldByName(QStringLiteral("ClearDate")).AsDate() != QDate(year, 6, 1))
            entry += QStringLiteral(" !ClearDate");
        const QDate rep = query.FieldByName(QStringLiteral("DateRep")).AsDate();
        // Same check for the report date, allowing the kLongAgo sentinel.
        if (rep != QDate(year, 3, 1) && rep != kLongAgo) entry += QStringLiteral(" !DateRep");
        entries << entry;
    }
    // Sorting makes the comparison independent of storage order; the test sorts its expectations
    // the same way.
    entries.sort();
    return entries;
}

// Joining with newlines makes a failed EXPECT_EQ print both listings line by line.
std::string Describe(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

// Agency and preparer are fixed; only the period varies, one calendar year per case.
TUcrHeaderChoices Choices(const QDate& from, const QDate& to) {
    TUcrHeaderChoices choices;
    choices.Agency = QStringLiteral("GPD");
    choices.AgencyName = QStringLiteral("GPD");
    choices.DateFrom = from;
    choices.DateTo = to;
    choices.Facts.Preparer = TUcrPreparer{QStringLiteral("CLERK"), QStringLiteral("Pat Clerk"),
                                          QStringLiteral("8505550100")};
    return choices;
}

// Parameterised by backend, so every TEST_P runs once per back end returned by TestBackends.
class OffenseValidationTest : public ::testing::TestWithParam<TQmBackend> {
protected:
    // Each test gets a fresh installation and UCR module, so rows from one test never reach
    // another.
    void SetUp() override {
        FSite = std::make_unique<TTestInstallation>(GetParam());
        FUcr = std::make_unique<TdtmUCR>();
    }

    // Writes the offenses of case Index in the year 2001 + Index; returns their numbers.
    QStringList WriteCase(size_t index) {
        // Offense numbers take the form "GPD" + two-digit index + "-" + 1-based position; for
        // example, case 6 offense 2 becomes "GPD06-2".
        const TValidationCase& c = Cases()[index];
        const int year = 2001 + static_cast<int>(index);
        QStringList numbers;
        for (size_t i = 0; i < c.Offenses.size(); ++i) {
            TFixtureOffense offense = c.Offenses[i];
            offense.OffenseNo =
                QStringLiteral("GPD%1-%2").arg(index, 2, 10, QLatin1Char('0')).arg(i + 1);
            // Moves every report date to 1 March of the case's year unless it is kLongAgo, so each
            // case falls only inside its own year's period.
            if (offense.RepDate != kLongAgo) offense.RepDate = QDate(year, 3, 1);
            // Only offenses built with Cleared carry ClearDate, so uncleared offenses still get no
            // clear date at all.
            if (offense.Columns.contains(QStringLiteral("ClearDate")))
                offense.Columns.insert(QStringLiteral("ClearDate"), QDate(year, 6, 1));
            WriteFixtureOffense(*FSite, offense);
            numbers << offense.OffenseNo;
        }
        return numbers;
    }

    std::unique_ptr<TTestInstallation> FSite;
    std::unique_ptr<TdtmUCR> FUcr;
};

// All cases share one installation and run in sequence. They stay apart only because each run
// covers a single year and each case writes into a different year.
TEST_P(OffenseValidationTest, StoresTheExpectedEntriesAndMessages) {
    for (size_t index = 0; index < Cases().size(); ++index) {
        const TValidationCase& c = Cases()[index];
        SCOPED_TRACE(c.Name);
        const int year = 2001 + static_cast<int>(index);
        const QStringList numbers = WriteCase(index);
        TQuietProgress progress;
        const TValidationRunResult result = TOffenseValidationRun(*FUcr).Run(
            Choices(QDate(year, 1, 1), QDate(year, 12, 31)), QLatin1String(c.Category), progress);
        ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);

        QStringList expected = c.Entries;
        expected.sort();
        EXPECT_EQ(Describe(StoredEntries(*FUcr, result.ReportNo, numbers, year)),
                  Describe(expected));
        // The run's EntryCount must match the number of stored entry rows expected.
        EXPECT_EQ(result.EntryCount, expected.size());

        // Turns "N: text" into the real offense number; for example, "2: Vehicle type not
        // selected" in case 6 becomes "GPD06-2: Vehicle type not selected".
        QStringList messages;
        for (const QString& m : c.Messages) {
            const int colon = m.indexOf(u':');
            messages << numbers[m.left(colon).toInt() - 1] + m.mid(colon);
        }
        // Adds the implied message only when no offense of the case has a ClearDate column.
        if (std::none_of(c.Offenses.begin(), c.Offenses.end(), [](const TFixtureOffense& o) {
                return o.Columns.contains(QStringLiteral("ClearDate"));
            }))
            messages << QStringLiteral("No Clearance Dates Match Request");
        messages.sort();
        EXPECT_EQ(Describe(StoredMessages(*FUcr, result.ReportNo)), Describe(messages));

        // Checks the header as well: its type text includes the category, and a valid
        // ReportCompleted shows the run finished.
        const std::optional<TUcrHeader> header = FUcr->ReadReportHeader(result.ReportNo);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->ReportType,
                  QStringLiteral("Offense Validation - ") + QLatin1String(c.Category));
        EXPECT_TRUE(header->ReportCompleted.isValid());
    }
}

// Uses case 12, where offense 2 was reported in 1999, so only offenses 1 and 3 count as reports
// while all three count as clearances.
TEST_P(OffenseValidationTest, CountsRowsOfBothPasses) {
    // Two offenses reported in the period, three cleared in it, all marked cleared.
    const size_t index = 12;
    // Guards the hard-coded index against the case table being reordered.
    ASSERT_EQ(QLatin1String(Cases()[index].Name), QLatin1String("AllCategoriesClearedBankRobbery"));
    WriteCase(index);
    const int year = 2001 + static_cast<int>(index);
    TQuietProgress progress;
    const TValidationRunResult result =
        TOffenseValidationRun(*FUcr).Run(Choices(QDate(year, 1, 1), QDate(year, 12, 31)),
                                         OffenseValidation::kAllCategories, progress);
    EXPECT_EQ(result.OffenseReports, 2);
    EXPECT_EQ(result.Clearances, 3);
    // The summary text has one line per pass, each ending in a newline.
    EXPECT_EQ(result.Text(),
              QStringLiteral("2 Offense Reports Processed.\n3 Clearances Processed.\n"));
}

// Year 2300 is far beyond any case year (2001 to 2014), so the period holds no reported or cleared
// offense.
TEST_P(OffenseValidationTest, EmptyPeriodStoresAListingThatSaysSo) {
    TQuietProgress progress;
    const TValidationRunResult result = TOffenseValidationRun(*FUcr).Run(
        Choices(QDate(2300, 1, 1), QDate(2300, 12, 31)), QStringLiteral("Murder"), progress);
    ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);
    EXPECT_EQ(Describe(StoredMessages(*FUcr, result.ReportNo)),
              "No Clearance Dates Match Request\nNo Reported Dates Match Request");
    EXPECT_EQ(StoredRows(*FUcr, result.ReportNo), 3);  // the header and the two messages
}

// Cancels once during pass 1 and once during pass 2 on the same installation, so anything left
// behind by the first cancel would also fail the second check.
TEST_P(OffenseValidationTest, CancelLeavesNothing) {
    const size_t index = 12;  // rows in both passes
    WriteCase(index);
    const int year = 2001 + static_cast<int>(index);
    for (int pass : {1, 2}) {
        SCOPED_TRACE(pass);
        TQuietProgress progress(0, pass);
        const TValidationRunResult result =
            TOffenseValidationRun(*FUcr).Run(Choices(QDate(year, 1, 1), QDate(year, 12, 31)),
                                             OffenseValidation::kAllCategories, progress);
        EXPECT_EQ(result.Outcome, EOffenseRunOutcome::Cancelled);
        // The test expects one progress caption per pass reached before the cancel: one caption
        // when cancelling in pass 1, two in pass 2.
        EXPECT_EQ(progress.Captions.size(), pass);
        EXPECT_EQ(StoredRows(*FUcr), 0);
    }
}

// Names each instantiation with BackendName, so a failure shows which back end it came from.
INSTANTIATE_TEST_SUITE_P(Backends, OffenseValidationTest, ::testing::ValuesIn(TestBackends()),
                         [](const ::testing::TestParamInfo<TQmBackend>& info) {
                             return BackendName(info.param);
                         });

// Sweeps every code from 100 to 10000 one by one; any code whose category is not a listed category
// fails with that code printed. The spot checks pin 660 to "Larceny - Bicycles", 9999 to "Arson"
// and 900 to kAllCategories.
TEST(OffenseValidationCategories, EveryCategoryOfACodeIsACategory) {
    for (int code = 100; code <= 10000; code += 1) {
        const QString category = OffenseValidation::CategoryOfCode(code);
        EXPECT_TRUE(OffenseValidation::IsCategory(category)) << code;
    }
    EXPECT_EQ(OffenseValidation::Categories().size(), 35);
    EXPECT_EQ(OffenseValidation::CategoryOfCode(660), QStringLiteral("Larceny - Bicycles"));
    EXPECT_EQ(OffenseValidation::CategoryOfCode(9999), QStringLiteral("Arson"));
    EXPECT_EQ(OffenseValidation::CategoryOfCode(900), OffenseValidation::kAllCategories);
}

}  // namespace
