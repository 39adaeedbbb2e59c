// Synthetic offense and arrest records of the demo installation, written
// into the suite's schema with its configuration seed, on every back end.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DemoRecordGenerator.h"
#include "data_access/QmConnectionString.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmSchema.h"
#include "support/TestBackends.h"

namespace {

// Reporting period used by every generator run in this file; the date tests check records against
// it.
const QDate kFrom(2025, 1, 1);
const QDate kTo(2025, 12, 31);
// Size of the shared installation per back end. The last test checks that it holds every coverage
// case the generator plans.
constexpr int kSharedOffenses = 2000;
constexpr int kSharedArrests = 800;
// UCR system key that the property-type mapping queries filter on. DemoSeed checks that it owns
// the two property types below.
const char kFloridaSystem[] = "2JUhstyRL0GgSu0pb1mXeC";
// CfgUCRPropertyType key matched by the auto-parts larceny coverage row.
const char kAutoPartsType[] = "3GyWeOJDv83ADhG8GKJjTd";
// CfgUCRPropertyType key matched by the bicycle larceny coverage rows.
const char kBicycleType[] = "11DiwWc6b4FOncejYsZSch";

// Valid options for the given counts and seed over kFrom to kTo. Every other field keeps its
// default, which RejectsOptionsItCannotHonour shows is accepted.
TDemoRecordOptions Options(int offenses, int arrests, quint32 seed) {
    TDemoRecordOptions options;
    options.Offenses = offenses;
    options.Arrests = arrests;
    options.Seed = seed;
    options.From = kFrom;
    options.To = kTo;
    return options;
}

// The values index FDbs in the order the constructor connects CFG, OFFENSE and ARREST, so the two
// must change together.
enum class TDb { Cfg, Offense, Arrest };

// The CFG, OFFENSE and ARREST databases of one test place with schema and
// seed, filled by the generator.
class TDemoRecords {
public:
    // Installs the three schemas with their seed and then runs the generator, so a constructed
    // object is already filled. Every progress report is recorded for the count test.
    TDemoRecords(TQmBackend backend, const TDemoRecordOptions& options) : FPlace(backend) {
        // PostgreSQL needs its schemas created on the server before any logical database can be
        // installed.
        if (backend == TQmBackend::PostgreSQL) {
            TQmSQLDatabase server;
            server.SetConnectString(FPlace.ServerConnectionString());
            QmSchema::CreatePostgreSqlSchemas(server);
        }
        // CFG first: the other connections attach the files they find.
        for (const char* name : {"CFG", "OFFENSE", "ARREST"}) {
            // FindLogicalDatabase is dereferenced directly; each of these three names must be
            // known.
            const TQmLogicalDatabase& logical = *FindLogicalDatabase(QString::fromLatin1(name));
            auto db = FPlace.Connect(logical);
            QmSchema::Install(*db, logical, true);
            FDbs.push_back(std::move(db));
        }
        // Offenses are written before arrests, each into its own database, with a callback that
        // records every (done, total) pair in order.
        const TDemoRecordGenerator generator(options);
        generator.WriteOffenses(Db(TDb::Offense), [this](qint64 done, qint64 total) {
            OffenseProgress.emplace_back(done, total);
        });
        generator.WriteArrests(Db(TDb::Arrest), [this](qint64 done, qint64 total) {
            ArrestProgress.emplace_back(done, total);
        });
    }

    // at throws std::out_of_range for an index outside the three connections.
    TQmSQLDatabase& Db(TDb db) { return *FDbs.at(static_cast<size_t>(db)); }

    // Returns the first value of the query as a 64-bit count; values bind to the query's
    // parameters in order.
    qint64 Count(TDb db, const QString& sql, const QVariantList& values = {}) {
        return LookupSingleValue(Db(db), sql, values).toLongLong();
    }

    // Every row of Table in key order, one text per row.
    QStringList Dump(TDb db, const QString& table) {
        QStringList rows;
        TQmMSQuery query;
        query.SetConnection(&Db(db));
        // The table name is pasted into the SQL, so only fixed names from this file are passed.
        query.SetSQL(QStringLiteral("SELECT * FROM %1 ORDER BY UNIQUEKEY").arg(table));
        query.Open();
        for (; !query.Eof(); query.Next()) {
            QStringList values;
            for (int i = 0; i < query.FieldCount(); ++i) {
                const TQmField f = query.Fields(i);
                values << (f.IsNull() ? QStringLiteral("<null>") : f.AsString());
            }
            rows << values.join(u'|');
        }
        return rows;
    }

    // The values of one column (null as an invalid QVariant).
    std::vector<std::vector<QVariant>> Rows(TDb db, const QString& sql) {
        // One vector of field values per row, in the query's column order.
        std::vector<std::vector<QVariant>> rows;
        TQmMSQuery query;
        query.SetConnection(&Db(db));
        query.SetSQL(sql);
        query.Open();
        for (; !query.Eof(); query.Next()) {
            std::vector<QVariant> row;
            for (int i = 0; i < query.FieldCount(); ++i) row.push_back(query.Fields(i).Value());
            rows.push_back(row);
        }
        return rows;
    }

    // Each (done, total) pair the generator reported while writing offenses.
    std::vector<std::pair<qint64, qint64>> OffenseProgress;
    std::vector<std::pair<qint64, qint64>> ArrestProgress;

private:
    // Declared before FDbs, so the connections are destroyed first and the place they use outlives
    // them.
    TTestDatabase FPlace;
    std::vector<std::unique_ptr<TQmSQLDatabase>> FDbs;
};

const char* const kOffenseTables[] = {"Offense", "OFF_AFSS", "OFF_Per", "OFF_Prp", "OFF_Veh"};
const char* const kArrestTables[] = {"Arrest", "ARR_PER", "ARR_AFSS"};

// Tests that only read share one installation per back end; the tests that need their own counts
// or seeds build separate TDemoRecords.
class DemoRecords : public ::testing::TestWithParam<TQmBackend> {
protected:
    // One installation of 2000 offenses and 800 arrests per back end, shared
    // by the tests that only read it.
    static constexpr int kOffenses = kSharedOffenses;
    static constexpr int kArrests = kSharedArrests;

    // A function-local static map keyed by back end. Each entry is built on first use and stays
    // until TearDownTestSuite.
    static std::map<TQmBackend, std::unique_ptr<TDemoRecords>>& SharedRecords() {
        static std::map<TQmBackend, std::unique_ptr<TDemoRecords>> records;
        return records;
    }
    // Releases the shared databases once the suite ends instead of at program exit.
    static void TearDownTestSuite() { SharedRecords().clear(); }

    TDemoRecords& Shared() {
        // The first test per back end pays for the build. Later tests reuse the same rows, so they
        // must not write to them.
        auto& slot = SharedRecords()[GetParam()];
        if (!slot)
            slot = std::make_unique<TDemoRecords>(GetParam(), Options(kOffenses, kArrests, 20251));
        return *slot;
    }
};

// Three separate installations: two with seed 11 and one with seed 12. Every table must be
// non-empty, identical for equal seeds and different for the other seed.
TEST_P(DemoRecords, SameSeedGivesTheSameRowsAndAnotherSeedOthers) {
    TDemoRecords first(GetParam(), Options(400, 200, 11));
    TDemoRecords again(GetParam(), Options(400, 200, 11));
    TDemoRecords other(GetParam(), Options(400, 200, 12));
    struct Table {
        TDb Db;
        const char* Name;
    };
    const Table tables[] = {{TDb::Offense, "Offense"}, {TDb::Offense, "OFF_AFSS"},
                            {TDb::Offense, "OFF_Per"}, {TDb::Offense, "OFF_Prp"},
                            {TDb::Offense, "OFF_Veh"}, {TDb::Arrest, "Arrest"},
                            {TDb::Arrest, "ARR_PER"},  {TDb::Arrest, "ARR_AFSS"}};
    for (const Table& t : tables) {
        const QString name = QString::fromLatin1(t.Name);
        const QStringList dump = first.Dump(t.Db, name);
        EXPECT_FALSE(dump.isEmpty()) << t.Name;
        EXPECT_EQ(dump, again.Dump(t.Db, name)) << t.Name;
        EXPECT_NE(dump, other.Dump(t.Db, name)) << t.Name;
    }
}

// Cases cover 0, 1 and small counts, plus 5001 offenses. Every count is written exactly, each
// arrest has exactly one ARR_PER row, and no offense detail row points at a missing offense.
TEST_P(DemoRecords, WritesTheCountsAskedAndReportsProgress) {
    struct Row {
        int Offenses, Arrests;
    };
    for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{7, 3}, Row{5001, 0}}) {
        TDemoRecords records(GetParam(), Options(row.Offenses, row.Arrests, 3));
        EXPECT_EQ(records.Count(TDb::Offense, QStringLiteral("SELECT COUNT(*) FROM Offense")),
                  row.Offenses)
            << row.Offenses;
        EXPECT_EQ(records.Count(TDb::Arrest, QStringLiteral("SELECT COUNT(*) FROM Arrest")),
                  row.Arrests)
            << row.Arrests;
        EXPECT_EQ(records.Count(TDb::Arrest, QStringLiteral("SELECT COUNT(*) FROM ARR_PER")),
                  row.Arrests);
        // Every detail row belongs to a record.
        for (const char* table : {"OFF_AFSS", "OFF_Per", "OFF_Prp", "OFF_Veh"}) {
            EXPECT_EQ(
                records.Count(TDb::Offense,
                              QStringLiteral("SELECT COUNT(*) FROM %1 D WHERE NOT EXISTS (SELECT 1 "
                                             "FROM Offense O WHERE O.OffenseNo = D.OffenseNo)")
                                  .arg(QString::fromLatin1(table))),
                0)
                << table;
        }
        // Progress is reported even for a count of 0, because the last report must be (0, 0).
        ASSERT_FALSE(records.OffenseProgress.empty());
        EXPECT_EQ(records.OffenseProgress.back(),
                  (std::pair<qint64, qint64>(row.Offenses, row.Offenses)));
        ASSERT_FALSE(records.ArrestProgress.empty());
        EXPECT_EQ(records.ArrestProgress.back(),
                  (std::pair<qint64, qint64>(row.Arrests, row.Arrests)));
        // Each report's done count must be strictly larger than the previous one, so no step is
        // reported twice.
        for (size_t i = 1; i < records.OffenseProgress.size(); ++i)
            EXPECT_LT(records.OffenseProgress[i - 1].first, records.OffenseProgress[i].first);
    }
}

