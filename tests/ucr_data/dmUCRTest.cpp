// TdtmUCR on a schema-only demo installation: creation, scoping, derived
// fields of stored rows, header creation and report deletion.
#include <gtest/gtest.h>

#include <QSet>

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"
#include "support/UcrModuleFixture.h"
#include "ucr_data/dmUCR.h"

namespace {

// Passed as the first argument of every FSite query and statement in these tests.
const QString kUcr = QStringLiteral("UCR");

class UcrModuleTest : public UcrModuleFixture {
protected:
    // The table name is formatted into the SQL text because it cannot be bound. The report number
    // is bound as the single :R parameter.
    int Count(const QString& table, const QString& reportNo) {
        return FSite
            ->Value(kUcr,
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UcrReportNo = :R").arg(table),
                    {reportNo})
            .toInt();
    }

    // A stored report with one row in each table of its kind.
    void StoreReport(const QString& reportNo, bool offense,
                     const QDate& dateTo = QDate(2024, 6, 30), const QString& agency = QString()) {
        // ReportTime is parsed from the report number itself, so the numbers used in these tests
        // double as timestamps. DateFrom lies six months before DateTo.
        const QVariantMap header{
            {QStringLiteral("K"), NewUniqueKey()},
            {QStringLiteral("R"), reportNo},
            {QStringLiteral("T"),
             QDateTime::fromString(reportNo, QStringLiteral("yyyyMMddHHmmss"))},
            {QStringLiteral("A"), agency},
            {QStringLiteral("F"), dateTo.addMonths(-6).startOfDay()},
            {QStringLiteral("D"), dateTo.startOfDay()}};
        FSite->Exec(
            kUcr,
            QStringLiteral("INSERT INTO UCR (UNIQUEKEY, UcrReportNo, ReportType, ReportTime, "
                           "Agency, DateFrom, "
                           "DateTo) VALUES (:K, :R, 'Offense Submission Report', :T, :A, :F, :D)"),
            header);
        // Each detail row gets a fresh unique key and the report's number.
        const auto insert = [&](const QString& sql) {
            FSite->Exec(kUcr, sql,
                        {{QStringLiteral("K"), NewUniqueKey()}, {QStringLiteral("R"), reportNo}});
        };
        // An offense report gets one row in each of UCROff, UCRPrp, UCRVeh, UCRArson and UCRVal.
        // An arrest report gets a single UCRArr row whose counts 1, 2, 3 and 4 give totals of 3, 7
        // and 10.
        if (offense) {
            insert(QStringLiteral(
                "INSERT INTO UCROff (UNIQUEKEY, UcrReportNo, Offense_Type) VALUES (:K, :R, 110)"));
            insert(QStringLiteral(
                "INSERT INTO UCRPrp (UNIQUEKEY, UcrReportNo, Property_Type) VALUES (:K, :R, 1)"));
            insert(QStringLiteral("INSERT INTO UCRVeh (UNIQUEKEY, UcrReportNo) VALUES (:K, :R)"));
            insert(
                QStringLiteral("INSERT INTO UCRArson (UNIQUEKEY, UcrReportNo, Location_Type) "
                               "VALUES (:K, :R, 100)"));
            insert(QStringLiteral(
                "INSERT INTO UCRVal (UNIQUEKEY, UcrReportNo, OffNo) VALUES (:K, :R, 'GPD1')"));
        } else {
            insert(QStringLiteral(
                "INSERT INTO UCRArr (UNIQUEKEY, UcrReportNo, Arrest_Type, Juvenile_Male, "
                "Juvenile_Female, Adult_Male, Adult_Female) VALUES (:K, :R, 120, 1, 2, 3, 4)"));
        }
        // Every report also gets one UCRError row, so an offense report has six detail rows and an
        // arrest report has two.
        insert(QStringLiteral(
            "INSERT INTO UCRError (UNIQUEKEY, UcrReportNo, Error) VALUES (:K, :R, 'X: message')"));
    }

    // Rows of every detail table of the report.
    int DetailRows(const QString& reportNo) {
        // Sums the rows of the report across all seven detail tables, for comparing before and
        // after a deletion.
        int rows = 0;
        for (const char* table :
             {"UCROff", "UCRPrp", "UCRVeh", "UCRArson", "UCRArr", "UCRError", "UCRVal"}) {
            rows += Count(QLatin1String(table), reportNo);
        }
        return rows;
    }

    // Lists the eight detail datasets the module scopes to a report. tblUCRValClear is checked
    // separately in some tests below.
    std::vector<TQmCustomDataSet*> Details() const {
        return {FModule->tblUcrOffense(), FModule->tblUcrProperty(), FModule->tblUcrVehicle(),
                FModule->tblUcrArson(),   FModule->tblUcrArrest(),   FModule->tblUcrError(),
                FModule->tblUcrVal(),     FModule->tblUCRValClear()};
    }

