// Connections and datasets on real back ends: connection strings and
// providers, parameters, value conventions, trimming, cursors, selection
// conditions, stored procedures and transactions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "data_access/QmConfigInfo.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmSqlText.h"
#include "support/TestBackends.h"

namespace {

// --- Statement text ---------------------------------------------------------

TEST(QmSqlText, ParametersInOrderOnceEachIgnoringCase) {
    // Each name is listed once, in its first spelling, compared without case, so :variablegroup is
    // a repeat. Markers inside quotes and comments are skipped, and a name of digits counts.
    EXPECT_EQ(
        QmSqlText::ParameterNames(QStringLiteral(
            "UPDATE SharedIni SET VariableGroup = :VariableGroup, VariableValue = :VariableValue "
            "WHERE VariableGroup = :variablegroup AND x = ':NotAParam' /* :NorThis */ AND y = :1")),
        (QStringList{QStringLiteral("VariableGroup"), QStringLiteral("VariableValue"),
                     QStringLiteral("1")}));
    // Every marker becomes "?", and Markers keeps one entry per occurrence, repeats and spelling
    // included, for binding in order. The quoted "x:y" stays as it is.
    const auto positional =
        QmSqlText::ToPositional(QStringLiteral("a = :A AND b = :a AND c = 'x:y'"));
    EXPECT_EQ(positional.Sql.toStdString(), "a = ? AND b = ? AND c = 'x:y'");
    EXPECT_EQ(positional.Markers, (QStringList{QStringLiteral("A"), QStringLiteral("a")}));
}

// One ReplaceWhere case: statement, new condition (empty to remove), expected result; Name also
// names the generated test.
struct ClauseCase {
    const char* Name;
    const char* Sql;
    const char* NewWhere;
    const char* Expected;
};

// Only the top-level WHERE is replaced in place, or added before ORDER BY, or appended at the end.
// A WHERE inside a subquery belongs to the old condition and goes with it.
const ClauseCase kWhereCases[] = {
    {"replace_keeps_order",
     "SELECT * FROM UCROff WHERE UcrReportNo = :UcrReportNo ORDER BY OFFENSE_TYPE",
     "UCRReportNo = :ReportNo",
     "SELECT * FROM UCROff WHERE UCRReportNo = :ReportNo ORDER BY OFFENSE_TYPE"},
    {"add_before_order", "SELECT * FROM UCR ORDER BY ReportTime", "Agency = :A",
     "SELECT * FROM UCR WHERE Agency = :A ORDER BY ReportTime"},
    {"add_at_end", "SELECT * FROM UCRVeh", "UcrReportNo = :R",
     "SELECT * FROM UCRVeh WHERE UcrReportNo = :R"},
    {"subquery_where_untouched",
     "SELECT a FROM t WHERE k IN (SELECT k FROM u WHERE z = 1) GROUP BY a", "b = 2",
     "SELECT a FROM t WHERE b = 2 GROUP BY a"},
    {"remove", "SELECT a FROM t WHERE b = 2 ORDER BY a", "", "SELECT a FROM t ORDER BY a"},
};

class WhereReplacement : public ::testing::TestWithParam<ClauseCase> {};

TEST_P(WhereReplacement, ReplacesTopLevelCondition) {
    const ClauseCase& c = GetParam();
    EXPECT_EQ(QmSqlText::ReplaceWhere(QString::fromLatin1(c.Sql), QString::fromLatin1(c.NewWhere))
                  .toStdString(),
              c.Expected);
}

// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, WhereReplacement, ::testing::ValuesIn(kWhereCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(QmSqlText, OrderByReadAndReplaced) {
    const QString sql =
        QStringLiteral("SELECT * FROM CFGAGNCY WHERE x = 1 ORDER BY \"PRIMARY\", ORG_ABBREV");
    // OrderByList returns the list as written, quoted names kept. ReplaceOrderBy swaps only that
    // list, and WhereCondition returns the condition without its keyword.
    EXPECT_EQ(QmSqlText::OrderByList(sql).toStdString(), "\"PRIMARY\", ORG_ABBREV");
    EXPECT_EQ(QmSqlText::ReplaceOrderBy(sql, QStringLiteral("ORG")).toStdString(),
              "SELECT * FROM CFGAGNCY WHERE x = 1 ORDER BY ORG");
    EXPECT_EQ(QmSqlText::WhereCondition(sql).toStdString(), "x = 1");
}

