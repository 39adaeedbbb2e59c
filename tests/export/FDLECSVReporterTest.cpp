// The FDLE submission files of stored reports, byte for byte, on every back
// end: line ranges and order, the line head, the Admin line, filled facts,
// refusals and the replacement of an earlier export.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "export/FDLECSVReporter.h"
#include "export/FileSizeLimit.h"
#include "export/FolderFiles.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"
#include "support/UcrModuleFixture.h"
#include "ucr_data/dmUCR.h"

namespace {

// The report numbers are timestamps in yyyyMMddHHmmss form. InsertHeader parses the same text into
// ReportTime.
const QString kUcr = QStringLiteral("UCR");
const QString kOffenseReport = QStringLiteral("20190305101500");
const QString kArrestReport = QStringLiteral("20190702080000");
const QString kOtherReport = QStringLiteral("20190101000000");
// The two type texts that produce files. The tests show that other texts, a lower-case spelling
// included, write nothing.
const QString kOffenseType = QStringLiteral("Offense Submission Report");
const QString kArrestType = QStringLiteral("Arrest Submission Report");

// The seven files of an offense export, in alphabetical order, as they are compared with the
// folder's entries.
const QStringList kOffenseFiles = {"Admin.txt",   "Arson.txt",    "DomViol.txt", "Offense.txt",
                                   "Property.txt", "Vehicle.txt", "Weapon.txt"};

// Stands in for the agency table and the user facts.
TReportFactSources LookupFacts(const TUcrHeader&) {
    return {QStringLiteral("Lookup Agency"), QStringLiteral("FL0000000"), QStringLiteral("Lookup Preparer"),
            QStringLiteral("850-555-0100")};
}

// Lines of a detail file: each after the same line head.
QByteArray Lines(const char* head, std::initializer_list<const char*> lines) {
    // Each line gets the head and ends with CRLF, the ending the builder writes. An empty list
    // gives empty bytes.
    QByteArray text;
    for (const char* line : lines) text += QByteArray(head) + line + "\r\n";
    return text;
}

// ORI, the kind letter S and the year: the first three values of each line in an offense detail
// file.
const char* const kOffenseHead = "\"FL1234567\", \"S\", 2019, ";

// Each test runs once per back end given at instantiation. SetUp stores three reports, so every
// test starts from the same rows.
class FDLEExport : public UcrModuleFixture {
protected:
    void SetUp() override {
        UcrModuleFixture::SetUp();
        StoreOffenseReport();
        StoreArrestReport();
        StoreOtherReport();
    }

    // Inserts one row into the named table of the UCR database through the fixture's site.
    void Insert(const char* table, const QVariantMap& values) const {
        FSite->Insert(kUcr, QLatin1String(table), values);
    }

    // Fills agency, preparer and telephone facts only where the caller gave no key. A key given
    // with a null value stays null, which is how a test removes a default. Number, type, period
    // and completion always come from the arguments.
    void InsertHeader(const QString& reportNo, const QString& type, const QDate& from, const QDate& to,
                      const QVariant& completed, QVariantMap facts = {}) const {
        const QVariantMap defaults = {{"Agency", "PCSO"},
                                      {"AgencyORI", "FL1234567"},
                                      {"AgencyFull", "Pine County Sheriff"},
                                      {"UserName", "RADMIN"},
                                      {"PreparedBy", "Dana Whitlock"},
                                      {"Telephone", "8505550142"}};
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            if (!facts.contains(it.key())) facts.insert(it.key(), it.value());
        facts.insert(QStringLiteral("UcrReportNo"), reportNo);
        facts.insert(QStringLiteral("ReportType"), type);
        // 20190305101500 becomes 10:15:00 on that day, the same moment stored as the offense
        // report's completion.
        facts.insert(QStringLiteral("ReportTime"), QDateTime::fromString(reportNo, QStringLiteral("yyyyMMddHHmmss")));
        facts.insert(QStringLiteral("DateFrom"), from.startOfDay());
        facts.insert(QStringLiteral("DateTo"), to.startOfDay());
        facts.insert(QStringLiteral("ReportCompleted"), completed);
        Insert("UCR", facts);
    }