    // The dates cover the first half of 2024. The preparer's user name is longer than 10
    // characters and the phone number has punctuation, so building a header exercises both cutting
    // and stripping.
    TUcrHeaderChoices Choices(const QString& agency, const QString& agencyName) const {
        TUcrHeaderChoices choices;
        choices.KindText = QStringLiteral("Offense Submission Report");
        choices.Agency = agency;
        choices.AgencyName = agencyName;
        choices.DateFrom = QDate(2024, 1, 1);
        choices.DateTo = QDate(2024, 6, 30);
        choices.Facts.Preparer =
            TUcrPreparer{QStringLiteral("RECORDS.ADMINISTRATOR"), QStringLiteral("Dana Whitlock"),
                         QStringLiteral("(850) 555-0142")};
        return choices;
    }
};

// Tests that need no server.
class UcrModuleSQLiteTest : public UcrModuleTest {};

TEST_P(UcrModuleSQLiteTest, CreationOpensTheDatasetsOnAnEmptyStore) {
    for (TQmCustomDataSet* dataSet : std::initializer_list<TQmCustomDataSet*>{
             FModule->tblUcrCfgOff(), FModule->tblUcrCfgProp(), FModule->tblUcrCfgArr(),
             FModule->tblUcrCfgArson(), FModule->tblUCR(), FModule->qryCADCfg(),
             FModule->qryArrValidationRpt()}) {
        // Each configuration and source dataset must already be open right after the module is
        // created.
        EXPECT_TRUE(dataSet->Active()) << dataSet->objectName().toStdString();
    }
    EXPECT_TRUE(FModule->dbCAD()->Connected());
    EXPECT_TRUE(FModule->tblUCR()->IsEmpty());
    for (TQmCustomDataSet* dataSet : Details()) {
        // tblUCRValClear is not required to be open or empty right after creation.
        if (dataSet == FModule->tblUCRValClear()) continue;
        EXPECT_TRUE(dataSet->Active()) << dataSet->objectName().toStdString();
        EXPECT_TRUE(dataSet->IsEmpty()) << dataSet->objectName().toStdString();
    }
    // Only the Florida rows take part.
    FModule->tblUcrCfgOff()->First();
    for (; !FModule->tblUcrCfgOff()->Eof(); FModule->tblUcrCfgOff()->Next()) {
        EXPECT_EQ(FModule->tblUcrCfgOff()->FieldByName(QStringLiteral("State")).AsString(), u"FL");
    }
    // Checked after the loop so that an empty table cannot pass the State check vacuously.
    EXPECT_FALSE(FModule->tblUcrCfgOff()->IsEmpty());
}

TEST_P(UcrModuleSQLiteTest, HeaderDerivedFieldsAndAgencyDisplay) {
    struct TCase {
        const char* ReportNo;
        QDate DateTo;
        const char* Agency;
        const char* Period;
        int Year;
        const char* Shown;
    };
    // The dates straddle the mid-year boundary: the first report ends on 2024-06-30 and gives
    // period S, while the second ends on 2024-07-01 and gives period A. The empty agency shows as
    // ALL.
    const TCase cases[] = {{"20240701080000", QDate(2024, 6, 30), "", "S", 2024, "ALL"},
                           {"20240702080000", QDate(2024, 7, 1), "GPD", "A", 2024, "GPD"},
                           {"20240703080000", QDate(2025, 1, 31), "HCSO", "S", 2025, "HCSO"}};
    for (const TCase& c : cases)
        StoreReport(QLatin1String(c.ReportNo), true, c.DateTo, QLatin1String(c.Agency));
    // Needed so the module sees rows inserted directly through FSite. The loop below then relies
    // on row i of the refreshed list holding cases[i].
    FModule->RefreshReports();
    for (int row = 0; row < 3; ++row) {
        const TCase& c = cases[row];
        ASSERT_TRUE(FModule->SelectReport(row));
        const QVariantMap derived = FModule->tblUCRCalcFields();
        EXPECT_EQ(derived.value(QStringLiteral("ReportingPeriod")).toString(),
                  QLatin1String(c.Period))
            << c.ReportNo;
        EXPECT_EQ(derived.value(QStringLiteral("ReportingYear")).toInt(), c.Year) << c.ReportNo;
        EXPECT_EQ(FModule->tblUCRAgencyGetText(), QLatin1String(c.Shown)) << c.ReportNo;
    }
}

TEST_P(UcrModuleSQLiteTest, LineDerivedFieldsOfStoredRows) {
    StoreReport(QStringLiteral("20240701080000"), true);
    StoreReport(QStringLiteral("20240702080000"), false);
    FModule->RefreshReports();
    FModule->ScopeDetailsToReport(QStringLiteral("20240701080000"));
    QVariantMap offense = FModule->tblUcrOffenseCalcFields();
    EXPECT_EQ(offense.value(QStringLiteral("UCROffenseType")).toInt(), 1);
    EXPECT_EQ(offense.value(QStringLiteral("DV_OffenseType")).toInt(), 1);
    EXPECT_EQ(FModule->tblUcrArsonCalcFields().value(QStringLiteral("UCRLocationType")).toInt(), 1);

    FModule->ScopeDetailsToReport(QStringLiteral("20240702080000"));
    const QVariantMap arrest = FModule->tblUcrArrestCalcFields();
    EXPECT_EQ(arrest.value(QStringLiteral("TotalJuv")).toInt(), 3);
    EXPECT_EQ(arrest.value(QStringLiteral("TotalAdult")).toInt(), 7);
    EXPECT_EQ(arrest.value(QStringLiteral("TotalArr")).toInt(), 10);
    EXPECT_EQ(arrest.value(QStringLiteral("UCRArrestType")).toInt(), 4);

    // This updates every UCRArr row, which here is only the arrest report's. 2147483647 + 1
    // overflows the juvenile total, and scoping again rereads the row so that the calculation
    // throws.
    FSite->Exec(
        kUcr, QStringLiteral("UPDATE UCRArr SET Juvenile_Male = 2147483647, Juvenile_Female = 1"));
    FModule->ScopeDetailsToReport(QStringLiteral("20240702080000"));
    EXPECT_THROW(FModule->tblUcrArrestCalcFields(), EUcrIntegerOverflow);
}

TEST_P(UcrModuleSQLiteTest, ScopingFollowsTheSelectedReport) {
    const QString first = QStringLiteral("20240701080000");
    const QString second = QStringLiteral("20240702080000");
    StoreReport(first, true);
    StoreReport(second, false);
    // Giving the validation row a ClearDate lets tblUCRValClear show one row for the first report.
    FSite->Exec(kUcr, QStringLiteral("UPDATE UCRVal SET ClearDate = '2024-06-01 00:00:00'"));
    FModule->RefreshReports();

    struct TExpected {
        TQmCustomDataSet* DataSet;
        int FirstRows;
        int SecondRows;
    };
    // Expected row counts for each dataset under each report. UCRError is the only table with a
    // row for both reports.
    const TExpected expected[] = {
        {FModule->tblUcrOffense(), 1, 0}, {FModule->tblUcrProperty(), 1, 0},
        {FModule->tblUcrVehicle(), 1, 0}, {FModule->tblUcrArson(), 1, 0},
        {FModule->tblUcrArrest(), 0, 1},  {FModule->tblUcrError(), 1, 1},
        {FModule->tblUcrVal(), 1, 0},     {FModule->tblUCRValClear(), 1, 0}};
    // Checks the row counts and also that every visible row carries the expected report number, so
    // a leftover row from the other report would be caught.
    const auto check = [&](bool onFirst, const char* step) {
        for (const TExpected& e : expected) {
            EXPECT_EQ(e.DataSet->RecordCount(), onFirst ? e.FirstRows : e.SecondRows)
                << step << ": " << e.DataSet->objectName().toStdString();
            for (e.DataSet->First(); !e.DataSet->Eof(); e.DataSet->Next()) {
                EXPECT_EQ(e.DataSet->FieldByName(QStringLiteral("UcrReportNo")).AsString(),
                          onFirst ? first : second)
                    << step;
            }
        }
    };
    ASSERT_TRUE(FModule->SelectReport(0));
    check(true, "select first");
    ASSERT_TRUE(FModule->SelectReport(1));
    check(false, "select second");
    // Scopes the details by number directly, without moving the header dataset.
    FModule->ScopeDetailsToReport(first);
    check(true, "scope to first");

    // Unbound: moves leave the details as they are.
    FModule->SetScopesEnabled(false);
    // With scopes off, the header still moves to the second report, but the details stay on the
    // first.
    ASSERT_TRUE(FModule->SelectReport(1));
    check(true, "scopes off");
    EXPECT_EQ(FModule->tblUCR()->FieldByName(QStringLiteral("UcrReportNo")).AsString(), second);
    FModule->SetScopesEnabled(true);
    // Re-enabling the scopes is not enough by itself here. Calling the scroll handler applies the
    // scope for the current header row, which is the second report.
    FModule->tblUCRAfterScroll();
    check(false, "scopes on again");
    EXPECT_EQ(FModule->ReportRow(first), 0);
    // ReportRow gives the row of a listed number and -1 for a number that is not listed.
    EXPECT_EQ(FModule->ReportRow(QStringLiteral("19990101000000")), -1);
}

// Selecting a report reads none of its rows: a detail table that cannot
// be read fails its first reader, not the selection.
TEST_P(UcrModuleSQLiteTest, SelectingAReportReadsNoDetailRows) {
    StoreReport(QStringLiteral("20240701080000"), true);
    FModule->RefreshReports();
    // The table is dropped after the refresh, so only a later read of that dataset can fail.
    // tblUcrOffense still reads its row, and tblUcrVal throws on its first access.
    FSite->Exec(kUcr, QStringLiteral("DROP TABLE UCRVal"));
    ASSERT_NO_THROW(FModule->SelectReport(0));
    EXPECT_EQ(FModule->tblUcrOffense()->RecordCount(), 1);
    EXPECT_THROW(FModule->tblUcrVal()->RecordCount(), EQmDatabaseError);
}

TEST_P(UcrModuleSQLiteTest, ScopingBindsTheReportNumber) {
    const QString first = QStringLiteral("20240701080000");
    StoreReport(first, true);
    // The quoted text would match every row if it were spliced into the SQL. Empty details and a
    // quote-free SQL text show that the value is bound as a parameter instead.
    FModule->ScopeDetailsToReport(QStringLiteral("x' OR 'a' = 'a"));
    for (TQmCustomDataSet* dataSet : Details())
        EXPECT_TRUE(dataSet->IsEmpty()) << dataSet->objectName().toStdString();
    EXPECT_EQ(FModule->tblUcrOffense()->SQL().contains(u'\''), false);
}

// SetUcrDataSource(false) adds one suspension and true releases one. A release with none
// outstanding is ignored, and two suspensions need two releases. The header and tblUcrVal are
// affected, while the arson dataset is not.
TEST_P(UcrModuleSQLiteTest, DataSourceSuspensionsNest) {
    TQmCustomDataSet* arson = FModule->tblUcrArson();
    TQmCustomDataSet* header = FModule->tblUCR();
    EXPECT_TRUE(FModule->ControlsEnabled(header));
    FModule->SetUcrDataSource(true);  // nothing outstanding: no effect
    FModule->SetUcrDataSource(false);
    FModule->SetUcrDataSource(false);
    EXPECT_FALSE(FModule->ControlsEnabled(header));
    EXPECT_FALSE(FModule->ControlsEnabled(FModule->tblUcrVal()));
    EXPECT_TRUE(FModule->ControlsEnabled(arson));
    FModule->SetUcrDataSource(true);
    EXPECT_FALSE(FModule->ControlsEnabled(header));
    FModule->SetUcrDataSource(true);
    EXPECT_TRUE(FModule->ControlsEnabled(header));
}

TEST(UcrColumnSizes, TextColumnsOfTheStore) {
    struct TCase {
        const char* Table;
        const char* Column;
        int Size;
    };
    // Table and column names match regardless of case, as with "ucr" and "telephone". Columns that
    // are not text columns, such as ReportTime and Firearm, report -1.
    const TCase cases[] = {
        {"UCR", "ReportType", 75},      {"UCR", "AgencyFull", 50},   {"ucr", "telephone", 10},
        {"UCR", "UserName", 10},        {"UCR", "PreparedBy", 25},   {"UCR", "AgencyORI", 9},
        {"UCR", "Agency", 4},           {"UCROff", "UNIQUEKEY", 22}, {"UCRArr", "UcrReportNo", 14},
        {"UCRArr", "Description", 100}, {"UCRError", "Error", 255},  {"UCRVal", "AJ", 1},
        {"UCR", "ReportTime", -1},      {"UCROff", "Firearm", -1}};
    for (const TCase& c : cases) {
        EXPECT_EQ(TdtmUCR::ColumnSize(QLatin1String(c.Table), QLatin1String(c.Column)), c.Size)
            << c.Table << "." << c.Column;
    }
    EXPECT_EQ(TdtmUCR::HeaderColumnSize(QStringLiteral("ReportType")), 75);
}

// This suite runs only on SQLite.
INSTANTIATE_TEST_SUITE_P(SQLite, UcrModuleSQLiteTest, ::testing::Values(TQmBackend::SQLite),
                         [](const auto& info) { return BackendName(info.param); });

// Tests run on every back end.
class UcrModuleBackendTest : public UcrModuleTest {};

TEST_P(UcrModuleBackendTest, SourceQueriesOpen) {
    const QVariantMap dates{{QStringLiteral("StartDate"), QDate(2024, 1, 1)},
                            {QStringLiteral("EndDate"), QDate(2024, 12, 31)},
                            {QStringLiteral("UcrReportNo"), QStringLiteral("1")},
                            {QStringLiteral("TextMsg"), QStringLiteral("x")}};
    // Each query's parameters are filled by name from the map. A name missing from the map gets an
    // invalid QVariant from QVariantMap::value.
    for (TQmMSQuery* query :
         {FModule->qryArrValidationRpt(), FModule->qryCADCfg(), FModule->qryDupError(),
          FModule->qryUCRCfgOff(), FModule->qryUCRCfgProp(), FModule->qryUCRCfgArson()}) {
        for (int i = 0; i < query->Params().Count(); ++i) {
            query->Params()[i].Value = dates.value(query->Params()[i].Name);
        }
        EXPECT_NO_THROW(query->Open()) << query->objectName().toStdString();
    }
}

TEST_P(UcrModuleBackendTest, HeaderGeographySuffix) {
    struct TCase {
        const char* County;
        const char* Area;
        const char* Sub;
        const char* ReportType;
    };
    const TCase cases[] = {
        {"", "", "", "Offense Submission Report"},
        {"Leon", "", "", "Offense Submission Report   County: Leon"},
        {"Leon", "N", "D1", "Offense Submission Report   County: Leon  Zone: N  District: D1"},
        {"", "", "D1", "Offense Submission Report  District: D1"}};
    for (const TCase& c : cases) {
        TUcrHeaderChoices choices =
            Choices(QStringLiteral("GPD"), QStringLiteral("Greenfield Police Department"));
        choices.County = QLatin1String(c.County);
        choices.PrimaryArea = QLatin1String(c.Area);
        choices.SubArea = QLatin1String(c.Sub);
        // ReportType is KindText followed by the geography suffix, which has the same shape as
        // ReportTypeSuffix produces.
        EXPECT_EQ(FModule->NewReportHeader(choices).ReportType, QLatin1String(c.ReportType))
            << c.ReportType;
    }
    // A long suffix is cut to the column's 75 characters.
    TUcrHeaderChoices choices = Choices(QStringLiteral("GPD"), QString());
    // The KindText alone is 21+60=81 characters, more than the 75-character column even before "
    // County: Leon" is added, so the result must be cut to exactly 75.
    choices.KindText = QStringLiteral("Offense Validation - ") + QString(60, u'x');
    choices.County = QStringLiteral("Leon");
    EXPECT_EQ(FModule->NewReportHeader(choices).ReportType.size(), 75);
}

TEST_P(UcrModuleBackendTest, HeaderAgencyAndPreparerFacts) {
    struct TCase {
        const char* Agency;
        const char* DialogName;
        const char* Ori;
        const char* Full;
    };
    const TCase cases[] = {
        {"GPD", "Greenfield Police Department", "FL0370100", "Greenfield Police Department"},
        {"HCSO", "Harbor County Sheriff's Office", "FL0370000", "Harbor County Sheriff's Office"},
        {"", "All Agencies", "FL0370100", "All Agencies"}};
    for (const TCase& c : cases) {
        const TUcrHeader header =
            FModule->NewReportHeader(Choices(QLatin1String(c.Agency), QLatin1String(c.DialogName)));
        EXPECT_EQ(header.Agency, QLatin1String(c.Agency)) << c.DialogName;
        EXPECT_EQ(header.AgencyORI, QLatin1String(c.Ori)) << c.DialogName;
        EXPECT_EQ(header.AgencyFull, QLatin1String(c.Full)) << c.DialogName;
        EXPECT_TRUE(header.MissingFactErrors().isEmpty()) << c.DialogName;
    }
    const TUcrHeader header = FModule->NewReportHeader(Choices(QStringLiteral("GPD"), QString()));
    EXPECT_EQ(header.UserName, u"RECORDS.AD");  // cut to 10
    EXPECT_EQ(header.PreparedBy, u"Dana Whitlock");
    EXPECT_EQ(header.Telephone, u"850 555014");  // stripped, then cut to 10
    // 22 characters, the size of the UNIQUEKEY column.
    EXPECT_EQ(header.UNIQUEKEY.size(), 22);

    TUcrHeaderChoices missing = Choices(QString(), QString());
    missing.Facts.Preparer = TUcrPreparer{};
    // The errors come in a fixed order: agency name, preparer's name, then phone. An empty agency
    // still finds an ORI, so no ORI error appears.
    EXPECT_EQ(FModule->NewReportHeader(missing).MissingFactErrors(),
              QStringList({"Agency name missing.", "Preparer's full name missing.",
                           "Preparer's phone number missing."}));
    // An agency code the agency table cannot match gives both an ORI error and an agency-name
    // error, even though a dialog name is supplied.
    EXPECT_EQ(FModule->NewReportHeader(Choices(QStringLiteral("NONE"), QStringLiteral("x")))
                  .MissingFactErrors(),
              QStringList({"Agency ORI missing.", "Agency name missing."}));

    // For all agencies the primary agency's ORI is the one given; only an
    // unknown one is read from the agency table. A chosen agency's is read.
    const struct {
        const char* Agency;
        const char* GivenOri;
        const char* Ori;
    } given[] = {{"", "FL9999999", "FL9999999"},
                 {"", "XXXX", "FL0370100"},
                 {"HCSO", "FL9999999", "FL0370000"}};
    for (const auto& c : given) {
        TUcrHeaderChoices choices = Choices(QLatin1String(c.Agency), QStringLiteral("x"));
        choices.Facts.PrimaryAgencyORI = QLatin1String(c.GivenOri);
        EXPECT_EQ(FModule->NewReportHeader(choices).AgencyORI, QLatin1String(c.Ori))
            << c.Agency << c.GivenOri;
    }
}

TEST_P(UcrModuleBackendTest, CreatedHeaderIsStoredAndSelected) {
    // The 250 ms are dropped: both the report number and ReportTime keep whole seconds only.
    const QDateTime now(QDate(2024, 7, 2), QTime(9, 15, 30, 250));
    TUcrHeader header;
    const QString reportNo =
        FModule->CreateReportHeader(Choices(QStringLiteral("GPD"), QString()), &header, now);
    EXPECT_EQ(reportNo, u"20240702091530");
    EXPECT_EQ(header.ReportTime, QDateTime(QDate(2024, 7, 2), QTime(9, 15, 30)));
    EXPECT_EQ(FSite->Value(kUcr, QStringLiteral("SELECT AgencyORI FROM UCR WHERE UcrReportNo = :R"),
                           {reportNo}),
              QVariant(QStringLiteral("FL0370100")));
    EXPECT_EQ(FModule->tblUCR()->FieldByName(QStringLiteral("UcrReportNo")).AsString(), reportNo);
    EXPECT_EQ(FModule->tblUCR()->FieldByName(QStringLiteral("DateTo")).AsDate(),
              QDate(2024, 6, 30));
    // CreateReportHeader commits its own work when the caller has no open transaction, and it
    // leaves the new header selected in tblUCR.
    EXPECT_FALSE(FModule->dbUCR()->InTransaction());

    // Completing the header sets ReportCompleted on the stored row.
    FModule->CompleteReportHeader(header, now.addSecs(60));
    EXPECT_EQ(FSite
                  ->Value(kUcr, QStringLiteral(
                                    "SELECT COUNT(*) FROM UCR WHERE ReportCompleted IS NOT NULL"))
                  .toInt(),
              1);
}

TEST_P(UcrModuleBackendTest, ReportNumberCollisionTakesTheNextFreeSecond) {
    const QDateTime now(QDate(2024, 7, 2), QTime(9, 15, 30));
    StoreReport(QStringLiteral("20240702091530"), true);
    StoreReport(QStringLiteral("20240702091531"), true);
    struct TCase {
        QDateTime Now;
        const char* Expected;
    };
    // Seconds :30 and :31 are taken, so a header created at :30 moves past both to :32. A start at
    // :29 is free and stays. A year-end second that collides with nothing keeps its own number.
    const TCase cases[] = {{now, "20240702091532"},
                           {now.addSecs(-1), "20240702091529"},
                           {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), "20241231235959"}};
    for (const TCase& c : cases) {
        const TUcrHeader header =
            FModule->NewReportHeader(Choices(QStringLiteral("GPD"), QString()), c.Now);
        EXPECT_EQ(header.UcrReportNo, QLatin1String(c.Expected)) << c.Expected;
        EXPECT_EQ(header.ReportTime.toString(QStringLiteral("yyyyMMddHHmmss")), header.UcrReportNo)
            << c.Expected;
    }
    // A number taken between creation and insertion moves on as well.
    TUcrHeader pending = FModule->NewReportHeader(Choices(QStringLiteral("GPD"), QString()), now);
    StoreReport(QStringLiteral("20240702091532"), true);
    FModule->InsertReportHeader(pending);
    EXPECT_EQ(pending.UcrReportNo, u"20240702091533");
    EXPECT_EQ(Count(QStringLiteral("UCR"), pending.UcrReportNo), 1);
}