TEST(QmMSQuery, LoadCheckRefusesSearchQueryProperties) {
    struct Case {
        const char* Name;
        std::function<void(TQmMSQuery&)> Set;
    };
    // Each case sets one property that belongs to a search query. Loaded accepts the defaults and
    // must refuse each of these with a message naming the query.
    const Case cases[] = {
        {"IndexName", [](TQmMSQuery& q) { q.IndexName = QStringLiteral("ix"); }},
        {"IndexDefs", [](TQmMSQuery& q) { q.IndexDefs = QStringList{QStringLiteral("a")}; }},
        {"TableName", [](TQmMSQuery& q) { q.TableName = QStringLiteral("T"); }},
        {"AutoLoadIndexDefs", [](TQmMSQuery& q) { q.AutoLoadIndexDefs = false; }},
    };
    for (const Case& c : cases) {
        TQmMSQuery query;
        query.setObjectName(QStringLiteral("qryUsers"));
        query.Loaded();  // defaults pass
        c.Set(query);
        try {
            query.Loaded();
            ADD_FAILURE() << c.Name << " was accepted";
        } catch (const EQmError& e) {
            EXPECT_EQ(e.Message().toStdString(),
                      "TQmMSQuery 'qryUsers' must be converted to TQmMSSearchQuery")
                << c.Name;
        }
    }
}

TEST(QmMSQuery, RecordLocksCheckIsSecondNameOfRecordLocksMake) {
    TQmMSQuery query;
    // RecordLocksCheck reads the setting SetRecordLocksMake writes, true by default; trimming and
    // name quoting are on by default as well.
    EXPECT_TRUE(query.RecordLocksCheck());
    query.SetRecordLocksMake(false);
    EXPECT_FALSE(query.RecordLocksCheck());
    EXPECT_TRUE(query.Options().TrimVarChar);
    EXPECT_TRUE(query.Options().QuoteNames);
}

// --- Providers --------------------------------------------------------------

TEST(QmSQLDatabase, RefusesProvidersItCannotUse) {
    // SQL Server providers get their own message. An unknown provider, an empty string and a
    // SQLite file that does not exist are refused too, each message naming the program set below.
    const struct {
        const char* ConnectString;
        const char* Expected;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=UCR;Data Source=SRV",
         "Cannot connect to database \"UCR\": the provider \"SQLOLEDB.1\" is a SQL Server "
         "provider, "
         "which this installation cannot use. Change the connection string to Provider=SQLITE or "
         "Provider=PostgreSQL."},
        {"Provider=MSOLEDBSQL;Data Source=SRV",
         "Cannot connect to database \"UCR\": the provider \"MSOLEDBSQL\" is a SQL Server "
         "provider, "
         "which this installation cannot use. Change the connection string to Provider=SQLITE or "
         "Provider=PostgreSQL."},
        {"Provider=Oracle;Data Source=X",
         "Cannot connect to database \"UCR\": the connection string names the unknown provider "
         "\"Oracle\". Use Provider=SQLITE or Provider=PostgreSQL."},
        {"",
         "Cannot connect to database \"UCR\": no connection string was found for it. Add a row "
         "for program ID \"UCR\" to the ConnectLib table."},
        {"Provider=SQLITE;Data Source=/nonexistent/ucr.db",
         "Cannot connect to database \"UCR\": the database file \"/nonexistent/ucr.db\" does not "
         "exist."},
    };
    for (const auto& c : cases) {
        TQmSQLDatabase db;
        db.SetProgramName(QStringLiteral("UCR"));
        db.SetConnectString(QString::fromLatin1(c.ConnectString));
        try {
            db.Connect();
            ADD_FAILURE() << c.ConnectString << " connected";
        } catch (const EQmDatabaseError& e) {
            EXPECT_EQ(e.Message().toStdString(), c.Expected);
        }
        // No refused string leaves the database connected.
        EXPECT_FALSE(db.Connected());
    }
}

