// Whole offense submissions: a run over synthetic demo records checked for
// what must hold for any data, the same run on both back ends, selection,
// counters, and runs that must leave nothing behind.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QThread>

#include "DemoRecordGenerator.h"
#include "arrest_summary/ArrestSubmissionRun.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "offense_summary/OffenseFixture.h"
#include "offense_summary/OffenseRecordReader.h"
#include "offense_summary/OffenseSubmissionRun.h"
#include "offense_summary/OffenseValidationRun.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

namespace {

// The default period is one calendar year. Demo records are generated inside it, so runs over
// other years select none of them.
const QDate kFrom(2025, 1, 1);
const QDate kTo(2025, 12, 31);

// Header choices for one agency, or for all agencies when agency is empty, with a fixed preparer.
// The county and area fields keep their defaults.
TUcrHeaderChoices Choices(const QString& agency, const QDate& from = kFrom, const QDate& to = kTo) {
    TUcrHeaderChoices choices;
    choices.Agency = agency;
    choices.AgencyName = agency.isEmpty() ? QStringLiteral("All Agencies") : agency;
    choices.DateFrom = from;
    choices.DateTo = to;
    choices.Facts.Preparer = TUcrPreparer{QStringLiteral("CLERK"), QStringLiteral("Pat Clerk"),
                                          QStringLiteral("8505550100")};
    return choices;
}

// An installation with a UCR module, optionally filled with demo records.
class TRunSite {
public:
    // Site is declared first and so is built first; the UCR module is created afterwards on the
    // installation it sets up.
    explicit TRunSite(TQmBackend backend) : Site(backend) { Ucr = std::make_unique<TdtmUCR>(); }

    // Generates count demo offenses from a fixed seed for the given agencies and dates, and writes
    // them through the module's offense database. The back-end comparison test relies on one seed
    // giving the same records.
    void AddDemoOffenses(int count, quint32 seed, const QStringList& agencies,
                         const QDate& from = kFrom, const QDate& to = kTo) {
        TDemoRecordOptions options;
        options.Offenses = count;
        options.Seed = seed;
        options.From = from;
        options.To = to;
        options.AgencyAbbrevs = agencies;
        TDemoRecordGenerator(options).WriteOffenses(*Ucr->dbOffense());
    }

    // A new TOffenseSubmissionRun is built per call, so no run state carries from one run to the
    // next.
    TOffenseRunResult Run(const TUcrHeaderChoices& choices, IOffenseRunProgress& progress) {
        return TOffenseSubmissionRun(*Ucr).Run(choices, progress);
    }
    // Runs with a silent progress for tests that do not inspect passes or cancel.
    TOffenseRunResult Run(const TUcrHeaderChoices& choices) {
        TQuietProgress progress;
        return Run(choices, progress);
    }

    // Reads the single value of a statement on the given program's database as a 64-bit integer,
    // for COUNT(*) checks.
    qint64 Value(const char* programId, const QString& sql) {
        return Site.Value(QLatin1String(programId), sql).toLongLong();
    }

    TTestInstallation Site;
    std::unique_ptr<TdtmUCR> Ucr;
};

class OffenseRunTest : public ::testing::TestWithParam<TQmBackend> {};

// A missing cell reads as 0, matching StoredCounts, which leaves zero values out.
qint64 Cell(const std::map<QString, qint64>& counts, const QString& cell) {
    const auto it = counts.find(cell);
    return it == counts.end() ? 0 : it->second;
}

// Sum of Column over the lines of Table whose code Summed accepts.
template <typename Summed>
qint64 SumOf(const std::map<QString, qint64>& counts, const char* table, const char* column,
             Summed summed) {
    // Each key splits into table, code and column. Only cells of the named table and column whose
    // integer code passes summed are added.
    qint64 sum = 0;
    for (const auto& [cell, value] : counts) {
        const QStringList parts = cell.split(u'.');
        if (parts[0] == QLatin1String(table) && parts[2] == QLatin1String(column) &&
            summed(parts[1].toInt()))
            sum += value;
    }
    return sum;
}

// Each pass of Count gets an equal share of 1000, filled in proportion to Position over Maximum.
// For example, 5 of 10 in pass 1 of 4 gives half of 250, that is 125.
TEST(RunProgress, EveryPassHasAnEqualShareOfTheWholeRun) {
    struct TCase {
        TRunPass Pass;
        int Position;
        int Maximum;
        int Permille;
    };
    // Pass 3 of 4 at 1 of 2 is two finished shares (500) plus half a share (125), giving 625. A
    // zero maximum gives 0. A position past the maximum stops at the end of its share (250). A
    // pass count of 0 treats the run as one pass, so 3 of 7 truncates to 428.
    const TCase cases[] = {
        {{1, 4}, 0, 10, 0},    {{1, 4}, 5, 10, 125}, {{1, 4}, 10, 10, 250}, {{2, 4}, 0, 3, 250},
        {{3, 4}, 1, 2, 625},   {{4, 4}, 7, 7, 1000}, {{2, 2}, 1, 4, 625},   {{1, 2}, 9, 0, 0},
        {{1, 4}, 12, 10, 250}, {{0, 0}, 3, 7, 428},  {{0, 0}, 7, 7, 1000},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(RunProgressPermille(c.Pass, c.Position, c.Maximum), c.Permille)
            << c.Pass.Number << " of " << c.Pass.Count << " at " << c.Position << "/" << c.Maximum;
    }
}

// CoverageOffenses() plus 200 records for two agencies, run for all agencies. The checks hold
// whatever values the generator draws.
TEST_P(OffenseRunTest, DemoRunHoldsTheReportInvariants) {
    TRunSite s(GetParam());
    s.AddDemoOffenses(TDemoRecordGenerator::CoverageOffenses() + 200, 7, {"GPD", "HCSO"});
    TQuietProgress progress;
    const TOffenseRunResult result = s.Run(Choices(QString()), progress);
    ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);
    // Four passes, each named by its own number.
    EXPECT_EQ(progress.Passes, (QStringList{"1 of 4", "2 of 4", "3 of 4", "4 of 4"}));
    // Each pass's panel texts start with its own number, and only four distinct prefixes appear.
    EXPECT_EQ(progress.PassTexts,
              (QStringList{"Pass 1 of 4", "Pass 2 of 4", "Pass 3 of 4", "Pass 4 of 4"}));
    // The quoted report number is inlined into the SQL below, because Value takes no parameters
    // here.
    const QString r = QStringLiteral("'%1'").arg(result.ReportNo);