// Runs started in one second and completed in it: each stores its own
// number, and none names a time after its report's completion.
TEST_P(UcrModuleBackendTest, NumbersOfOneSecondNeverRunAheadOfTheirCompletion) {
    // All three headers are made from one real start time before any of them is stored, so they
    // begin with the same number. Each insert must move to a free second, and the stored
    // completion must not come before the named time. No number may lie in the future when it is
    // checked.
    const QDateTime started = QDateTime::currentDateTime();
    std::vector<TUcrHeader> headers;
    for (int i = 0; i < 3; ++i) {
        headers.push_back(
            FModule->NewReportHeader(Choices(QStringLiteral("GPD"), QString()), started));
    }
    QSet<QString> numbers;
    for (TUcrHeader& header : headers) {
        header.ReportCompleted = started;
        TQmTransaction transaction(*FModule->dbUCR());
        FModule->InsertReportHeader(header);
        transaction.Commit();
        numbers.insert(header.UcrReportNo);
    }
    EXPECT_EQ(numbers.size(), headers.size());
    for (const TUcrHeader& header : headers) {
        const std::optional<TUcrHeader> stored = FModule->ReadReportHeader(header.UcrReportNo);
        ASSERT_TRUE(stored) << header.UcrReportNo.toStdString();
        const QDateTime named =
            QDateTime::fromString(header.UcrReportNo, QStringLiteral("yyyyMMddHHmmss"));
        EXPECT_EQ(stored->ReportTime, named) << header.UcrReportNo.toStdString();
        EXPECT_LE(named, stored->ReportCompleted)
            << header.UcrReportNo.toStdString() << " completed "
            << stored->ReportCompleted.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_LE(named, QDateTime::currentDateTime()) << header.UcrReportNo.toStdString();
    }
}

