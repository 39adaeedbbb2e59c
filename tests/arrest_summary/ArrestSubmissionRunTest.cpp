// Whole arrest submissions through the engine on a temporary installation:
// fixture arrests for the collapsing, selection and classification rules,
// runs that must store nothing, and a demo run on both back ends.
#include <gtest/gtest.h>

#include <map>

#include "DemoRecordGenerator.h"
#include "arrest_summary/ArrestSubmissionRun.h"
#include "data_access/QmMSAccess.h"
#include "offense_summary/OffenseFixture.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

namespace {

// The single reporting period every run covers; kDay lies inside it, so a fixture arrest that
// keeps its default date is always selected by date.
const QDate kFrom(2025, 1, 1);
const QDate kTo(2025, 12, 31);
const QDate kDay(2025, 6, 15);

// UCR types of the seeded configuration, by hierarchy code.
constexpr int kMurder = 570 /*110*/, kRobbery = 575 /*300*/, kAggAssault = 577 /*400*/,
              kPocketPicking = 579 /*610*/, kSimpleAssault = 590 /*1000*/;

// One charge row for ARR_AFSS. UcrType and Fsn are QVariants so a case can store a null in either
// column, as the case without UCR type and statute does.
struct TFixtureArrestCharge {
    QVariant UcrType;
    QVariant Fsn = QStringLiteral("812.014");
    QString Goc = QStringLiteral("F");
};

// Defaults describe an adult white male, person number P1, arrested at 10:00 on kDay by GPD on one
// robbery charge. Each case changes only what it tests. Arrests left on P1 and kDay count as the
// same person on the same day, so cases that want separate arrestees give each a different Kvroid.
struct TFixtureArrest {
    QString ArrestNo;
    QString Kvroid = QStringLiteral("P1");
    QDate Date = kDay;
    QString Time = QStringLiteral("10:00");
    QString JailBookNo = {};
    std::vector<TFixtureArrestCharge> Charges = {{kRobbery}};
    QString Race = QStringLiteral("W");
    QString Sex = QStringLiteral("M");
    QDate Dob = QDate(1980, 1, 1);
    QVariant Agency = QStringLiteral("GPD");
    QString ArrestType = QStringLiteral("A");
    QString WarStatus = {};
};

// Builds the column list and the ":Key" parameter list in one pass over the map, so they always
// line up with the bound values. Every insert goes to the ARREST connection, whatever the table.
void Insert(TTestInstallation& site, const char* table, const QVariantMap& row) {
    QStringList columns, params;
    for (auto it = row.begin(); it != row.end(); ++it) {
        columns << it.key();
        params << u':' + it.key();
    }
    site.Exec(QStringLiteral("ARREST"),
              QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(QLatin1String(table), columns.join(u','), params.join(u',')),
              row);
}

// Writes one arrest as linked rows: a person row keyed "<no>-P", an Arrest row that points at it
// through ArrestReportPersonFKey, and one ARR_AFSS row per charge keyed "<no>-C<i>". For example,
// GPD1 with two charges gives GPD1-P, GPD1-A, GPD1-C0 and GPD1-C1. An invalid Dob becomes a null
// DOB.
void WriteArrest(TTestInstallation& site, const TFixtureArrest& a) {
    const QString person = a.ArrestNo + QStringLiteral("-P");
    Insert(site, "ARR_PER",
           {{"UNIQUEKEY", person},
            {"ArrestNo", a.ArrestNo},
            {"KVROID", a.Kvroid},
            {"Race", a.Race},
            {"SEX", a.Sex},
            {"DOB", a.Dob.isValid() ? QVariant(a.Dob) : QVariant()}});
    // RepOffAgency takes the QVariant as given, so both a null and an empty string reach the
    // column for the no-agency cases.
    Insert(site, "Arrest",
           {{"UNIQUEKEY", a.ArrestNo + QStringLiteral("-A")},
            {"ArrestNo", a.ArrestNo},
            {"Arr_Date", a.Date},
            {"Arr_Time", a.Time},
            {"JailBookNo", a.JailBookNo},
            {"ArrestReportPersonFKey", person},
            {"RepOffAgency", a.Agency},
            {"ArrestType", a.ArrestType},
            {"WarStatus", a.WarStatus},
            {"KVROID", a.Kvroid}});
    // An empty Charges vector writes no charge rows, which is how the "No Charges Exist" case is
    // built.
    for (size_t i = 0; i < a.Charges.size(); ++i) {
        Insert(site, "ARR_AFSS",
               {{"UNIQUEKEY", QStringLiteral("%1-C%2").arg(a.ArrestNo).arg(i)},
                {"ArrestNo", a.ArrestNo},
                {"UCRType", a.Charges[i].UcrType},
                {"FSN", a.Charges[i].Fsn},
                {"GOC", a.Charges[i].Goc}});
    }
}

// Every count of a stored arrest report as "code.Column", zero counts left out.
std::map<QString, qint64> StoredArrestCounts(TdtmUCR& ucr, const QString& reportNo) {
    TQmMSQuery q;
    q.SetConnection(ucr.dbUCR());
    q.SetSQL(QStringLiteral("SELECT * FROM UCRArr WHERE UcrReportNo = :R"));
    q.ParamByName(QStringLiteral("R")).Value = reportNo;
    std::map<QString, qint64> counts;
    // Each UCRArr row is one report line, keyed by its Arrest_Type, so a cell reads like
    // "300.Adult_Male". Because zero cells are dropped, an expected map names only nonzero cells,
    // and a report with nothing counted equals an empty map.
    for (q.Open(); !q.Eof(); q.Next()) {
        for (const char* column :
             {"Juvenile_Male", "Juvenile_Female", "Adult_Male", "Adult_Female", "Race_White",
              "Race_Black", "Race_Indian", "Race_Oriental", "Total_Arrested"}) {
            const qint64 value = q.FieldByName(QLatin1String(column)).AsLargeInt();
            if (value != 0) {
                counts[QStringLiteral("%1.%2")
                           .arg(q.FieldByName(QStringLiteral("Arrest_Type")).AsInteger())
                           .arg(QLatin1String(column))] = value;
            }
        }
    }
    return counts;
}

// The stored messages, sorted, without the header's missing-fact messages.
QStringList ArrestMessages(TdtmUCR& ucr, const QString& reportNo) {
    // Messages about an arrest start with its number, as in "GPD1: No Charges Exist". The filter
    // checks both the leading ": " and the trailing " missing.", so arrest messages are never
    // dropped, and removeIf keeps the sorted order.
    QStringList messages = StoredMessages(ucr, reportNo);
    messages.removeIf([](const QString& m) {
        return m.startsWith(QStringLiteral(": ")) && m.endsWith(QStringLiteral(" missing."));
    });
    return messages;
}

// An expected arrestee: counted on Code, its group line and the overall line.
struct TCounted {
    int Code;
    const char* AgeSex;  // nullptr: none
    const char* Race;    // nullptr: none
    int Times = 1;
};

// Returns the group line a code rolls up into when it lies strictly between a listed group and
// that group plus 100. For example, 110 gives 100 and 610 gives 600. Codes outside those ranges
// give 0, and so do the group codes themselves, because 100 is not greater than 100.
int GroupOf(int code) {
    for (int group : {100, 200, 600, 1100, 1400, 1900}) {
        if (code > group && code < group + 100) return group;
    }
    return 0;
}

std::map<QString, qint64> Expected(const std::vector<TCounted>& arrestees) {
    std::map<QString, qint64> cells;
    for (const TCounted& a : arrestees) {
        const int group = GroupOf(a.Code);
        for (int code : {a.Code, group, 5000}) {
            if (code == 0) continue;
            for (const char* column : {a.AgeSex, a.Race}) {
                if (column)
                    cells[QStringLiteral("%1.%2").arg(code).arg(QLatin1String(column))] += a.Times;
            }
        }
    }
    return cells;
}

// Counts is compared with StoredArrestCounts, Messages with ArrestMessages, and Reported and
// NoAgency with the run's counters.
struct TRunCase {
    const char* Name;
    EArrestReportKind Kind;
    std::vector<TFixtureArrest> Arrests;
    std::map<QString, qint64> Counts;
    QStringList Messages;  // sorted
    int Reported;
    int NoAgency;
};

const EArrestReportKind kRegular = EArrestReportKind::Regular;
const EArrestReportKind kJailBook = EArrestReportKind::JailBook;

// The change runs after ArrestNo is set, so it may replace the number; the unreadable-date test
// passes "" and sets the number inside its change.
TFixtureArrest Arrest(const char* no, std::function<void(TFixtureArrest&)> change = {}) {
    TFixtureArrest a;
    a.ArrestNo = QLatin1String(no);
    if (change) change(a);
    return a;
}

std::vector<TRunCase> RunCases() {
    // Yields a change that sets only the person number, for cases that differ in nothing else.
    const auto person = [](const char* kvroid) {
        return [=](TFixtureArrest& a) { a.Kvroid = QLatin1String(kvroid); };
    };
    // Each case gives its arrests, the nonzero cells expected, the sorted messages, and the
    // Reported and NoAgency counters.
    return {
        {"SamePersonSameDateCountsOnceUnderTheLowerCode",
         kRegular,
         {Arrest("GPD1", [](auto& a) { a.Charges = {{kAggAssault}}; }),
          Arrest("GPD2", [](auto& a) { a.Time = "11:00"; }),
          Arrest("GPD3",
                 [](auto& a) {
                     // Three arrests of P1 on kDay, charged with aggravated assault, robbery and
                     // simple assault, collapse to one arrestee on 300, the lowest of the codes
                     // 400, 300 and 1000.
                     a.Time = "12:00";
                     a.Charges = {{kSimpleAssault}};
                 })},
         Expected({{300, "Adult_Male", "Race_White"}}),
         {},
         3,
         0},
        {"SamePersonOnTwoDatesCountsTwice",
         kRegular,
         {Arrest("GPD1"), Arrest("GPD2", [](auto& a) { a.Date = kDay.addDays(1); })},
         Expected({{300, "Adult_Male", "Race_White", 2}}),
         {},
         2,
         0},
        {"EmptyPersonNumbersOnOneDateCollapse",
         kRegular,
         {Arrest("GPD1", person("")), Arrest("GPD2", person("")), Arrest("GPD3", person("P9"))},
         Expected({{300, "Adult_Male", "Race_White", 2}}),
         {},
         3,
         0},
        // Missing person numbers sort first on both back ends and read as empty.
        {"MissingAndEmptyPersonNumbersCollapse",
         kRegular,
         {Arrest("GPD1", [](auto& a) { a.Kvroid = QString(); }),
          Arrest("GPD2",
                 [](auto& a) {
                     // GPD1 (null number) and GPD3 (empty number) count as one arrestee and P0 as
                     // another, so three arrests give Times 2.
                     a.Kvroid = QStringLiteral("P0");
                     a.Time = "09:00";
                 }),
          Arrest("GPD3",
                 [](auto& a) {
                     a.Kvroid = QStringLiteral("");
                     a.Time = "11:00";
                 })},
         Expected({{300, "Adult_Male", "Race_White", 2}}),
         {},
         3,
         0},
        {"JailBookMergesConsecutiveBookings",
         kJailBook,
         {Arrest("GPD1",
                 [](auto& a) {
                     // Both arrests carry booking J1, so they merge into one arrestee, and the
                     // lower code, robbery's 300, wins over 400.
                     a.JailBookNo = "J1";
                     a.Charges = {{kAggAssault}};
                 }),
          Arrest("GPD2",
                 [](auto& a) {
                     a.JailBookNo = "J1";
                     a.Time = "11:00";
                 })},
         Expected({{300, "Adult_Male", "Race_White"}}),
         {},
         2,
         0},
        {"JailBookNeverMergesBookingsApart",
         kJailBook,
         {Arrest("GPD1", [](auto& a) { a.JailBookNo = "J1"; }),
          Arrest("GPD2",
                 [](auto& a) {
                     // GPD3 repeats J1, but GPD2's J2 lies between them and each arrest has its
                     // own person number, so three arrestees are expected.
                     a.JailBookNo = "J2";
                     a.Kvroid = "P2";
                 }),
          Arrest("GPD3",
                 [](auto& a) {
                     a.JailBookNo = "J1";
                     a.Kvroid = "P3";
                 })},
         Expected({{300, "Adult_Male", "Race_White", 3}}),
         {},
         3,
         0},
        {"JailBookNeverMergesEmptyBookings",
         kJailBook,
         {Arrest("GPD1"), Arrest("GPD2", [](auto& a) { a.Time = "11:00"; })},
         Expected({{300, "Adult_Male", "Race_White", 2}}),
         {},
         2,
         0},
        {"ExpungedAndSealedSkippedByTheRegularReport",
         kRegular,
         {Arrest("GPD1", person("EXPUNGED")), Arrest("GPD2", person("SEALED")),
          Arrest("GPD3", person("P3"))},
         Expected({{300, "Adult_Male", "Race_White"}}),
         {},
         3,
         0},
        {"ExpungedAndSealedCountedByTheJailBookReport",
         kJailBook,
         {Arrest("GPD1", person("EXPUNGED")), Arrest("GPD2", person("SEALED")),
          Arrest("GPD3", person("P3"))},
         Expected({{300, "Adult_Male", "Race_White", 3}}),
         {},
         3,
         0},
        {"MurderWithGocACountsAsAggravatedAssault",
         kRegular,
         {Arrest("GPD1",
                 [](auto& a) {
                     a.Charges = {{kMurder, "782.04", "A"}};
                 }),
          Arrest("GPD2",
                 [](auto& a) {
                     a.Kvroid = "P2";
                     a.Charges = {{kMurder, "782.04", "F"}};
                 })},
         Expected({{400, "Adult_Male", "Race_White"}, {110, "Adult_Male", "Race_White"}}),
         {},
         2,
         0},
        {"StalkingStatutes",
         kRegular,
         {Arrest("GPD1",
                 [](auto& a) {
                     // The statute decides the line: 784.048(4) with aggravated assault gives 410,
                     // 784.048(2) with simple assault gives 1001, and 784.049 with aggravated
                     // assault stays on 400.
                     a.Charges = {{kAggAssault, "784.048(4)"}};
                 }),
          Arrest("GPD2",
                 [](auto& a) {
                     a.Kvroid = "P2";
                     a.Charges = {{kSimpleAssault, "784.048(2)"}};
                 }),
          Arrest("GPD3",
                 [](auto& a) {
                     a.Kvroid = "P3";
                     a.Charges = {{kAggAssault, "784.049"}};
                 })},
         Expected({{410, "Adult_Male", "Race_White"},
                   {1001, "Adult_Male", "Race_White"},
                   {400, "Adult_Male", "Race_White"}}),
         {},
         3,
         0},
        {"LarcenyWithRobberyCountsAsRobbery",
         kRegular,
         {Arrest("GPD1",
                 [](auto& a) {
                     // With a robbery on the same arrest, pocket picking is not counted
                     // separately. Alone, it lands on 610 and group 600.
                     a.Charges = {{kPocketPicking}, {kRobbery}};
                 }),
          Arrest("GPD2",
                 [](auto& a) {
                     a.Kvroid = "P2";
                     a.Charges = {{kPocketPicking}};
                 })},
         Expected({{300, "Adult_Male", "Race_White"}, {610, "Adult_Male", "Race_White"}}),
         {},
         2,
         0},
        {"EighteenthBirthdayToTheDayAndOneDayShort",
         kRegular,
         {Arrest("GPD1",
                 [](auto& a) {
                     // Arrested 2025-06-15 and born 2007-06-15 is exactly 18, so an adult. Born
                     // 2007-06-16 is one day short of 18, so a juvenile; both count as female.
                     a.Dob = QDate(2007, 6, 15);
                     a.Sex = "F";
                 }),
          Arrest("GPD2",
                 [](auto& a) {
                     a.Kvroid = "P2";
                     a.Dob = QDate(2007, 6, 16);
                     a.Sex = "F";
                 })},
         Expected({{300, "Adult_Female", "Race_White"}, {300, "Juvenile_Female", "Race_White"}}),
         {},
         2,
         0},
        {"NoDateOfBirthCountsTheRaceOnly",
         kRegular,
         {Arrest("GPD1",
                 [](auto& a) {
                     // A null DOB gives no age or sex column, only the race cell, plus the age
                     // message.
                     a.Dob = QDate();
                     a.Race = "B";
                 })},
         Expected({{300, nullptr, "Race_Black"}}),
         {"GPD1: Unable to determine age classifcation"},
         1,
         0},
        {"BirthAfterTheArrestIsNoAge",
         kRegular,
         {Arrest("GPD1",
                 [](auto& a) {
                     // Born a day after the arrest gives no age and the message. Born on the
                     // arrest day is age 0 and counts as a juvenile.
                     a.Dob = kDay.addDays(1);
                     a.Race = "B";
                 }),
          Arrest("GPD2",
                 [](auto& a) {
                     a.Kvroid = "P2";
                     a.Dob = kDay;
                     a.Sex = "F";
                 })},
         Expected({{300, nullptr, "Race_Black"}, {300, "Juvenile_Female", "Race_White"}}),
         {"GPD1: Unable to determine age classifcation"},
         2,
         0},
        {"LowerCaseRaceIsNotValid",
         kRegular,
         {Arrest("GPD1", [](auto& a) { a.Race = "w"; })},
         Expected({{300, "Adult_Male", nullptr}}),
         {"GPD1: Suspect Race not valid UCR type"},
         1,
         0},
        {"ChargeWithoutUcrTypeAndStatuteIsNotCounted",
         kRegular,
         {Arrest("GPD1",
                 [](auto& a) {
                     // A charge with both columns null counts for nothing. GPD1 has only that
                     // charge and gets the table-error message; GPD2 also has a robbery and is
                     // counted once on 300. Both count as reported.
                     a.Charges = {{QVariant(), QVariant()}};
                 }),
          Arrest("GPD2",
                 [](auto& a) {
                     a.Kvroid = "P2";
                     a.Charges = {{QVariant(), QVariant()}, {kRobbery}};
                 })},
         Expected({{300, "Adult_Male", "Race_White"}}),
         {"GPD1: Table error: Finding Arrest Type"},
         2,
         0},
        {"ArrestWithoutChargesOrCodes",
         kRegular,
         {Arrest("GPD1", [](auto& a) { a.Charges = {}; }), Arrest("GPD2",
                                                                  [](auto& a) {
                                                                      a.Kvroid = "P2";
                                                                      // GPD1 has no charges and GPD2 has an unmatched UCR
                                                                      // type. Neither adds a cell, yet both count as
                                                                      // reported.
                                                                      a.Charges = {{9999999}};
                                                                  })},
         {},
         {"GPD1: No Charges Exist", "GPD2: No UCR Codes Given"},
         2,
         0},
        // An empty agency is no agency: reported by the second pass only.
        {"OnlyArrestsWithoutAgency",
         kRegular,
         {Arrest("X1", [](auto& a) { a.Agency = QString(""); }), Arrest("X2",
                                                                        [](auto& a) {
                                                                            // The empty string on X1 and the null on X2 are both
                                                                            // "no agency". X2 takes P2 so the two are never one
                                                                            // person.
                                                                            a.Agency = QVariant();
                                                                            a.Kvroid = "P2";
                                                                        })},
         {},
         {"X1: No Reporting Agency Listed", "X2: No Reporting Agency Listed"},
         0,
         2},
        {"PaperTypesOfTheRegularReport",
         kRegular,
         {Arrest("GPD1",
                 [](auto& a) {
                     // Of the five arrests with an agency, three are counted on 300. Of the two
                     // without, only X1 (type A) is named and counted as no agency; X2, type W
                     // with no warrant status, is neither named nor counted.
                     a.ArrestType = "W";
                     a.WarStatus = "S";
                 }),
          Arrest("GPD2",
                 [](auto& a) {
                     a.Kvroid = "P2";
                     a.ArrestType = "N";
                 }),
          Arrest("GPD3",
                 [](auto& a) {
                     a.Kvroid = "P3";
                     a.ArrestType = "W";
                 }),
          Arrest("GPD4",
                 [](auto& a) {
                     a.Kvroid = "P4";
                     a.ArrestType = "D";
                     a.WarStatus = "6";
                 }),
          Arrest("GPD5",
                 [](auto& a) {
                     a.Kvroid = "P5";
                     a.ArrestType = "T";
                 }),
          Arrest("X1",
                 [](auto& a) {
                     a.Agency = QVariant();
                     a.ArrestType = "A";
                 }),
          Arrest("X2",
                 [](auto& a) {
                     a.Agency = QVariant();
                     a.ArrestType = "W";
                 })},
         Expected({{300, "Adult_Male", "Race_White", 3}}),
         {"X1: No Reporting Agency Listed"},
         3,
         1},
        {"PaperTypesWithoutAgencyOfTheJailBookReport",
         kJailBook,
         {Arrest("X1",
                 [](auto& a) {
                     // Without an agency, the jail book report names X1 (A with status A), X3 (S)
                     // and X4 (W with status S). X2 (A with no status) and X5 (W with status 6)
                     // are not named or counted.
                     a.Agency = QVariant();
                     a.ArrestType = "A";
                     a.WarStatus = "A";
                 }),
          Arrest("X2",
                 [](auto& a) {
                     a.Agency = QVariant();
                     a.ArrestType = "A";
                 }),
          Arrest("X3",
                 [](auto& a) {
                     a.Agency = QVariant();
                     a.ArrestType = "S";
                 }),
          Arrest("X4",
                 [](auto& a) {
                     a.Agency = QVariant();
                     a.ArrestType = "W";
                     a.WarStatus = "S";
                 }),
          Arrest("X5",
                 [](auto& a) {
                     a.Agency = QVariant();
                     a.ArrestType = "W";
                     a.WarStatus = "6";
                 })},
         {},
         {"X1: No Reporting Agency Listed", "X3: No Reporting Agency Listed",
          "X4: No Reporting Agency Listed"},
         0,
         3},
    };
}

class ArrestRunTest : public ::testing::TestWithParam<TQmBackend> {
protected:
    // An empty agency selects all agencies under the name "All Agencies"; a non-empty one is used
    // as both the code and the name.
    TUcrHeaderChoices Choices(const QString& agency = {}) {
        TUcrHeaderChoices choices;
        choices.Agency = agency;
        choices.AgencyName = agency.isEmpty() ? QStringLiteral("All Agencies") : agency;
        choices.DateFrom = kFrom;
        choices.DateTo = kTo;
        choices.Facts.Preparer = TUcrPreparer{QStringLiteral("CLERK"), QStringLiteral("Pat Clerk"),
                                              QStringLiteral("8505550100")};
        return choices;
    }
};

TEST_P(ArrestRunTest, FixtureCases) {
    // ASSERT_EQ returns from the whole test, so a case that does not complete stops the cases
    // after it.
    for (const TRunCase& c : RunCases()) {
        SCOPED_TRACE(c.Name);
        // A fresh installation per case keeps one case's arrests and reports out of the next.
        TTestInstallation site(GetParam());
        TdtmUCR ucr;
        for (const TFixtureArrest& a : c.Arrests) WriteArrest(site, a);
        TQuietProgress progress;
        const TArrestRunResult result = TArrestSubmissionRun(ucr).Run(Choices(), c.Kind, progress);
        ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);
        EXPECT_EQ(result.Counters.Reported, c.Reported);
        EXPECT_EQ(result.Counters.NoAgency, c.NoAgency);
        EXPECT_EQ(StoredArrestCounts(ucr, result.ReportNo), c.Counts);
        EXPECT_EQ(ArrestMessages(ucr, result.ReportNo), c.Messages);
        // The header's report type is the only stored text that tells the two kinds apart.
        EXPECT_EQ(ucr.ReadReportHeader(result.ReportNo)->ReportType,
                  c.Kind == kJailBook ? u"Arrest Submission Report (Jail Book)"
                                      : u"Arrest Submission Report");
    }
}

