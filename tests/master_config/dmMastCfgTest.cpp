// TdtmMastCfg creation, shared settings, server keys, employee divisions
// and the designed statements, on a demo installation.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "MastCfgTestSite.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QuelmarkCfg.h"
#include "master_config/dmMastCfg.h"

namespace {

// The server keys of the two agencies in the installation, abbreviated GPD and HCSO, as the
// ServerKey test expects them.
const QString kGpdServerKey = QStringLiteral("0SEEDSRVR0000000000001");
const QString kHcsoServerKey = QStringLiteral("0SEEDSRVR0000000000002");

class MastCfgTest : public ::testing::TestWithParam<TQmBackend> {
protected:
    // Each test builds a new site for its backend, so changes such as dropped tables never carry
    // over to the next test.
    void SetUp() override { FSite = std::make_unique<TMastCfgTestSite>(GetParam()); }

    // Besides owning the new module, this points the global dtmMastCfg at it. Callers keep the
    // returned pointer alive while any code reaching the module through that global runs.
    std::unique_ptr<TdtmMastCfg> NewModule() {
        auto module = std::make_unique<TdtmMastCfg>();
        dtmMastCfg = module.get();
        return module;
    }

    // The group and id row is deleted before any insert, so repeated calls replace the setting
    // rather than add a duplicate. An invalid QVariant leaves no row at all, while a null but
    // typed QVariant stores a row with a NULL value.
    void SetSharedValue(const QString& group, const QString& id, const QVariant& value) {
        FSite->Exec(
            QStringLiteral("CFG"),
            QStringLiteral("DELETE FROM SHAREDINI WHERE VariableGroup = :G AND VariableId = :I"),
            {{QStringLiteral("G"), group}, {QStringLiteral("I"), id}});
        if (!value.isValid()) return;
        FSite->Exec(
            QStringLiteral("CFG"),
            QStringLiteral(
                "INSERT INTO SHAREDINI (UniqueKey, VariableGroup, VariableId, VariableValue) "
                "VALUES (:K, :G, :I, :V)"),
            {{QStringLiteral("K"), NewUniqueKey()},
             {QStringLiteral("G"), group},
             {QStringLiteral("I"), id},
             {QStringLiteral("V"), value}});
    }