    // Period ending 30 June (the year of DateTo, not of DateFrom), no
    // telephone; lines in and out of each file's range, out of order.
    void StoreOffenseReport() const {
        // The period spans two years, and the expected files show 2019, the year of DateTo.
        InsertHeader(kOffenseReport, kOffenseType, QDate(2018, 12, 1), QDate(2019, 6, 30),
                     QDateTime(QDate(2019, 3, 5), QTime(10, 15)), {{"Telephone", QVariant()}});
        // Adds the report number and offense code to the given counts; columns not named stay
        // unset.
        const auto off = [&](int code, QVariantMap values) {
            values.insert(QStringLiteral("UcrReportNo"), kOffenseReport);
            values.insert(QStringLiteral("Offense_Type"), code);
            Insert("UCROff", values);
        };
        off(501, {{"Total_No_Offenses", 7}, {"Clear_by_Arrests", 1}, {"Clear_by_Exception", 0},
                  {"Clear_for_Adult", 1}, {"Clear_for_Juvenile", 0}, {"Total_Prop_Value", 1500}});
        // Code 9999 has counts in three tables yet appears in none of the expected files.
        off(9999, {{"Total_No_Offenses", 5}, {"DV_Offenses", 5}, {"Firearm", 5}});
        off(110, {{"Total_No_Offenses", 2}, {"Clear_by_Arrests", 1}, {"Clear_by_Exception", 1},
                  {"Clear_for_Adult", 1}, {"Clear_for_Juvenile", 1}, {"Total_Prop_Value", 0},
                  {"DV_Offenses", 1}, {"DV_Arrests", 1}, {"DV_Spouse", 1}, {"Firearm", 2}});
        off(1001, {{"Total_No_Offenses", 4}, {"DV_Offenses", 4}, {"DV_Other", 4}});
        off(740, {{"Total_No_Offenses", 1}});
        off(1000, {{"Total_No_Offenses", 3}, {"DV_Offenses", 2}, {"DV_Cohabitant", 2}, {"Hands", 3}});
        // A row holding only the report number and code.
        off(1700, {});

        // Pairs the given counts with the six columns in the order listed.
        const auto arson = [&](int location, std::initializer_list<int> counts) {
            const char* columns[] = {"Total_Inhabited", "Total_Abandoned", "Attempted",
                                     "Total_Dollar_Loss", "Adult_Cleared", "Juvenile_Cleared"};
            QVariantMap values{{"UcrReportNo", kOffenseReport}, {"Location_Type", location}};
            int i = 0;
            for (int count : counts) values.insert(QLatin1String(columns[i++]), count);
            Insert("UCRArson", values);
        };
        arson(1000, {1, 0, 0, 2500, 1, 0});
        // Location 1100, with 9 in every column, appears nowhere in Arson.txt.
        arson(1100, {9, 9, 9, 9, 9, 9});
        arson(100, {2, 1, 1, 300, 0, 1});

        const auto property = [&](int type, const QVariant& stolen, const QVariant& recovered) {
            Insert("UCRPrp", {{"UcrReportNo", kOffenseReport},
                              {"Property_Type", type},
                              {"Stolen_Value", stolen},
                              {"Recovered_Value", recovered}});
        };
        // Property types 16 and 0 write no line.
        property(16, 9, 9);
        property(15, 100, 50);
        property(0, 9, 9);
        // The null recovered value is written as 0, giving "1, 2000, 0".
        property(1, 2000, QVariant());

        // These three counts become Vehicle.txt's single line "3, 1, 2", which follows the head
        // with no line number.
        Insert("UCRVeh", {{"UcrReportNo", kOffenseReport},
                          {"Stolen_Local_Recovrd_Local", 3},
                          {"Stolen_Local_Recovrd_Other", 1},
                          {"Stolen_Other_Recovrd_Local", 2}});
    }

