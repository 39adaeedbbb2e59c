// SQL functions implemented in C++ on SQLite connections: arguments and
// results, lookups on the calling connection, errors.
#include <gtest/gtest.h>

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmSQLiteFunctions.h"
#include "support/TestBackends.h"

namespace {

// Registers C++ callbacks as SQL functions once for the suite and calls them from SQL on a fresh
// SQLite UCR database for each test. Each callback gets a context for the calling connection and
// its arguments as QVariants, and the QVariant it returns becomes the SQL result. The tests check
// the types arguments arrive with and how results come back. A lookup through the context must
// read the same connection's data, even inside a statement scanning that table. A thrown EQmError
// or a failed lookup must surface as an EQmDatabaseError carrying its message.
class SQLiteFunctions : public ::testing::Test {
protected:
    // Runs once before any fixture connects; each test's connection relies on finding these
    // functions by name.
    static void SetUpTestSuite() {
        // Arity -1 takes any number of arguments; each becomes its Qt type name and value, or
        // null, joined with bars.
        TQmSQLiteFunctions::Register(
            QStringLiteral("qm_test_describe"), -1,
            [](const TQmSQLiteFunctionContext&, const QVariantList& args) {
                QStringList parts;
                for (const QVariant& a : args) {
                    parts << (a.isNull() ? QStringLiteral("null")
                                         : QString::fromLatin1(a.typeName()) + u':' + a.toString());
                }
                return QVariant(parts.join(u'|'));
            });
        TQmSQLiteFunctions::Register(
            QStringLiteral("qm_test_lookup"), 1,
            [](const TQmSQLiteFunctionContext& context, const QVariantList& args) {
                // Runs a parameterized query on the connection that called the function; a missing
                // row yields NULL, as the tests expect.
                return context.LookupValue(QStringLiteral("SELECT v FROM t WHERE k = ?"),
                                           {args.at(0)});
            });
        TQmSQLiteFunctions::Register(
            QStringLiteral("qm_test_bad_lookup"), 0,
            [](const TQmSQLiteFunctionContext& context, const QVariantList&) {
                return context.LookupValue(QStringLiteral("SELECT v FROM no_such_table"));
            });
        TQmSQLiteFunctions::Register(
            QStringLiteral("qm_test_fail"), 0,
            [](const TQmSQLiteFunctionContext&, const QVariantList&) -> QVariant {
                // Thrown from inside SQL evaluation; it must come out as the statement's error.
                throw EQmError(QStringLiteral("The test function refuses."));
            });
        TQmSQLiteFunctions::Register(QStringLiteral("qm_test_flag"), 1,
                                     [](const TQmSQLiteFunctionContext&, const QVariantList& args) {
                                         // Returns a bool so the test can see how it comes back
                                         // through SQL: as 1 or 0.
                                         return QVariant(args.at(0).toLongLong() > 0);
                                     });
    }

    // Each test gets its own fixture and database; key 'a' maps to 'alpha' and key 'b' to NULL.
    void SetUp() override {
        FDb = FPlace.Connect(*FindLogicalDatabase(QStringLiteral("UCR")));
        FDb->ExecSQL(QStringLiteral("CREATE TABLE t (k TEXT, v TEXT)"));
        FDb->ExecSQL(QStringLiteral("INSERT INTO t VALUES ('a', 'alpha'), ('b', NULL)"));
    }

    QVariant Value(const QString& sql) { return LookupSingleValue(*FDb, sql); }

    TTestDatabase FPlace{TQmBackend::SQLite};
    std::unique_ptr<TQmSQLDatabase> FDb;
};

TEST_F(SQLiteFunctions, ArgumentsAndResultsKeepTheirKinds) {
    // A SQLite integer arrives as qlonglong, a real as double, text as QString and NULL as a null
    // QVariant.
    EXPECT_EQ(Value(QStringLiteral("SELECT qm_test_describe(1, 2.5, 'x', NULL)"))
                  .toString()
                  .toStdString(),
              "qlonglong:1|double:2.5|QString:x|null");
    EXPECT_EQ(Value(QStringLiteral("SELECT qm_test_flag(3)")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT qm_test_flag(0)")).toInt(), 0);
}

// The cases cover a found value, a NULL value ('b') and a missing row ('z'), both of the last
// giving NULL. The final check runs the lookup once per row of t, and COUNT is 1 because for 'b'
// both sides are NULL and NULL = NULL is not true.
TEST_F(SQLiteFunctions, LooksUpOnTheCallingConnection) {
    struct Case {
        const char* Key;
        QVariant Expected;
    };
    const Case cases[] = {{"a", QStringLiteral("alpha")}, {"b", QVariant()}, {"z", QVariant()}};
    for (const Case& c : cases) {
        const QVariant v = LookupSingleValue(*FDb, QStringLiteral("SELECT qm_test_lookup(:K)"),
                                             {QString::fromLatin1(c.Key)});
        EXPECT_EQ(v.isNull(), c.Expected.isNull()) << c.Key;
        EXPECT_EQ(v.toString(), c.Expected.toString()) << c.Key;
    }
    // Row by row inside a statement that reads the same table.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM t WHERE qm_test_lookup(k) = v")).toInt(),
              1);
}

TEST_F(SQLiteFunctions, AnExceptionBecomesTheStatementsError) {
    try {
        // The callback's message must appear in the EQmDatabaseError this query throws.
        Value(QStringLiteral("SELECT qm_test_fail()"));
        FAIL() << "no error";
    } catch (const EQmDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("The test function refuses."))) << e.what();
    }
    // So does SQLite's message from a failed lookup.
    try {
        Value(QStringLiteral("SELECT qm_test_bad_lookup()"));
        FAIL() << "no error";
    } catch (const EQmDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no such table"))) << e.what();
    }
}

}  // namespace