TEST(QmSQLDatabase, ClearingAProgramNameItNeverHadKeepsTheString) {
    TQmSQLDatabase db;
    db.SetConnectString(QStringLiteral("Provider=SQLITE;Data Source=x.db"));
    // Clearing a name never set keeps the string, and setting one without configuration has
    // nothing to look up, so the string stays; clearing it after it was set empties the string.
    db.SetProgramName(QString());
    EXPECT_EQ(db.ConnectString().toStdString(), "Provider=SQLITE;Data Source=x.db");
    db.SetProgramName(QStringLiteral("UCR"));  // no configuration: nothing to refresh from
    EXPECT_EQ(db.ConnectString().toStdString(), "Provider=SQLITE;Data Source=x.db");
    db.SetProgramName(QString());
    EXPECT_TRUE(db.ConnectString().isEmpty());
}

TEST(QmConnectionString, MaskedHidesPasswords) {
    const TQmConnectionString cs(
        QStringLiteral("Provider=PostgreSQL;User ID=ucr;Password=s3cret;Port=5432"));
    // Keys are matched without case.
    EXPECT_EQ(cs.Value(QStringLiteral("user id")).toStdString(), "ucr");
    EXPECT_EQ(cs.Masked().toStdString(), "Provider=PostgreSQL;User ID=ucr;Password=***;Port=5432");
}

// --- On each back end --------------------------------------------------------

class DataSetOnBackend : public ::testing::TestWithParam<TQmBackend> {
protected:
    void SetUp() override {
        // Each back end gets a fresh database with the ucr schema; TranslateDdl turns money, bit
        // and datetime into that back end's types. k1 has trailing blanks in OffNo and every value
        // set, k2 lacks ClearDate, and k3 has Amount, Flag and ClearDate null; Description is null
        // in all.
        FPlace = std::make_unique<TTestDatabase>(GetParam());
        FPlace->CreateSchemas({QStringLiteral("ucr")});
        FDb = FPlace->Connect(*FindLogicalDatabase(QStringLiteral("UCR")));
        FDb->ExecSQL(FDb->Dialect().TranslateDdl(
            QStringLiteral("CREATE TABLE UCRVal (UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY, "
                           "UcrReportNo varchar(14), "
                           "OffNo varchar(15), \"value\" int, Description varchar(100), DateRep "
                           "date, ClearDate datetime, "
                           "Amount money, Flag bit)")));
        Insert(QStringLiteral("k1"), QStringLiteral("GPD1  "), 5, QDate(2025, 3, 1),
               QDateTime(QDate(2025, 3, 2), QTime(14, 30, 5)), 350.5, true);
        Insert(QStringLiteral("k2"), QStringLiteral("GPD2"), 7, QDate(2025, 7, 1), QVariant(), 0.25,
               false);
        Insert(QStringLiteral("k3"), QStringLiteral("HCSO3"), 9, QDate(2025, 12, 31), QVariant(),
               QVariant(), QVariant());
    }

    // Every row gets the same 14-character UcrReportNo, so a query by report number matches all
    // three rows or none.
    void Insert(const QString& key, const QString& offNo, int value, const QDate& dateRep,
                const QVariant& clearDate, const QVariant& amount, const QVariant& flag) {
        FDb->ExecSQL(
            QStringLiteral(
                "INSERT INTO UCRVal (UNIQUEKEY, UcrReportNo, OffNo, \"value\", DateRep, ClearDate, "
                "Amount, Flag) VALUES (:Key, :No, :OffNo, :Value, :DateRep, :ClearDate, :Amount, "
                ":Flag)"),
            {{QStringLiteral("Key"), key},
             {QStringLiteral("No"), QStringLiteral("20250101120000")},
             {QStringLiteral("OffNo"), offNo},
             {QStringLiteral("Value"), value},
             {QStringLiteral("DateRep"), dateRep},
             {QStringLiteral("ClearDate"), clearDate},
             {QStringLiteral("Amount"), amount},
             {QStringLiteral("Flag"), flag}});
    }

    std::unique_ptr<TTestDatabase> FPlace;
    std::unique_ptr<TQmSQLDatabase> FDb;
};