    // One line per configuration row; one vehicle line.
    for (const auto& [table, config] :
         {std::pair{"UCROff", "URCfgOff"}, std::pair{"UCRPrp", "URCfgPrp"},
          std::pair{"UCRArson", "UcrCfgArson"}}) {
        // Each report table holds exactly one line per Florida row of its configuration table,
        // whether or not the line has counts.
        EXPECT_EQ(
            s.Value("UCR",
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UcrReportNo = %2").arg(table, r)),
            s.Value("UCR",
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE State = 'FL'").arg(config)))
            << table;
    }
    // UCRVeh has no code column, so all its counts sit on a single line.
    EXPECT_EQ(
        s.Value("UCR", QStringLiteral("SELECT COUNT(*) FROM UCRVeh WHERE UcrReportNo = %1").arg(r)),
        1);

    // Counters: the sizes of the selections.
    const QString selected = QStringLiteral(
        "SELECT DISTINCT O.OffenseNo FROM Offense O JOIN OFF_AFSS A ON A.OffenseNo = O.OffenseNo "
        "WHERE A.FSN IS NOT NULL AND O.%1 >= '2025-01-01' AND O.%1 <= '2025-12-31'");
    // An offense is selected when at least one of its charges has a statute number and its date
    // column falls inside the period. %1 is Rep_Date for reports and ClearDate for clearances, and
    // it is filled into both comparisons.
    const QString reported = selected.arg(QStringLiteral("Rep_Date"));
    // Each counter must equal the size of an independent SQL selection over the same source rows.
    EXPECT_EQ(result.Counters.OffenseReports,
              s.Value("OFFENSE", QStringLiteral("SELECT COUNT(*) FROM (%1) X").arg(reported)));
    EXPECT_EQ(
        result.Counters.Clearances,
        s.Value("OFFENSE",
                QStringLiteral("SELECT COUNT(*) FROM (%1) X").arg(selected.arg("ClearDate"))));
    // The item counters count every property or vehicle row of the offenses selected by report
    // date, not only items with a recovered value.
    EXPECT_EQ(
        result.Counters.PropertyItems,
        s.Value(
            "OFFENSE",
            QStringLiteral("SELECT COUNT(*) FROM OFF_Prp WHERE OffenseNo IN (%1)").arg(reported)));
    EXPECT_EQ(
        result.Counters.VehicleItems,
        s.Value(
            "OFFENSE",
            QStringLiteral("SELECT COUNT(*) FROM OFF_Veh WHERE OffenseNo IN (%1)").arg(reported)));
    // The positive checks keep the equalities above from passing on empty data.
    EXPECT_GT(result.Counters.PropertyItems, 0);
    EXPECT_GT(result.Counters.VehicleItems, 0);

    // Totals.
    const auto counts = StoredCounts(*s.Ucr, result.ReportNo);
    for (const char* column : {"Total_No_Offenses", "Clear_by_Arrests", "Clear_by_Exception",
                               "Clear_for_Adult", "Clear_for_Juvenile", "Total_Prop_Value"}) {
        const QString c = QLatin1String(column);
        EXPECT_EQ(Cell(counts, "UCROff.5004." + c),
                  Cell(counts, "UCROff.5001." + c) + Cell(counts, "UCROff.5003." + c))
            << column;
        EXPECT_EQ(Cell(counts, "UCROff.5003." + c), SumOf(counts, "UCROff", column,
                                                          [](int l) {
                                                              return (l >= 501 && l <= 503) ||
                                                                     (l >= 610 && l <= 690) ||
                                                                     (l >= 710 && l <= 740);
                                                          }))
            << column;
    }
    EXPECT_GT(Cell(counts, "UCROff.5004.Total_No_Offenses"), 0);
    for (const char* column : {"DV_Offenses", "DV_Arrests", "DV_Spouse", "DV_Other"}) {
        EXPECT_EQ(Cell(counts, QStringLiteral("UCROff.5002.") + QLatin1String(column)),
                  SumOf(counts, "UCROff", column,
                        [](int l) {
                            return (l >= 110 && l <= 410) || l == 1000 || l == 1001 || l == 1700;
                        }))
            << column;
    }
    for (const char* column : {"Stolen_Value", "Recovered_Value"}) {
        const QString c = QLatin1String(column);
        EXPECT_EQ(Cell(counts, "UCRPrp.4." + c),
                  SumOf(counts, "UCRPrp", column, [](int l) { return l >= 5 && l <= 8; }));
        EXPECT_EQ(Cell(counts, "UCRPrp.5000." + c), SumOf(counts, "UCRPrp", column, [](int l) {
                      return (l >= 1 && l <= 4) || (l >= 9 && l <= 15);
                  }));
    }
    EXPECT_GT(Cell(counts, "UCRPrp.5000.Recovered_Value"), 0);
    for (const char* column :
         {"Total_Inhabited", "Total_Abandoned", "Attempted", "Total_Dollar_Loss"}) {
        EXPECT_EQ(Cell(counts, QStringLiteral("UCRArson.5000.") + QLatin1String(column)),
                  SumOf(counts, "UCRArson", column, [](int l) { return l >= 100 && l <= 1000; }));
    }
    EXPECT_GT(Cell(counts, "UCRArson.5000.Total_Inhabited") +
                  Cell(counts, "UCRArson.5000.Total_Abandoned"),
              0);

    // Messages name their offense, once each.
    const QStringList messages = StoredMessages(*s.Ucr, result.ReportNo);
    // The reported message count must match the stored rows.
    EXPECT_EQ(result.MessageCount, messages.size());
    EXPECT_GT(messages.size(), 0);
    // A set of the messages is the same size only when no message repeats.
    EXPECT_EQ(QSet<QString>(messages.begin(), messages.end()).size(), messages.size());
    for (const QString& m : messages)
        EXPECT_TRUE(m.startsWith(u"GPD") || m.startsWith(u"HCSO")) << m.toStdString();
}

TEST_P(OffenseRunTest, CancelledRunStoresNothing) {
    TRunSite s(GetParam());
    s.AddDemoOffenses(300, 3, {"GPD"});
    struct TCancel {
        int Row;
        int Pass;
    };
    // At the first row, within pass 1, and at the start of passes 2, 3a and 3b.
    for (const TCancel c :
         {TCancel{1, 0}, TCancel{150, 0}, TCancel{0, 2}, TCancel{0, 3}, TCancel{0, 4}}) {
        // Row cancels once that many steps were taken, and Pass once that many passes have begun.
        // A zero disables that trigger.
        TQuietProgress progress(c.Row, c.Pass);
        const TOffenseRunResult result = s.Run(Choices(QString()), progress);
        EXPECT_EQ(result.Outcome, EOffenseRunOutcome::Cancelled) << c.Row << "/" << c.Pass;
        // A row cancel stops inside pass 1, leaving one caption. A pass cancel is noticed after
        // that pass's BeginPass, so Pass captions remain.
        EXPECT_EQ(progress.Captions.size(), std::max(c.Pass, 1)) << c.Row << "/" << c.Pass;
        // Without a report number, StoredRows counts every report, so this also shows that no
        // earlier iteration left rows behind.
        EXPECT_EQ(StoredRows(*s.Ucr), 0) << c.Row << "/" << c.Pass;
    }
}

// A progress that asks to cancel at its Nth question once the report is
// being stored (after the totals).
class TCancelWhileStoring final : public IOffenseRunProgress {
public:
    explicit TCancelWhileStoring(int question) : FQuestion(question) {}
    void BeginPass(const QString&, int, bool, TRunPass) override {}
    void Step(const QString&, int) override {}
    void SetPanelText(const QString& text) override {
        // Questions are counted only after the panel has shown "Calculating Totals", which marks
        // the start of storing.
        FStoring = FStoring || text == u"Calculating Totals";
    }
    // Returns true on the FQuestion-th question. The run then stops asking, so Asked() ends equal
    // to FQuestion.
    bool CancelRequested() override { return FStoring && ++FAsked >= FQuestion; }
    int Asked() const { return FAsked; }

private:
    int FQuestion;
    bool FStoring = false;
    int FAsked = 0;
};

TEST_P(OffenseRunTest, CancelWhileStoringIsHonouredUntilTheCommit) {
    TRunSite s(GetParam());
    s.AddDemoOffenses(100, 4, {"GPD"});
    // The questions asked while storing: one before each of the five
    // detail tables and the last one just before the commit.
    constexpr int kQuestions = 6;
    // Cancels at each of the six storing questions in turn. Every one must roll back completely.
    for (int question = 1; question <= kQuestions; ++question) {
        TCancelWhileStoring progress(question);
        const TOffenseRunResult result = s.Run(Choices(QString()), progress);
        EXPECT_EQ(result.Outcome, EOffenseRunOutcome::Cancelled) << "question " << question;
        EXPECT_EQ(progress.Asked(), question);
        EXPECT_EQ(StoredRows(*s.Ucr), 0) << "question " << question;
    }
    // A request after the commit changes nothing.
    TCancelWhileStoring late(kQuestions + 1);
    // Question 7 is never reached. The run completes after exactly six questions, so nothing is
    // asked once the report is committed.
    const TOffenseRunResult stored = s.Run(Choices(QString()), late);
    EXPECT_EQ(stored.Outcome, EOffenseRunOutcome::Completed);
    EXPECT_EQ(late.Asked(), kQuestions);
    EXPECT_GT(StoredRows(*s.Ucr), 0);
}

// One failure on the write side and one on the read side. Each must throw EQmError and leave no
// rows.
TEST_P(OffenseRunTest, DatabaseErrorsStoreNothing) {
    TRunSite s(GetParam());
    s.AddDemoOffenses(200, 5, {"GPD"});
    // Writing fails on the last detail table but one, reading on a source table.
    s.Site.Exec(QStringLiteral("UCR"),
                QStringLiteral("ALTER TABLE UCRArson RENAME TO UCRArsonGone"));
    // With UCRArson renamed, storing that table fails after the earlier tables were written, and
    // the run must undo them.
    EXPECT_THROW(s.Run(Choices(QString())), EQmError);
    // Renamed back before StoredRows, which itself reads UCRArson.
    s.Site.Exec(QStringLiteral("UCR"),
                QStringLiteral("ALTER TABLE UCRArsonGone RENAME TO UCRArson"));
    EXPECT_EQ(StoredRows(*s.Ucr), 0);

    // OFF_Veh is in the offense database, which StoredRows does not read, so it can stay renamed
    // until the end of the test.
    s.Site.Exec(QStringLiteral("OFFENSE"),
                QStringLiteral("ALTER TABLE OFF_Veh RENAME TO OFF_VehGone"));
    EXPECT_THROW(s.Run(Choices(QString())), EQmError);
    EXPECT_EQ(StoredRows(*s.Ucr), 0);
}

// A run whose report lines cannot be made from the state configuration (a
// table gone, or one without Florida lines) ends with the reason and
// stores nothing: the offense and arrest submissions and the listing.
TEST_P(OffenseRunTest, RunsWithoutTheirConfiguredLinesStoreNothing) {
    // Offenses and arrests from one generator, so all three kinds of run have data to select.
    TRunSite s(GetParam());
    TDemoRecordOptions options;
    options.Offenses = 120;
    options.Arrests = 80;
    options.Seed = 11;
    options.From = kFrom;
    options.To = kTo;
    TDemoRecordGenerator generator(options);
    generator.WriteOffenses(*s.Ucr->dbOffense());
    generator.WriteArrests(*s.Ucr->dbArrest());
    enum class ERun { Offense, Arrest, Listing };
    enum class EFault { TableGone, NoFloridaLines };
    struct TCase {
        const char* Name;
        ERun Run;
        const char* Table;
        EFault Fault;
    };
    // Each case either renames a configuration table away or moves its Florida rows to another
    // state.
    const TCase cases[] = {
        {"offense lines gone", ERun::Offense, "URCfgOff", EFault::TableGone},
        {"property lines gone", ERun::Offense, "URCfgPrp", EFault::TableGone},
        {"no Florida arson lines", ERun::Offense, "UcrCfgArson", EFault::NoFloridaLines},
        {"arrest lines gone", ERun::Arrest, "URCfgArr", EFault::TableGone},
        {"no Florida arrest lines", ERun::Arrest, "URCfgArr", EFault::NoFloridaLines},
        {"listing without offense lines", ERun::Listing, "URCfgOff", EFault::NoFloridaLines},
    };
    const QString ucr = QStringLiteral("UCR");
    for (const TCase& c : cases) {
        const QString table = QLatin1String(c.Table);
        // Fills the case's table name into every %1 of the statement, including both sides of the
        // rename.
        const auto exec = [&](const QString& sql) { s.Site.Exec(ucr, sql.arg(table)); };
        if (c.Fault == EFault::TableGone) exec(QStringLiteral("ALTER TABLE %1 RENAME TO Gone%1"));
        if (c.Fault == EFault::NoFloridaLines)
            exec(QStringLiteral("UPDATE %1 SET State = 'ZZ' WHERE State = 'FL'"));
        // reason stays empty if the run returns without throwing, which makes both contains checks
        // below fail.
        QString reason;
        try {
            TQuietProgress progress;
            switch (c.Run) {
                case ERun::Offense:
                    s.Run(Choices(QString()), progress);
                    break;
                case ERun::Arrest:
                    TArrestSubmissionRun(*s.Ucr).Run(Choices(QString()), EArrestReportKind::Regular,
                                                     progress);
                    break;
                case ERun::Listing:
                    TOffenseValidationRun(*s.Ucr).Run(Choices(QString()),
                                                      QStringLiteral("All Categories"), progress);
                    break;
            }
        } catch (const EQmError& e) {
            reason = e.Message();
        }
        // The configuration is restored before the checks, so a failed expectation cannot spoil
        // later cases or the final run.
        if (c.Fault == EFault::TableGone) exec(QStringLiteral("ALTER TABLE Gone%1 RENAME TO %1"));
        if (c.Fault == EFault::NoFloridaLines)
            exec(QStringLiteral("UPDATE %1 SET State = 'FL' WHERE State = 'ZZ'"));
        // The message must name the configuration table at fault and state that nothing was
        // stored.
        EXPECT_TRUE(reason.contains(
            QStringLiteral("cannot be created from the state configuration table ") + table))
            << c.Name << ": " << reason.toStdString();
        EXPECT_TRUE(reason.contains(QStringLiteral("Nothing was stored"))) << c.Name;
        EXPECT_EQ(StoredRows(*s.Ucr), 0) << c.Name;
    }
    // The configuration is whole again: the same runs store their reports.
    EXPECT_EQ(s.Run(Choices(QString())).Outcome, EOffenseRunOutcome::Completed);
}

TEST_P(OffenseRunTest, EmptyPeriodStoresNothingAndShowsNoWindow) {
    TRunSite s(GetParam());
    s.AddDemoOffenses(50, 5, {"GPD"});
    TQuietProgress progress;
    // 2030 lies outside the demo period, so the selection is empty.
    const TOffenseRunResult result =
        s.Run(Choices(QString(), QDate(2030, 1, 1), QDate(2030, 12, 31)), progress);
    EXPECT_EQ(result.Outcome, EOffenseRunOutcome::NothingSelected);
    EXPECT_EQ(result.Counters.Sum(), 0);
    // Even an empty run reports all four counters, each at zero.
    EXPECT_EQ(result.Counters.Text(),
              QStringLiteral(
                  "0 Offense Reports Processed.\n0 Clearances Processed.\n"
                  "0 Property Recovery Items Processed.\n0 Vehicle Recovery Items Processed.\n"));
    // No pass asked for a progress window.
    EXPECT_FALSE(progress.Shown);
    EXPECT_EQ(StoredRows(*s.Ucr), 0);
}

// A report date that is not a date belongs to no period: the offense is
// named in every submission and listing and counted in none, its clearance
// and items included; the rest of the report stays as it was.
TEST_P(OffenseRunTest, UnreadableReportDatesAreNamedAndCountedNowhere) {
    TRunSite s(GetParam());
    // A larceny on the given report date, cleared by adult arrest on 2025-06-01, with one
    // television item of value 400, of which 300 was recovered.
    const auto larceny = [](const QString& offenseNo, const QDate& reported) {
        return TFixtureOffense{
            .OffenseNo = offenseNo,
            .RepDate = reported,
            .Columns = {{"LCleared", 1},
                        {"ClearanceType", "9001"},
                        {"Clear_AJ", "A"},
                        {"NumOfClearances", 1},
                        {"ClearDate", QDate(2025, 6, 1)}},
            .Charges = {{UcrTypes::AllOtherLarceny}},
            .Items = {{QStringLiteral("*"), 400, PropertyTypes::Television, 300}}};
    };
    // GPD25-1 has a valid date and gives the baseline report and listing against which the bad
    // dates are compared.
    WriteFixtureOffense(s.Site, larceny(QStringLiteral("GPD25-1"), QDate(2025, 3, 1)));
    const auto listing = [&] {
        TQuietProgress progress;
        return TOffenseValidationRun(*s.Ucr).Run(Choices(QString()),
                                                 QStringLiteral("All Categories"), progress);
    };
    // Baseline run and listing, taken before any bad date exists.
    const TOffenseRunResult sound = s.Run(Choices(QString()));
    ASSERT_EQ(sound.Outcome, EOffenseRunOutcome::Completed);
    const auto soundCounts = StoredCounts(*s.Ucr, sound.ReportNo);
    ASSERT_FALSE(soundCounts.empty());
    const TValidationRunResult soundListing = listing();

    // The expected messages, one for each offense whose date is unreadable.
    QStringList named;
    // Values a date column of SQLite can hold; PostgreSQL's cannot.
    const char* const values[] = {"2025-02-30",          "2025-04-31", "2025-13-01", "2025/03/01",
                                  "2025-03-01 00:00:00", "01.03.2025", "",           "junk"};
    for (const char* value : values) {
        // Only SQLite can store these strings in a date column. On other back ends named stays
        // empty and only the baseline comparison runs.
        if (GetParam() != TQmBackend::SQLite) break;
        const QString offenseNo = QStringLiteral("GPD25-B%1").arg(named.size() + 1);
        // Each offense gets a fresh number (GPD25-B1, GPD25-B2 and so on). It is written with a
        // valid date first, because the fixture takes a QDate, and then the raw string replaces
        // it.
        WriteFixtureOffense(s.Site, larceny(offenseNo, QDate(2025, 3, 1)));
        s.Site.Exec(
            QStringLiteral("OFFENSE"),
            QStringLiteral("UPDATE Offense SET Rep_Date = :D WHERE OffenseNo = :N"),
            {{QStringLiteral("D"), QString::fromLatin1(value)}, {QStringLiteral("N"), offenseNo}});
        named << offenseNo + QStringLiteral(": Report Date Is Not A Valid Date");
    }
    // One run over 2025, which holds GPD25-1, and one over 2031, which holds no valid offense.
    for (const TOffenseRunResult& result :
         {s.Run(Choices(QString())),
          s.Run(Choices(QString(), QDate(2031, 1, 1), QDate(2031, 12, 31)))}) {
        // Only the 2025 run counts more offenses than there are named ones. On SQLite with 8 named
        // offenses, the 2025 run counts 9 and the 2031 run counts 8.
        const bool samePeriod = result.Counters.OffenseReports > static_cast<int>(named.size());
        // Without named offenses, the 2031 run selects nothing and has no report to check.
        if (named.isEmpty() && !samePeriod) continue;  // nothing selected in 2031
        ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);
        QStringList expected = named;
        if (samePeriod) {
            // The counts equal the baseline's, and the messages are the baseline's plus one per
            // named offense.
            EXPECT_EQ(StoredCounts(*s.Ucr, result.ReportNo), soundCounts);
            expected += StoredMessages(*s.Ucr, sound.ReportNo);
            // Named offenses add to the report counter but add no clearances and no items,
            // although each has a cleared clearance and a property item.
            EXPECT_EQ(result.Counters.OffenseReports, sound.Counters.OffenseReports + named.size());
            EXPECT_EQ(result.Counters.Clearances, sound.Counters.Clearances);
            EXPECT_EQ(result.Counters.PropertyItems, sound.Counters.PropertyItems);
        } else {
            EXPECT_EQ(StoredCounts(*s.Ucr, result.ReportNo), (std::map<QString, qint64>{}));
            // The 2031 report holds no counts. Apart from the named offenses, it keeps only its
            // own messages that begin with ": ".
            expected += StoredMessages(*s.Ucr, result.ReportNo)
                            .filter(QRegularExpression(QStringLiteral("^: ")));
            EXPECT_EQ(result.Counters.OffenseReports, named.size());
            EXPECT_EQ(result.Counters.Clearances, 0);
        }
        expected.sort();
        EXPECT_EQ(StoredMessages(*s.Ucr, result.ReportNo).join(u'\n').toStdString(),
                  expected.join(u'\n').toStdString());
    }
    const TValidationRunResult namedListing = listing();
    // The listing's entries and clearances are unchanged by the named offenses, which appear only
    // among its messages.
    EXPECT_EQ(namedListing.EntryCount, soundListing.EntryCount);
    EXPECT_EQ(namedListing.Clearances, soundListing.Clearances);
    for (const QString& message : named) {
        EXPECT_TRUE(StoredMessages(*s.Ucr, namedListing.ReportNo).contains(message))
            << message.toStdString();
    }
}

TEST_P(OffenseRunTest, PeriodWithOnlyClearancesIsBuiltByTheClearancePass) {
    TRunSite s(GetParam());
    // Reported in December 2024 and cleared by arrest in February 2025, so only its clearance
    // falls in the 2025 period.
    WriteFixtureOffense(s.Site, {.OffenseNo = "GPD24-1",
                                 .RepDate = QDate(2024, 12, 1),
                                 .Columns = {{"Weapon_04", 1},
                                             {"LCleared", 1},
                                             {"ClearanceType", "9001"},
                                             {"Clear_AJ", "A"},
                                             {"NumOfClearances", 1},
                                             {"ClearDate", QDate(2025, 2, 1)}},
                                 .Charges = {{UcrTypes::SimpleAssault}},
                                 .Persons = {{}}});
    TQuietProgress progress;
    const TOffenseRunResult result = s.Run(Choices(QStringLiteral("GPD")), progress);
    ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);
    EXPECT_EQ(result.Counters.Clearances, 1);
    EXPECT_EQ(result.Counters.Sum(), 1);
    EXPECT_FALSE(progress.Shown);
    // Only the clearance pass runs, and it does not ask for a window.
    EXPECT_EQ(progress.Captions, QStringList{"Offense Clearances Progress"});
    const auto counts = StoredCounts(*s.Ucr, result.ReportNo);
    // The clearance is counted on code 1000, but the offense itself is not counted as reported in
    // the period.
    EXPECT_EQ(Cell(counts, "UCROff.1000.Clear_by_Arrests"), 1);
    EXPECT_EQ(Cell(counts, "UCROff.1000.Total_No_Offenses"), 0);
    // A completed offense submission header is still stored for a period that has only clearances.
    EXPECT_EQ(s.Value("UCR", QStringLiteral(
                                 "SELECT COUNT(*) FROM UCR WHERE ReportCompleted IS NOT NULL AND "
                                 "ReportType = 'Offense Submission Report'")),
              1);
}

TEST_P(OffenseRunTest, SelectsByAgencyAndGeography) {
    TRunSite s(GetParam());
    // Every offense added here has one shoplifting charge with the default statute number, so only
    // its geography and agency differ.
    const auto add = [&](const char* no, const char* county, const char* zone,
                         const char* district) {
        WriteFixtureOffense(
            s.Site,
            {.OffenseNo = QLatin1String(no),
             .RepDate = QDate(2025, 4, 1),
             .Columns = {{"OC_County", county}, {"OC_Zone", zone}, {"OC_DistGrd", district}},
             .Charges = {{UcrTypes::Shoplifting}}});
    };
    add("GPD1", "Leon", "Z1", "D1");
    add("GPD2", "Leon", "Z2", "D2");
    add("HCSO1", "Wakulla", "Z1", "D1");
    // A charge without a statute number does not select its offense.
    WriteFixtureOffense(s.Site, {.OffenseNo = "GPD3",
                                 .RepDate = QDate(2025, 4, 1),
                                 .Charges = {{UcrTypes::Shoplifting, "C", QString()}}});

    struct TCase {
        QString Agency, County, Zone, District;
        int Selected;
    };
    // GPD1 is Leon/Z1/D1, GPD2 is Leon/Z2/D2 and HCSO1 is Wakulla/Z1/D1, while GPD3 is never
    // selected. So Leon with D1 selects only GPD1, and Z1 selects GPD1 and HCSO1. Lower-case "gpd"
    // must select like "GPD". Values holding a quote must match literally and select nothing.
    const TCase cases[] = {{"GPD", "", "", "", 2},    {"", "", "", "", 3},
                           {"HCSO", "", "", "", 1},   {"gpd", "", "", "", 2},
                           {"", "Leon", "", "D1", 1}, {"", "", "Z1", "", 2},
                           {"G'D", "", "", "", 0},    {"", "Leon' OR '1'='1", "", "", 0}};
    for (const TCase& c : cases) {
        TUcrHeaderChoices choices = Choices(c.Agency);
        choices.County = c.County;
        choices.PrimaryArea = c.Zone;
        choices.SubArea = c.District;
        const TOffenseRunResult result = s.Run(choices);
        EXPECT_EQ(result.Counters.OffenseReports, c.Selected)
            << c.Agency.toStdString() << "/" << c.County.toStdString() << "/"
            << c.Zone.toStdString();
    }
}

// A run sends a fixed number of statements, whatever the number of offenses
// and of messages stored, over the module's open connections: it opens none.
TEST_P(OffenseRunTest, StatementsAndConnectionsDoNotGrowWithTheOffenses) {
    // Two agencies, the second with five times the records, so a per-offense statement would show
    // up as a difference between the runs.
    TRunSite s(GetParam());
    s.AddDemoOffenses(TDemoRecordGenerator::CoverageOffenses(), 11, {"AAA"});
    s.AddDemoOffenses(TDemoRecordGenerator::CoverageOffenses() * 5, 12, {"BBB"});
    qint64 statements[2] = {};
    qint64 connections[2] = {};
    int offenses[2] = {};
    int messages[2] = {};
    const QString agencies[2] = {QStringLiteral("AAA"), QStringLiteral("BBB")};
    for (int i = 0; i < 2; ++i) {
        // A new second: a report number taken in this second costs a look more.
        const QDateTime start = QDateTime::currentDateTime();
        // Waits until the clock enters a new second, so each run draws its report number early in
        // a second and both take the same number of lookups.
        while (QDateTime::currentDateTime().toSecsSinceEpoch() == start.toSecsSinceEpoch())
            QThread::msleep(20);
        // A named run object so its statement and connection counters can be read after Run.
        TOffenseSubmissionRun run(*s.Ucr);
        TQuietProgress progress;
        const TOffenseRunResult result = run.Run(Choices(agencies[i]), progress);
        ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);
        statements[i] = run.StatementsIssued();
        connections[i] = run.ConnectionsOpened();
        offenses[i] = result.Counters.OffenseReports;
        messages[i] = result.MessageCount;
    }
    // The second run really processes much more data, both offenses and messages.
    EXPECT_GT(offenses[1], 4 * offenses[0]);
    EXPECT_GT(messages[1], messages[0] + 100);
    // The same statement count for both sizes, under a fixed bound.
    EXPECT_EQ(statements[0], statements[1]);
    EXPECT_LT(statements[1], 45);
    // All work uses the module's already open connections.
    EXPECT_EQ(connections[0], 0);
    EXPECT_EQ(connections[1], 0);
}