// Keys use a 64-character alphabet with a first character from 0 to 3, which gives 2 + 21 × 6 =
// 128 bits. They must be unique across all tables, including after folding to upper case.
TEST_P(DemoRecords, KeysHave22CharactersOfTheKeyAlphabetAndAreUnique) {
    TDemoRecords& records = Shared();
    const QString alphabet =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|");
    QSet<QString> seen;
    QSet<QString> seenIgnoringCase;
    qint64 rows = 0;
    auto check = [&](TDb db, const char* table) {
        for (const auto& row : records.Rows(
                 db, QStringLiteral("SELECT UNIQUEKEY FROM %1").arg(QString::fromLatin1(table)))) {
            const QString key = row.at(0).toString();
            ++rows;
            ASSERT_EQ(key.size(), 22) << table << " " << key.toStdString();
            ASSERT_TRUE(key[0] >= u'0' && key[0] <= u'3') << key.toStdString();
            for (const QChar c : key) ASSERT_TRUE(alphabet.contains(c)) << key.toStdString();
            seen.insert(key);
            // The upper-case set catches keys that differ only in letter case, which a
            // case-insensitive comparison would merge.
            seenIgnoringCase.insert(key.toUpper());
        }
    };
    for (const char* table : kOffenseTables) check(TDb::Offense, table);
    for (const char* table : kArrestTables) check(TDb::Arrest, table);
    // More than four key rows per offense on average across the offense and arrest tables. With
    // 2000 offenses that means over 8000 keys.
    EXPECT_GT(rows, kOffenses * 4);
    EXPECT_EQ(seen.size(), rows);
    EXPECT_EQ(seenIgnoringCase.size(), rows);
}

