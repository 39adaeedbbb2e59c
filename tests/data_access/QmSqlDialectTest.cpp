// The dialect unit: its fragments as text for each back end, and each of
// them with statements in the shared SQL run on real SQLite files and a real
// PostgreSQL database.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmSqlDialect.h"
#include "support/TestBackends.h"

namespace {

// Checks TQmSqlDialect two ways: the text of each fragment it builds for SQLite and PostgreSQL,
// including how it translates table definitions, and then those fragments and plain shared SQL run
// on each real back end. The back-end fixture builds CFG and OFFENSE databases with a few rows and
// connects to OFFENSE; its Column helper runs a query there and returns the first column as text.
// Tests cover cross-database joins, case-insensitive comparison and LIKE, local time, declared
// column lengths and the bulk-read pieces. A fragment given as empty text means the back end has
// no such form, and the tests then take a plain path instead.
const TQmBackend kLite = TQmBackend::SQLite;
const TQmBackend kPg = TQmBackend::PostgreSQL;

// Every fragment as text per back end.
TEST(DialectFragments, TextPerBackend) {
    // Built from the back end alone, with no connection, so every fragment here is plain text.
    const TQmSqlDialect lite(kLite), pg(kPg);
    // Each row holds a fragment's name, the text built for each back end and the text expected for
    // each.
    const struct {
        const char* Name;
        QString Lite, Pg, ExpectedLite, ExpectedPg;
    } cases[] = {
        {"LocalNow", lite.LocalNow(), pg.LocalNow(), "datetime('now', 'localtime')",
         "LOCALTIMESTAMP(0)"},
        {"Like", lite.Like("O.No", ":Agency"), pg.Like("O.No", ":Agency"), "O.No LIKE :Agency",
         "O.No COLLATE \"default\" ILIKE :Agency"},
        {"ColumnLength", lite.ColumnLength("USERS", ":Field"), pg.ColumnLength("USERS", ":Field"),
         "(SELECT CAST(substr(type, instr(type, '(') + 1, instr(type, ')') - instr(type, '(') - 1) "
         "AS INTEGER) FROM pragma_table_info('USERS') WHERE name = :Field COLLATE NOCASE)",
         "(SELECT character_maximum_length FROM information_schema.columns WHERE table_schema = "
         "current_schema() AND table_name = lower('USERS') AND column_name = lower(:Field))"},
        {"TextKey", lite.TextKey("T.No"), pg.TextKey("T.No"), "T.No",
         "upper(T.No COLLATE ucs_basic)"},
        {"CreateKeyTable", lite.CreateKeyTable("K", "No", 15, {{"N", "int"}, {"D", "date"}}),
         pg.CreateKeyTable("K", "No", 15, {{"N", "int"}, {"D", "date"}}),
         "CREATE TEMP TABLE K (No varchar(15) COLLATE NOCASE PRIMARY KEY, N, D) WITHOUT ROWID",
         "CREATE TEMP TABLE K (No varchar(15) COLLATE ucs_basic PRIMARY KEY, N int, D date) ON "
         "COMMIT DROP"},
        {"BulkReadSettings", lite.BulkReadSettings().join(u';'), pg.BulkReadSettings().join(u';'),
         "PRAGMA main.cache_size = -65536",
         "SELECT set_config('work_mem', '256MB', true), set_config('jit', 'off', true)"},
        {"DeclareCursor", lite.DeclareCursor("C", "SELECT 1"), pg.DeclareCursor("C", "SELECT 1"),
         "", "DECLARE C NO SCROLL CURSOR FOR SELECT 1"},
        {"FetchCursor", lite.FetchCursor("C", 500), pg.FetchCursor("C", 500), "",
         "FETCH FORWARD 500 FROM C"},
        {"InsertFromArrays", lite.InsertFromArrays("T", {"a", "b"}, {"varchar", "int4"}),
         pg.InsertFromArrays("T", {"a", "b"}, {"varchar", "int4"}), "",
         "INSERT INTO T (a, b) SELECT * FROM unnest(CAST(:a AS _varchar), CAST(:b AS _int4))"},
    };
    // On SQLite ColumnLength cuts the number out of the declared type: for "varchar(15)" instr
    // gives 8 for '(' and 11 for ')', so substr from 9 with length 11 - 8 - 1 = 2 gives "15".
    for (const auto& c : cases) {
        EXPECT_EQ(c.Lite, c.ExpectedLite) << c.Name;
        EXPECT_EQ(c.Pg, c.ExpectedPg) << c.Name;
    }
    // A table name goes into the text: only a plain name is taken.
    EXPECT_THROW(lite.ColumnLength("USERS') --", ":Field"), EQmError);
    // A dot is refused too, so a schema-qualified name cannot be passed.
    EXPECT_THROW(pg.ColumnLength("a.b", ":Field"), EQmError);
    // A parameter value, not statement text.
    EXPECT_EQ(TQmSqlDialect::ArrayLiteral({}), QStringLiteral("{}"));
    // Each element is double-quoted with its quotes and backslashes escaped by a backslash, a null
    // becomes bare NULL, and a number becomes quoted text, as 7 gives "7".
    EXPECT_EQ(TQmSqlDialect::ArrayLiteral({"a\"b", "c\\d", QVariant(), 7}),
              QStringLiteral("{\"a\\\"b\",\"c\\\\d\",NULL,\"7\"}"));
}

// Shared DDL per back end: varchar keys gain a collation (NOCASE on SQLite, public.qm_ci on
// PostgreSQL), date, datetime, money and bit each map to a native type, and the bracketed
// [PRIMARY] becomes a double-quoted name, lower-cased on PostgreSQL.
TEST(DialectDdl, ColumnTypesPerBackend) {
    const QString ddl = QStringLiteral(
        "CREATE TABLE T (UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY, Rep_Date date, Stamp "
        "datetime, "
        "Value money, Flag bit, N int, S smallint, [PRIMARY] bit)");
    EXPECT_EQ(
        TQmSqlDialect(kLite).TranslateDdl(ddl).toStdString(),
        "CREATE TABLE T (UNIQUEKEY VARCHAR(22) COLLATE NOCASE NOT NULL PRIMARY KEY, Rep_Date TEXT, "
        "Stamp TEXT, Value REAL, Flag INTEGER, N INTEGER, S INTEGER, \"PRIMARY\" INTEGER)");
    EXPECT_EQ(TQmSqlDialect(kPg).TranslateDdl(ddl).toStdString(),
              "CREATE TABLE T (UNIQUEKEY VARCHAR(22) COLLATE public.qm_ci NOT NULL PRIMARY KEY, "
              "Rep_Date DATE, Stamp TIMESTAMP, Value NUMERIC(12,2), Flag SMALLINT, N INTEGER, "
              "S SMALLINT, \"primary\" SMALLINT)");
}

// Statements in the shared SQL and the fragments on a real back end: two
// databases of the suite, a statement across them, comparisons without
// regard to case.
class DialectOnBackend : public ::testing::TestWithParam<TQmBackend> {
protected:
    // A fresh database per test: CFG holds two choices with CodeID 10 and 20; OFFENSE holds three
    // rows, two of whose counties differ only in case, and a third whose UCRType 99 matches no
    // choice.
    void SetUp() override {
        FPlace = std::make_unique<TTestDatabase>(GetParam());
        FPlace->CreateSchemas({QStringLiteral("cfg"), QStringLiteral("offense")});
        const TQmLogicalDatabase& cfgDb = *FindLogicalDatabase(QStringLiteral("CFG"));
        const TQmLogicalDatabase& offDb = *FindLogicalDatabase(QStringLiteral("OFFENSE"));
        auto cfg = FPlace->Connect(cfgDb);
        cfg->ExecSQL(cfg->Dialect().TranslateDdl(QStringLiteral(
            "CREATE TABLE CfgUcrNibrsChoices (UniqueKey varchar(22) NOT NULL PRIMARY KEY, "
            "CodeID int, Code varchar(4), Description varchar(60), Hiearchy int, State "
            "varchar(2))")));
        cfg->ExecSQL(QStringLiteral(
            "INSERT INTO CfgUcrNibrsChoices (UniqueKey, CodeID, Code, Description, Hiearchy, "
            "State) "
            "VALUES ('k1', 10, '09A', 'Murder', 1, 'FL'), ('k2', 20, '120', 'Robbery', 3, 'FL')"));
        // Offense is created after CFG so that its connection attaches CFG.
        FOffense = FPlace->Connect(offDb);
        FOffense->ExecSQL(FOffense->Dialect().TranslateDdl(QStringLiteral(
            "CREATE TABLE OFF_AFSS (UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY, OffenseNo "
            "varchar(15), "
            "UCRType int, OC_County varchar(50), LNAME varchar(30), FNAME varchar(30))")));
        FOffense->ExecSQL(QStringLiteral(
            "INSERT INTO OFF_AFSS (UNIQUEKEY, OffenseNo, UCRType, OC_County, LNAME, FNAME) VALUES "
            "('a1', 'AB2025000001', 10, 'Leon', 'Smith   ', 'Ann'), "
            "('a2', 'AB2025000002', 20, 'WAKULLA', 'Jones', 'Bo'), "
            "('a3', 'CD2025000003', 99, 'leon', 'Brown', 'Cy')"));
    }