    std::unique_ptr<TMastCfgTestSite> FSite;
};

// Creation must raise no reports and read defaults from the installation: 18 for every juvenile
// age, the EMPMAST table name, the area code, ten level names and three label names.
TEST_P(MastCfgTest, CreationReadsTheSettingsItNeeds) {
    const auto module = NewModule();
    EXPECT_TRUE(FSite->Messages.Reports.isEmpty())
        << FSite->Messages.Reports.join(u'\n').toStdString();
    EXPECT_EQ(module->JuvenileSuspectAge(), 18);
    EXPECT_EQ(module->JuvenileVictimAge(), 18);
    EXPECT_EQ(module->JuvenileAge(), 18);
    EXPECT_EQ(module->tblEMPMAST_TableName(), u"EMPMAST");
    EXPECT_EQ(module->DefaultAreaCode(), u"850");
    EXPECT_EQ(module->GeoLevelNames(),
              QStringList({"Zone", "District", "Grid", "Beat", "Fire District", "Station Area",
                           "Fire Box", "EMS District", "EMS Zone", "EMS Box"}));
    EXPECT_EQ(module->GeoLabelNames(), QStringList({"Zone", "District", "Grid"}));
    // Creation leaves these two tables closed, so it does not open them.
    EXPECT_FALSE(module->tblCFG_CAD()->Active());
    EXPECT_FALSE(module->tblAREACODE()->Active());

    // The column named primary is quoted because PRIMARY is an SQL keyword.
    EXPECT_EQ(module->tblCFGAGNCY()->OrderFields(), u"\"primary\", ORG_ABBREV");
    EXPECT_EQ(module->tblNextNumber()->OrderFields(), u"TYPE");
    EXPECT_EQ(module->tblEmpMast()->OrderFields(), u"CALLNO");
    // The query's order clause goes through NormalizeOrderBy before the comparison, rather than
    // being compared as written.
    EXPECT_EQ(NormalizeOrderBy(module->qryEmpMast()->OrderBy()), u"CALLNO");

    // Only what creation reads is connected.
    EXPECT_TRUE(module->dbCFG()->Connected());
    // Only the CFG and CAD connections are opened by creation. The other three stay closed, yet
    // already carry their program names.
    EXPECT_TRUE(module->dbCAD()->Connected());
    EXPECT_FALSE(module->dbCADMain()->Connected());
    EXPECT_FALSE(module->dbEmpMast()->Connected());
    EXPECT_FALSE(module->dbOffense()->Connected());
    EXPECT_EQ(module->dbCADMain()->ProgramName(), u"CAD");
    EXPECT_EQ(module->dbOffense()->ProgramName(), u"OFFENSE");
}

// A stored " 16 " still reads as 16, so surrounding spaces are tolerated. Text that is no whole
// number, an empty value and a missing row all fall back to 18. The victim age is a separate
// setting and is unaffected.
TEST_P(MastCfgTest, JuvenileSuspectAgeFromTheSharedSetting) {
    struct TAgeCase {
        QVariant Stored;  // invalid: no row
        int Age;
    };
    const TAgeCase cases[] = {{QStringLiteral("17"), 17},
                              {QStringLiteral("seventeen"), 18},
                              {QStringLiteral(" 16 "), 16},
                              {QStringLiteral(""), 18},
                              {QVariant(), 18}};
    for (const TAgeCase& c : cases) {
        SCOPED_TRACE(c.Stored.isValid() ? c.Stored.toString().toStdString()
                                        : std::string("no row"));
        SetSharedValue(QStringLiteral("JuvenileAges"), QStringLiteral("S"), c.Stored);
        // A new module is created after each write, since the age is read during creation.
        const auto module = NewModule();
        EXPECT_EQ(module->JuvenileSuspectAge(), c.Age);
        EXPECT_EQ(module->JuvenileVictimAge(), 18);
    }
}

// Breaking one source that creation reads must give exactly one report while the module still
// answers. With SHAREDINI gone, the stored 17 cannot be read and the suspect age falls back to 18.
// With the area-name view gone, 17 is still read. In both cases the label names fall back to the
// upper-case defaults.
TEST_P(MastCfgTest, CreationErrorIsReportedAndTheModuleStaysUsable) {
    struct TBreakCase {
        const char* Name;
        const char* ProgramId;
        const char* Statement;
        int SuspectAge;
    };
    const TBreakCase cases[] = {
        {"shared settings missing", "CFG", "DROP TABLE SHAREDINI", 18},
        {"area names missing", "CAD", "DROP TABLE vwqm_CfgGeoAreaNames", 17},
    };
    for (const TBreakCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The old site is released before a new one is built, so each case starts from an unbroken
        // installation.
        FSite.reset();
        FSite = std::make_unique<TMastCfgTestSite>(GetParam());
        SetSharedValue(QStringLiteral("JuvenileAges"), QStringLiteral("S"), QStringLiteral("17"));
        FSite->Exec(QString::fromLatin1(c.ProgramId), QString::fromLatin1(c.Statement));
        const auto module = NewModule();
        ASSERT_EQ(FSite->Messages.Reports.size(), 1);
        EXPECT_EQ(module->JuvenileSuspectAge(), c.SuspectAge);
        EXPECT_EQ(module->GeoLabelNames(), QStringList({"ZONE", "DIST", "GRID"}));
        EXPECT_EQ(module->GetAgencyName(), u"Greenfield Police Department");
    }
}

// Pointing the process configuration file at a path inside a folder that does not exist makes the
// constructor throw EQmConfigFileError.
TEST_P(MastCfgTest, MissingConfigurationFileStopsCreation) {
    TQuelmarkIni::SetProcessIniFileName(
        QDir(FSite->Folder()).filePath(QStringLiteral("none/Quelmark.ini")));
    EXPECT_THROW(TdtmMastCfg module, EQmConfigFileError);
}

// Ids and groups match whatever their letter case ("text" finds "Text"; "GRP" finds "Grp"). A row
// holding NULL exists and reads as an empty string, not as the default. Only an absent row gives
// the default and reports non-existence.
TEST_P(MastCfgTest, SharedIniRead) {
    SetSharedValue(QStringLiteral("Grp"), QStringLiteral("Text"), QStringLiteral("hello"));
    SetSharedValue(QStringLiteral("Grp"), QStringLiteral("Null"),
                   QVariant(QMetaType::fromType<QString>()));
    const auto module = NewModule();
    struct TStringCase {
        const char* Id;
        const char* Default;
        const char* Expected;
        bool Exists;
    };
    const TStringCase strings[] = {{"Text", "dflt", "hello", true},
                                   {"text", "dflt", "hello", true},
                                   {"Null", "dflt", "", true},
                                   {"Absent", "dflt", "dflt", false}};
    for (const TStringCase& c : strings) {
        SCOPED_TRACE(c.Id);
        EXPECT_EQ(module->SharedIniReadString(QStringLiteral("Grp"), QString::fromLatin1(c.Id),
                                              QString::fromLatin1(c.Default)),
                  QString::fromLatin1(c.Expected));
        EXPECT_EQ(module->SharedIniCheckIfExist(QStringLiteral("GRP"), QString::fromLatin1(c.Id)),
                  c.Exists);
    }
}

// The integer reader accepts signs and a 0x prefix ("0x10" gives 16). It returns the default for
// words, for fractions such as "1.5" and for a missing row.
TEST_P(MastCfgTest, SharedIniReadIntegerAndBool) {
    const auto module = NewModule();
    struct TIntCase {
        QVariant Stored;
        int Default;
        int Expected;
    };
    const TIntCase ints[] = {{QStringLiteral("17"), 18, 17}, {QStringLiteral("seventeen"), 18, 18},
                             {QStringLiteral("-3"), 0, -3},  {QStringLiteral("0x10"), 0, 16},
                             {QStringLiteral("1.5"), 7, 7},  {QVariant(), 42, 42}};
    for (const TIntCase& c : ints) {
        SCOPED_TRACE(c.Stored.toString().toStdString());
        SetSharedValue(QStringLiteral("Grp"), QStringLiteral("Int"), c.Stored);
        EXPECT_EQ(
            module->SharedIniReadInteger(QStringLiteral("Grp"), QStringLiteral("Int"), c.Default),
            c.Expected);
    }

    struct TBoolCase {
        QVariant Stored;
        bool Default;
        bool Expected;
    };
    // The boolean words match in any letter case. Numbers count as true unless zero, so "2" and
    // "-1" are true and "0.0" is false. Only a missing row yields the default.
    const TBoolCase bools[] = {
        {QStringLiteral("True"), false, true},
        {QStringLiteral("FALSE"), true, false},
        {QStringLiteral("true"), false, true},
        {QStringLiteral("1"), false, true},
        {QStringLiteral("-1"), false, true},
        {QStringLiteral("0"), true, false},
        {QStringLiteral("2"), false, true},
        {QStringLiteral("0.0"), true, false},
        {QVariant(), true, true},
        {QVariant(), false, false},
    };
    for (const TBoolCase& c : bools) {
        SCOPED_TRACE(c.Stored.isValid() ? c.Stored.toString().toStdString()
                                        : std::string("no row"));
        SetSharedValue(QStringLiteral("Grp"), QStringLiteral("Flag"), c.Stored);
        EXPECT_EQ(
            module->SharedIniReadBool(QStringLiteral("Grp"), QStringLiteral("Flag"), c.Default),
            c.Expected);
    }

    // Unlike a missing row, a stored value that is no boolean, even an empty one, throws EQmError
    // quoting the value.
    for (const char* word : {"yes", "", "T"}) {
        SCOPED_TRACE(word);
        SetSharedValue(QStringLiteral("Grp"), QStringLiteral("Flag"), QString::fromLatin1(word));
        try {
            module->SharedIniReadBool(QStringLiteral("Grp"), QStringLiteral("Flag"), true);
            ADD_FAILURE() << "no conversion error";
        } catch (const EQmError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("'%1' is not a valid boolean value").arg(QLatin1String(word)));
        }
    }
}