// A writer that cannot get the database within its lock wait fails with a
// message that another program holds it, instead of waiting without end;
// once the holder is done, the writer gets it.
TEST_P(DataSetOnBackend, AWriterThatCannotGetTheDatabaseSaysSo) {
    constexpr qint64 kKey = 42;
    FDb->StartTransaction();
    FDb->LockUntilTransactionEnds(QStringLiteral("UCRVal"), kKey);
    TQmSQLDatabase other;
    // other waits only briefly for a lock, so its refused lock fails instead of waiting for FDb.
    other.Options().DefaultLockTimeout = 100;
    // Same connection string, so other is a second session on the same database, competing for the
    // same name and key.
    other.SetConnectString(FDb->ConnectString());
    other.StartTransaction();
    try {
        other.LockUntilTransactionEnds(QStringLiteral("UCRVal"), kKey);
        ADD_FAILURE() << "the lock was granted twice";
    } catch (const EQmDatabaseError& e) {
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Another program holds the UCR database")))
            << e.Message().toStdString();
    }
    // Rolling back other and committing FDb frees the lock, which other can then take in a new
    // transaction.
    other.Rollback();
    FDb->Commit();
    other.StartTransaction();
    EXPECT_NO_THROW(other.LockUntilTransactionEnds(QStringLiteral("UCRVal"), kKey));
    other.Commit();
}

TEST_P(DataSetOnBackend, ValuesReadBackInTheirKinds) {
    TQmMSQuery query;
    query.SetConnection(FDb.get());
    query.SetSQL(QStringLiteral("SELECT * FROM UCRVal WHERE UNIQUEKEY = :Key"));
    // Parameter names match without case, so "key" finds :Key.
    query.ParamByName(QStringLiteral("key")).Value = QStringLiteral("k1");
    query.Open();
    ASSERT_FALSE(query.Eof());
    // TrimVarChar drops k1's trailing blanks.
    EXPECT_EQ(query.FieldByName(QStringLiteral("OffNo")).AsString().toStdString(), "GPD1");
    EXPECT_EQ(query.FieldByName(QStringLiteral("value")).AsInteger(), 5);
    EXPECT_EQ(query.FieldByName(QStringLiteral("DateRep")).AsDate(), QDate(2025, 3, 1));
    EXPECT_EQ(query.FieldByName(QStringLiteral("ClearDate")).AsDateTime(),
              QDateTime(QDate(2025, 3, 2), QTime(14, 30, 5)));
    EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("Amount")).AsFloat(), 350.5);
    EXPECT_TRUE(query.FieldByName(QStringLiteral("Flag")).AsBoolean());
    EXPECT_TRUE(query.FieldByName(QStringLiteral("Description")).IsNull());
    // A null text reads as an empty QString.
    EXPECT_EQ(query.FieldByName(QStringLiteral("Description")).AsString(), QString());
    EXPECT_THROW(query.FieldByName(QStringLiteral("Nope")), EQmError);
    EXPECT_THROW(query.ParamByName(QStringLiteral("Nope")), EQmError);

    // Turning trimming off on the open query affects the next read, which then shows the stored
    // blanks.
    query.Options().TrimVarChar = false;
    EXPECT_EQ(query.FieldByName(QStringLiteral("OffNo")).AsString().toStdString(), "GPD1  ");
}

TEST_P(DataSetOnBackend, NullsAndFlagsFollowTheValueConventions) {
    TQmMSQuery query;
    query.SetConnection(FDb.get());
    query.SetSQL(
        QStringLiteral("SELECT Flag, Amount, ClearDate FROM UCRVal WHERE UNIQUEKEY = 'k3'"));
    query.Open();
    // k3's nulls read as false, 0.0 and an invalid QDateTime, while IsNull still tells null apart
    // from false.
    EXPECT_FALSE(query.Fields(0).AsBoolean());
    EXPECT_TRUE(query.Fields(0).IsNull());
    EXPECT_EQ(query.Fields(1).AsFloat(), 0.0);
    EXPECT_FALSE(query.Fields(2).AsDateTime().isValid());
    // Only k3 had a null Flag, so binding false updates exactly one row.
    EXPECT_EQ(FDb->ExecSQL(QStringLiteral("UPDATE UCRVal SET Flag = :F WHERE Flag IS NULL"),
                           {{QStringLiteral("F"), false}}),
              1);
}