// The detail streams come in the order the read merges them straight from
// the detail tables' indexes: the plan of each has no sort of its rows.
// (PostgreSQL is told to avoid sorting, so a sort in its plan means that no
// index gives that order.)
TEST_P(OffenseRunTest, DetailStreamsReadInIndexOrder) {
    // Select must find rows, so the detail statements are planned against real data.
    TRunSite s(GetParam());
    s.AddDemoOffenses(200, 13, {"GPD"});
    TQmSQLDatabase& db = *s.Ucr->dbOffense();
    TOffenseRecordReader reader(db, *s.Ucr->dbCFG());
    ASSERT_GT(
        reader.Select(TOffenseSelection::FromChoices(Choices(QString()), EOffenseDate::ReportDate)),
        0);
    const bool postgres = GetParam() == TQmBackend::PostgreSQL;
    // With sorting disabled, PostgreSQL plans a Sort only when no index gives the order.
    if (postgres) db.ExecSQL(QStringLiteral("SET LOCAL enable_sort = off"));
    // Four detail statements are expected, one per detail table.
    const QStringList statements = TOffenseRecordReader::DetailStatements(db.Dialect());
    ASSERT_EQ(statements.size(), 4);
    for (const QString& statement : statements) {
        TQmMSQuery plan;
        plan.SetConnection(&db);
        plan.SetSQL(
            (postgres ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) +
            statement);
        plan.Open();
        QStringList lines;
        // The plan text is taken from the last column of each plan row in both dialects.
        for (; !plan.Eof(); plan.Next()) lines << plan.Fields(plan.FieldCount() - 1).AsString();
        plan.Close();
        const QString text = lines.join(u'\n');
        // "Sort" in a PostgreSQL plan or "TEMP B-TREE" in a SQLite plan means that the rows are
        // sorted rather than read in index order.
        EXPECT_FALSE(
            text.contains(postgres ? QStringLiteral("Sort") : QStringLiteral("TEMP B-TREE")))
            << statement.toStdString() << "\n"
            << text.toStdString();
    }
    // Ends the read that Select began.
    reader.EndRead();
}