// A first write inserts a row with a 22-character key. A second write updates that row in place,
// keeping the count at 1 and the key unchanged. The apostrophe in the second value must
// round-trip, and neither write may show a message box.
TEST_P(MastCfgTest, SharedIniWriteStringInsertsThenUpdates) {
    const auto module = NewModule();
    // These helpers read SHAREDINI directly, so the checks do not depend on the module's own
    // reader.
    const auto rows = [this] {
        return FSite
            ->Value(QStringLiteral("CFG"),
                    QStringLiteral("SELECT COUNT(*) FROM SHAREDINI WHERE VariableGroup = 'Reports' "
                                   "AND VariableId = 'Folder'"))
            .toInt();
    };
    const auto key = [this] {
        return FSite
            ->Value(
                QStringLiteral("CFG"),
                QStringLiteral("SELECT UniqueKey FROM SHAREDINI WHERE VariableGroup = 'Reports' "
                               "AND VariableId = 'Folder'"))
            .toString();
    };

    module->SharedIniWriteString(QStringLiteral("Reports"), QStringLiteral("Folder"),
                                 QStringLiteral("C:\\Out"));
    EXPECT_EQ(rows(), 1);
    const QString firstKey = key();
    EXPECT_EQ(firstKey.size(), 22);
    EXPECT_EQ(module->SharedIniReadString(QStringLiteral("Reports"), QStringLiteral("Folder"), {}),
              u"C:\\Out");

    module->SharedIniWriteString(QStringLiteral("Reports"), QStringLiteral("Folder"),
                                 QStringLiteral("D:\\It's"));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(key(), firstKey);
    EXPECT_EQ(module->SharedIniReadString(QStringLiteral("Reports"), QStringLiteral("Folder"), {}),
              u"D:\\It's");
    EXPECT_TRUE(FSite->Messages.Boxes.empty());
}