TEST_P(DataSetOnBackend, BufferedAndUnidirectionalCursorsAgree) {
    // Both cursor kinds must return GPD2 and HCSO3, the rows dated from July on.
    for (const bool uni : {false, true}) {
        TQmMSQuery query;
        query.SetConnection(FDb.get());
        query.SetUniDirectional(uni);
        query.SetSQL(
            QStringLiteral("SELECT OffNo FROM UCRVal WHERE DateRep >= :From ORDER BY DateRep"));
        query.ParamByName(QStringLiteral("From")).Value = QDate(2025, 7, 1);
        query.Open();
        QStringList seen;
        for (; !query.Eof(); query.Next())
            seen << query.FieldByName(QStringLiteral("OffNo")).AsString();
        EXPECT_EQ(seen, (QStringList{QStringLiteral("GPD2"), QStringLiteral("HCSO3")}))
            << "uni=" << uni;
        EXPECT_FALSE(query.IsEmpty());
        if (uni) {
            // A unidirectional cursor cannot go back, so First throws.
            EXPECT_THROW(query.First(), EQmError);
        } else {
            query.First();
            EXPECT_EQ(query.RecordCount(), 2);
            // With true, Locate ignores case and "hcso3" finds HCSO3; with false, the same search
            // fails.
            EXPECT_TRUE(query.Locate(QStringLiteral("OffNo"), {QStringLiteral("hcso3")}, true));
            EXPECT_EQ(query.Fields(0).AsString().toStdString(), "HCSO3");
            EXPECT_FALSE(query.Locate(QStringLiteral("OffNo"), {QStringLiteral("hcso3")}, false));
        }
    }
}

TEST_P(DataSetOnBackend, EmptyResultAndReplacedCondition) {
    TQmMSQuery query;
    query.SetConnection(FDb.get());
    query.SetSQL(QStringLiteral(
        "SELECT OffNo FROM UCRVal WHERE UcrReportNo = :UcrReportNo ORDER BY DateRep"));
    query.ParamByName(QStringLiteral("UcrReportNo")).Value = QStringLiteral("none");
    query.Open();
    // No row matches "none", so Eof and IsEmpty are both true right after opening.
    EXPECT_TRUE(query.Eof());
    EXPECT_TRUE(query.IsEmpty());

    // A value that looks like SQL stays a value.
    query.SetWhere(FDb->Dialect().Like(QStringLiteral("OffNo"), QStringLiteral(":Agency")));
    // Pasted into SQL, the quote in this value would end the literal; bound as a parameter, the
    // value matches no OffNo.
    query.ParamByName(QStringLiteral("Agency")).Value = QStringLiteral("gpd%' OR 'a' = 'a");
    query.Open();
    EXPECT_TRUE(query.IsEmpty());
    query.Close();
    query.ParamByName(QStringLiteral("Agency")).Value = QStringLiteral("gpd%");
    query.Open();
    // "gpd%" matches GPD1 and GPD2 despite the case difference, on every back end.
    EXPECT_EQ(query.RecordCount(), 2);
}

TEST_P(DataSetOnBackend, TableDatasetFiltersAndOrders) {
    TQmMSTable table;
    table.SetConnection(FDb.get());
    table.SetTableName(QStringLiteral("UCRVal"));
    // The filter is condition text with its own literal. With DateRep DESC, GPD2 (July) comes
    // before GPD1 (March).
    table.SetFilter(FDb->Dialect().Like(QStringLiteral("OffNo"), QStringLiteral("'GPD%'")));
    table.SetFiltered(true);
    table.SetOrderFields(QStringLiteral("DateRep DESC"));
    table.Open();
    ASSERT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.FieldByName(QStringLiteral("OffNo")).AsString().toStdString(), "GPD2");
    // A table name that carries a statement is refused with EQmError.
    EXPECT_THROW(table.SetTableName(QStringLiteral("UCRVal; DROP TABLE UCRVal")), EQmError);
}

