// The dialect unit: on-site statements as text for each back end, and the
// same statements run on real SQLite files and a real PostgreSQL database.
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmSqlDialect.h"
#include "support/TestBackends.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* Name;
    TQmBackend Backend;
    const char* Own;
    const char* OnSite;
    const char* Expected;
};

const TQmBackend kLite = TQmBackend::SQLite;
const TQmBackend kPg = TQmBackend::PostgreSQL;

const TextCase kTextCases[] = {
    {"top_sqlite", kLite, "EMPMAST", "SELECT TOP 1 PerNo FROM dbo.Users WHERE UserName = :UserName",
     "SELECT PerNo FROM Users WHERE UserName = :UserName LIMIT 1"},
    {"top_with_order_and_semicolon", kPg, "", "SELECT TOP 5 a FROM t ORDER BY a;",
     "SELECT a FROM t ORDER BY a LIMIT 5;"},
    {"top_in_subquery", kLite, "", "SELECT x FROM t WHERE k = (SELECT TOP 1 k FROM u ORDER BY k)",
     "SELECT x FROM t WHERE k = (SELECT k FROM u ORDER BY k LIMIT 1)"},
    {"brackets_sqlite", kLite, "", "SELECT TOP 1 [Level] FROM AccessV4 WHERE [PRIMARY] = 1",
     "SELECT \"Level\" FROM AccessV4 WHERE \"PRIMARY\" = 1 LIMIT 1"},
    {"brackets_pg_lower", kPg, "", "SELECT [Name] FROM CfgAgncy WHERE \"PRIMARY\" = 1",
     "SELECT \"name\" FROM CfgAgncy WHERE \"primary\" = 1"},
    {"dotdot_attached", kLite, "OFFENSE", "SELECT * FROM Cfg..CfgPropertyType Cpt",
     "SELECT * FROM Cfg.CfgPropertyType Cpt"},
    {"dotdbo_own_db_is_main", kLite, "CFG", "SELECT * FROM CFG.dbo.CfgUcrNibrsChoices CFG",
     "SELECT * FROM main.CfgUcrNibrsChoices CFG"},
    {"dotdbo_pg_schema", kPg, "OFFENSE", "SELECT * FROM EMPMAST.DBO.EMPMAST e",
     "SELECT * FROM empmast.EMPMAST e"},
    {"alias_named_like_database_kept", kLite, "OFFENSE",
     "SELECT CFG.Code FROM OFF_AFSS LEFT JOIN CFG.dbo.CfgUcrNibrsChoices CFG ON OFF_AFSS.UCRType = CFG.CodeID",
     "SELECT CFG.Code FROM OFF_AFSS LEFT JOIN CFG.CfgUcrNibrsChoices CFG ON OFF_AFSS.UCRType = CFG.CodeID"},
    {"readuncommitted_removed", kLite, "", "SELECT ProgramID FROM ConnectLib (readuncommitted) ORDER BY ProgramID",
     "SELECT ProgramID FROM ConnectLib  ORDER BY ProgramID"},
    {"nolock_removed", kPg, "", "SELECT TOP 1 [Name] FROM EmpMast WITH (NOLOCK) WHERE PerNo = :PerNo",
     "SELECT \"name\" FROM EmpMast  WHERE PerNo = :PerNo LIMIT 1"},
    {"concat_rtrim", kLite, "",
     "select rtrim(lname) + ', ' + rtrim(fname) + ' ' + rtrim(mname) AS FullName from arr_per",
     "select rtrim(lname) || ', ' || rtrim(fname) || ' ' || rtrim(mname) AS FullName from arr_per"},
    {"numeric_plus_kept", kPg, "", "SELECT Juvenile_Male + Juvenile_Female FROM UCRArr",
     "SELECT Juvenile_Male + Juvenile_Female FROM UCRArr"},
    {"strings_and_comments_untouched", kLite, "",
     "/* TOP 3 [x] */ SELECT 'a..b [c] (nolock)' + :p -- dbo.x\nFROM t",
     "/* TOP 3 [x] */ SELECT 'a..b [c] (nolock)' || :p -- dbo.x\nFROM t"},
    {"like_pg", kPg, "", "SELECT * FROM Offense WHERE OffenseNo LIKE :Agency AND x NOT LIKE 'A%'",
     "SELECT * FROM Offense WHERE OffenseNo COLLATE \"default\" ILIKE :Agency AND x COLLATE \"default\" NOT ILIKE 'A%'"},
    {"like_sqlite_unchanged", kLite, "", "SELECT * FROM Offense WHERE OffenseNo LIKE :Agency",
     "SELECT * FROM Offense WHERE OffenseNo LIKE :Agency"},
    {"getdate_sqlite", kLite, "", "UPDATE Users SET PwdLastChanged = GETDATE()",
     "UPDATE Users SET PwdLastChanged = datetime('now', 'localtime')"},
    {"getdate_isnull_pg", kPg, "", "SELECT ISNULL(a, 0), GETDATE() FROM t",
     "SELECT COALESCE(a, 0), LOCALTIMESTAMP(0) FROM t"},
};