// An arrest date that is not a date belongs to no period: the arrest is
// named in every report and counted in none; the rest of the report stays.
TEST_P(ArrestRunTest, UnreadableArrestDatesAreNamedAndCountedNowhere) {
    TTestInstallation site(GetParam());
    TdtmUCR ucr;
    WriteArrest(site, Arrest("GPD1"));
    WriteArrest(site, Arrest("X1", [](auto& a) {
                    a.Agency = QVariant();
                    a.Kvroid = "P9";
                }));
    TQuietProgress progress;
    // The first run over two sound arrests gives the baseline counts, messages and counters that
    // the unreadable dates must leave as they are.
    const TArrestRunResult sound = TArrestSubmissionRun(ucr).Run(Choices(), kRegular, progress);
    ASSERT_EQ(sound.Outcome, EOffenseRunOutcome::Completed);
    const auto soundCounts = StoredArrestCounts(ucr, sound.ReportNo);
    QStringList expected = ArrestMessages(ucr, sound.ReportNo);
    int unreadable = 0;
    int withoutAgency = 0;
    // Values a date column of SQLite can hold; PostgreSQL's cannot.
    const char* const values[] = {"2025-02-30",          "2025-06-31", "2025-13-01", "2025/06/15",
                                  "2025-06-15 10:00:00", "15.06.2025", "",           "junk"};
    for (const char* value : values) {
        // On any back end but SQLite the loop ends at once, so the second run must match the first
        // exactly.
        if (GetParam() != TQmBackend::SQLite) break;
        // Every other one without a reporting agency (the second pass).
        const bool agency = unreadable % 2 == 0;
        const QString arrestNo =
            QString::fromLatin1(agency ? "GPDB%1" : "XB%1").arg(unreadable + 1);
        // Each added arrest gets its own person number, PB0 to PB7, so none collapses with another
        // or with P1.
        WriteArrest(site, Arrest("", [&](TFixtureArrest& a) {
                        a.ArrestNo = arrestNo;
                        a.Kvroid = QStringLiteral("PB%1").arg(unreadable);
                        if (!agency) a.Agency = QVariant();
                    }));
        // The date is overwritten as raw text after WriteArrest, which would otherwise bind a
        // valid QDate.
        site.Exec("ARREST", "UPDATE Arrest SET Arr_Date = :D WHERE ArrestNo = :N",
                  {{"D", QString::fromLatin1(value)}, {"N", arrestNo}});
        expected << arrestNo + QStringLiteral(": Arrest Date Is Not A Valid Date");
        if (!agency) {
            expected << arrestNo + QStringLiteral(": No Reporting Agency Listed");
            ++withoutAgency;
        }
        ++unreadable;
    }
    // ArrestMessages returns the messages sorted, so the expected list must be sorted too.
    expected.sort();
    const TArrestRunResult result = TArrestSubmissionRun(ucr).Run(Choices(), kRegular, progress);
    ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);
    EXPECT_EQ(StoredArrestCounts(ucr, result.ReportNo), soundCounts);
    // Joining each list into one string makes a failure print both lists in full.
    EXPECT_EQ(ArrestMessages(ucr, result.ReportNo).join(u'\n').toStdString(),
              expected.join(u'\n').toStdString());
    EXPECT_EQ(result.Counters.Reported, sound.Counters.Reported + unreadable - withoutAgency);
    EXPECT_EQ(result.Counters.NoAgency, sound.Counters.NoAgency + withoutAgency);
}