// Every test in OffenseRunTest runs once per available back end and is named after it.
INSTANTIATE_TEST_SUITE_P(Backends, OffenseRunTest, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

TEST(OffenseRunBackends, PostgreSqlStoresTheSameReportAsSqlite) {
    // The second back end is present only when a PostgreSQL server is configured.
    if (TestBackends().size() < 2) GTEST_SKIP() << "no PostgreSQL server (UCR_TEST_PG)";
    std::map<QString, qint64> counts[2];
    QStringList messages[2];
    TOffensePassCounters counters[2];
    for (int i = 0; i < 2; ++i) {
        TRunSite s(i == 0 ? TQmBackend::SQLite : TQmBackend::PostgreSQL);
        // The same seed and agencies on both back ends, so the stored counts, messages and counter
        // texts must match exactly.
        s.AddDemoOffenses(TDemoRecordGenerator::CoverageOffenses() + 100, 21, {"GPD", "HCSO"});
        const TOffenseRunResult result = s.Run(Choices(QString()));
        ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);
        counts[i] = StoredCounts(*s.Ucr, result.ReportNo);
        messages[i] = StoredMessages(*s.Ucr, result.ReportNo);
        counters[i] = result.Counters;
    }
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_EQ(counters[0].Text(), counters[1].Text());
}

}  // namespace