// With SHAREDINI dropped, the write must not throw. Instead it shows one Error box with an Ok
// button, whose text is the error followed by the procedure suffix.
TEST_P(MastCfgTest, SharedIniWriteStringShowsItsErrorAndGoesOn) {
    const auto module = NewModule();
    FSite->Exec(QStringLiteral("CFG"), QStringLiteral("DROP TABLE SHAREDINI"));
    EXPECT_NO_THROW(module->SharedIniWriteString(QStringLiteral("G"), QStringLiteral("I"),
                                                 QStringLiteral("V")));
    ASSERT_EQ(FSite->Messages.Boxes.size(), 1u);
    const TCapturedMessages::TBox& box = FSite->Messages.Boxes.front();
    EXPECT_TRUE(
        box.Text.endsWith(QStringLiteral(" / Procedure : TdtmMastCfg.SharedIniWriteString")))
        << box.Text.toStdString();
    // The text must be longer than the suffix, so some error text precedes it.
    EXPECT_GT(box.Text.size(),
              QStringLiteral(" / Procedure : TdtmMastCfg.SharedIniWriteString").size());
    EXPECT_EQ(box.Type, TQmMsgDlgType::Error);
    EXPECT_EQ(box.Buttons, TQmMsgDlgButtons::Ok);
}

TEST_P(MastCfgTest, ServerKey) {
    const auto module = NewModule();
    // The agency NKA has no server key, so asking for it fails just like asking for an unknown
    // abbreviation.
    FSite->Exec(
        QStringLiteral("CFG"),
        QStringLiteral("INSERT INTO CFGAGNCY (UNIQUEKEY, ORG, ORG_ABBREV, \"primary\") VALUES "
                       "('0TESTAGNCY000000000003', 'No Key Agency', 'NKA', 0)"));
    struct TKeyCase {
        const char* Abbrev;
        QString Expected;  // empty with Error set: throws
        const char* Error;
    };
    // The abbreviation is matched in any letter case, and an empty one selects the agency flagged
    // primary.
    const TKeyCase cases[] = {
        {"GPD", kGpdServerKey, nullptr},
        {"hcso", kHcsoServerKey, nullptr},
        {"", kGpdServerKey, nullptr},
        {"NOPE", {}, "Agency 'NOPE' does not exist in table CfgAgncy."},
        {"NKA", {}, "Agency 'NKA' does not exist in table CfgAgncy."},
    };
    for (const TKeyCase& c : cases) {
        SCOPED_TRACE(c.Abbrev);
        if (!c.Error) {
            EXPECT_EQ(module->GetServerKey(QString::fromLatin1(c.Abbrev)), c.Expected);
            continue;
        }
        try {
            module->GetServerKey(QString::fromLatin1(c.Abbrev));
            ADD_FAILURE() << "no error";
        } catch (const EQmError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Error));
        }
    }
    // Once no agency is flagged primary, the empty abbreviation gives an empty key instead of
    // throwing.
    FSite->Exec(QStringLiteral("CFG"), QStringLiteral("UPDATE CFGAGNCY SET \"primary\" = 0"));
    EXPECT_EQ(module->GetServerKey(QString()), u"");
}

// The division name is reached through the employee's DIVISION key in CFGDivisions. Employee 1001,
// a division key with no matching row and an unknown personnel number all give an empty name.
TEST_P(MastCfgTest, EmployeeDivision) {
    FSite->Exec(
        QStringLiteral("CFG"),
        QStringLiteral(
            "INSERT INTO CFGDivisions (UNIQUEKEY, DIVISION) VALUES ('0TESTDIVISION000000001', "
            "'Patrol Division')"));
    FSite->Exec(QStringLiteral("EMPMAST"),
                QStringLiteral("INSERT INTO EMPMAST (UNIQUEKEY, PERNO, DIVISION) VALUES "
                               "('0TESTEMP00000000000002', '2002', '0TESTDIVISION000000001'), "
                               "('0TESTEMP00000000000003', '3003', '0TESTDIVISIONGONE00001')"));
    const auto module = NewModule();
    const struct {
        const char* PerNo;
        const char* Division;
    } cases[] = {{"2002", "Patrol Division"}, {"1001", ""}, {"3003", ""}, {"9999", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PerNo);
        EXPECT_EQ(module->GetEmployeeDivision(QString::fromLatin1(c.PerNo)),
                  QString::fromLatin1(c.Division));
    }
}