TEST_P(ArrestRunTest, StoresEveryConfiguredLineWithItsDescription) {
    TTestInstallation site(GetParam());
    TdtmUCR ucr;
    WriteArrest(site, Arrest("GPD1"));
    TQuietProgress progress;
    const TArrestRunResult result =
        TArrestSubmissionRun(ucr).Run(Choices(QStringLiteral("GP")), kRegular, progress);
    ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);
    // Every configured line for FL is stored, including those whose counts are all zero.
    EXPECT_EQ(
        site.Value("UCR", "SELECT COUNT(*) FROM UCRArr WHERE UcrReportNo = :R", {result.ReportNo})
            .toInt(),
        site.Value("UCR", "SELECT COUNT(*) FROM URCfgArr WHERE State = 'FL'").toInt());
    EXPECT_EQ(
        site.Value("UCR",
                   "SELECT Description FROM UCRArr WHERE UcrReportNo = :R AND Arrest_Type = 300",
                   {result.ReportNo})
            .toString(),
        QStringLiteral("Robbery"));
    EXPECT_EQ(
        site.Value("UCR", "SELECT ReportType FROM UCR WHERE UcrReportNo = :R", {result.ReportNo})
            .toString(),
        QStringLiteral("Arrest Submission Report"));
    EXPECT_EQ(
        result.Counters.Text(),
        QStringLiteral("1 Arrest Reports Processed.\n0 did not indicate Reporting Agency.\n"));
    // Panel holds the last text shown, which is the storing step.
    EXPECT_EQ(progress.Panel, QStringLiteral("Storing the report"));
}