// Ends the server sessions of this program in the site's database (but the
// asking one's) at a point of the run: row Row of pass 1, or the Nth
// question asked while the report is being stored.
class TSessionsEndDuringTheRun final : public IOffenseRunProgress {
public:
    // Row 0 or storingQuestion 0 never matches the counters, which start at 1, so that trigger
    // stays off.
    TSessionsEndDuringTheRun(TTestInstallation& site, int row, int storingQuestion)
        : FSite(site), FRow(row), FStoringQuestion(storingQuestion) {}
    void BeginPass(const QString&, int, bool, TRunPass) override {}
    // Ends the sessions exactly once, when the FRow-th step of the run arrives.
    void Step(const QString&, int) override {
        if (++FRows == FRow) EndSessions();
    }
    void SetPanelText(const QString& text) override {
        FStoring = FStoring || text == u"Calculating Totals";
    }
    // Never cancels. The FStoringQuestion-th question asked while storing only triggers the
    // sessions' end.
    bool CancelRequested() override {
        if (FStoring && ++FAsked == FStoringQuestion) EndSessions();
        return false;
    }
    int Ended = 0;

private:
    // Uses PostgreSQL's pg_stat_activity and pg_terminate_backend, so it applies only to that back
    // end.
    void EndSessions() {
        const QString mine = QStringLiteral(
            "FROM pg_stat_activity WHERE datname = current_database() AND application_name = :Name "
            "AND pid <> pg_backend_pid()");
        // The application name identifies this program's sessions among all sessions on the
        // database.
        const QVariantList name{QmSessionApplicationName()};
        // Terminates every other session of this program on the current database, and keeps how
        // many there were in Ended.
        Ended = FSite
                    .Value(QStringLiteral("UCR"),
                           QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) ") + mine, name)
                    .toInt();
        // Waits until the terminated sessions are gone from pg_stat_activity, so the run's next
        // statement meets a closed connection rather than one still shutting down.
        while (FSite.Value(QStringLiteral("UCR"), QStringLiteral("SELECT COUNT(*) ") + mine, name)
                   .toInt() > 0) {
        }
    }
    TTestInstallation& FSite;
    int FRow;
    int FStoringQuestion;
    int FRows = 0;
    int FAsked = 0;
    bool FStoring = false;
};