    // Period ending 1 July; two codes sharing arrest line 9.
    void StoreArrestReport() const {
        // The completion is written to Admin.txt as the eight digits 07022019, month first.
        InsertHeader(kArrestReport, kArrestType, QDate(2018, 7, 2), QDate(2019, 7, 1),
                     QDateTime(QDate(2019, 7, 2), QTime(8, 0)));
        const auto arr = [&](int code, QVariantMap values) {
            values.insert(QStringLiteral("UcrReportNo"), kArrestReport);
            values.insert(QStringLiteral("Arrest_Type"), code);
            Insert("UCRArr", values);
        };
        // The stored total is not what the file writes: the four counts are.
        arr(2600, {{"Total_Arrested", 99}, {"Juvenile_Male", 1}, {"Juvenile_Female", 0}, {"Adult_Male", 2},
                   {"Adult_Female", 0}, {"Race_White", 2}, {"Race_Black", 1}, {"Race_Indian", 0},
                   {"Race_Oriental", 0}});
        arr(310, {{"Adult_Male", 1}, {"Adult_Female", 1}, {"Race_White", 1}, {"Race_Black", 1}});
        // Code 9999 gives no arrest line.
        arr(9999, {{"Adult_Male", 7}});
        arr(300, {{"Adult_Male", 4}, {"Race_White", 4}});
        // A different value in every column: a swapped column fails.
        arr(120, {{"Juvenile_Male", 1}, {"Juvenile_Female", 2}, {"Adult_Male", 3}, {"Adult_Female", 4},
                  {"Race_White", 5}, {"Race_Black", 6}, {"Race_Indian", 7}, {"Race_Oriental", 8}});
    }

    // Another report with a row in every table, none of which may appear.
    void StoreOtherReport() const {
        // ORI FL7777777 and counts of 77 make any leak of this report into another export's files
        // visible.
        InsertHeader(kOtherReport, kOffenseType, QDate(2018, 7, 1), QDate(2018, 12, 31),
                     QDateTime(QDate(2019, 1, 1), QTime(0, 0)), {{"AgencyORI", "FL7777777"}});
        Insert("UCROff", {{"UcrReportNo", kOtherReport}, {"Offense_Type", 110}, {"Total_No_Offenses", 77}});
        Insert("UCRPrp", {{"UcrReportNo", kOtherReport}, {"Property_Type", 1}, {"Stolen_Value", 77}});
        Insert("UCRVeh", {{"UcrReportNo", kOtherReport}, {"Stolen_Local_Recovrd_Local", 77}});
        Insert("UCRArson", {{"UcrReportNo", kOtherReport}, {"Location_Type", 100}, {"Total_Inhabited", 77}});
        Insert("UCRArr", {{"UcrReportNo", kOtherReport}, {"Arrest_Type", 120}, {"Adult_Male", 77}});
    }

    // Builds a reporter over the fixture's module, with LookupFacts as the fact source, and runs
    // it for the given type text.
    void Export(const QString& folder, const QString& reportNo, const QString& type) const {
        NewFDLECSVReporter(folder, *FModule, reportNo, LookupFacts)->GenerateReport(type);
    }

    // Reads one column of the report row back; a null column gives an empty string.
    QString StoredFact(const QString& reportNo, const char* column) const {
        return FSite
            ->Value(kUcr, QStringLiteral("SELECT %1 FROM UCR WHERE UcrReportNo = :R").arg(QLatin1String(column)),
                    {reportNo})
            .toString();
    }

    // Maps each entry name to its bytes, so one comparison checks both which files exist and what
    // each holds.
    static std::map<QString, QByteArray> Files(const QString& folder) {
        std::map<QString, QByteArray> files;
        for (const QString& name : Entries(folder)) files[name] = FileBytes(QDir(folder).filePath(name));
        return files;
    }

    // The Admin.txt telephone is the lookup's "850-555-0100" without dashes, since the offense
    // report stores none.
    static std::map<QString, QByteArray> ExpectedOffenseFiles() {
        return {
            {"Admin.txt",
             "\"Pine County Sheriff\", \"FL1234567\", \"S\", 2019, \"Dana Whitlock\", \"8505550100\", "
             "\"03052019\"\r\n"},
            {"Offense.txt", Lines(kOffenseHead, {"1, 2, 1, 1, 1, 1, 0", "16, 3, 0, 0, 0, 0, 0",
                                                 "19, 7, 1, 0, 1, 0, 1500", "45, 1, 0, 0, 0, 0, 0"})},
            {"Weapon.txt", Lines(kOffenseHead, {"1, 2, 0, 0, 0", "16, 0, 0, 0, 3"})},
            {"DomViol.txt",
             Lines(kOffenseHead, {"1, 1, 1, 1, 0, 0, 0, 0, 0, 0", "9, 2, 0, 0, 0, 0, 0, 0, 2, 0",
                                  "10, 0, 0, 0, 0, 0, 0, 0, 0, 0", "11, 4, 0, 0, 0, 0, 0, 0, 0, 4"})},
            {"Arson.txt", Lines(kOffenseHead, {"1, 2, 1, 1, 300, 0, 1", "10, 1, 0, 0, 2500, 1, 0"})},
            {"Property.txt", Lines(kOffenseHead, {"1, 2000, 0", "15, 100, 50"})},
            {"Vehicle.txt", Lines(kOffenseHead, {"3, 1, 2"})},
        };
    }