TEST_P(UcrModuleBackendTest, HeaderInsideTheCallersTransaction) {
    const QDateTime now(QDate(2024, 7, 2), QTime(9, 15, 30));
    {
        // The transaction is destroyed at the end of the block without Commit. Because the header
        // was written inside the caller's transaction, it disappears with the rollback.
        TQmTransaction transaction(*FModule->dbUCR());
        const QString reportNo =
            FModule->CreateReportHeader(Choices(QStringLiteral("GPD"), QString()), nullptr, now);
        EXPECT_EQ(reportNo, u"20240702091530");
        EXPECT_TRUE(FModule->dbUCR()->InTransaction());
    }  // rolled back
    EXPECT_EQ(Count(QStringLiteral("UCR"), QStringLiteral("20240702091530")), 0);
}

TEST_P(UcrModuleBackendTest, DeletionClearsEveryTable) {
    struct TCase {
        const char* Name;
        bool Offense;
    };
    // Two other reports stay in place throughout, to show that deletion touches only the chosen
    // number.
    const QString kept = QStringLiteral("20240101000000");
    StoreReport(kept, true);
    StoreReport(QStringLiteral("20240101000001"), false);
    const TCase cases[] = {{"offense report", true}, {"arrest report", false}};
    int n = 0;
    for (const TCase& c : cases) {
        // Gives 20240702090000 for the offense report and 20240702090001 for the arrest report.
        const QString reportNo = QStringLiteral("2024070209000%1").arg(n++);
        StoreReport(reportNo, c.Offense);
        FModule->RefreshReports();
        ASSERT_TRUE(FModule->SelectReport(FModule->ReportRow(reportNo))) << c.Name;
        ASSERT_GT(DetailRows(reportNo), 0) << c.Name;
        QStringList steps;
        FModule->DeleteReport(reportNo, [&steps](const QString& text) { steps << text; });
        // Both report kinds report the same seven steps in the same order. No step text names the
        // arrest table, yet its rows are still removed, as the row count below shows.
        EXPECT_EQ(steps, QStringList({"Deleting UCR Offense Count Info",
                                      "Deleting UCR Property Total Info",
                                      "Deleting UCR Vehicle Count Info", "Deleting UCR Error Info",
                                      "Deleting UCR Validation Info", "Deleting UCR Arson Info",
                                      "Deleting UCR Report Record"}))
            << c.Name;
        EXPECT_EQ(DetailRows(reportNo), 0) << c.Name;
        EXPECT_EQ(Count(QStringLiteral("UCR"), reportNo), 0) << c.Name;
        EXPECT_EQ(FModule->ReportRow(reportNo), -1) << c.Name;
        EXPECT_FALSE(FModule->dbUCR()->InTransaction()) << c.Name;
    }
    // The kept arrest report also remains, so the header list still holds two rows.
    EXPECT_EQ(DetailRows(kept), 6);  // five offense tables and UCRError
    EXPECT_EQ(Count(QStringLiteral("UCR"), kept), 1);
    EXPECT_EQ(FModule->tblUCR()->RecordCount(), 2);
}