TEST_P(MastCfgTest, DesignedStatementsRunOnThisBackEnd) {
    FSite->Exec(
        QStringLiteral("CFG"),
        QStringLiteral("INSERT INTO CFGUNIT (UNIQUEKEY, ORG_UNIT, ORG_ABBREV, ARCHIVE) VALUES "
                       "('0TESTUNIT0000000000001', 'RECORDS', 'GPD', 0), "
                       "('0TESTUNIT0000000000002', 'K9', 'GPD', 0)"));
    const auto module = NewModule();
    TQmMSQuery* units = module->qryCFGUnits();
    // Ordering by ORG_UNIT puts K9 before RECORDS, so only RECORDS is expected to be marked "In
    // Use" by an employee.
    units->SetOrderBy(QStringLiteral("U.ORG_UNIT"));
    units->Open();
    ASSERT_EQ(units->RecordCount(), 2);
    EXPECT_EQ(units->FieldByName(QStringLiteral("ORG_UNIT")).AsString(), u"K9");
    EXPECT_EQ(units->FieldByName(QStringLiteral("InUseByEmployee")).AsString(), u"");
    units->Next();
    EXPECT_EQ(units->FieldByName(QStringLiteral("InUseByEmployee")).AsString(), u"In Use");

    // A parameter value that matches nothing still has to open, proving that the parameterised
    // statements run on this backend.
    OpenWithParam(*module->qryProperty(), QStringLiteral("UniqueKey"), QStringLiteral("none"));
    EXPECT_TRUE(module->qryProperty()->IsEmpty());
    OpenWithParam(*module->qryCFGLOGOList(), QStringLiteral("CurrentAgency"),
                  QStringLiteral("none"));
    EXPECT_TRUE(module->qryCFGLOGOList()->IsEmpty());
    // The remaining data sets only need to open without an error. Each is closed again so none
    // stays open.
    for (TQmCustomDataSet* dataSet : std::initializer_list<TQmCustomDataSet*>{
             module->qryCfgCourt(), module->tblCFGLOGO(), module->tblEmpMast(),
             module->qryEmpMast(), module->tblNextNumber(), module->tblCFGAGNCY()}) {
        SCOPED_TRACE(dataSet->objectName().toStdString());
        EXPECT_NO_THROW(dataSet->Open());
        dataSet->Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, MastCfgTest, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

// The overlay replaces Windows authentication by the file's SQL login;
// SQLite ignores logins, so the module still works.
TEST(MastCfgCredentials, CredentialsFileSetsTheConnectionOverlay) {
    struct TCredentialsCase {
        const char* Name;
        const char* FileText;  // nullptr: no file
        const char* Overlay;
    };
    // The overlay always clears Integrated Security and sets User ID and Password from the [SQL]
    // section. A missing key, an empty section or a missing file leaves the matching value empty.
    const TCredentialsCase cases[] = {
        {"both keys", "[SQL]\nUsername=ucr_reader\nPassword=not-a-real-secret\n",
         "Integrated Security=;User ID=ucr_reader;Password=not-a-real-secret"},
        {"no password", "[SQL]\nUsername=ucr_reader\n",
         "Integrated Security=;User ID=ucr_reader;Password="},
        {"empty section", "[SQL]\n", "Integrated Security=;User ID=;Password="},
        {"no file", nullptr, "Integrated Security=;User ID=;Password="},
    };
    TMastCfgTestSite site(TQmBackend::SQLite);
    for (const TCredentialsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = QDir(site.Folder()).filePath(QStringLiteral("credentials.ini"));
        // Removed first, so a file left by the previous case cannot reach the "no file" case.
        QFile::remove(file);
        if (c.FileText) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.FileText);
        }
        TdtmMastCfg module(nullptr, file);
        EXPECT_EQ(module.QmConfigInfo()->ConnectionStringOverlay(), QString::fromLatin1(c.Overlay));
        EXPECT_EQ(module.JuvenileAge(), 18);
        EXPECT_TRUE(site.Messages.Reports.isEmpty())
            << site.Messages.Reports.join(u'\n').toStdString();
    }
    // Without a credentials file argument, the overlay stays empty.
    TdtmMastCfg plain;
    EXPECT_EQ(plain.QmConfigInfo()->ConnectionStringOverlay(), u"");
}

}  // namespace