    static QByteArray ExpectedArrestFile() {
        return Lines("\"FL1234567\", \"A\", 2019, ",
                     {"4, 10, 1, 2, 3, 4, 5, 6, 7, 8", "9, 4, 0, 0, 4, 0, 4, 0, 0, 0", "9, 2, 0, 0, 1, 1, 1, 1, 0, 0",
                      "52, 3, 1, 0, 2, 0, 2, 1, 0, 0"});
    }

    static QByteArray ExpectedArrestAdmin() {
        return "\"Pine County Sheriff\", \"FL1234567\", \"A\", 2019, \"Dana Whitlock\", \"8505550142\", "
               "\"07022019\"\r\n";
    }

    // A fresh temporary folder for each test.
    QTemporaryDir FFolder;
};

TEST_P(FDLEExport, OffenseSubmissionFiles) {
    // The type as stored, with a geography suffix.
    Export(FFolder.path(), kOffenseReport, kOffenseType + QStringLiteral("   County: Pine"));
    EXPECT_EQ(Files(FFolder.path()), ExpectedOffenseFiles());
    // The missing telephone was filled in the report row; the others kept.
    EXPECT_EQ(StoredFact(kOffenseReport, "Telephone"), QStringLiteral("8505550100"));
    EXPECT_EQ(StoredFact(kOffenseReport, "PreparedBy"), QStringLiteral("Dana Whitlock"));
    EXPECT_EQ(StoredFact(kOffenseReport, "AgencyORI"), QStringLiteral("FL1234567"));
}

TEST_P(FDLEExport, ArrestSubmissionFiles) {
    Export(FFolder.path(), kArrestReport, kArrestType);
    const std::map<QString, QByteArray> expected = {{"Admin.txt", ExpectedArrestAdmin()},
                                                    {"Arrest.txt", ExpectedArrestFile()}};
    EXPECT_EQ(Files(FFolder.path()), expected);
}

// An export joins the other kind's files in a folder only when its
// Admin.txt describes the same agency and period as theirs; otherwise it is
// refused before anything is written, the report row included.
TEST_P(FDLEExport, OtherKindInTheFolderMustShareAgencyAndPeriod) {
    // Same agency as the offense report, and a period also ending with June 2019, so the offense
    // export's Admin.txt matches it.
    const QString arrestSamePeriod = QStringLiteral("20190701090000");
    InsertHeader(arrestSamePeriod, kArrestType, QDate(2019, 1, 1), QDate(2019, 6, 30),
                 QDateTime(QDate(2019, 7, 1), QTime(9, 0)));
    Insert("UCRArr", {{"UcrReportNo", arrestSamePeriod},
                      {"Arrest_Type", 300},
                      {"Adult_Male", 4},
                      {"Race_White", 4}});
    // Same period, but another ORI and agency name.
    const QString otherAgency = QStringLiteral("20190701100000");
    InsertHeader(otherAgency, kArrestType, QDate(2019, 1, 1), QDate(2019, 6, 30),
                 QDateTime(QDate(2019, 7, 1), QTime(10, 0)),
                 {{"AgencyORI", "FL7654321"}, {"AgencyFull", "Lake City Police"}});

    struct TCase {
        const char* Name;
        QString First;
        QString FirstType;
        bool RemoveAdmin;
        QString Second;
        QString SecondType;
        const char* Holds;  // what the refusal says the folder holds; nullptr: allowed
    };
    const TCase cases[] = {
        {"arrest of the same agency and period joins", kOffenseReport, kOffenseType, false,
         arrestSamePeriod, kArrestType, nullptr},
        {"arrest of another period", kOffenseReport, kOffenseType, false, kArrestReport,
         kArrestType,
         "holds the offense export of Pine County Sheriff (ORI FL1234567) for reporting period S "
         "2019"},
        {"offense of another period", kArrestReport, kArrestType, false, kOffenseReport,
         kOffenseType,
         "holds the arrest export of Pine County Sheriff (ORI FL1234567) for reporting period A "
         "2019"},
        {"arrest of another agency", kOffenseReport, kOffenseType, false, otherAgency, kArrestType,
         "holds the offense export of Pine County Sheriff (ORI FL1234567) for reporting period S "
         "2019"},
        {"offense files without their Admin.txt", kOffenseReport, kOffenseType, true,
         arrestSamePeriod, kArrestType, "holds offense export files without a readable Admin.txt"},
    };
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        // The first export fills the folder; in the last case its Admin.txt is then removed.
        Export(dir.path(), c.First, c.FirstType);
        if (c.RemoveAdmin) {
            ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("Admin.txt"))));
        }
        // Clearing the second report's telephone makes fact saving visible: a refused export must
        // leave it null.
        FSite->Exec(kUcr, QStringLiteral("UPDATE UCR SET Telephone = NULL WHERE UcrReportNo = :R"),
                    {{"R", c.Second}});
        const std::map<QString, QByteArray> before = Files(dir.path());
        if (!c.Holds) {
            Export(dir.path(), c.Second, c.SecondType);
            // Joining keeps every offense file, replaces Admin.txt and adds Arrest.txt.
            std::map<QString, QByteArray> expected = before;
            // The expected Admin.txt carries S and 2019, the arrest report's completion 07012019,
            // and the telephone filled from the lookup.
            expected["Admin.txt"] =
                "\"Pine County Sheriff\", \"FL1234567\", \"S\", 2019, \"Dana Whitlock\", "
                "\"8505550100\", "
                "\"07012019\"\r\n";
            expected["Arrest.txt"] = Lines(kOffenseHead, {"9, 4, 0, 0, 4, 0, 4, 0, 0, 0"});
            EXPECT_EQ(Files(dir.path()), expected) << c.Name;
            continue;
        }
        try {
            Export(dir.path(), c.Second, c.SecondType);
            ADD_FAILURE() << c.Name << ": exported";
        } catch (const EQmError& e) {
            // The refusal must name the folder in native separators and say what it holds. It must
            // also advise choosing another folder and state that nothing was written.
            for (const QString& text :
                 {QStringLiteral("The folder %1 ").arg(QDir::toNativeSeparators(dir.path())),
                  QString::fromLatin1(c.Holds),
                  QStringLiteral("Choose another folder, or move those files away"),
                  QStringLiteral("nothing was written")}) {
                EXPECT_TRUE(e.Message().contains(text))
                    << c.Name << ": " << e.Message().toStdString();
            }
        }
        // Both the folder's bytes and the report row are unchanged after a refusal.
        EXPECT_EQ(Files(dir.path()), before) << c.Name;
        EXPECT_EQ(StoredFact(c.Second, "Telephone"), QString()) << c.Name;
    }
}

