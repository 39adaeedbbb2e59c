// The forward-only row reader: its getters over stored values on both back
// ends, read in blocks smaller than the result on PostgreSQL.
#include <gtest/gtest.h>

#include <limits>

#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmRowReader.h"
#include "data_access/QmSQLDatabase.h"
#include "support/TestBackends.h"

namespace {

// Runs each test on every back end from TestBackends, creating an OFFENSE schema, filling a small
// table and reading it back through TQmRowReader. Rows cover NULL, an empty string, trailing
// blanks and non-ASCII text, next to constant columns at the 32- and 64-bit integer limits. The
// getters must convert each value or throw EQmError when it does not fit. A block size below the
// row count makes the reader fetch more than once, and a failing statement must throw from Open
// itself.
class RowReaderTest : public ::testing::TestWithParam<TQmBackend> {};

// A connection to the OFFENSE database of Place.
std::unique_ptr<TQmSQLDatabase> ConnectOffense(const TTestDatabase& place) {
    place.CreateSchemas({QStringLiteral("offense")});
    return place.Connect(*FindLogicalDatabase(QStringLiteral("OFFENSE")));
}

// One inserted row and what each getter should return for it; Key also fixes the read order.
struct TRowCase {
    int Key;
    QVariant Text;  // stored in a varchar(30) column
    QVariant Date;
    QVariant Flag;  // stored in a bit column
    // What the getters give.
    bool TextIsNull;
    QString ExpectedText;
    QDate ExpectedDate;
    bool ExpectedFlag;
};

// Row 1 is all NULL: Text gives an empty string, Date an invalid date, Flag false. Row 2 keeps an
// empty string apart from NULL. Row 3's trailing blanks are dropped by Text, and row 4 keeps its
// leading blank and non-ASCII characters.
const TRowCase kRows[] = {
    {1, QVariant(), QVariant(), QVariant(), true, QString(), QDate(), false},
    {2, QStringLiteral(""), QDate(2025, 3, 1), true, false, QString(), QDate(2025, 3, 1), true},
    {3, QStringLiteral("abc  "), QDate(1999, 12, 31), false, false, QStringLiteral("abc"),
     QDate(1999, 12, 31), false},
    {4, QStringLiteral(" Caf\u00e9 \u00d1 \u6771\u4eac"), QVariant(), QVariant(), false,
     QStringLiteral(" Caf\u00e9 \u00d1 \u6771\u4eac"), QDate(), false},
};

TEST_P(RowReaderTest, GettersOverStoredValues) {
    TTestDatabase place(GetParam());
    auto db = ConnectOffense(place);
    db->ExecSQL(db->Dialect().TranslateDdl(
        QStringLiteral("CREATE TABLE R (K int, T varchar(30), D date, F bit)")));
    for (const TRowCase& r : kRows) {
        db->ExecSQL(QStringLiteral("INSERT INTO R (K, T, D, F) VALUES (:K, :T, :D, :F)"),
                    {{QStringLiteral("K"), r.Key},
                     {QStringLiteral("T"), r.Text},
                     {QStringLiteral("D"), r.Date},
                     {QStringLiteral("F"), r.Flag}});
    }

    TQmTransaction read(*db);
    // The block size 2 is below the four rows, so the rows cannot all arrive in one fetch.
    const auto rows = TQmRowReader::Open(
        *db, QStringLiteral("RowsOfR"),
        QStringLiteral(
            "SELECT K, T, D, F, 9223372036854775807, -9223372036854775807 - 1, 2147483647, "
            "2147483648 FROM R ORDER BY K"),
        2);
    for (const TRowCase& r : kRows) {
        ASSERT_FALSE(rows->Eof()) << r.Key;
        EXPECT_EQ(rows->Integer(0), r.Key);
        EXPECT_EQ(rows->IsNull(1), r.TextIsNull) << r.Key;
        EXPECT_EQ(rows->Text(1), r.ExpectedText) << r.Key;
        // Bytes gives the stored UTF-8 untrimmed, so "abc  " keeps its blanks, and a NULL gives an
        // empty array.
        EXPECT_EQ(rows->Bytes(1), r.Text.toString().toUtf8()) << r.Key;
        EXPECT_EQ(rows->Date(2), r.ExpectedDate) << r.Key;
        // A date read as text is its ISO form, as 2025-03-01; a NULL date reads as empty.
        EXPECT_EQ(rows->Text(2),
                  r.ExpectedDate.isValid() ? r.ExpectedDate.toString(Qt::ISODate) : QString())
            << r.Key;
        EXPECT_EQ(rows->Flag(3), r.ExpectedFlag) << r.Key;
        EXPECT_EQ(rows->Raw(1).isNull(), r.TextIsNull) << r.Key;
        EXPECT_EQ(rows->Raw(4).toLongLong(), std::numeric_limits<qint64>::max());
        EXPECT_EQ(rows->Raw(5).toLongLong(), std::numeric_limits<qint64>::min());
        EXPECT_EQ(rows->Text(4), QStringLiteral("9223372036854775807"));
        EXPECT_EQ(rows->Text(5), QStringLiteral("-9223372036854775808"));
        EXPECT_EQ(rows->Integer(6), std::numeric_limits<qint32>::max());
        // Any nonzero integer reads as true.
        EXPECT_TRUE(rows->Flag(6));
        // Integer takes 32-bit values only: 2147483647 passes, while 2147483648, one above it,
        // throws, as does the 64-bit maximum.
        EXPECT_THROW(rows->Integer(4), EQmError);
        EXPECT_THROW(rows->Integer(7), EQmError);
        rows->Next();
    }
    // Four Next calls over four rows reach the end.
    EXPECT_TRUE(rows->Eof());
}

TEST_P(RowReaderTest, StatementErrorsThrow) {
    TTestDatabase place(GetParam());
    auto db = ConnectOffense(place);
    TQmTransaction read(*db);
    // The error comes from Open, before any row is read.
    EXPECT_THROW(TQmRowReader::Open(*db, QStringLiteral("Missing"),
                                    QStringLiteral("SELECT X FROM NoSuchTable")),
                 EQmDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(Backends, RowReaderTest, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