class DialectText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DialectText, Translates) {
    const TextCase& c = GetParam();
    const TQmSqlDialect dialect(c.Backend, QString::fromLatin1(c.Own));
    EXPECT_EQ(dialect.Translate(QString::fromLatin1(c.OnSite)).toStdString(), c.Expected)
        << "on-site: " << c.OnSite;
}

INSTANTIATE_TEST_SUITE_P(Cases, DialectText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The fragments of bulk reads, as text per back end.
TEST(DialectFragments, TextPerBackend) {
    const TQmSqlDialect lite(kLite), pg(kPg);
    const struct {
        const char* Name;
        QString Lite, Pg, ExpectedLite, ExpectedPg;
    } cases[] = {
        {"TextKey", lite.TextKey("T.No"), pg.TextKey("T.No"), "T.No", "upper(T.No COLLATE ucs_basic)"},
        {"CreateKeyTable", lite.CreateKeyTable("K", "No", 15, {{"N", "int"}, {"D", "date"}}),
         pg.CreateKeyTable("K", "No", 15, {{"N", "int"}, {"D", "date"}}),
         "CREATE TEMP TABLE K (No varchar(15) COLLATE NOCASE PRIMARY KEY, N, D) WITHOUT ROWID",
         "CREATE TEMP TABLE K (No varchar(15) COLLATE ucs_basic PRIMARY KEY, N int, D date) ON COMMIT DROP"},
        {"BulkReadSettings", lite.BulkReadSettings().join(u';'), pg.BulkReadSettings().join(u';'),
         "PRAGMA main.cache_size = -65536", "SELECT set_config('work_mem', '256MB', true), set_config('jit', 'off', true)"},
        {"DeclareCursor", lite.DeclareCursor("C", "SELECT 1"), pg.DeclareCursor("C", "SELECT 1"), "",
         "DECLARE C NO SCROLL CURSOR FOR SELECT 1"},
        {"FetchCursor", lite.FetchCursor("C", 500), pg.FetchCursor("C", 500), "", "FETCH FORWARD 500 FROM C"},
        {"InsertFromArrays", lite.InsertFromArrays("T", {"a", "b"}, {"varchar", "int4"}),
         pg.InsertFromArrays("T", {"a", "b"}, {"varchar", "int4"}), "",
         "INSERT INTO T (a, b) SELECT * FROM unnest(CAST(:a AS _varchar), CAST(:b AS _int4))"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Lite, c.ExpectedLite) << c.Name;
        EXPECT_EQ(c.Pg, c.ExpectedPg) << c.Name;
        // Translate leaves the fragments as they are.
        EXPECT_EQ(lite.Translate(c.Lite), c.Lite) << c.Name;
        EXPECT_EQ(pg.Translate(c.Pg), c.Pg) << c.Name;
    }
    // A parameter value, not statement text.
    EXPECT_EQ(TQmSqlDialect::ArrayLiteral({}), QStringLiteral("{}"));
    EXPECT_EQ(TQmSqlDialect::ArrayLiteral({"a\"b", "c\\d", QVariant(), 7}),
              QStringLiteral("{\"a\\\"b\",\"c\\\\d\",NULL,\"7\"}"));
}

TEST(DialectDdl, ColumnTypesPerBackend) {
    const QString ddl = QStringLiteral(
        "CREATE TABLE T (UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY, Rep_Date date, Stamp datetime, "
        "Value money, Flag bit, N int, S smallint, [PRIMARY] bit)");
    EXPECT_EQ(TQmSqlDialect(kLite).TranslateDdl(ddl).toStdString(),
              "CREATE TABLE T (UNIQUEKEY VARCHAR(22) COLLATE NOCASE NOT NULL PRIMARY KEY, Rep_Date TEXT, "
              "Stamp TEXT, Value REAL, Flag INTEGER, N INTEGER, S INTEGER, \"PRIMARY\" INTEGER)");
    EXPECT_EQ(TQmSqlDialect(kPg).TranslateDdl(ddl).toStdString(),
              "CREATE TABLE T (UNIQUEKEY VARCHAR(22) COLLATE public.qm_ci NOT NULL PRIMARY KEY, "
              "Rep_Date DATE, Stamp TIMESTAMP, Value NUMERIC(12,2), Flag SMALLINT, N INTEGER, "
              "S SMALLINT, \"primary\" SMALLINT)");
}

// The same on-site statements on a real back end: two databases of the
// suite, a statement across them, comparisons without regard to case.
class DialectOnBackend : public ::testing::TestWithParam<TQmBackend> {
protected:
    void SetUp() override {
        FPlace = std::make_unique<TTestDatabase>(GetParam());
        if (GetParam() == kPg) {
            auto server = std::make_unique<TQmSQLDatabase>();
            server->SetConnectString(FPlace->ServerConnectionString());
            server->Connect();
            for (const QString& s : TQmSqlDialect::PostgreSqlPrelude()) server->ExecSQL(s);
            server->ExecSQL(QStringLiteral("CREATE SCHEMA cfg"));
            server->ExecSQL(QStringLiteral("CREATE SCHEMA offense"));
        }
        const TQmLogicalDatabase& cfgDb = *FindLogicalDatabase(QStringLiteral("CFG"));
        const TQmLogicalDatabase& offDb = *FindLogicalDatabase(QStringLiteral("OFFENSE"));
        auto cfg = FPlace->Connect(cfgDb);
        cfg->ExecSQL(cfg->Dialect().TranslateDdl(QStringLiteral(
            "CREATE TABLE CfgUcrNibrsChoices (UniqueKey varchar(22) NOT NULL PRIMARY KEY, "
            "CodeID int, Code varchar(4), Description varchar(60), Hiearchy int, State varchar(2))")));
        cfg->ExecSQL(QStringLiteral(
            "INSERT INTO CfgUcrNibrsChoices (UniqueKey, CodeID, Code, Description, Hiearchy, State) "
            "VALUES ('k1', 10, '09A', 'Murder', 1, 'FL'), ('k2', 20, '120', 'Robbery', 3, 'FL')"));
        // Offense is created after CFG so that its connection attaches CFG.
        FOffense = FPlace->Connect(offDb);
        FOffense->ExecSQL(FOffense->Dialect().TranslateDdl(QStringLiteral(
            "CREATE TABLE OFF_AFSS (UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY, OffenseNo varchar(15), "
            "UCRType int, OC_County varchar(50), LNAME varchar(30), FNAME varchar(30))")));
        FOffense->ExecSQL(QStringLiteral(
            "INSERT INTO OFF_AFSS (UNIQUEKEY, OffenseNo, UCRType, OC_County, LNAME, FNAME) VALUES "
            "('a1', 'AB2025000001', 10, 'Leon', 'Smith   ', 'Ann'), "
            "('a2', 'AB2025000002', 20, 'WAKULLA', 'Jones', 'Bo'), "
            "('a3', 'CD2025000003', 99, 'leon', 'Brown', 'Cy')"));
    }

    QStringList Column(const QString& sql, const QVariantMap& params = {}) {
        TQmMSQuery query;
        query.SetConnection(FOffense.get());
        query.SetSQL(sql);
        for (auto it = params.begin(); it != params.end(); ++it) query.ParamByName(it.key()).Value = it.value();
        query.Open();
        QStringList values;
        for (; !query.Eof(); query.Next()) values << query.Fields(0).AsString();
        return values;
    }

    std::unique_ptr<TTestDatabase> FPlace;
    std::unique_ptr<TQmSQLDatabase> FOffense;
};

TEST_P(DialectOnBackend, StatementAcrossDatabases) {
    EXPECT_EQ(Column(QStringLiteral(
                  "SELECT CFG.Description FROM OFF_AFSS LEFT JOIN CFG.dbo.CfgUcrNibrsChoices CFG "
                  "(readuncommitted) ON OFF_AFSS.UCRType = CFG.CodeID WHERE CFG.CodeID IS NOT NULL "
                  "ORDER BY OffenseNo")),
              (QStringList{QStringLiteral("Murder"), QStringLiteral("Robbery")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Cfg..CfgUcrNibrsChoices")),
              QStringList{QStringLiteral("2")});
}

TEST_P(DialectOnBackend, TextComparisonsIgnoreCase) {
    EXPECT_EQ(Column(QStringLiteral("SELECT OffenseNo FROM OFF_AFSS WHERE OC_County = :County ORDER BY OffenseNo"),
                     {{QStringLiteral("County"), QStringLiteral("LEON")}}),
              (QStringList{QStringLiteral("AB2025000001"), QStringLiteral("CD2025000003")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT OffenseNo FROM OFF_AFSS WHERE OffenseNo LIKE :Agency ORDER BY OffenseNo"),
                     {{QStringLiteral("Agency"), QStringLiteral("ab%")}}),
              (QStringList{QStringLiteral("AB2025000001"), QStringLiteral("AB2025000002")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT OC_County FROM OFF_AFSS WHERE OC_County IN ('wakulla')")),
              QStringList{QStringLiteral("WAKULLA")});
}

TEST_P(DialectOnBackend, TopConcatenationAndFunctions) {
    EXPECT_EQ(Column(QStringLiteral("SELECT TOP 1 OffenseNo FROM dbo.OFF_AFSS ORDER BY OffenseNo DESC")),
              QStringList{QStringLiteral("CD2025000003")});
    EXPECT_EQ(Column(QStringLiteral("SELECT rtrim(LNAME) + ', ' + rtrim(FNAME) FROM OFF_AFSS WHERE UNIQUEKEY = 'a1'")),
              QStringList{QStringLiteral("Smith, Ann")});
    EXPECT_EQ(Column(QStringLiteral("SELECT ISNULL(NULL, 'x') + 'y'")), QStringList{QStringLiteral("xy")});
    EXPECT_FALSE(Column(QStringLiteral("SELECT GETDATE()")).first().isEmpty());
}

TEST_P(DialectOnBackend, ColumnPropertyGivesDeclaredLength) {
    EXPECT_EQ(Column(QStringLiteral("SELECT COLUMNPROPERTY(OBJECT_ID('OFF_AFSS'), :Field, 'PRECISION') AS LENGTH"),
                     {{QStringLiteral("Field"), QStringLiteral("OFFENSENO")}}),
              QStringList{QStringLiteral("15")});
}

// Keys of a temporary key table match their text without regard to case,
// join in one order on both back ends, and the rows of an insert from
// arrays arrive whole (quotes, backslashes, NULL, non-ASCII text).
TEST_P(DialectOnBackend, BulkReadFragments) {
    const TQmSqlDialect& d = FOffense->Dialect();
    {
        TQmTransaction read(*FOffense);
        for (const QString& setting : d.BulkReadSettings()) FOffense->ExecSQL(setting);
        EXPECT_EQ(Column(GetParam() == TQmBackend::SQLite
                             ? QStringLiteral("PRAGMA main.cache_size")
                             : QStringLiteral("SELECT current_setting('work_mem') || ' ' || current_setting('jit')")),
                  QStringList{GetParam() == TQmBackend::SQLite ? QStringLiteral("-65536")
                                                               : QStringLiteral("256MB off")});
        FOffense->ExecSQL(d.CreateKeyTable(QStringLiteral("Picked"), QStringLiteral("K"), 15, {{QStringLiteral("N"), QStringLiteral("int")}}));
        EXPECT_EQ(FOffense->ExecSQL(QStringLiteral("INSERT INTO Picked (K, N) SELECT ") +
                                    d.TextKey(QStringLiteral("OffenseNo")) +
                                    QStringLiteral(", UCRType FROM OFF_AFSS WHERE OC_County = 'leon'")),
                  2);
        const QString joined = QStringLiteral("SELECT A.FNAME FROM Picked AS P JOIN OFF_AFSS AS A ON P.K = ") +
                               d.TextKey(QStringLiteral("A.OffenseNo")) + QStringLiteral(" ORDER BY P.K");
        const QString declare = d.DeclareCursor(QStringLiteral("Walk"), joined);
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
        EXPECT_EQ(Column(QStringLiteral("SELECT N FROM Picked WHERE K = ") + d.TextKey(QStringLiteral("'\u00c9A1'"))),
                  QStringList{QStringLiteral("0")});
        EXPECT_EQ(Column(QStringLiteral("SELECT N FROM Picked WHERE K = ") + d.TextKey(QStringLiteral("'\u00e9a1'"))),
                  QStringList());
        EXPECT_THROW(FOffense->ExecSQL(QStringLiteral("INSERT INTO Picked (K, N) VALUES (") +
                                       d.TextKey(QStringLiteral("'ab2025000001'")) + QStringLiteral(", 0)")),
                     EQmDatabaseError);
    }

    const QVariantList texts{QStringLiteral("plain"), QStringLiteral("say \"hi\", {x}"),
                             QStringLiteral("back\\slash"), QVariant(), QStringLiteral("Caf\u00e9 \u00d1")};
    const QVariantList numbers{1, -2147483647 - 1, 2147483647, 0, QVariant()};
    const QString insert = d.InsertFromArrays(QStringLiteral("OFF_AFSS"),
                                              {QStringLiteral("UNIQUEKEY"), QStringLiteral("LNAME"),
                                               QStringLiteral("UCRType")},
                                              {QStringLiteral("varchar"), QStringLiteral("varchar"),
                                               QStringLiteral("int4")});
    QVariantList keys;
    for (int i = 0; i < texts.size(); ++i) keys << QStringLiteral("z%1").arg(i);
    TQmMSQuery query;
    query.SetConnection(FOffense.get());
    if (insert.isEmpty()) {
        query.SetSQL(QStringLiteral("INSERT INTO OFF_AFSS (UNIQUEKEY, LNAME, UCRType) VALUES (:UNIQUEKEY, :LNAME, :UCRType)"));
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
        EXPECT_EQ(Column(QStringLiteral("SELECT CASE WHEN LNAME IS NULL THEN '<null>' ELSE LNAME END FROM OFF_AFSS "
                                        "WHERE UNIQUEKEY = :K"), key),
                  QStringList{texts[i].isNull() ? QStringLiteral("<null>") : texts[i].toString()})
            << i;
        EXPECT_EQ(Column(QStringLiteral("SELECT CASE WHEN UCRType IS NULL THEN 'null' ELSE '' || UCRType END "
                                        "FROM OFF_AFSS WHERE UNIQUEKEY = :K"), key),
                  QStringList{numbers[i].isNull() ? QStringLiteral("null") : numbers[i].toString()})
            << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DialectOnBackend, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