// A write the disk refuses (here: beyond the process's file size limit)
// fails the export and leaves the earlier files, whichever file it hits.
TEST_P(FDLEExport, RefusedWriteKeepsTheEarlierExport) {
    struct TCase {
        const char* Name;
        qsizetype Limit;
    };
    // 10 bytes is less than Admin.txt, so Admin.txt is refused. A limit of exactly the arrest
    // Admin.txt size lets Admin.txt through and refuses the larger Arrest.txt.
    const TCase cases[] = {{"Admin.txt refused", 10},
                           {"Arrest.txt refused", ExpectedArrestAdmin().size()}};
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        const std::map<QString, QByteArray> earlier = {{"Admin.txt", "earlier admin"},
                                                       {"Arrest.txt", "earlier arrest"}};
        // Placeholder contents that no export writes, so any overwrite shows.
        for (const auto& [name, bytes] : earlier) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        try {
            // The limit is held only for the try block.
            const TFileSizeLimit limit(static_cast<rlim_t>(c.Limit));
            Export(dir.path(), kArrestReport, kArrestType);
            ADD_FAILURE() << c.Name << ": exported";
        } catch (const EQmError& e) {
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(dir.path())))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("The folder keeps its earlier files.")))
                << e.Message().toStdString();
        }
        // Both earlier files keep their exact bytes, even in the case where Admin.txt fit within
        // the limit.
        EXPECT_EQ(Files(dir.path()), earlier) << c.Name;
    }
}