    // Runs Sql on the OFFENSE connection with the named parameters bound and returns the first
    // column of every row as text, in row order.
    QStringList Column(const QString& sql, const QVariantMap& params = {}) {
        TQmMSQuery query;
        query.SetConnection(FOffense.get());
        query.SetSQL(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            query.ParamByName(it.key()).Value = it.value();
        query.Open();
        QStringList values;
        for (; !query.Eof(); query.Next()) values << query.Fields(0).AsString();
        return values;
    }

    std::unique_ptr<TTestDatabase> FPlace;
    std::unique_ptr<TQmSQLDatabase> FOffense;
};

// The left join keeps a3 with a NULL choice, so the IS NOT NULL filter is what drops it; the
// second query writes the database name as Cfg and must still find it.
TEST_P(DialectOnBackend, StatementAcrossDatabases) {
    EXPECT_EQ(
        Column(QStringLiteral(
            "SELECT Ch.Description FROM OFF_AFSS LEFT JOIN CFG.CfgUcrNibrsChoices AS Ch "
            "ON OFF_AFSS.UCRType = Ch.CodeID WHERE Ch.CodeID IS NOT NULL ORDER BY OffenseNo")),
        (QStringList{QStringLiteral("Murder"), QStringLiteral("Robbery")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Cfg.CfgUcrNibrsChoices")),
              QStringList{QStringLiteral("2")});
}

// 'LEON' must equal both 'Leon' and 'leon', and 'wakulla' must find 'WAKULLA' in an IN list.
TEST_P(DialectOnBackend, TextComparisonsIgnoreCase) {
    EXPECT_EQ(
        Column(QStringLiteral(
                   "SELECT OffenseNo FROM OFF_AFSS WHERE OC_County = :County ORDER BY OffenseNo"),
               {{QStringLiteral("County"), QStringLiteral("LEON")}}),
        (QStringList{QStringLiteral("AB2025000001"), QStringLiteral("CD2025000003")}));
    EXPECT_EQ(
        Column(QStringLiteral("SELECT OC_County FROM OFF_AFSS WHERE OC_County IN ('wakulla')")),
        QStringList{QStringLiteral("WAKULLA")});
}

// Each pattern is bound as :Agency; '_' stands for one character, so cd2025_00003 matches
// CD2025000003, and x% matches no row.
TEST_P(DialectOnBackend, LikeIgnoresCase) {
    const TQmSqlDialect& d = FOffense->Dialect();
    const struct {
        const char* Pattern;
        QStringList Expected;
    } cases[] = {
        {"ab%", {QStringLiteral("AB2025000001"), QStringLiteral("AB2025000002")}},
        {"AB%", {QStringLiteral("AB2025000001"), QStringLiteral("AB2025000002")}},
        {"%3", {QStringLiteral("CD2025000003")}},
        {"cd2025_00003", {QStringLiteral("CD2025000003")}},
        {"x%", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Column(QStringLiteral("SELECT OffenseNo FROM OFF_AFSS WHERE ") +
                             d.Like(QStringLiteral("OffenseNo"), QStringLiteral(":Agency")) +
                             QStringLiteral(" ORDER BY OffenseNo"),
                         {{QStringLiteral("Agency"), QString::fromLatin1(c.Pattern)}}),
                  c.Expected)
            << c.Pattern;
    }
}

// LIMIT, || concatenation, COALESCE, rtrim and arithmetic are written once and must give the same
// result on both back ends; rtrim drops the trailing blanks stored in 'Smith   '.
TEST_P(DialectOnBackend, SharedSqlRunsAsWritten) {
    EXPECT_EQ(
        Column(QStringLiteral("SELECT OffenseNo FROM OFF_AFSS ORDER BY OffenseNo DESC LIMIT 1")),
        QStringList{QStringLiteral("CD2025000003")});
    EXPECT_EQ(
        Column(QStringLiteral(
            "SELECT rtrim(LNAME) || ', ' || rtrim(FNAME) FROM OFF_AFSS WHERE UNIQUEKEY = 'a1'")),
        QStringList{QStringLiteral("Smith, Ann")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COALESCE(NULL, 'x') || 'y'")),
              QStringList{QStringLiteral("xy")});
    EXPECT_EQ(Column(QStringLiteral("SELECT UCRType + 1 FROM OFF_AFSS WHERE UNIQUEKEY = 'a2'")),
              QStringList{QStringLiteral("21")});
}

// The local time of the database: the process's on SQLite, the session's
// time zone on PostgreSQL (as the on-site server's own clock).
TEST_P(DialectOnBackend, LocalNowIsTheLocalTimeToTheSecond) {
    // On PostgreSQL the zone is read from the session's TimeZone setting; on SQLite it is the
    // process's system zone.
    const QTimeZone zone =
        GetParam() == kPg
            ? QTimeZone(
                  Column(QStringLiteral("SELECT current_setting('TimeZone')")).value(0).toLatin1())
            : QTimeZone::systemTimeZone();
    ASSERT_TRUE(zone.isValid());
    const auto localNow = [&] {
        // Converted to the zone, then rebuilt from date and time alone so it compares with the
        // zone-less value parsed from the database.
        const QDateTime t = QDateTime::currentDateTime().toTimeZone(zone);
        return QDateTime(t.date(), t.time());
    };
    // The reading is taken between before and after, each widened by a second because the fragment
    // gives whole seconds.
    const QDateTime before = localNow().addSecs(-1);
    const QStringList now = Column(QStringLiteral("SELECT ") + FOffense->Dialect().LocalNow());
    const QDateTime after = localNow().addSecs(1);
    ASSERT_EQ(now.size(), 1);
    // A 'T' between date and time is replaced so either separator parses with the one format.
    const QDateTime read = QDateTime::fromString(QString(now.first()).replace(u'T', u' '),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(read.isValid()) << now.first().toStdString();
    EXPECT_GE(read, before) << now.first().toStdString();
    EXPECT_LE(read, after) << now.first().toStdString();
}

// The field is bound as :Field; names match in any case, and a missing column yields one row that
// reads as empty text.
TEST_P(DialectOnBackend, ColumnLengthGivesDeclaredLength) {
    const QString sql =
        QStringLiteral("SELECT ") +
        FOffense->Dialect().ColumnLength(QStringLiteral("OFF_AFSS"), QStringLiteral(":Field"));
    const struct {
        const char* Column;
        const char* Expected;
    } cases[] = {{"OFFENSENO", "15"}, {"offenseno", "15"}, {"LNAME", "30"}, {"NoSuchColumn", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(Column(sql, {{QStringLiteral("Field"), QString::fromLatin1(c.Column)}}),
                  QStringList{QString::fromLatin1(c.Expected)})
            << c.Column;
    }
}

// Keys of a temporary key table match their text without regard to case,
// join in one order on both back ends, and the rows of an insert from
// arrays arrive whole (quotes, backslashes, NULL, non-ASCII text).
TEST_P(DialectOnBackend, BulkReadFragments) {
    const TQmSqlDialect& d = FOffense->Dialect();
    {
        // One transaction for the block: set_config with true lasts only until it ends, the
        // PostgreSQL key table is dropped on commit, and a cursor declared without WITH HOLD lives
        // only inside it.
        TQmTransaction read(*FOffense);
        for (const QString& setting : d.BulkReadSettings()) FOffense->ExecSQL(setting);
        // Reads the settings back to show they took effect inside the transaction.
        EXPECT_EQ(
            Column(
                GetParam() == TQmBackend::SQLite
                    ? QStringLiteral("PRAGMA main.cache_size")
                    : QStringLiteral(
                          "SELECT current_setting('work_mem') || ' ' || current_setting('jit')")),
            QStringList{GetParam() == TQmBackend::SQLite ? QStringLiteral("-65536")
                                                         : QStringLiteral("256MB off")});
        // A key table with a 15-character key K and an int column N.
        FOffense->ExecSQL(d.CreateKeyTable(QStringLiteral("Picked"), QStringLiteral("K"), 15,
                                           {{QStringLiteral("N"), QStringLiteral("int")}}));
        // TextKey folds OffenseNo on the way in; 'Leon' and 'leon' both equal 'leon', so rows a1
        // and a3 are inserted and ExecSQL returns 2.
        EXPECT_EQ(
            FOffense->ExecSQL(QStringLiteral("INSERT INTO Picked (K, N) SELECT ") +
                              d.TextKey(QStringLiteral("OffenseNo")) +
                              QStringLiteral(", UCRType FROM OFF_AFSS WHERE OC_County = 'leon'")),
            2);
        // Joins back through TextKey on the table side so each stored key finds its row; ordered
        // by key, the AB row (Ann) comes before the CD row (Cy).
        const QString joined =
            QStringLiteral("SELECT A.FNAME FROM Picked AS P JOIN OFF_AFSS AS A ON P.K = ") +
            d.TextKey(QStringLiteral("A.OffenseNo")) + QStringLiteral(" ORDER BY P.K");
        const QString declare = d.DeclareCursor(QStringLiteral("Walk"), joined);
        // SQLite gives no cursor text, so the query runs whole; on PostgreSQL each FETCH of 1
        // returns one row, then an empty result once the cursor is exhausted.
        if (declare.isEmpty()) {
            EXPECT_EQ(Column(joined), (QStringList{QStringLiteral("Ann"), QStringLiteral("Cy")}));
        } else {
            FOffense->ExecSQL(declare);
            const QString fetch = d.FetchCursor(QStringLiteral("Walk"), 1);
            EXPECT_EQ(Column(fetch), QStringList{QStringLiteral("Ann")});
            EXPECT_EQ(Column(fetch), QStringList{QStringLiteral("Cy")});
            EXPECT_EQ(Column(fetch), QStringList());
        }
        // Only ASCII letters are folded, on both back ends alike.
        FOffense->ExecSQL(QStringLiteral("INSERT INTO Picked (K, N) VALUES (") +
                          d.TextKey(QStringLiteral("'\u00c9a1'")) + QStringLiteral(", 0)"));
        // 'Éa1' was stored through TextKey; 'ÉA1' finds it because only its ASCII a differs.
        EXPECT_EQ(Column(QStringLiteral("SELECT N FROM Picked WHERE K = ") +
                         d.TextKey(QStringLiteral("'\u00c9A1'"))),
                  QStringList{QStringLiteral("0")});
        // 'éa1' differs in its first letter, which is not ASCII and so is not folded; no row.
        EXPECT_EQ(Column(QStringLiteral("SELECT N FROM Picked WHERE K = ") +
                         d.TextKey(QStringLiteral("'\u00e9a1'"))),
                  QStringList());
        // 'ab2025000001' folds to the key already inserted from AB2025000001, so the primary key
        // rejects it.
        EXPECT_THROW(
            FOffense->ExecSQL(QStringLiteral("INSERT INTO Picked (K, N) VALUES (") +
                              d.TextKey(QStringLiteral("'ab2025000001'")) + QStringLiteral(", 0)")),
            EQmDatabaseError);
    }

    // The texts carry quotes, braces, a backslash, a NULL and non-ASCII characters, the numbers
    // the 32-bit limits, zero and a NULL.
    const QVariantList texts{QStringLiteral("plain"), QStringLiteral("say \"hi\", {x}"),
                             QStringLiteral("back\\slash"), QVariant(),
                             QStringLiteral("Caf\u00e9 \u00d1")};
    // -2147483647 - 1 writes the int minimum, since 2147483648 on its own is not an int literal.
    const QVariantList numbers{1, -2147483647 - 1, 2147483647, 0, QVariant()};
    const QString insert = d.InsertFromArrays(
        QStringLiteral("OFF_AFSS"),
        {QStringLiteral("UNIQUEKEY"), QStringLiteral("LNAME"), QStringLiteral("UCRType")},
        {QStringLiteral("varchar"), QStringLiteral("varchar"), QStringLiteral("int4")});
    QVariantList keys;
    // Keys z0 to z4, one per row, so each row can be read back alone.
    for (int i = 0; i < texts.size(); ++i) keys << QStringLiteral("z%1").arg(i);
    TQmMSQuery query;
    query.SetConnection(FOffense.get());
    // SQLite has no array insert, so it binds a list per parameter and runs the statement once per
    // row with ExecBatch; PostgreSQL binds one array literal per column and inserts all rows in
    // one statement.
    if (insert.isEmpty()) {
        query.SetSQL(
            QStringLiteral("INSERT INTO OFF_AFSS (UNIQUEKEY, LNAME, UCRType) VALUES (:UNIQUEKEY, "
                           ":LNAME, :UCRType)"));
        query.ParamByName(QStringLiteral("UNIQUEKEY")).Value = keys;
        query.ParamByName(QStringLiteral("LNAME")).Value = texts;
        query.ParamByName(QStringLiteral("UCRType")).Value = numbers;
        query.ExecBatch(static_cast<int>(keys.size()));
    } else {
        query.SetSQL(insert);
        query.ParamByName(QStringLiteral("UNIQUEKEY")).Value = TQmSqlDialect::ArrayLiteral(keys);
        query.ParamByName(QStringLiteral("LNAME")).Value = TQmSqlDialect::ArrayLiteral(texts);
        query.ParamByName(QStringLiteral("UCRType")).Value = TQmSqlDialect::ArrayLiteral(numbers);
        query.ExecSQL();
    }
    for (int i = 0; i < texts.size(); ++i) {
        const QVariantMap key{{QStringLiteral("K"), keys[i]}};
        // The CASE turns NULL into a marker so a NULL is told apart from empty text.
        EXPECT_EQ(
            Column(QStringLiteral(
                       "SELECT CASE WHEN LNAME IS NULL THEN '<null>' ELSE LNAME END FROM OFF_AFSS "
                       "WHERE UNIQUEKEY = :K"),
                   key),
            QStringList{texts[i].isNull() ? QStringLiteral("<null>") : texts[i].toString()})
            << i;
        // '' || UCRType turns the number into text on both back ends, so -2147483648 reads back as
        // its digits.
        EXPECT_EQ(Column(QStringLiteral(
                             "SELECT CASE WHEN UCRType IS NULL THEN 'null' ELSE '' || UCRType END "
                             "FROM OFF_AFSS WHERE UNIQUEKEY = :K"),
                         key),
                  QStringList{numbers[i].isNull() ? QStringLiteral("null") : numbers[i].toString()})
            << i;
    }
}

// Runs each back-end test once for every back end TestBackends returns, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, DialectOnBackend, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