TEST_P(ArrestRunTest, SelectsByAgencyPrefixAndGeography) {
    TTestInstallation site(GetParam());
    TdtmUCR ucr;
    WriteArrest(site, Arrest("GPD1"));
    WriteArrest(site, Arrest("HC1", [](auto& a) {
                    a.Agency = "HCSO";
                    a.Kvroid = "P2";
                }));
    site.Exec("ARREST",
              "UPDATE Arrest SET OC_County = 'Leon', OC_Zone = 'Z1', OC_DistGrd = 'D1' WHERE "
              "ArrestNo = 'GPD1'");
    TQuietProgress progress;
    // The prefix HC selects only HCSO's arrest.
    EXPECT_EQ(TArrestSubmissionRun(ucr)
                  .Run(Choices(QStringLiteral("HC")), kRegular, progress)
                  .Counters.Reported,
              1);
    TUcrHeaderChoices choices = Choices();
    choices.County = QStringLiteral("Leon");
    choices.SubArea = QStringLiteral("D1");
    // Only GPD1 has county Leon and sub area D1.
    EXPECT_EQ(TArrestSubmissionRun(ucr).Run(choices, kRegular, progress).Counters.Reported, 1);
    // GPD1's primary area is Z1, so adding Z2 leaves no arrest selected.
    choices.PrimaryArea = QStringLiteral("Z2");
    EXPECT_EQ(TArrestSubmissionRun(ucr).Run(choices, kRegular, progress).Outcome,
              EOffenseRunOutcome::NothingSelected);
}

