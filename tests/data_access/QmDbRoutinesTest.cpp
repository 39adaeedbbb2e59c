/*
 * Tests the free routines of the data-access layer: key making, text helpers, whole-year counting,
 * and the helpers that open, look up and reorder datasets. Key, text and date cases are tables of
 * input and expected output. Dataset cases run on a SQLite file in a temporary folder, which SetUp
 * fills with three Events rows read through FQuery on FDb. BusyCursorCount replaces the
 * busy-cursor hooks for one test, so the show and restore calls the helpers make can be counted,
 * and empties the hooks again when it goes.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>

#include "TestFiles.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"

namespace {

// 64 characters, one per 6-bit digit in order: digits, upper case, lower case, then "{" and "|".
const QString kKeyAlphabet =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|");

// --- Unique keys ------------------------------------------------------------

TEST(QmDbRoutines, HexToKey) {
    // 32 hex digits are 128 bits, written as 22 base-64 digits holding 132 bits, so the first
    // digit carries only 2 bits. All F gives "3" and then twenty-one "|". Hex 40 is 64, which is
    // "10" in base 64 after 20 zeros.
    const struct {
        QString Hex;
        QString Key;
    } cases[] = {
        {QStringLiteral("123456789ABCDEF0123456789ABCDEF0"),
         QStringLiteral("0ID5PuchpUy18qLdYQlDxm")},
        {QString(32, u'0'), QString(22, u'0')},
        {QString(32, u'F'), QStringLiteral("3|") + QString(20, u'|')},
        {QStringLiteral("00000000000000000000000000000040"), QString(20, u'0') + "10"},
    };
    for (const auto& c : cases) EXPECT_EQ(HexToKey(c.Hex), c.Key) << c.Hex.toStdString();
}

TEST(QmDbRoutines, NewUniqueKey) {
    const QString first = NewUniqueKey();
    const QString second = NewUniqueKey();
    // Two keys made one after the other must differ.
    EXPECT_NE(first, second);
    for (const QString& key : {first, second}) {
        ASSERT_EQ(key.size(), 22) << key.toStdString();
        // The first digit holds only the top 2 of the 128 bits, so it is one of 0 to 3.
        EXPECT_TRUE(QStringLiteral("0123").contains(key.front())) << key.toStdString();
        for (QChar c : key) EXPECT_TRUE(kKeyAlphabet.contains(c)) << key.toStdString();
    }
}

// --- Text routines ----------------------------------------------------------

TEST(QmDbRoutines, LeadingPrefix) {
    // A prefix is 1 to 4 letters directly followed by a digit: "ABCD5" gives "ABCD". Five letters,
    // a leading digit or no digit at all give empty text.
    const struct {
        QString Text;
        QString Expected;
    } cases[] = {
        {QStringLiteral("ABC2010000123"), QStringLiteral("ABC")},
        {QStringLiteral("A1"), QStringLiteral("A")},
        {QStringLiteral("ABCD5"), QStringLiteral("ABCD")},
        {QStringLiteral("ABCDE12"), QString()},
        {QStringLiteral("1ABC"), QString()},
        {QStringLiteral("ABC"), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeadingPrefix(c.Text), c.Expected) << c.Text.toStdString();
    }
}

TEST(QmDbRoutines, LeftCharsSpacesUpperText) {
    const struct {
        QString Text;
        int Count;
        QString Expected;
    } left[] = {{QStringLiteral("ABC"), 2, QStringLiteral("AB")},
                {QStringLiteral("AB"), 5, QStringLiteral("AB")},
                {QStringLiteral("AB"), 0, QString()},
                {QStringLiteral("AB"), -1, QString()}};
    // LeftChars clips to the text's length and gives empty text for zero or negative counts.
    for (const auto& c : left) EXPECT_EQ(LeftChars(c.Text, c.Count), c.Expected) << c.Count;

    // Spaces never gives fewer than one space: 0 and -3 both give " ".
    const struct {
        int Count;
        QString Expected;
    } spaces[] = {{0, QStringLiteral(" ")},
                  {-3, QStringLiteral(" ")},
                  {1, QStringLiteral(" ")},
                  {4, QStringLiteral("    ")}};
    for (const auto& c : spaces) EXPECT_EQ(Spaces(c.Count), c.Expected) << c.Count;

    // Upper-casing covers non-ASCII letters too, so ä becomes Ä.
    EXPECT_EQ(UpperText(QStringLiteral("abc \u00e4")), QStringLiteral("ABC \u00c4"));
}

TEST(QmDbRoutines, NormalizeOrderBy) {
    // Blanks and tabs are removed and the rest is upper-cased, so " b desc " becomes "BDESC".
    const struct {
        QString Text;
        QString Expected;
    } cases[] = {
        {QStringLiteral(" a.Name , b desc "), QStringLiteral("A.NAME,BDESC")},
        {QStringLiteral("Name\t"), QStringLiteral("NAME")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeOrderBy(c.Text), c.Expected) << c.Text.toStdString();
    }
}

// --- Dates ------------------------------------------------------------------

TEST(QmDbRoutines, YearsBetween) {
    // Counts whole years completed. From 29 February, the anniversary in a non-leap year falls on
    // 1 March, so 2001-02-28 gives 0 and 2001-03-01 gives 1. A To before From gives 0. ISO and
    // M/d/yyyy are both read, and a time part is allowed.
    const struct {
        QString From;
        QString To;
        int Expected;
    } cases[] = {
        {QStringLiteral("2000-02-29"), QStringLiteral("2001-02-28"), 0},
        {QStringLiteral("2000-02-29"), QStringLiteral("2001-03-01"), 1},
        {QStringLiteral("2000-02-29"), QStringLiteral("2004-02-29"), 4},
        {QStringLiteral("1980-06-15"), QStringLiteral("2010-06-14"), 29},
        {QStringLiteral("1980-06-15"), QStringLiteral("2010-06-15"), 30},
        {QStringLiteral("2001-05-05"), QStringLiteral("2000-01-01"), 0},
        {QStringLiteral("2001-05-05"), QStringLiteral("2001-05-05"), 0},
        {QStringLiteral("2/29/2000"), QStringLiteral("3/1/2001"), 1},
        {QStringLiteral("12/31/1999"), QStringLiteral("2000-12-31"), 1},
        {QStringLiteral("1999-12-31 23:00:00"), QStringLiteral("1999-12-31 22:00:00"), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YearsBetween(c.From, c.To), c.Expected)
            << c.From.toStdString() << " .. " << c.To.toStdString();
    }
}

TEST(QmDbRoutines, YearsBetweenRefusesNonDates) {
    // "2001-02-30" and "13/1/2001" have a date's shape but no such day, and empty text is refused
    // as well; the message quotes the text as given.
    for (const QString& text : {QStringLiteral("x"), QStringLiteral("2001-02-30"),
                                QStringLiteral("13/1/2001"), QString()}) {
        try {
            YearsBetween(QStringLiteral("2000-01-01"), text);
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const EQmError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid date").arg(text));
        }
    }
}

// --- Dataset routines -------------------------------------------------------

// Counts the busy-cursor hook calls of one test.
class BusyCursorCount {
public:
    BusyCursorCount() {
        // The lambdas capture this, so the hooks must be cleared before the object dies, which the
        // destructor does.
        SetBusyCursorHooks([this] { ++Shown; }, [this] { ++Restored; });
    }
    ~BusyCursorCount() { SetBusyCursorHooks({}, {}); }
    int Shown = 0;
    int Restored = 0;
};

class DataSetRoutinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FDb.SetConnectString(QStringLiteral("Provider=SQLITE;Data Source=") +
                             FDir.filePath(QStringLiteral("ucr.db")));
        // ExecSQL below connects on demand; with this set, it may create ucr.db in the empty
        // temporary folder.
        FDb.SetCreateMissingFiles(true);
        FDb.ExecSQL(
            QStringLiteral("CREATE TABLE Events (Name varchar(20), EventDate date, "
                           "UserName varchar(20), Note varchar(20))"));
        const struct {
            const char* Name;
            QDate Date;
            const char* User;
        } rows[] = {{"Alpha", QDate(2019, 12, 31), "ann"},
                    {"Bravo", QDate(2020, 3, 1), "bob"},
                    {"Charlie", QDate(2020, 12, 31), "ann"}};
        // Alpha falls before 2020, while Bravo and Charlie fall inside it. ann owns two rows and
        // bob one, which the expected names and counts rely on. Note stays null in every row.
        for (const auto& r : rows) {
            FDb.ExecSQL(QStringLiteral("INSERT INTO Events (Name, EventDate, UserName) "
                                       "VALUES (:Name, :EventDate, :UserName)"),
                        {{QStringLiteral("Name"), QString::fromLatin1(r.Name)},
                         {QStringLiteral("EventDate"), r.Date},
                         {QStringLiteral("UserName"), QString::fromLatin1(r.User)}});
        }
        // The object name is what failing helpers append as "DataSet: qryEvents".
        FQuery.setObjectName(QStringLiteral("qryEvents"));
        FQuery.SetConnection(&FDb);
    }

    // Moves the dataset's current row from First to Eof and collects the first column.
    static QStringList Names(TQmCustomDataSet& ds) {
        QStringList names;
        for (ds.First(); !ds.Eof(); ds.Next()) names << ds.Fields(0).AsString();
        return names;
    }

    QTemporaryDir FDir;
    TQmSQLDatabase FDb;
    TQmMSQuery FQuery;  // destroyed before FDb
};

TEST_F(DataSetRoutinesTest, OpenWithParamSeveralNames) {
    FQuery.SetSQL(
        QStringLiteral("SELECT Name FROM Events WHERE EventDate BETWEEN :StartDate "
                       "AND :EndDate ORDER BY Name"));
    const QVariantList period{QDate(2020, 1, 1), QDate(2020, 12, 31)};
    // Names may be split by ";", "," or blanks and may be quoted; each form binds StartDate and
    // EndDate, in that order, to the two values.
    for (const QString& names :
         {QStringLiteral("StartDate;EndDate"), QStringLiteral("StartDate, EndDate"),
          QStringLiteral(" StartDate EndDate "), QStringLiteral("\"StartDate\";EndDate")}) {
        BusyCursorCount cursor;
        OpenWithParam(FQuery, names, period);
        EXPECT_TRUE(FQuery.Active()) << names.toStdString();
        EXPECT_EQ(Names(FQuery), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Charlie")}))
            << names.toStdString();
        // One opening shows the busy cursor once and restores it once.
        EXPECT_EQ(cursor.Shown, 1);
        EXPECT_EQ(cursor.Restored, 1);
    }
}

TEST_F(DataSetRoutinesTest, OpenWithParamsReopensEveryDataSet) {
    FQuery.SetSQL(
        QStringLiteral("SELECT Name FROM Events WHERE UserName = :UserName ORDER BY Name"));
    TQmMSQuery other;
    other.SetConnection(&FDb);
    other.SetSQL(QStringLiteral("SELECT COUNT(*) FROM Events WHERE UserName = :UserName"));
    // Sets the parameter in every dataset and opens each again, so switching from bob to ann
    // changes both results.
    OpenWithParams({&FQuery, &other}, QStringLiteral("UserName"), QStringLiteral("bob"));
    EXPECT_EQ(Names(FQuery), QStringList{QStringLiteral("Bravo")});
    EXPECT_EQ(other.Fields(0).AsInteger(), 1);

    OpenWithParams({&FQuery, &other}, QStringLiteral("UserName"), QStringLiteral("ann"));
    EXPECT_EQ(Names(FQuery), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie")}));
    EXPECT_EQ(other.Fields(0).AsInteger(), 2);
}

TEST_F(DataSetRoutinesTest, OpenWithParamNamesFailingDataSet) {
    FQuery.SetSQL(QStringLiteral("SELECT Name FROM Events WHERE UserName = :UserName"));
    {
        BusyCursorCount cursor;
        try {
            OpenWithParam(FQuery, QStringLiteral("Nobody"), QStringLiteral("ann"));
            FAIL() << "no error";
        } catch (const EQmDatabaseError&) {
            FAIL() << "wrong error kind";
        } catch (const EQmError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Parameter 'Nobody' not found\r\nDataSet: qryEvents"));
        }
        // The cursor is restored as often as it was shown, even though the helper threw.
        EXPECT_EQ(cursor.Restored, cursor.Shown);
    }
    {
        BusyCursorCount cursor;
        FQuery.SetSQL(QStringLiteral("SELECT Name FROM NoSuchTable WHERE UserName = :UserName"));
        try {
            OpenWithParam(FQuery, QStringLiteral("UserName"), QStringLiteral("ann"));
            FAIL() << "no error";
        } catch (const EQmDatabaseError& e) {
            // A driver error keeps its text and gets the dataset's name appended after CRLF.
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\r\nDataSet: qryEvents")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(cursor.Shown, 1);
        EXPECT_EQ(cursor.Restored, 1);
    }
    FQuery.SetSQL(
        QStringLiteral("SELECT Name FROM Events WHERE EventDate BETWEEN :StartDate AND :EndDate"));
    // Two names with only one value are refused.
    EXPECT_THROW(
        OpenWithParam(FQuery, QStringLiteral("StartDate;EndDate"), QVariantList{QDate(2020, 1, 1)}),
        EQmError);
}

TEST_F(DataSetRoutinesTest, LookupSingleValue) {
    // Values bind by position to :U and :D, and extra values are ignored. No row, a null column,
    // or a statement without result columns each give an invalid QVariant.
    const struct {
        const char* Name;
        QString Sql;
        QVariantList Values;
        QVariant Expected;  // invalid: null
    } cases[] = {
        {"Count", QStringLiteral("SELECT COUNT(*) FROM Events"), {}, 3},
        {"ByPosition",
         QStringLiteral("SELECT Name FROM Events WHERE UserName = :U AND EventDate > :D"),
         {QStringLiteral("ann"), QDate(2020, 1, 1)},
         QStringLiteral("Charlie")},
        {"ExtraValuesIgnored",
         QStringLiteral("SELECT Name FROM Events WHERE UserName = :U"),
         {QStringLiteral("bob"), 1, 2},
         QStringLiteral("Bravo")},
        {"NoRow",
         QStringLiteral("SELECT Name FROM Events WHERE UserName = :U"),
         {QStringLiteral("nobody")},
         QVariant()},
        {"NullColumn",
         QStringLiteral("SELECT Note FROM Events WHERE Name = :N"),
         {QStringLiteral("Alpha")},
         QVariant()},
        {"NoColumn", QStringLiteral("UPDATE Events SET Note = NULL WHERE 1 = 0"), {}, QVariant()},
    };
    for (const auto& c : cases) {
        const QVariant value = LookupSingleValue(FDb, c.Sql, c.Values);
        if (!c.Expected.isValid()) {
            EXPECT_FALSE(value.isValid()) << c.Name << ": " << value.toString().toStdString();
        } else {
            EXPECT_EQ(value.toString(), c.Expected.toString()) << c.Name;
        }
    }
    // A failing statement throws EQmDatabaseError rather than returning null.
    EXPECT_THROW(LookupSingleValue(FDb, QStringLiteral("SELECT x FROM NoSuchTable")),
                 EQmDatabaseError);
}

TEST_F(DataSetRoutinesTest, SetOrderByIfChanged) {
    FQuery.SetSQL(QStringLiteral("SELECT Name FROM Events ORDER BY Name"));
    FQuery.Open();
    // " name " normalizes to NAME, equal to the current ORDER BY, so the SQL is untouched and the
    // query stays open.
    SetOrderByIfChanged({&FQuery}, QStringLiteral(" name "));
    EXPECT_EQ(FQuery.SQL(), QStringLiteral("SELECT Name FROM Events ORDER BY Name"));
    EXPECT_TRUE(FQuery.Active());

    // A different order rewrites the statement and reopens the open query; with DESC the first row
    // is Charlie.
    SetOrderByIfChanged({&FQuery}, QStringLiteral("Name DESC"));
    EXPECT_EQ(NormalizeOrderBy(FQuery.OrderBy()), QStringLiteral("NAMEDESC"));
    ASSERT_TRUE(FQuery.Active()) << "an open query is opened again";
    EXPECT_EQ(FQuery.Fields(0).AsString(), QStringLiteral("Charlie"));

    FQuery.Close();
    SetOrderByIfChanged({&FQuery}, QStringLiteral("Name"));
    EXPECT_FALSE(FQuery.Active()) << "a closed query stays closed";
    EXPECT_EQ(NormalizeOrderBy(FQuery.OrderBy()), QStringLiteral("NAME"));
}

TEST(QmDbRoutines, SetOrderFields) {
    TQmMSTable table;
    // On a table dataset the order goes to OrderFields, kept as written.
    SetOrderFields(table, QStringLiteral("Name DESC"));
    EXPECT_EQ(table.OrderFields(), QStringLiteral("Name DESC"));
}

}  // namespace