TEST_P(FDLEExport, SecondExportReplacesTheFirstReportsFiles) {
    // The first export writes the other report's 77 counts.
    Export(FFolder.path(), kOtherReport, kOffenseType);
    ASSERT_TRUE(FileBytes(FFolder.filePath(QStringLiteral("Vehicle.txt"))).contains("77"));
    // The second report's export must leave none of the first report's bytes.
    Export(FFolder.path(), kOffenseReport, kOffenseType);
    EXPECT_EQ(Files(FFolder.path()), ExpectedOffenseFiles());
}

TEST_P(FDLEExport, OtherReportTypesWriteNothing) {
    // A validation type, a lower-case spelling and an empty text: none of them is an exact
    // submission type.
    for (const char* type : {"Offense Validation - Burglary", "offense submission report", ""}) {
        Export(FFolder.path(), kOffenseReport, QLatin1String(type));
        EXPECT_TRUE(Entries(FFolder.path()).isEmpty()) << type;
    }
    // No run filled the missing telephone, so nothing was saved to the report row either.
    EXPECT_EQ(StoredFact(kOffenseReport, "Telephone"), QString());
}

TEST_P(FDLEExport, MissingFactsAreFilledCutAndSaved) {
    const QString reportNo = QStringLiteral("20190401000000");
    // Empty text counts as missing, like null.
    InsertHeader(reportNo, kOffenseType, QDate(2019, 1, 1), QDate(2019, 6, 30),
                 QDateTime(QDate(2019, 4, 1), QTime(0, 0)),
                 {{"AgencyORI", QVariant()}, {"AgencyFull", ""}, {"PreparedBy", QVariant()}, {"Telephone", " "}});
    // Each fact is longer than its limit. The agency name is cut from 60 characters to 50, the ORI
    // from 13 to 9, and the preparer from 30 to 25.
    const auto lookup = [](const TUcrHeader&) {
        return TReportFactSources{QString(60, u'N'), QStringLiteral("FL12345678901"), QString(30, u'P'),
                                  QStringLiteral("(850) 555-0100 x12")};
    };
    // Runs with this lookup instead of LookupFacts.
    NewFDLECSVReporter(FFolder.path(), *FModule, reportNo, lookup)->GenerateReport(kOffenseType);

    EXPECT_EQ(StoredFact(reportNo, "AgencyFull"), QString(50, u'N'));
    EXPECT_EQ(StoredFact(reportNo, "AgencyORI"), QStringLiteral("FL1234567"));
    EXPECT_EQ(StoredFact(reportNo, "PreparedBy"), QString(25, u'P'));
    // Stripped of "-", "(" and ")", the space kept, then cut.
    EXPECT_EQ(StoredFact(reportNo, "Telephone"), QStringLiteral("850 555010"));
    EXPECT_EQ(FileBytes(FFolder.filePath(QStringLiteral("Admin.txt"))),
              "\"" + QByteArray(50, 'N') + "\", \"FL1234567\", \"S\", 2019, \"" + QByteArray(25, 'P') +
                  "\", \"850 555010\", \"04012019\"\r\n");
    // The report has no detail rows, yet its detail files are still written, empty.
    EXPECT_EQ(FileBytes(FFolder.filePath(QStringLiteral("Offense.txt"))), QByteArray());
    EXPECT_EQ(FileBytes(FFolder.filePath(QStringLiteral("Vehicle.txt"))), QByteArray());
}

TEST_P(FDLEExport, RefusedReportsWriteAndSaveNothing) {
    struct TCase {
        const char* Name;
        QVariantMap Facts;
        QVariant Completed;
        const char* Message;
    };
    const QDateTime completed(QDate(2019, 4, 1), QTime(0, 0));
    // Three cases put a double quote or line break into a fact the file quotes; the last leaves
    // the report uncompleted.
    const TCase cases[] = {
        {"quote in the agency name", {{"AgencyFull", "Pine \"County\""}}, completed,
         "The agency name of report 20190401000000 contains a double quote or a line break"},
        {"line break in the preparer", {{"PreparedBy", "Dana\r\nWhitlock"}}, completed,
         "The preparer name of report 20190401000000 contains a double quote or a line break"},
        {"quote in the ORI", {{"AgencyORI", "FL12\"4567"}}, completed, "The agency ORI of report"},
        {"never completed", {}, QVariant(), "Report 20190401000000 was never completed"},
    };
    for (const TCase& c : cases) {
        const QString reportNo = QStringLiteral("20190401000000");
        // Removing the row first lets each case insert its own header under the same number.
        FSite->Exec(kUcr, QStringLiteral("DELETE FROM UCR WHERE UcrReportNo = :R"), {{"R", reportNo}});
        QVariantMap facts = c.Facts;
        // A null telephone shows whether any facts were saved despite the refusal.
        facts.insert(QStringLiteral("Telephone"), QVariant());
        InsertHeader(reportNo, kOffenseType, QDate(2019, 1, 1), QDate(2019, 6, 30), c.Completed, facts);
        // An earlier Admin.txt that must survive the refusal unchanged.
        QFile earlier(FFolder.filePath(QStringLiteral("Admin.txt")));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        earlier.write("earlier");
        earlier.close();
        try {
            Export(FFolder.path(), reportNo, kOffenseType);
            ADD_FAILURE() << c.Name << ": exported";
        } catch (const EQmError& e) {
            // The message must start with the case text and also say that nothing was written.
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.Message))) << c.Name << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("nothing was written"))) << c.Name;
        }
        EXPECT_EQ(Files(FFolder.path()), (std::map<QString, QByteArray>{{"Admin.txt", "earlier"}})) << c.Name;
        EXPECT_EQ(StoredFact(reportNo, "Telephone"), QString()) << c.Name;
    }
}