TEST_P(DataSetOnBackend, SqlErrorsKeepTheDriverText) {
    TQmMSQuery query;
    query.SetConnection(FDb.get());
    query.SetSQL(QStringLiteral("SELECT NoSuchColumn FROM UCRVal"));
    try {
        query.Open();
        ADD_FAILURE() << "opened";
    } catch (const EQmDatabaseError& e) {
        // PostgreSQL reports an unquoted column in lower case, so the check ignores case.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nosuchcolumn"), Qt::CaseInsensitive))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(query.Active());
}

// A dataset opened for its readers runs its statement at the first read,
// whichever reader comes first, and not at all when closed before; a
// failing statement fails that reader and leaves the dataset closed.
TEST_P(DataSetOnBackend, OpenWhenReadRunsTheStatementAtTheFirstRead) {
    // Each reader, Open included, is one way to trigger the deferred statement.
    const std::pair<const char*, std::function<void(TQmMSQuery&)>> readers[] = {
        {"Eof", [](TQmMSQuery& q) { q.Eof(); }},
        {"IsEmpty", [](TQmMSQuery& q) { q.IsEmpty(); }},
        {"RecordCount", [](TQmMSQuery& q) { q.RecordCount(); }},
        {"FieldCount", [](TQmMSQuery& q) { q.FieldCount(); }},
        {"FieldByName", [](TQmMSQuery& q) { q.FieldByName(QStringLiteral("OffNo")); }},
        {"First", [](TQmMSQuery& q) { q.First(); }},
        {"Next", [](TQmMSQuery& q) { q.Next(); }},
        {"Edit", [](TQmMSQuery& q) { q.Edit(); }},
        {"Open", [](TQmMSQuery& q) { q.Open(); }},
    };
    for (const auto& [name, read] : readers) {
        TQmMSQuery failing;
        failing.SetConnection(FDb.get());
        failing.SetSQL(QStringLiteral("SELECT NoSuchColumn FROM UCRVal"));
        // Marks the dataset active without running the statement; the failure appears only at the
        // first read.
        failing.OpenWhenRead();
        EXPECT_TRUE(failing.Active()) << name;
        EXPECT_THROW(read(failing), EQmDatabaseError) << name;
        EXPECT_FALSE(failing.Active()) << name;
        // Closing before any read drops the pending statement, so Eof answers true afterwards
        // without running it.
        failing.OpenWhenRead();
        failing.Close();
        EXPECT_FALSE(failing.Active()) << name;
        EXPECT_TRUE(failing.Eof()) << name;
    }

    // The rows are those of the first read, not of OpenWhenRead.
    TQmMSQuery query;
    query.SetConnection(FDb.get());
    query.SetSQL(QStringLiteral("SELECT * FROM UCRVal ORDER BY UNIQUEKEY"));
    query.OpenWhenRead();
    // k4 is inserted after OpenWhenRead but before the first read; a count of 4 shows the
    // statement ran at the read.
    Insert(QStringLiteral("k4"), QStringLiteral("GPD4"), 11, QDate(2025, 4, 1), QVariant(),
           QVariant(), QVariant());
    EXPECT_EQ(query.RecordCount(), 4);
    query.Close();
    query.OpenWhenRead();
    // Open on a pending dataset runs the statement; the first row by UNIQUEKEY is k1, read trimmed
    // as GPD1.
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("OffNo")).AsString(), u"GPD1");
}

TEST_P(DataSetOnBackend, TransactionGuardRollsBackUnlessCommitted) {
    {
        // Leaving the block without Commit rolls back, so all three rows survive.
        TQmTransaction transaction(*FDb);
        FDb->ExecSQL(QStringLiteral("DELETE FROM UCRVal"));
    }
    TQmMSQuery count;
    count.SetConnection(FDb.get());
    count.SetSQL(QStringLiteral("SELECT COUNT(*) FROM UCRVal"));
    count.Open();
    EXPECT_EQ(count.Fields(0).AsInteger(), 3);
    // Closed so that the next Open runs the count again.
    count.Close();
    {
        TQmTransaction transaction(*FDb);
        FDb->ExecSQL(QStringLiteral("DELETE FROM UCRVal WHERE UNIQUEKEY = 'k3'"));
        transaction.Commit();
    }
    count.Open();
    EXPECT_EQ(count.Fields(0).AsInteger(), 2);
}