TEST_P(ArrestRunTest, EmptyPeriodStoresNothing) {
    TTestInstallation site(GetParam());
    TdtmUCR ucr;
    // One day before kFrom, so no arrest falls in the period.
    WriteArrest(site, Arrest("GPD1", [](auto& a) { a.Date = QDate(2024, 12, 31); }));
    TQuietProgress progress;
    const TArrestRunResult result = TArrestSubmissionRun(ucr).Run(Choices(), kRegular, progress);
    EXPECT_EQ(result.Outcome, EOffenseRunOutcome::NothingSelected);
    EXPECT_EQ(result.Counters.Reported + result.Counters.NoAgency, 0);
    // With nothing selected, no progress is shown and nothing is stored.
    EXPECT_FALSE(progress.Shown);
    EXPECT_EQ(StoredRows(ucr), 0);
}

TEST_P(ArrestRunTest, CancelledRunsStoreNothing) {
    TTestInstallation site(GetParam());
    TdtmUCR ucr;
    WriteArrest(site, Arrest("GPD1"));
    WriteArrest(site, Arrest("GPD2", [](auto& a) { a.Kvroid = "P2"; }));
    // A notice to appear: selected by the second pass of both reports.
    WriteArrest(site, Arrest("X1", [](auto& a) {
                    a.Agency = QVariant();
                    a.ArrestType = "N";
                }));
    // All six runs share one installation, so StoredRows staying 0 after each shows that no
    // cancelled run leaves rows behind.
    for (const auto kind : {kRegular, kJailBook}) {
        // In the first pass, in the second, and while the report is stored.
        for (TQuietProgress progress :
             {TQuietProgress(1), TQuietProgress(2), TQuietProgress(0, 3)}) {
            const TArrestRunResult result =
                TArrestSubmissionRun(ucr).Run(Choices(), kind, progress);
            EXPECT_EQ(result.Outcome, EOffenseRunOutcome::Cancelled);
            EXPECT_EQ(StoredRows(ucr), 0);
        }
    }
}