TEST_P(FDLEExport, MissingReportOrFolderIsNamed) {
    try {
        // A report number with no row.
        Export(FFolder.path(), QStringLiteral("20000101000000"), kOffenseType);
        ADD_FAILURE() << "exported a missing report";
    } catch (const EQmError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Report 20000101000000 does not exist."));
    }
    // A folder path that was never created.
    const QString missing = FFolder.filePath(QStringLiteral("gone"));
    try {
        Export(missing, kOffenseReport, kOffenseType);
        ADD_FAILURE() << "exported into a missing folder";
    } catch (const EQmError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The folder %1 does not exist.").arg(missing));
    }
    // Neither failure wrote anything into the existing folder.
    EXPECT_TRUE(Entries(FFolder.path()).isEmpty());
}

TEST_P(FDLEExport, FailedReplacementKeepsTheEarlierExport) {
    // The other report's seven files form the earlier export.
    Export(FFolder.path(), kOtherReport, kOffenseType);
    const std::map<QString, QByteArray> earlier = Files(FFolder.path());
    // Vehicle.txt, the last file, cannot be replaced: a folder holds its name.
    QDir folder(FFolder.path());
    ASSERT_TRUE(folder.remove(QStringLiteral("Vehicle.txt")));
    ASSERT_TRUE(folder.mkdir(QStringLiteral("Vehicle.txt")));
    // A file inside keeps the directory non-empty.
    QFile inside(folder.filePath(QStringLiteral("Vehicle.txt/keep")));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();

    EXPECT_THROW(Export(FFolder.path(), kOffenseReport, kOffenseType), EQmError);
    // Every file except Vehicle.txt keeps its earlier bytes.
    for (const auto& [name, bytes] : earlier) {
        if (name != QStringLiteral("Vehicle.txt")) {
            EXPECT_EQ(FileBytes(folder.filePath(name)), bytes) << name.toStdString();
        }
    }
    // The folder still holds exactly the seven names, with no extra file left by the failed
    // export.
    EXPECT_EQ(Entries(FFolder.path()), kOffenseFiles);
}

// Each test above runs once per back end, named after it.
INSTANTIATE_TEST_SUITE_P(Backends, FDLEExport, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

// A stored count the file's 32-bit integers cannot hold stops the export
// before anything is written (SQLite keeps such a value in an int column).
class FDLEExportSQLite : public FDLEExport {};

// 3000000000 is above 2147483647, the largest 32-bit value.
TEST_P(FDLEExportSQLite, CountBeyondThirtyTwoBitsIsRefused) {
    Insert("UCROff", {{"UcrReportNo", kOffenseReport}, {"Offense_Type", 120}, {"Total_No_Offenses", 3000000000LL}});
    try {
        Export(FFolder.path(), kOffenseReport, kOffenseType);
        ADD_FAILURE() << "exported a count beyond 32 bits";
    } catch (const EQmError& e) {
        // The message must name both the column and the stored value.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Total_No_Offenses"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("3000000000"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(Entries(FFolder.path()).isEmpty());
}

// These tests run on SQLite alone.
INSTANTIATE_TEST_SUITE_P(SQLite, FDLEExportSQLite, ::testing::Values(TQmBackend::SQLite),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