TEST_P(DataSetOnBackend, StoredProcedureOutputs) {
    // PostgreSQL gets a real plpgsql function. Other back ends register a native routine under the
    // same name, which ExecProc calls with the parameters.
    if (GetParam() == TQmBackend::PostgreSQL) {
        FDb->ExecSQL(
            QStringLiteral("CREATE FUNCTION qmsp_TestDouble(p_in integer, INOUT Doubled integer, "
                           "OUT RETURN_VALUE integer) "
                           "AS $$ BEGIN Doubled := p_in * 2 + COALESCE(Doubled, 0); RETURN_VALUE "
                           ":= 1; END $$ LANGUAGE plpgsql"));
    } else {
        TQmNativeProcedures::Register(
            QStringLiteral("qmsp_TestDouble"), [](TQmSQLDatabase&, TQmParams& p) {
                p.ParamByName(QStringLiteral("Doubled")).Value =
                    p.ParamByName(QStringLiteral("p_in")).Value.toInt() * 2 +
                    p.ParamByName(QStringLiteral("Doubled")).Value.toInt();
                p.ParamByName(QStringLiteral("RETURN_VALUE")).Value = 1;
            });
    }
    TQmMSStoredProc proc;
    proc.SetConnection(FDb.get());
    // The ";1" suffix on the name must still reach qmsp_TestDouble.
    proc.SetStoredProcName(QStringLiteral("qmsp_TestDouble;1"));
    proc.Params().Add(QStringLiteral("RETURN_VALUE"), TQmParamDirection::Result);
    // The result is Doubled = 21 * 2 + 1 = 43, and the routine sets RETURN_VALUE to 1.
    proc.Params().Add(QStringLiteral("p_in")).Value = 21;
    proc.Params().Add(QStringLiteral("Doubled"), TQmParamDirection::InputOutput).Value = 1;
    proc.ExecProc();
    EXPECT_EQ(proc.ParamByName(QStringLiteral("Doubled")).Value.toInt(), 43);
    EXPECT_EQ(proc.ParamByName(QStringLiteral("RETURN_VALUE")).Value.toInt(), 1);

    TQmMSStoredProc missing;
    missing.SetConnection(FDb.get());
    missing.SetStoredProcName(QStringLiteral("qmsp_Missing"));
    // An unknown procedure fails as EQmDatabaseError.
    EXPECT_THROW(missing.ExecProc(), EQmDatabaseError);
}

TEST_P(DataSetOnBackend, DisconnectClosesDatasetsAndReconnectRefreshes) {
    TQmMSQuery query;
    query.SetConnection(FDb.get());
    query.SetSQL(QStringLiteral("SELECT OffNo FROM UCRVal"));
    query.Open();
    // Disconnect closes the datasets on the connection; Open then connects again by itself.
    FDb->Disconnect();
    EXPECT_FALSE(query.Active());
    query.Open();  // connects again
    EXPECT_TRUE(FDb->Connected());
    EXPECT_EQ(query.RecordCount(), 3);
}

TEST_P(DataSetOnBackend, StatementsRunAgainWithNewValues) {
    TQmMSQuery count;
    count.SetConnection(FDb.get());
    count.SetSQL(QStringLiteral("SELECT COUNT(*) FROM UCRVal"));
    TQmMSQuery remove;
    remove.SetConnection(FDb.get());
    remove.SetSQL(QStringLiteral("DELETE FROM UCRVal WHERE UNIQUEKEY = :Key"));
    for (const char* key : {"k1", "k2"}) {
        count.Open();
        const int before = count.Fields(0).AsInteger();
        count.Close();
        remove.ParamByName(QStringLiteral("Key")).Value = QString::fromLatin1(key);
        // ExecSQL returns the number of rows affected, so each key deletes exactly one row.
        EXPECT_EQ(remove.ExecSQL(), 1) << key;
        count.Open();
        EXPECT_EQ(count.Fields(0).AsInteger(), before - 1) << key;
        count.Close();
    }
}

TEST_P(DataSetOnBackend, ConnectionDestroyedBeforeItsDataset) {
    auto query = std::make_unique<TQmMSQuery>();
    query->SetConnection(FDb.get());
    query->SetSQL(QStringLiteral("SELECT OffNo FROM UCRVal"));
    query->Open();
    // Destroying the connection detaches its dataset: the dataset is closed, Connection is null,
    // and a later Open throws EQmError.
    FDb.reset();
    EXPECT_FALSE(query->Active());
    EXPECT_EQ(query->Connection(), nullptr);
    EXPECT_THROW(query->Open(), EQmError);
}

// One instance per back end from TestBackends, each named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, DataSetOnBackend, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

// --- Connecting through the configuration ------------------------------------

class ConnectThroughConfig : public ::testing::TestWithParam<TQmBackend> {};