TEST_P(UcrModuleBackendTest, FailedDeletionLeavesTheReportWhole) {
    const QString reportNo = QStringLiteral("20240702090000");
    StoreReport(reportNo, true);
    const int before = DetailRows(reportNo);
    FModule->RefreshReports();
    // The last detail step fails: every earlier delete is undone.
    FModule->tblUcrArrest()->Close();
    FSite->Exec(kUcr, QStringLiteral("DROP TABLE UCRArr"));
    QStringList steps;
    EXPECT_THROW(FModule->DeleteReport(reportNo, [&steps](const QString& text) { steps << text; }),
                 EQmDatabaseError);
    // Seven step texts are reported before the exception, and no transaction is left open.
    EXPECT_EQ(steps.size(), 7);
    EXPECT_FALSE(FModule->dbUCR()->InTransaction());
    int after = 0;
    // UCRArr no longer exists, so only the six remaining tables are counted. Their rows and the
    // header must all be unchanged.
    for (const char* table : {"UCROff", "UCRPrp", "UCRVeh", "UCRArson", "UCRError", "UCRVal"}) {
        after += Count(QLatin1String(table), reportNo);
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(Count(QStringLiteral("UCR"), reportNo), 1);
}

// Two programs delete the same report: the one whose delete removed the
// header says so; the other, whose list still showed the report, learns
// from its own delete that the report is gone.
TEST_P(UcrModuleBackendTest, OnlyTheDeleteThatRemovedTheReportSaysSo) {
    const QString reportNo = QStringLiteral("20240702090000");
    const QString kept = QStringLiteral("20240702090001");
    StoreReport(reportNo, true);
    StoreReport(kept, true);
    FModule->RefreshReports();
    TdtmUCR other;
    ASSERT_GE(FModule->ReportRow(reportNo), 0);
    // The second module was built after the inserts, so its list still shows the report when the
    // first module deletes it.
    ASSERT_GE(other.ReportRow(reportNo), 0);

    // DeleteReport returns true only when its own delete removed the header. The second call finds
    // the report gone, returns false and leaves no transaction open.
    EXPECT_TRUE(FModule->DeleteReport(reportNo));
    EXPECT_FALSE(other.DeleteReport(reportNo));
    EXPECT_EQ(Count(QStringLiteral("UCR"), reportNo), 0);
    EXPECT_EQ(Count(QStringLiteral("UCR"), kept), 1);
    EXPECT_FALSE(other.dbUCR()->InTransaction());
}

// Another program holds the report's header row (editing it): deleting
// the report is refused with the holder's details and deletes nothing;
// storing its facts is refused too. Once the holder lets go, both work.
TEST_P(UcrModuleBackendTest, AReportHeldByAnotherProgramIsNeitherDeletedNorChanged) {
    const QString reportNo = QStringLiteral("20240702090000");
    StoreReport(reportNo, true);
    FModule->RefreshReports();
    const int details = DetailRows(reportNo);
    TdtmUCR other;
    TQmMSQuery held;
    held.SetConnection(other.dbUCR());
    held.SetSQL(QStringLiteral("SELECT * FROM UCR WHERE UcrReportNo = :R"));
    held.ParamByName(QStringLiteral("R")).Value = reportNo;
    held.Open();
    // Putting the header row into edit mode on the second module's connection makes it the holder
    // of the report.
    held.Edit();

    try {
        FModule->DeleteReport(reportNo);
        ADD_FAILURE() << "the delete was not refused";
    } catch (const EQmDBLockError& e) {
        // The refusal carries a fixed message text and names UCR as the table involved.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral(
            "The requested lock could not be granted.\r\n\r\nThe record is already being edited.")))
            << e.Message().toStdString();
        EXPECT_EQ(e.TableName().toStdString(), "UCR");
    }
    EXPECT_EQ(DetailRows(reportNo), details);
    EXPECT_EQ(Count(QStringLiteral("UCR"), reportNo), 1);
    EXPECT_FALSE(FModule->dbUCR()->InTransaction());

    std::optional<TUcrHeader> header = FModule->ReadReportHeader(reportNo);
    ASSERT_TRUE(header);
    header->AgencyORI = QStringLiteral("FL0370100");
    EXPECT_THROW(FModule->SaveReportFacts(*header), EQmDBLockError);
    // StoreReport never sets AgencyORI, so an empty value proves that the refused save wrote
    // nothing.
    EXPECT_TRUE(FModule->ReadReportHeader(reportNo)->AgencyORI.isEmpty());

    held.Cancel();
    // After Cancel releases the row, both saving and deleting succeed.
    FModule->SaveReportFacts(*header);
    EXPECT_EQ(FModule->ReadReportHeader(reportNo)->AgencyORI.toStdString(), "FL0370100");
    EXPECT_TRUE(FModule->DeleteReport(reportNo));
    EXPECT_EQ(DetailRows(reportNo), 0);
    // Neither left a lock behind.
    held.Close();
    held.Open();
    EXPECT_TRUE(held.IsEmpty());
    // The report query is left inactive after the delete.
    EXPECT_EQ(FModule->qryUCRReport()->State(), TQmDataSetState::Inactive);
}

TEST_P(UcrModuleBackendTest, DeletingAnEmptyReportNumberDoesNothing) {
    StoreReport(QStringLiteral("20240702090000"), true);
    int called = 0;
    // An empty report number returns before any step is reported, and the stored report is left
    // untouched.
    FModule->DeleteReport(QString(), [&called](const QString&) { ++called; });
    EXPECT_EQ(called, 0);
    EXPECT_EQ(Count(QStringLiteral("UCR"), QStringLiteral("20240702090000")), 1);
}

// This suite runs once on every back end that TestBackends returns.
INSTANTIATE_TEST_SUITE_P(Backends, UcrModuleBackendTest, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