// Each query counts rows whose reference has no target, so every count must be 0. UCRType 0 and
// arrest type Z are exempt because the coverage tests expect them. Vehicles must point at a
// property type marked Vehicle, and an arrested person must belong to the same arrest.
TEST_P(DemoRecords, EveryReferenceNamesARowOfTheSeed) {
    TDemoRecords& records = Shared();
    struct Row {
        const char* Name;
        TDb Db;
        const char* Sql;
    };
    const Row rows[] = {
        {"charge UCR types", TDb::Offense,
         "SELECT COUNT(*) FROM OFF_AFSS A LEFT JOIN CFG.CfgUcrNibrsChoices C ON A.UCRType = "
         "C.CodeID "
         "WHERE A.UCRType <> 0 AND C.CodeID IS NULL"},
        {"charge UCR types of other states", TDb::Offense,
         "SELECT COUNT(*) FROM OFF_AFSS A JOIN CFG.CfgUcrNibrsChoices C ON A.UCRType = C.CodeID "
         "WHERE C.State <> 'FL'"},
        {"arrest charge UCR types", TDb::Arrest,
         "SELECT COUNT(*) FROM ARR_AFSS A LEFT JOIN CFG.CfgUcrNibrsChoices C ON A.UCRType = "
         "C.CodeID "
         "WHERE A.UCRType <> 0 AND C.CodeID IS NULL"},
        {"property types", TDb::Offense,
         "SELECT COUNT(*) FROM OFF_Prp P LEFT JOIN CFG.CfgPropertyType T ON P.FK_PropertyType = "
         "T.UniqueKey "
         "WHERE T.UniqueKey IS NULL"},
        {"vehicle types", TDb::Offense,
         "SELECT COUNT(*) FROM OFF_Veh V LEFT JOIN CFG.CfgPropertyType T ON V.FK_PropertyType = "
         "T.UniqueKey "
         "WHERE T.UniqueKey IS NULL OR T.Vehicle <> 1"},
        {"arrest types other than Z", TDb::Arrest,
         "SELECT COUNT(*) FROM Arrest A LEFT JOIN CfgArrestType T ON A.ArrestType = T.ArrestType "
         "WHERE T.ArrestType IS NULL AND A.ArrestType <> 'Z'"},
        {"arrested persons", TDb::Arrest,
         "SELECT COUNT(*) FROM Arrest A LEFT JOIN ARR_PER P ON A.ArrestReportPersonFKey = "
         "P.UNIQUEKEY "
         "WHERE P.UNIQUEKEY IS NULL OR P.ArrestNo <> A.ArrestNo"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(records.Count(row.Db, QString::fromLatin1(row.Sql)), 0) << row.Name;
}

// Offenses are reported no later than kTo and no more than 60 days before kFrom. Those reported
// before kFrom are cleared inside the period. No clear date precedes its report date, and arrests
// fall inside the period.
TEST_P(DemoRecords, DatesLieInThePeriod) {
    TDemoRecords& records = Shared();
    const QVariantList period = {kFrom, kTo};
    EXPECT_EQ(
        records.Count(TDb::Offense,
                      QStringLiteral("SELECT COUNT(*) FROM Offense WHERE Rep_Date > :T"), {kTo}),
        0);
    EXPECT_EQ(records.Count(TDb::Offense,
                            QStringLiteral("SELECT COUNT(*) FROM Offense WHERE Rep_Date < :F"),
                            {kFrom.addDays(-60)}),
              0);
    // Offenses reported before the period are cleared within it.
    EXPECT_GT(
        records.Count(TDb::Offense,
                      QStringLiteral("SELECT COUNT(*) FROM Offense WHERE Rep_Date < :F"), {kFrom}),
        0);
    EXPECT_EQ(records.Count(TDb::Offense,
                            QStringLiteral("SELECT COUNT(*) FROM Offense WHERE Rep_Date < :F AND "
                                           "(ClearDate IS NULL OR ClearDate < :F2)"),
                            {kFrom, kFrom}),
              0);
    EXPECT_EQ(
        records.Count(TDb::Offense,
                      QStringLiteral("SELECT COUNT(*) FROM Offense WHERE ClearDate < Rep_Date")),
        0);
    EXPECT_EQ(records.Count(TDb::Arrest,
                            QStringLiteral(
                                "SELECT COUNT(*) FROM Arrest WHERE Arr_Date < :F OR Arr_Date > :T"),
                            period),
              0);
    // Each month has records.
    for (const auto& row :
         records.Rows(TDb::Offense, QStringLiteral("SELECT Rep_Time FROM Offense"))) {
        const QString time = row.at(0).toString();
        // Rep_Time is stored as text, so its format is checked directly.
        ASSERT_TRUE(QTime::fromString(time, QStringLiteral("HH:mm")).isValid())
            << time.toStdString();
    }
    // Each month from the 1st up to the 1st of the next month holds more than 50 offenses; for
    // December, addMonths gives 1 January 2026.
    for (int month = 1; month <= 12; ++month) {
        EXPECT_GT(records.Count(
                      TDb::Offense,
                      QStringLiteral(
                          "SELECT COUNT(*) FROM Offense WHERE Rep_Date >= :F AND Rep_Date < :T"),
                      {QDate(2025, month, 1), QDate(2025, month, 1).addMonths(1)}),
                  50)
            << "month " << month;
    }
}

// One coverage query. It must count more than zero rows, and Name labels the failure.
struct TCoverageRow {
    std::string Name;
    TDb Db;
    QString Sql;
    QVariantList Values;
};

// Offenses with a charge of hierarchy code H: the joins the coverage
// queries share.
const char kChargeJoin[] =
    "FROM Offense O JOIN OFF_AFSS A ON A.OffenseNo = O.OffenseNo "
    "JOIN CFG.CfgUcrNibrsChoices C ON A.UCRType = C.CodeID WHERE A.FSN IS NOT NULL ";

// Builds "SELECT COUNT(*) " plus kChargeJoin plus "AND " plus condition. Only charges with a
// statute (FSN) are seen, so rows about charges without one write their own SQL.
TCoverageRow Offenses(std::string name, const QString& condition, QVariantList values = {}) {
    return {std::move(name), TDb::Offense,
            QStringLiteral("SELECT COUNT(*) ") + QString::fromLatin1(kChargeJoin) +
                QStringLiteral("AND ") + condition,
            std::move(values)};
}

// Every query here must find at least one offense in the shared installation. Together they
// describe each category, boundary and piece of bad data the generator promises to produce.
std::vector<TCoverageRow> OffenseCoverage() {
    std::vector<TCoverageRow> rows;
    // Each UCR hierarchy code must be charged at least once.
    for (int code : {110, 120, 210, 211, 220, 230, 300, 310, 400,  410,  500,  610,  620,  630, 640,
                     650, 660, 670, 680, 690, 700, 800, 900, 1000, 1001, 1700, 1110, 2100, 2600}) {
        rows.push_back(Offenses("hierarchy " + std::to_string(code),
                                QStringLiteral("C.Hiearchy = :H"), {code}));
    }
    // GOC values A, L, M and Q all count as attempted murder.
    rows.push_back(Offenses("attempted murder",
                            QStringLiteral("C.Hiearchy = 110 AND A.GOC IN ('A', 'L', 'M', 'Q')")));
    rows.push_back(Offenses("attempted rape", QStringLiteral("C.Hiearchy = 210 AND A.GOC = 'A'")));
    // The same statute prefix must appear under both aggravated (400) and simple (1000) assault.
    rows.push_back(
        Offenses("aggravated stalking statute",
                 QStringLiteral("C.Hiearchy = 400 AND substr(A.FSN, 1, 7) = '784.048'")));
    rows.push_back(
        Offenses("simple stalking statute",
                 QStringLiteral("C.Hiearchy = 1000 AND substr(A.FSN, 1, 7) = '784.048'")));
    // A statute starting 784.04 but not 784.048 must also occur under hierarchy 400.
    rows.push_back(Offenses("other statute on aggravated assault",
                            QStringLiteral("C.Hiearchy = 400 AND substr(A.FSN, 1, 6) = '784.04' "
                                           "AND substr(A.FSN, 1, 7) <> '784.048'")));
    // Crime-against-persons types are matched by UCRType directly, with the text converted to an
    // integer parameter.
    for (const char* crime : {"570", "571", "572", "573", "574", "577", "590", "602"})
        rows.push_back(Offenses(std::string("crime against persons ") + crime,
                                QStringLiteral("A.UCRType = :T"),
                                {QString::fromLatin1(crime).toInt()}));
    // Robbery places of each line, and places no line takes.
    for (const char* place : {"27001", "28005", "4002", "4005", "4001", "26001", "26500", "4008",
                              "4026", "4007", "4028", "4009", "ABC"})
        rows.push_back(Offenses(std::string("robbery at ") + place,
                                QStringLiteral("C.Hiearchy IN (300, 310) AND O.LocationType = :L"),
                                {QString::fromLatin1(place)}));
    rows.push_back(Offenses("robbery without place",
                            QStringLiteral("C.Hiearchy = 300 AND O.LocationType IS NULL")));
    // Each weapon flag must appear on robbery, murder and simple assault.
    for (const char* weapon : {"Weapon_01", "Weapon_02", "Weapon_03", "Weapon_04"}) {
        rows.push_back(Offenses(
            std::string("robbery with ") + weapon,
            QStringLiteral("C.Hiearchy = 300 AND O.%1 = 1").arg(QString::fromLatin1(weapon))));
        rows.push_back(Offenses(
            std::string("murder with ") + weapon,
            QStringLiteral("C.Hiearchy = 110 AND O.%1 = 1").arg(QString::fromLatin1(weapon))));
        rows.push_back(Offenses(
            std::string("simple assault with ") + weapon,
            QStringLiteral("C.Hiearchy = 1000 AND O.%1 = 1").arg(QString::fromLatin1(weapon))));
    }
    // COALESCE treats a null flag as 0, so this matches offenses with no weapon marked at all.
    const QString noWeapon = QStringLiteral(
        "COALESCE(O.Weapon_01, 0) = 0 AND COALESCE(O.Weapon_02, 0) = 0 AND "
        "COALESCE(O.Weapon_03, 0) = 0 AND COALESCE(O.Weapon_04, 0) = 0");
    rows.push_back(
        Offenses("robbery without weapon", QStringLiteral("C.Hiearchy = 300 AND ") + noWeapon));
    rows.push_back(Offenses("aggravated assault without weapon",
                            QStringLiteral("C.Hiearchy = 400 AND ") + noWeapon));
    // Burglary by entry, place, lighting and premises.
    rows.push_back(
        Offenses("burglary forced", QStringLiteral("C.Hiearchy = 500 AND O.EntryM_04 = 1")));
    rows.push_back(Offenses(
        "burglary without force",
        QStringLiteral("C.Hiearchy = 500 AND O.EntryM_02 = 1 AND COALESCE(O.EntryM_04, 0) = 0")));
    rows.push_back(
        Offenses("burglary attempted entry",
                 QStringLiteral("C.Hiearchy = 500 AND O.EntryM_01 = 1 AND COALESCE(O.EntryM_02, 0) "
                                "= 0 AND COALESCE(O.EntryM_04, 0) = 0")));
    rows.push_back(
        Offenses("burglary without entry",
                 QStringLiteral("C.Hiearchy = 500 AND COALESCE(O.EntryM_01, 0) = 0 AND "
                                "COALESCE(O.EntryM_02, 0) = 0 AND COALESCE(O.EntryM_04, 0) = 0")));
    // Trace: categories 3005 and RES each get one category-only row, added on the 5001 pass.
    // Categories 3003 and 3004 are paired only with lighting 5004. Categories 3001 and 3002 are
    // paired with all five lighting codes, so 5 + 5 + 1 + 1 + 1 + 1 = 14 rows.
    for (const char* category : {"3001", "3002", "3003", "3004", "3005", "RES"}) {
        for (const char* light : {"5001", "5002", "5003", "5004", "5007"}) {
            if (QByteArray(category) == "3005" || QByteArray(category) == "RES") {
                if (QByteArray(light) != "5001") continue;
                rows.push_back(
                    Offenses(std::string("burglary in category ") + category,
                             QStringLiteral("C.Hiearchy = 500 AND O.LocationCategory = :C"),
                             {QString::fromLatin1(category)}));
                continue;
            }
            if ((QByteArray(category) == "3003" || QByteArray(category) == "3004") &&
                QByteArray(light) != "5004")
                continue;
            rows.push_back(Offenses(
                std::string("burglary ") + category + " " + light,
                QStringLiteral(
                    "C.Hiearchy = 500 AND O.LocationCategory = :C AND O.LightingCond = :L"),
                {QString::fromLatin1(category), QString::fromLatin1(light)}));
        }
    }
    // Lighting 5005 is required only for residence category 3001.
    rows.push_back(Offenses(
        "burglary residence, other lighting",
        QStringLiteral(
            "C.Hiearchy = 500 AND O.LocationCategory = '3001' AND O.LightingCond = '5005'")));
    rows.push_back(Offenses("burglary without lighting",
                            QStringLiteral("C.Hiearchy = 500 AND O.LightingCond IS NULL")));
    rows.push_back(Offenses("burglary without category",
                            QStringLiteral("C.Hiearchy = 500 AND O.LocationCategory IS NULL")));
    // Premises count above 1, exactly 0 and null must each occur.
    rows.push_back(Offenses("burglary of several premises",
                            QStringLiteral("C.Hiearchy = 500 AND O.OC_NoPrim > 1")));
    rows.push_back(Offenses("burglary with premises 0",
                            QStringLiteral("C.Hiearchy = 500 AND O.OC_NoPrim = 0")));
    rows.push_back(Offenses("burglary without premises",
                            QStringLiteral("C.Hiearchy = 500 AND O.OC_NoPrim IS NULL")));
    // A stolen car is an OFF_Veh row with Code2 SV on a burglary.
    rows.push_back(Offenses("burglary with a stolen car",
                            QStringLiteral("C.Hiearchy = 500 AND EXISTS (SELECT 1 FROM OFF_Veh V "
                                           "WHERE V.OffenseNo = O.OffenseNo AND V.Code2 = 'SV')")));
    // Larceny by kind and stolen value.
    const QString mapped = QStringLiteral(
        "EXISTS (SELECT 1 FROM OFF_Prp P JOIN CFG.CfgUCRPropertyTypeMap M ON M.FK_PropertyType = "
        "P.FK_PropertyType "
        "AND M.FK_UCRSystem = '%1' WHERE P.OffenseNo = O.OffenseNo AND P.Code IN ('S', '*') AND "
        "M.FK_UCRPropertyType = '%2')");
    rows.push_back(Offenses(
        "larceny of auto parts",
        QStringLiteral("C.Hiearchy = 690 AND ") +
            mapped.arg(QString::fromLatin1(kFloridaSystem), QString::fromLatin1(kAutoPartsType))));
    rows.push_back(Offenses(
        "larceny of bicycles",
        QStringLiteral("C.Hiearchy = 690 AND ") +
            mapped.arg(QString::fromLatin1(kFloridaSystem), QString::fromLatin1(kBicycleType))));
    // Both mapped types must occur within a single larceny.
    rows.push_back(Offenses(
        "larceny of bicycle and auto part",
        QStringLiteral("C.Hiearchy = 690 AND ") +
            mapped.arg(QString::fromLatin1(kFloridaSystem), QString::fromLatin1(kBicycleType)) +
            QStringLiteral(" AND ") +
            mapped.arg(QString::fromLatin1(kFloridaSystem), QString::fromLatin1(kAutoPartsType))));
    rows.push_back(Offenses("larceny of a license plate",
                            QStringLiteral("C.Hiearchy = 690 AND EXISTS (SELECT 1 FROM OFF_Veh V "
                                           "WHERE V.OffenseNo = O.OffenseNo AND V.Code2 = 'ST')")));
    // Hierarchies 610 to 690 are the larceny range used throughout.
    rows.push_back(Offenses(
        "attempted larceny with value",
        QStringLiteral("C.Hiearchy BETWEEN 610 AND 690 AND A.GOC = 'A' AND EXISTS (SELECT 1 FROM "
                       "OFF_Prp P WHERE P.OffenseNo = O.OffenseNo AND P.Value > 0)")));
    rows.push_back(Offenses("larceny without property",
                            QStringLiteral("C.Hiearchy BETWEEN 610 AND 690 AND NOT EXISTS (SELECT "
                                           "1 FROM OFF_Prp P WHERE P.OffenseNo = O.OffenseNo)")));
    // Low is exclusive and High inclusive, so "zero" (−0.001, 0] catches a total of exactly 0, and
    // "exactly 50" (49.999, 50] catches 50.
    struct Band {
        const char* Name;
        double Low, High;  // Low < total <= High
    };
    for (const Band& band :
         {Band{"zero", -0.001, 0.0}, Band{"negative", -1e9, -0.01}, Band{"up to 50", 0.0, 50.0},
          Band{"exactly 50", 49.999, 50.0}, Band{"over 50 under 200", 50.0, 199.99},
          Band{"200 and over", 199.999, 1e9}, Band{"exactly 200", 199.999, 200.0},
          Band{"52 from three items", 50.49, 50.51}}) {
        // Sums stolen and recovered property per larceny offense, then counts the offenses whose
        // total falls in the band.
        rows.push_back(
            {std::string("larceny value ") + band.Name,
             TDb::Offense,
             QStringLiteral(
                 "SELECT COUNT(*) FROM (SELECT P.OffenseNo, SUM(P.Value) AS Total FROM OFF_Prp P "
                 "WHERE P.Code IN ('S', '*') AND P.OffenseNo IN (SELECT A.OffenseNo FROM OFF_AFSS "
                 "A "
                 "JOIN CFG.CfgUcrNibrsChoices C ON A.UCRType = C.CodeID WHERE C.Hiearchy BETWEEN "
                 "610 AND 690) "
                 "GROUP BY P.OffenseNo) T WHERE T.Total > :Low AND T.Total <= :High"),
             {band.Low, band.High}});
    }
    // Motor vehicle theft by vehicle type and recovery.
    const QString vehicleType = QStringLiteral(
        "EXISTS (SELECT 1 FROM OFF_Veh V JOIN CFG.CfgUCRPropertyTypeMap M ON M.FK_PropertyType = "
        "V.FK_PropertyType AND "
        "M.FK_UCRSystem = '%1' JOIN CFG.CfgUCRPropertyType U ON U.UniqueKey = "
        "M.FK_UCRPropertyType "
        "WHERE V.OffenseNo = O.OffenseNo AND U.ReportingCode = %2)");
    for (int code : {5, 6, 7, 8, 15})
        rows.push_back(
            Offenses("vehicle theft of type " + std::to_string(code),
                     QStringLiteral("C.Hiearchy = 700 AND ") +
                         vehicleType.arg(QString::fromLatin1(kFloridaSystem)).arg(code)));
    // A stolen vehicle whose local property type has no mapping in the system.
    rows.push_back(
        Offenses("vehicle theft of an unmapped type",
                 QStringLiteral("C.Hiearchy = 700 AND EXISTS (SELECT 1 FROM OFF_Veh V WHERE "
                                "V.OffenseNo = O.OffenseNo AND NOT EXISTS (SELECT 1 FROM "
                                "CFG.CfgUCRPropertyTypeMap M WHERE M.FK_PropertyType = "
                                "V.FK_PropertyType AND M.FK_UCRSystem = '%1'))")
                     .arg(QString::fromLatin1(kFloridaSystem))));
    rows.push_back(Offenses("vehicle theft of two vehicles",
                            QStringLiteral("C.Hiearchy = 700 AND (SELECT COUNT(*) FROM OFF_Veh V "
                                           "WHERE V.OffenseNo = O.OffenseNo) >= 2")));
    rows.push_back(Offenses("vehicle theft without vehicle",
                            QStringLiteral("C.Hiearchy = 700 AND NOT EXISTS (SELECT 1 FROM OFF_Veh "
                                           "V WHERE V.OffenseNo = O.OffenseNo)")));
    // Recovered vehicles carry Code2 V*, and each listed Recvrdcode must occur.
    for (const char* code : {"1", "2", "3", "X"})
        rows.push_back(Offenses(
            std::string("vehicle recovered with code ") + code,
            QStringLiteral("C.Hiearchy = 700 AND EXISTS (SELECT 1 FROM OFF_Veh V WHERE V.OffenseNo "
                           "= O.OffenseNo AND V.Code2 = 'V*' AND V.Recvrdcode = :R)"),
            {QString::fromLatin1(code)}));
    // A vehicle stolen elsewhere and recovered here is stored with Code2 RV and code 3.
    rows.push_back(Offenses(
        "vehicle recovered stolen elsewhere",
        QStringLiteral("C.Hiearchy = 700 AND EXISTS (SELECT 1 FROM OFF_Veh V WHERE V.OffenseNo = "
                       "O.OffenseNo AND V.Code2 = 'RV' AND V.Recvrdcode = '3')")));
    rows.push_back(Offenses(
        "vehicle recovered without code",
        QStringLiteral("C.Hiearchy = 700 AND EXISTS (SELECT 1 FROM OFF_Veh V WHERE V.OffenseNo = "
                       "O.OffenseNo AND V.Code2 = 'V*' AND V.Recvrdcode IS NULL)")));
    rows.push_back(Offenses(
        "vehicle recovered without value",
        QStringLiteral("C.Hiearchy = 700 AND EXISTS (SELECT 1 FROM OFF_Veh V WHERE V.OffenseNo = "
                       "O.OffenseNo AND V.Code2 = 'V*' AND COALESCE(V.ValRecover, 0) = 0)")));
    // Arson by place, status and damage.
    for (const char* place : {"26001", "26002", "4029", "4025", "4001", "4007", "4014", "27001",
                              "28010", "26013", "4009"})
        rows.push_back(Offenses(std::string("arson at ") + place,
                                QStringLiteral("C.Hiearchy = 900 AND O.LocationType = :L"),
                                {QString::fromLatin1(place)}));
    for (const char* status : {"7001", "7002", "7003"})
        rows.push_back(Offenses(std::string("arson of status ") + status,
                                QStringLiteral("C.Hiearchy = 900 AND O.LocationStatus = :S"),
                                {QString::fromLatin1(status)}));
    rows.push_back(Offenses("arson without status",
                            QStringLiteral("C.Hiearchy = 900 AND O.LocationStatus IS NULL")));
    // Damaged property rows with Code D or B and a positive value must each occur.
    for (const char* code : {"D", "B"})
        rows.push_back(
            Offenses(std::string("arson with property ") + code,
                     QStringLiteral("C.Hiearchy = 900 AND EXISTS (SELECT 1 FROM OFF_Prp P WHERE "
                                    "P.OffenseNo = O.OffenseNo AND P.Code = :D AND P.Value > 0)"),
                     {QString::fromLatin1(code)}));
    rows.push_back(
        Offenses("arson of a vehicle",
                 QStringLiteral("C.Hiearchy = 900 AND EXISTS (SELECT 1 FROM OFF_Veh V WHERE "
                                "V.OffenseNo = O.OffenseNo AND V.Code2 = 'DV' AND V.Value > 0)")));
    rows.push_back(
        Offenses("arson without damage",
                 QStringLiteral("C.Hiearchy = 900 AND NOT EXISTS (SELECT 1 FROM OFF_Prp P WHERE "
                                "P.OffenseNo = O.OffenseNo) AND NOT EXISTS (SELECT 1 FROM OFF_Veh "
                                "V WHERE V.OffenseNo = O.OffenseNo)")));
    rows.push_back(Offenses("attempted arson", QStringLiteral("C.Hiearchy = 900 AND A.GOC = 'A'")));
    rows.push_back(
        Offenses("arson of several counts", QStringLiteral("C.Hiearchy = 900 AND A.counts > 1")));
    // An arson offense that also carries a charge of UCRType 578.
    rows.push_back(
        Offenses("arson with a burglary",
                 QStringLiteral("C.Hiearchy = 900 AND EXISTS (SELECT 1 FROM OFF_AFSS B WHERE "
                                "B.OffenseNo = O.OffenseNo AND B.UCRType = 578)")));
    // An arson offense with exactly two charges of UCRType 589.
    rows.push_back(
        Offenses("two arson charges",
                 QStringLiteral("C.Hiearchy = 900 AND (SELECT COUNT(*) FROM OFF_AFSS B WHERE "
                                "B.OffenseNo = O.OffenseNo AND B.UCRType = 589) = 2")));
    // Domestic violence by relationship; hate crimes.
    for (const char* relation :
         {"1",    "2",    "1001", "1002", "1003", "1004", "1005", "1006", "3",    "12",
          "1020", "1037", "1042", "4",    "7",    "1007", "1008", "1013", "1014", "5",
          "1009", "1010", "6",    "8",    "1011", "1012", "1015", "1016", "9",    "10",
          "1017", "1018", "11",   "1019", "1049", "13",   "XX"})
        rows.push_back(Offenses(
            std::string("domestic violence, relationship ") + relation,
            QStringLiteral(
                "A.DV = 1 AND EXISTS (SELECT 1 FROM OFF_Per P WHERE P.OffenseNo = O.OffenseNo AND "
                "P.code = 'V' AND P.vicstat IN ('1', '3') AND P.VicRelToOff = :R)"),
            {QString::fromLatin1(relation)}));
    // A DV charge with no victim row at all.
    rows.push_back(Offenses("domestic violence without victims",
                            QStringLiteral("A.DV = 1 AND NOT EXISTS (SELECT 1 FROM OFF_Per P WHERE "
                                           "P.OffenseNo = O.OffenseNo AND P.code = 'V')")));
    rows.push_back(Offenses("threat not marked domestic",
                            QStringLiteral("C.Hiearchy = 1700 AND COALESCE(A.DV, 0) = 0")));
    rows.push_back(Offenses("hate crime", QStringLiteral("A.HC = 1")));
    // Person-crime hierarchies with no victim of status 1 or 3.
    rows.push_back(
        Offenses("person crime without victims",
                 QStringLiteral("C.Hiearchy IN (110, 120, 210, 220, 230, 400, 1000) AND NOT EXISTS "
                                "(SELECT 1 FROM OFF_Per P WHERE P.OffenseNo = O.OffenseNo AND "
                                "P.code = 'V' AND P.vicstat IN ('1', '3'))")));
    rows.push_back(Offenses("victim of another status",
                            QStringLiteral("EXISTS (SELECT 1 FROM OFF_Per P WHERE P.OffenseNo = "
                                           "O.OffenseNo AND P.code = 'V' AND P.vicstat = '2')")));
    // Clearances.
    for (const char* type : {"9001", "9002", "9003", "9004", "9005", "ARR"})
        rows.push_back(Offenses(std::string("clearance ") + type,
                                QStringLiteral("O.ClearanceType = :C AND O.ClearDate IS NOT NULL"),
                                {QString::fromLatin1(type)}));
    // Clear_AJ must occur as A, J, empty text, and null on clearance 9001.
    rows.push_back(
        Offenses("cleared by an adult", QStringLiteral("O.LCleared = 1 AND O.Clear_AJ = 'A'")));
    rows.push_back(
        Offenses("cleared by a juvenile", QStringLiteral("O.LCleared = 1 AND O.Clear_AJ = 'J'")));
    rows.push_back(Offenses("cleared, adult or juvenile empty",
                            QStringLiteral("O.LCleared = 1 AND O.Clear_AJ = ''")));
    rows.push_back(Offenses(
        "cleared, adult or juvenile missing",
        QStringLiteral("O.LCleared = 1 AND O.ClearanceType = '9001' AND O.Clear_AJ IS NULL")));
    // A clear date on an offense not marked as cleared.
    rows.push_back(Offenses("clear date, not marked cleared",
                            QStringLiteral("O.ClearDate IS NOT NULL AND O.LCleared = 0")));
    rows.push_back(
        Offenses("two clearances", QStringLiteral("O.LCleared = 1 AND O.NumOfClearances = 2")));
    rows.push_back(
        Offenses("arson cleared by a juvenile",
                 QStringLiteral("C.Hiearchy = 900 AND O.LCleared = 1 AND O.Clear_AJ = 'J'")));
    rows.push_back(
        Offenses("domestic violence cleared by arrest",
                 QStringLiteral("A.DV = 1 AND O.LCleared = 1 AND O.ClearanceType = '9001'")));
    // Property.
    rows.push_back(Offenses("stolen and recovered property",
                            QStringLiteral("EXISTS (SELECT 1 FROM OFF_Prp P WHERE P.OffenseNo = "
                                           "O.OffenseNo AND P.Code = '*' AND P.ValRecover > 0)")));
    rows.push_back(
        Offenses("recovered without value",
                 QStringLiteral("EXISTS (SELECT 1 FROM OFF_Prp P WHERE P.OffenseNo = O.OffenseNo "
                                "AND P.Code = '*' AND COALESCE(P.ValRecover, 0) = 0)")));
    rows.push_back(Offenses("stolen with a recovery value",
                            QStringLiteral("EXISTS (SELECT 1 FROM OFF_Prp P WHERE P.OffenseNo = "
                                           "O.OffenseNo AND P.Code = 'S' AND P.ValRecover > 0)")));
    rows.push_back(
        Offenses("stolen property of an unmapped type",
                 QStringLiteral("EXISTS (SELECT 1 FROM OFF_Prp P WHERE P.OffenseNo = O.OffenseNo "
                                "AND P.Code IN ('S', '*') AND NOT EXISTS (SELECT 1 FROM "
                                "CFG.CfgUCRPropertyTypeMap M WHERE M.FK_PropertyType = "
                                "P.FK_PropertyType AND M.FK_UCRSystem = '%1'))")
                     .arg(QString::fromLatin1(kFloridaSystem))));
    rows.push_back(Offenses("property with cents",
                            QStringLiteral("EXISTS (SELECT 1 FROM OFF_Prp P WHERE P.OffenseNo = "
                                           "O.OffenseNo AND P.Value > 0 AND P.Value < 1)")));
    for (int code : {1, 2, 3, 9, 10, 11, 12, 13, 14, 15}) {
        rows.push_back(
            {"stolen on property line " + std::to_string(code),
             TDb::Offense,
             QStringLiteral("SELECT COUNT(*) FROM OFF_Prp P JOIN CFG.CfgUCRPropertyTypeMap M ON "
                            "M.FK_PropertyType = P.FK_PropertyType AND "
                            "M.FK_UCRSystem = '%1' JOIN CFG.CfgUCRPropertyType U ON U.UniqueKey = "
                            "M.FK_UCRPropertyType "
                            "WHERE P.Code IN ('S', '*') AND U.ReportingCode = :C")
                 .arg(QString::fromLatin1(kFloridaSystem)),
             {code}});
    }
    // Other bad data; records that no run selects.
    rows.push_back(
        {"charges of UCR type 0",
         TDb::Offense,
         QStringLiteral("SELECT COUNT(*) FROM OFF_AFSS WHERE UCRType = 0 AND FSN IS NOT NULL"),
         {}});
    // These rows depend on the seed holding choices with hierarchy 0 or null; DemoSeed checks
    // there are exactly two.
    rows.push_back(Offenses("charges of hierarchy 0", QStringLiteral("C.Hiearchy = 0")));
    rows.push_back(Offenses("charges without hierarchy", QStringLiteral("C.Hiearchy IS NULL")));
    rows.push_back(
        {"charges without UCR type",
         TDb::Offense,
         QStringLiteral("SELECT COUNT(*) FROM OFF_AFSS WHERE UCRType IS NULL AND FSN IS NOT NULL"),
         {}});
    rows.push_back(
        {"offenses without state statute",
         TDb::Offense,
         QStringLiteral("SELECT COUNT(*) FROM Offense O WHERE NOT EXISTS (SELECT 1 FROM OFF_AFSS A "
                        "WHERE A.OffenseNo = O.OffenseNo AND A.FSN IS NOT NULL)"),
         {}});
    rows.push_back({"offenses without charges",
                    TDb::Offense,
                    QStringLiteral("SELECT COUNT(*) FROM Offense O WHERE NOT EXISTS (SELECT 1 FROM "
                                   "OFF_AFSS A WHERE A.OffenseNo = O.OffenseNo)"),
                    {}});
    // A location type that is not a number.
    rows.push_back({"location type that is no number",
                    TDb::Offense,
                    QStringLiteral("SELECT COUNT(*) FROM Offense WHERE LocationType = 'ABC'"),
                    {}});
    // Offense numbers start with the agency abbreviation, so these prefixes count each agency's
    // offenses.
    rows.push_back(
        {"second agency",
         TDb::Offense,
         QStringLiteral("SELECT COUNT(*) FROM Offense WHERE substr(OffenseNo, 1, 6) = 'HCSO25'"),
         {}});
    rows.push_back(
        {"primary agency",
         TDb::Offense,
         QStringLiteral("SELECT COUNT(*) FROM Offense WHERE substr(OffenseNo, 1, 5) = 'GPD25'"),
         {}});
    // Every zone and district code must occur.
    for (const char* zone : {"N", "S", "E", "W"})
        rows.push_back({std::string("zone ") + zone,
                        TDb::Offense,
                        QStringLiteral("SELECT COUNT(*) FROM Offense WHERE OC_Zone = :Z"),
                        {QString::fromLatin1(zone)}});
    for (const char* district : {"D1", "D2", "D3", "D4"})
        rows.push_back({std::string("district ") + district,
                        TDb::Offense,
                        QStringLiteral("SELECT COUNT(*) FROM Offense WHERE OC_DistGrd = :D"),
                        {QString::fromLatin1(district)}});
    return rows;
}

TEST_P(DemoRecords, OffensesCoverEveryCategoryAndRule) {
    TDemoRecords& records = Shared();
    // Each failing row reports its name.
    for (const TCoverageRow& row : OffenseCoverage()) {
        EXPECT_GT(records.Count(row.Db, row.Sql, row.Values), 0) << row.Name;
    }
    // Counties as stored, upper case included (DISTINCT would fold case).
    QSet<QString> counties;
    for (const auto& row :
         records.Rows(TDb::Offense, QStringLiteral("SELECT OC_County FROM Offense")))
        counties.insert(row.at(0).isNull() ? QStringLiteral("<null>") : row.at(0).toString());
    for (const char* county : {"Leon", "LEON", "Wakulla", "Gadsden", "<null>"})
        EXPECT_TRUE(counties.contains(QString::fromLatin1(county))) << county;
    // Leon, in that exact spelling, holds more than half of the 2000 offenses.
    EXPECT_GT(
        records.Count(TDb::Offense,
                      QStringLiteral("SELECT COUNT(*) FROM Offense WHERE OC_County = 'Leon'")),
        kOffenses / 2);
}

// The charges of one offense, ordered by UNIQUEKEY, must come back in build order. So keys within
// an offense have to increase as rows are written.
TEST_P(DemoRecords, RowsOfAnOffenseSortInTheOrderTheyWereBuilt) {
    TDemoRecords& records = Shared();
    // The charges of these offenses depend on their order: the last charge's
    // hate-crime mark and, on a tie, its DV mark count.
    struct Row {
        const char* Desc;
        const char* LastColumn;
        int LastValue;
    };
    for (const Row& row : {Row{"BATTERY AND CRIMINAL MISCHIEF - BIAS", "HC", 1},
                           Row{"BATTERY AND CRIMINAL MISCHIEF", "HC", 0}}) {
        // The described offenses must exist; for each one the HC mark of its last charge by key is
        // checked.
        const auto offenses = records.Rows(
            TDb::Offense, QStringLiteral("SELECT OffenseNo FROM Offense WHERE OffDesc = '%1'")
                              .arg(QString::fromLatin1(row.Desc)));
        ASSERT_FALSE(offenses.empty()) << row.Desc;
        for (const auto& offense : offenses) {
            TQmMSQuery query;
            query.SetConnection(&records.Db(TDb::Offense));
            query.SetSQL(
                QStringLiteral("SELECT %1 FROM OFF_AFSS WHERE OffenseNo = :No ORDER BY UNIQUEKEY")
                    .arg(QString::fromLatin1(row.LastColumn)));
            query.ParamByName(QStringLiteral("No")).Value = offense.at(0);
            query.Open();
            // Starts at −1 so an offense with no charges fails the comparison.
            int last = -1;
            for (; !query.Eof(); query.Next()) last = query.Fields(0).AsInteger();
            EXPECT_EQ(last, row.LastValue) << row.Desc;
        }
    }
    // Each BATTERY - TWO COUNTS offense has exactly two charges with different DV marks.
    const auto ties = records.Rows(
        TDb::Offense,
        QStringLiteral("SELECT OffenseNo FROM Offense WHERE OffDesc = 'BATTERY - TWO COUNTS'"));
    ASSERT_FALSE(ties.empty());
    QSet<int> lastDv;
    for (const auto& offense : ties) {
        TQmMSQuery query;
        query.SetConnection(&records.Db(TDb::Offense));
        query.SetSQL(
            QStringLiteral("SELECT DV FROM OFF_AFSS WHERE OffenseNo = :No ORDER BY UNIQUEKEY"));
        query.ParamByName(QStringLiteral("No")).Value = offense.at(0);
        query.Open();
        QList<int> marks;
        for (; !query.Eof(); query.Next()) marks << query.Fields(0).AsInteger();
        ASSERT_EQ(marks.size(), 2);
        EXPECT_NE(marks[0], marks[1]);
        lastDv.insert(marks[1]);
    }
    // Across offenses, both marks occur last, so both orders of the tie are generated.
    EXPECT_EQ(lastDv.size(), 2) << "both orders of a DV tie";
}

// Each query must find at least one arrest row. The age checks then count juveniles, adults and
// the 18th-birthday boundary on both sides.
TEST_P(DemoRecords, ArrestsCoverEveryCategoryPaperTypeAndPerson) {
    TDemoRecords& records = Shared();
    std::vector<TCoverageRow> rows;
    // Shared prefix that joins arrest charges to their configured choice; each row appends its own
    // condition.
    const QString charges = QStringLiteral(
        "SELECT COUNT(*) FROM ARR_AFSS A JOIN CFG.CfgUcrNibrsChoices C ON A.UCRType = C.CodeID "
        "WHERE ");
    // Each arrest hierarchy code must be charged at least once, a longer list than the offense
    // one.
    for (int code : {110,  120,  210,  220,  230,  300,  310,  400,  410,  500,  610,  620,
                     630,  640,  650,  660,  670,  680,  690,  700,  800,  900,  1000, 1001,
                     1110, 1120, 1200, 1300, 1410, 1420, 1430, 1440, 1450, 1500, 1600, 1700,
                     1800, 1910, 1920, 2000, 2100, 2200, 2300, 2400, 2500, 2600}) {
        rows.push_back({"arrest category " + std::to_string(code),
                        TDb::Arrest,
                        charges + QStringLiteral("C.Hiearchy = :H"),
                        {code}});
    }
    for (const char* goc : {"A", "L", "M", "Q"})
        rows.push_back({std::string("attempted murder ") + goc,
                        TDb::Arrest,
                        charges + QStringLiteral("C.Hiearchy = 110 AND A.GOC = :G"),
                        {QString::fromLatin1(goc)}});
    rows.push_back(
        {"aggravated stalking statute",
         TDb::Arrest,
         charges + QStringLiteral("C.Hiearchy = 400 AND substr(A.FSN, 1, 7) = '784.048'"),
         {}});
    rows.push_back(
        {"simple stalking statute",
         TDb::Arrest,
         charges + QStringLiteral("C.Hiearchy = 1000 AND substr(A.FSN, 1, 7) = '784.048'"),
         {}});
    // One arrest holding charges of both UCRType 587 and 575.
    rows.push_back({"larceny and robbery",
                    TDb::Arrest,
                    QStringLiteral("SELECT COUNT(*) FROM Arrest R WHERE EXISTS (SELECT 1 FROM "
                                   "ARR_AFSS A WHERE A.ArrestNo = R.ArrestNo AND A.UCRType = 587) "
                                   "AND EXISTS (SELECT 1 FROM ARR_AFSS A WHERE A.ArrestNo = "
                                   "R.ArrestNo AND A.UCRType = 575)"),
                    {}});
    rows.push_back({"no charges",
                    TDb::Arrest,
                    QStringLiteral("SELECT COUNT(*) FROM Arrest R WHERE NOT EXISTS (SELECT 1 FROM "
                                   "ARR_AFSS A WHERE A.ArrestNo = R.ArrestNo)"),
                    {}});
    // A charge with neither UCR type nor statute.
    rows.push_back(
        {"charge without UCR type and statute",
         TDb::Arrest,
         QStringLiteral("SELECT COUNT(*) FROM ARR_AFSS WHERE UCRType IS NULL AND FSN IS NULL"),
         {}});
    rows.push_back({"charge of UCR type 0",
                    TDb::Arrest,
                    QStringLiteral("SELECT COUNT(*) FROM ARR_AFSS WHERE UCRType = 0"),
                    {}});
    rows.push_back(
        {"charge of hierarchy 0", TDb::Arrest, charges + QStringLiteral("C.Hiearchy = 0"), {}});
    // Counts arrests whose configured type has base paper type :B; some rows append a
    // warrant-status condition.
    const QString paper = QStringLiteral(
        "SELECT COUNT(*) FROM Arrest R JOIN CfgArrestType T ON T.ArrestType = R.ArrestType WHERE "
        "T.BasePaperType = :B");
    for (const char* base : {"A", "N", "W", "D", "T", "C"})
        rows.push_back({std::string("base paper type ") + base,
                        TDb::Arrest,
                        paper,
                        {QString::fromLatin1(base)}});
    for (const char* base : {"D", "T", "C"})
        rows.push_back({std::string("base paper type ") + base + " with warrant S or 6",
                        TDb::Arrest,
                        paper + QStringLiteral(" AND R.WarStatus IN ('S', '6')"),
                        {QString::fromLatin1(base)}});
    rows.push_back({"base paper type W served",
                    TDb::Arrest,
                    paper + QStringLiteral(" AND R.WarStatus = 'S'"),
                    {QStringLiteral("W")}});
    rows.push_back({"base paper type A with status A",
                    TDb::Arrest,
                    paper + QStringLiteral(" AND R.WarStatus = 'A'"),
                    {QStringLiteral("A")}});
    // Arrest type Z is not configured, matching its exemption in EveryReferenceNamesARowOfTheSeed.
    rows.push_back({"arrest type not configured",
                    TDb::Arrest,
                    QStringLiteral("SELECT COUNT(*) FROM Arrest WHERE ArrestType = 'Z'"),
                    {}});
    rows.push_back({"arrest type missing",
                    TDb::Arrest,
                    QStringLiteral("SELECT COUNT(*) FROM Arrest WHERE ArrestType IS NULL"),
                    {}});
    for (const char* status : {"S", "6", "A", "N", "R"})
        rows.push_back({std::string("warrant status ") + status,
                        TDb::Arrest,
                        QStringLiteral("SELECT COUNT(*) FROM Arrest WHERE WarStatus = :W"),
                        {QString::fromLatin1(status)}});
    rows.push_back({"no reporting agency",
                    TDb::Arrest,
                    QStringLiteral("SELECT COUNT(*) FROM Arrest WHERE RepOffAgency IS NULL"),
                    {}});
    rows.push_back({"empty reporting agency",
                    TDb::Arrest,
                    QStringLiteral("SELECT COUNT(*) FROM Arrest WHERE RepOffAgency = ''"),
                    {}});
    rows.push_back({"second agency",
                    TDb::Arrest,
                    QStringLiteral("SELECT COUNT(*) FROM Arrest WHERE substr(ArrestNo, 1, 4) = "
                                   "'HCSO' AND RepOffAgency = 'HCSO'"),
                    {}});
    // Special person numbers, including the empty text, must each occur.
    for (const char* person : {"EXPUNGED", "SEALED", ""})
        rows.push_back({std::string("person number '") + person + "'",
                        TDb::Arrest,
                        QStringLiteral("SELECT COUNT(*) FROM Arrest WHERE KVROID = :K"),
                        {QString::fromLatin1(person)}});
    // Empty person numbers are left out of the grouping, so only real people count as arrested
    // twice on one date.
    rows.push_back(
        {"same person twice on a date",
         TDb::Arrest,
         QStringLiteral("SELECT COUNT(*) FROM (SELECT KVROID, Arr_Date FROM Arrest WHERE KVROID <> "
                        "'' GROUP BY KVROID, Arr_Date HAVING COUNT(*) > 1) T"),
         {}});
    rows.push_back({"same person on several dates",
                    TDb::Arrest,
                    QStringLiteral("SELECT COUNT(*) FROM (SELECT KVROID FROM Arrest GROUP BY "
                                   "KVROID HAVING COUNT(DISTINCT Arr_Date) > 1) T"),
                    {}});
    // A booking number shared by more than one arrest.
    rows.push_back(
        {"one booking for two arrests",
         TDb::Arrest,
         QStringLiteral("SELECT COUNT(*) FROM (SELECT JailBookNo FROM Arrest WHERE JailBookNo IS "
                        "NOT NULL GROUP BY JailBookNo HAVING COUNT(*) > 1) T"),
         {}});
    rows.push_back({"arrests without booking",
                    TDb::Arrest,
                    QStringLiteral("SELECT COUNT(*) FROM Arrest WHERE JailBookNo IS NULL"),
                    {}});
    rows.push_back({"missing date of birth",
                    TDb::Arrest,
                    QStringLiteral("SELECT COUNT(*) FROM Arrest WHERE DOB IS NULL"),
                    {}});
    for (const TCoverageRow& row : rows)
        EXPECT_GT(records.Count(row.Db, row.Sql, row.Values), 0) << row.Name;

    // Race, sex and age, compared exactly.
    QSet<QString> races, sexes;
    int juveniles = 0, adults = 0, eighteenToday = 0, eighteenTomorrow = 0;
    // Values are compared exactly, so case differences and empty text count as separate values.
    for (const auto& row :
         records.Rows(TDb::Arrest, QStringLiteral("SELECT Race, SEX, DOB, Arr_Date FROM Arrest"))) {
        races.insert(row.at(0).isNull() ? QStringLiteral("<null>") : row.at(0).toString());
        sexes.insert(row.at(1).isNull() ? QStringLiteral("<null>") : row.at(1).toString());
        // Dates are read from the first ten characters of their text form, in ISO order.
        const QDate dob = QDate::fromString(row.at(2).toString().left(10), Qt::ISODate);
        const QDate arrested = QDate::fromString(row.at(3).toString().left(10), Qt::ISODate);
        // A null or unreadable birth date is skipped and counts as neither age group.
        if (!dob.isValid()) continue;
        // Adult when the 18th birthday falls on or before the arrest date.
        if (dob.addYears(18) <= arrested)
            ++adults;
        else
            ++juveniles;
        // eighteenToday is the first adult day; eighteenTomorrow is the last juvenile day, so both
        // sides of the boundary occur.
        if (dob.addYears(18) == arrested) ++eighteenToday;
        if (dob.addYears(18) == arrested.addDays(1)) ++eighteenTomorrow;
    }
    // The exact values W and lower-case w must both appear, along with empty text and null.
    for (const char* race : {"W", "H", "B", "I", "AA", "O", "A", "w", "U", "", "<null>"})
        EXPECT_TRUE(races.contains(QString::fromLatin1(race))) << "race '" << race << "'";
    for (const char* sex : {"M", "F", "U", "", "<null>", "m"})
        EXPECT_TRUE(sexes.contains(QString::fromLatin1(sex))) << "sex '" << sex << "'";
    // Over 40 juveniles and over 400 adults among the 800 shared arrests.
    EXPECT_GT(juveniles, kArrests / 20);
    EXPECT_GT(adults, kArrests / 2);
    EXPECT_GT(eighteenToday, 0);
    EXPECT_GT(eighteenTomorrow, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, DemoRecords, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

// The configuration seed the records rely on.
class DemoSeed : public ::testing::TestWithParam<TQmBackend> {};

// Checks the configuration seed itself on every back end, installing only CFG and ARREST and
// generating no records.
TEST_P(DemoSeed, ConfigurationKnowsEveryCodeTheRulesUse) {
    TTestDatabase place(GetParam());
    if (GetParam() == TQmBackend::PostgreSQL) {
        TQmSQLDatabase server;
        server.SetConnectString(place.ServerConnectionString());
        QmSchema::CreatePostgreSqlSchemas(server);
    }
    auto cfg = place.Connect(*FindLogicalDatabase(QStringLiteral("CFG")));
    QmSchema::Install(*cfg, *FindLogicalDatabase(QStringLiteral("CFG")), true);
    auto arrest = place.Connect(*FindLogicalDatabase(QStringLiteral("ARREST")));
    QmSchema::Install(*arrest, *FindLogicalDatabase(QStringLiteral("ARREST")), true);
    auto count = [](TQmSQLDatabase& db, const char* sql, const QVariantList& values = {}) {
        return LookupSingleValue(db, QString::fromLatin1(sql), values).toInt();
    };

    // Every hierarchy the offense and arrest rules use has at least one Florida choice, 211
    // included.
    for (int code : {110,  120,  210,  211,  220,  230,  300,  310,  400,  410,  500,  610,
                     620,  630,  640,  650,  660,  670,  680,  690,  700,  800,  900,  1000,
                     1001, 1110, 1120, 1200, 1300, 1410, 1420, 1430, 1440, 1450, 1500, 1600,
                     1700, 1800, 1910, 1920, 2000, 2100, 2200, 2300, 2400, 2500, 2600}) {
        EXPECT_GE(
            count(*cfg,
                  "SELECT COUNT(*) FROM CfgUcrNibrsChoices WHERE State = 'FL' AND Hiearchy = :H",
                  {code}),
            1)
            << "hierarchy " << code;
    }
    // Each crime-against-persons type is seeded exactly once for Florida.
    for (int type : {570, 571, 572, 573, 574, 577, 590, 602})
        EXPECT_EQ(
            count(*cfg,
                  "SELECT COUNT(*) FROM CfgUcrNibrsChoices WHERE State = 'FL' AND CodeID = :T",
                  {type}),
            1)
            << type;
    // Exactly two Florida choices have hierarchy 0 or null, which the bad-data coverage rows need.
    EXPECT_EQ(count(*cfg,
                    "SELECT COUNT(*) FROM CfgUcrNibrsChoices WHERE State = 'FL' AND (Hiearchy = 0 "
                    "OR Hiearchy IS NULL)"),
              2);
    // Choices of other states exist so that the test of charges of other states has rows to avoid.
    EXPECT_GE(count(*cfg, "SELECT COUNT(*) FROM CfgUcrNibrsChoices WHERE State <> 'FL'"), 3);
    // CodeID is unique across the whole table, so joins on it never double a charge.
    EXPECT_EQ(count(*cfg, "SELECT COUNT(*) FROM CfgUcrNibrsChoices"),
              count(*cfg, "SELECT COUNT(DISTINCT CodeID) FROM CfgUcrNibrsChoices"));

    for (int code = 1; code <= 15; ++code) {
        EXPECT_GE(count(*cfg,
                        "SELECT COUNT(*) FROM CfgUCRPropertyType WHERE FK_UCRSystem = "
                        "'2JUhstyRL0GgSu0pb1mXeC' AND ReportingCode = :C",
                        {code}),
                  1)
            << "property line " << code;
    }
    EXPECT_EQ(count(*cfg,
                    "SELECT COUNT(*) FROM CfgUCRPropertyType WHERE UniqueKey = "
                    "'3GyWeOJDv83ADhG8GKJjTd' AND FK_UCRSystem = '2JUhstyRL0GgSu0pb1mXeC'"),
              1);
    EXPECT_EQ(count(*cfg,
                    "SELECT COUNT(*) FROM CfgUCRPropertyType WHERE UniqueKey = "
                    "'11DiwWc6b4FOncejYsZSch' AND FK_UCRSystem = '2JUhstyRL0GgSu0pb1mXeC'"),
              1);
    // Each local type maps once per system; some types have no Florida mapping.
    EXPECT_EQ(
        count(
            *cfg,
            "SELECT COUNT(*) FROM (SELECT FK_PropertyType, FK_UCRSystem FROM CfgUCRPropertyTypeMap "
            "GROUP BY FK_PropertyType, FK_UCRSystem HAVING COUNT(*) > 1) T"),
        0);
    // At least one local type has no mapping in the system, which the unmapped-type coverage rows
    // need.
    EXPECT_GE(count(*cfg,
                    "SELECT COUNT(*) FROM CfgPropertyType T WHERE NOT EXISTS (SELECT 1 FROM "
                    "CfgUCRPropertyTypeMap M WHERE M.FK_PropertyType = T.UniqueKey AND "
                    "M.FK_UCRSystem = '2JUhstyRL0GgSu0pb1mXeC')"),
              1);
    // Every mapping points at a UCR property type of its own system.
    EXPECT_EQ(count(*cfg,
                    "SELECT COUNT(*) FROM CfgUCRPropertyTypeMap M LEFT JOIN CfgUCRPropertyType U "
                    "ON U.UniqueKey = M.FK_UCRPropertyType AND U.FK_UCRSystem = M.FK_UCRSystem "
                    "WHERE U.UniqueKey IS NULL"),
              0);
    // The temporary QByteArray lives until the end of the full expression, so constData stays
    // valid during the call.
    for (const char* flag : {"Vehicle", "Firearm", "Include"})
        EXPECT_GE(count(*cfg, QStringLiteral("SELECT COUNT(*) FROM CfgPropertyType WHERE %1 = 1")
                                  .arg(QString::fromLatin1(flag))
                                  .toLatin1()
                                  .constData()),
                  2)
            << flag;

    // Each base paper type has at least one configured arrest type.
    for (const char* base : {"A", "N", "W", "D", "T", "C"})
        EXPECT_GE(count(*arrest, "SELECT COUNT(*) FROM CfgArrestType WHERE BasePaperType = :B",
                        {QString::fromLatin1(base)}),
                  1)
            << base;
}

INSTANTIATE_TEST_SUITE_P(Backends, DemoSeed, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

// Each row changes one field of valid options: an invalid start date, an end before the start, a
// negative count, no agency, or a five-letter agency. The constructor must reject each one.
TEST(DemoRecordOptions, RejectsOptionsItCannotHonour) {
    struct Row {
        const char* Name;
        TDemoRecordOptions Options;
    };
    std::vector<Row> rows;
    rows.push_back({"no period", Options(1, 1, 1)});
    rows.back().Options.From = QDate();
    rows.push_back({"end before start", Options(1, 1, 1)});
    rows.back().Options.To = kFrom.addDays(-1);
    rows.push_back({"negative count", Options(-1, 1, 1)});
    rows.push_back({"no agency", Options(1, 1, 1)});
    rows.back().Options.AgencyAbbrevs.clear();
    rows.push_back({"agency too long", Options(1, 1, 1)});
    rows.back().Options.AgencyAbbrevs = {QStringLiteral("GREEN")};
    for (const Row& row : rows)
        EXPECT_THROW(TDemoRecordGenerator{row.Options}, EQmError) << row.Name;
    // Zero records of both kinds are accepted.
    EXPECT_NO_THROW(TDemoRecordGenerator{Options(0, 0, 1)});
    // The generator's planned coverage cases must fit in the shared 2000 offenses and 800 arrests,
    // or the coverage tests above could miss a case.
    EXPECT_GE(TDemoRecordGenerator::CoverageOffenses(), 300);
    // The shared records of the tests above hold every coverage case.
    EXPECT_LE(TDemoRecordGenerator::CoverageOffenses(), kSharedOffenses);
    EXPECT_LE(TDemoRecordGenerator::CoverageArrests(), kSharedArrests);
}

}  // namespace