// Builds the lookup chain: ini file to admin database, then the ConnectLib row for UCR, then the
// UCR database holding Marker. Reading Marker shows the whole chain was followed.
TEST_P(ConnectThroughConfig, ProgramNameFindsItsDatabaseInConnectLib) {
    TTestDatabase place(GetParam());
    const TQmLogicalDatabase& admin = *FindLogicalDatabase(QStringLiteral("QMADMIN"));
    const TQmLogicalDatabase& ucr = *FindLogicalDatabase(QStringLiteral("UCR"));
    place.CreateSchemas({QStringLiteral("qmadmin"), QStringLiteral("ucr")});
    {
        // The setup connections are destroyed at the end of this block, before the configuration
        // is read.
        auto ucrDb = place.Connect(ucr);
        ucrDb->ExecSQL(QStringLiteral("CREATE TABLE Marker (Name VARCHAR(20))"));
        ucrDb->ExecSQL(QStringLiteral("INSERT INTO Marker VALUES ('the UCR store')"));
        auto adminDb = place.Connect(admin);
        adminDb->ExecSQL(adminDb->Dialect().TranslateDdl(
            QStringLiteral("CREATE TABLE ConnectLib (ProgramID varchar(30) NOT NULL PRIMARY KEY, "
                           "ConnString varchar(500), "
                           "UseInitial bit, HelpFile varchar(255), LogFile varchar(255))")));
        adminDb->ExecSQL(
            QStringLiteral("INSERT INTO ConnectLib (ProgramID, ConnString, UseInitial) "
                           "VALUES ('UCR', :Conn, 0)"),
            {{QStringLiteral("Conn"), place.ConnectionString(ucr)}});
    }
    const QString iniPath = QDir(place.Folder()).filePath(QStringLiteral("Quelmark.ini"));
    QFile ini(iniPath);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[DataProvider]\nConnStr=" + place.ConnectionString(admin) + "\n").toUtf8());
    ini.close();

    TQmConfigInfo config;
    // Points the configuration at the file written above, which Loaded then reads.
    config.SetOverrideIniFileName(true);
    config.SetQuelmarkIni(iniPath);
    config.Loaded();

    TQmSQLDatabase dbUCR;
    dbUCR.SetProgramName(QStringLiteral("ucr"));   // program IDs compare without case
    EXPECT_TRUE(dbUCR.ConnectString().isEmpty());  // no configuration yet
    // Attaching the configuration makes the program name look up its connect string at once.
    dbUCR.SetQmConfigInfo(&config);
    EXPECT_EQ(dbUCR.ConnectString(), place.ConnectionString(ucr));
    TQmMSQuery query;
    query.SetConnection(&dbUCR);
    query.SetSQL(QStringLiteral("SELECT Name FROM Marker"));
    query.Open();
    EXPECT_EQ(query.Fields(0).AsString().toStdString(), "the UCR store");
}

INSTANTIATE_TEST_SUITE_P(Backends, ConnectThroughConfig, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace

namespace {

TEST(QmMasterLink, DetailFollowsTheMastersCurrentRow) {
    TTestDatabase place(TQmBackend::SQLite);
    auto db = place.Connect(*FindLogicalDatabase(QStringLiteral("UCR")));
    db->ExecSQL(QStringLiteral("CREATE TABLE Lines (Code INTEGER, Label TEXT)"));
    db->ExecSQL(QStringLiteral("INSERT INTO Lines VALUES (110, 'Murder'), (120, 'Manslaughter')"));
    TQmMSQuery master;
    master.SetConnection(db.get());
    master.SetSQL(QStringLiteral("SELECT Code FROM Lines ORDER BY Code"));
    master.Open();
    TQmMSQuery detail;
    detail.SetConnection(db.get());
    detail.SetSQL(QStringLiteral("SELECT Label FROM Lines WHERE Code = :Offense_Type"));
    // The detail's :Offense_Type takes the master's Code on the master's current row.
    detail.SetMasterLink(&master, QStringLiteral("Code"), QStringLiteral("Offense_Type"));
    // RefreshFromMaster copies the current Code and reopens the detail. Code 110 gives Murder, and
    // after Next, 120 gives Manslaughter.
    detail.RefreshFromMaster();
    EXPECT_EQ(detail.Fields(0).AsString().toStdString(), "Murder");
    master.Next();
    detail.RefreshFromMaster();
    EXPECT_EQ(detail.Fields(0).AsString().toStdString(), "Manslaughter");
    // Two master fields for one parameter do not pair up, so the refresh throws EQmError.
    detail.SetMasterLink(&master, QStringLiteral("Code;Code"), QStringLiteral("Offense_Type"));
    EXPECT_THROW(detail.RefreshFromMaster(), EQmError);
}

}  // namespace