TEST(OffenseRunOnServer, SessionsEndedDuringARunStoreNothingAndTheNextRunWorks) {
    // The sessions can only be ended on a PostgreSQL server.
    if (TestBackends().size() < 2) GTEST_SKIP() << "no PostgreSQL server (UCR_TEST_PG)";
    TRunSite s(TQmBackend::PostgreSQL);
    s.AddDemoOffenses(300, 7, {"GPD"});
    struct TCase {
        int Row;
        int StoringQuestion;
    };
    // In pass 1 (first row, mid-way), and while the report is being stored.
    for (const TCase c : {TCase{1, 0}, TCase{150, 0}, TCase{0, 3}}) {
        // The cases end the sessions at the first row of pass 1, at row 150, and at the third
        // question while storing.
        TSessionsEndDuringTheRun progress(s.Site, c.Row, c.StoringQuestion);
        try {
            s.Run(Choices(QString()), progress);
            // Reaching this line means the run finished although its sessions had been ended.
            ADD_FAILURE() << "the run went on after its sessions ended " << c.Row << "/"
                          << c.StoringQuestion;
        } catch (const EQmConnectionLostError& e) {
            // The loss must surface as EQmConnectionLostError, with a message that says the
            // connection was lost.
            EXPECT_TRUE(e.Message().contains(QStringLiteral(" was lost ")))
                << e.Message().toStdString();
        }
        // A positive count shows that sessions existed and were actually ended.
        EXPECT_GT(progress.Ended, 0) << c.Row << "/" << c.StoringQuestion;
        EXPECT_EQ(StoredRows(*s.Ucr), 0) << c.Row << "/" << c.StoringQuestion;
        // The next run connects again and stores its report.
        const TOffenseRunResult next = s.Run(Choices(QString()));
        // The next run must reconnect on its own and complete.
        EXPECT_EQ(next.Outcome, EOffenseRunOutcome::Completed) << c.Row << "/" << c.StoringQuestion;
        EXPECT_GT(StoredRows(*s.Ucr, next.ReportNo), 0) << c.Row << "/" << c.StoringQuestion;
        // Deleting the new report brings StoredRows() back to 0 for the next case.
        s.Ucr->DeleteReport(next.ReportNo, {});
    }
}