// Each instantiation is named after its back end.
INSTANTIATE_TEST_SUITE_P(Backends, ArrestRunTest, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

TEST(ArrestRunBackends, DemoRunGivesTheSameLinesOnBothBackEnds) {
    // The comparison needs both back ends; with only one, the test is skipped.
    if (TestBackends().size() < 2) GTEST_SKIP() << "no PostgreSQL server (UCR_TEST_PG)";
    for (const auto kind : {kRegular, kJailBook}) {
        std::map<QString, qint64> counts[2];
        QStringList messages[2];
        int i = 0;
        for (TQmBackend backend : TestBackends()) {
            TTestInstallation site(backend);
            TdtmUCR ucr;
            TDemoRecordOptions options;
            // The same options and seed are used on each back end, so the arrests are built from
            // identical settings.
            options.Arrests = 600;
            options.Seed = 13;
            options.From = kFrom;
            options.To = kTo;
            options.AgencyAbbrevs = {QStringLiteral("GPD"), QStringLiteral("HCSO")};
            // The demo arrests are written through the engine's own arrest connection rather than
            // through site.Exec.
            TDemoRecordGenerator(options).WriteArrests(*ucr.dbArrest());
            // No agency is chosen, so both GPD and HCSO are selected.
            TUcrHeaderChoices choices;
            choices.DateFrom = kFrom;
            choices.DateTo = kTo;
            choices.Facts.Preparer = TUcrPreparer{QStringLiteral("CLERK"),
                                                  QStringLiteral("Pat Clerk"), QStringLiteral("1")};
            TQuietProgress progress;
            const TArrestRunResult result = TArrestSubmissionRun(ucr).Run(choices, kind, progress);
            ASSERT_EQ(result.Outcome, EOffenseRunOutcome::Completed);
            counts[i] = StoredArrestCounts(ucr, result.ReportNo);
            // The messages are compared unfiltered, header messages included.
            messages[i] = StoredMessages(ucr, result.ReportNo);
            ++i;
        }
        // Guards against two empty reports comparing equal.
        EXPECT_FALSE(counts[0].empty());
        EXPECT_EQ(counts[0], counts[1]);
        EXPECT_EQ(messages[0], messages[1]);
    }
}

}  // namespace
