// Facts and logo of the user's primary agency.
#include <gtest/gtest.h>

#include <QFile>

#include "MastCfgTestSite.h"
#include "access/dmAccess.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "master_config/dmMastCfg.h"

namespace {

// Each setup changes one thing in the demo, and Undo reverses it, so all cases can share one
// installation.
enum class TAgencySetup {
    None,               // the demo: GPD marked primary, nobody logged in
    NoPrimary,          // no agency marked primary
    UserOfOtherAgency,  // RECORDS.ADMIN logged in, primary agency HCSO
    UserWithoutAgency,  // RECORDS.ADMIN logged in, no primary agency
    Mobile,             // mobile workstation, [USER_DATA] Agency=HCSO
    NoModule,           // dtmMastCfg not created
    AgencyTableMissing  // reading CFGAGNCY fails
};

struct TAgencyCase {
    const char* Name;
    TAgencySetup Setup;
    const char* What;
    const char* Expected;
};

// Keys match without regard to case, and State answers with the abbreviation. An unknown key and
// every failure answer "XXXX". A logged-in user's own agency outranks the marked primary, a user
// without an agency falls back to it, and a mobile workstation takes its agency from the ini file.
const TAgencyCase kAgencyCases[] = {
    {"primary name", TAgencySetup::None, "NAME", "Greenfield Police Department"},
    {"primary boss", TAgencySetup::None, "BOSS", "Chief Dana R. Whitlock"},
    {"lower-case population", TAgencySetup::None, "population", "48250"},
    {"state is the abbreviation", TAgencySetup::None, "State", "FL"},
    {"unknown key FAX", TAgencySetup::None, "FAX", "XXXX"},
    {"no user and no primary", TAgencySetup::NoPrimary, "NAME", "XXXX"},
    {"no user and no primary, ORI", TAgencySetup::NoPrimary, "ORI", "XXXX"},
    {"user of another agency", TAgencySetup::UserOfOtherAgency, "NAME",
     "Harbor County Sheriff's Office"},
    {"user of another agency, ORI", TAgencySetup::UserOfOtherAgency, "ori", "FL0370000"},
    {"user without agency gets the primary", TAgencySetup::UserWithoutAgency, "ABBREV", "GPD"},
    {"mobile agency from the ini file", TAgencySetup::Mobile, "ABBREV", "HCSO"},
    {"no module", TAgencySetup::NoModule, "NAME", "XXXX"},
    {"agency table missing", TAgencySetup::AgencyTableMissing, "NAME", "XXXX"},
};

// One installation for all cases: each case sets its situation up on a
// new module and undoes it afterwards.
class PrimaryAgencyInfoTest : public ::testing::TestWithParam<TQmBackend> {
protected:
    void SetUp() override { FSite = std::make_unique<TMastCfgTestSite>(GetParam()); }

    // Writes PrimaryAgency for employee 1001 on the EMPMAST connection.
    void SetUserAgency(const QVariant& agency) {
        FSite->Exec(QStringLiteral("EMPMAST"),
                    QStringLiteral("UPDATE EMPMAST SET PrimaryAgency = :A WHERE PERNO = '1001'"),
                    {{QStringLiteral("A"), agency}});
    }

    // The agency is stored before the access module is created and given the user name. The module
    // is then published through the dtmAccess global.
    void LogIn(const QVariant& agency) {
        SetUserAgency(agency);
        FAccess = std::make_unique<TdtmAccess>();
        FAccess->SetUserName(QStringLiteral("RECORDS.ADMIN"), false);
        dtmAccess = FAccess.get();
    }

    void Apply(TAgencySetup setup) {
        switch (setup) {
            case TAgencySetup::NoPrimary:
                FSite->Exec(QStringLiteral("CFG"),
                            QStringLiteral("UPDATE CFGAGNCY SET \"primary\" = 0"));
                break;
            case TAgencySetup::UserOfOtherAgency:
                LogIn(QStringLiteral("HCSO"));
                break;
            case TAgencySetup::UserWithoutAgency:
                // A null variant of QString type binds SQL NULL, not an empty string, so the user
                // has no agency.
                LogIn(QVariant(QMetaType::fromType<QString>()));
                break;
            // The original text is kept for Undo. After readAll the file position sits at the end,
            // so the write appends the section. Override settings and mobile mode are then turned
            // on in the module's config info.
            case TAgencySetup::Mobile: {
                QFile ini(FSite->IniFile());
                ASSERT_TRUE(ini.open(QIODevice::ReadWrite));
                FIniText = ini.readAll();
                ini.write("\n[USER_DATA]\nAgency=HCSO\n");
                FModule->QmConfigInfo()->SetOverrideSettings(true);
                FModule->QmConfigInfo()->SetIsMobile(true);
                break;
            }
            case TAgencySetup::AgencyTableMissing:
                FSite->Exec(QStringLiteral("CFG"),
                            QStringLiteral("ALTER TABLE CFGAGNCY RENAME TO CFGAGNCY_AWAY"));
                break;
            // Only the global is cleared, so FModule still exists for the GetAgencyName check.
            case TAgencySetup::NoModule:
                dtmMastCfg = nullptr;
                break;
            case TAgencySetup::None:
                break;
        }
    }

    // The access module is unpublished before it is destroyed, and employee 1001 gets GPD back.
    void Undo(TAgencySetup setup) {
        switch (setup) {
            case TAgencySetup::NoPrimary:
                FSite->Exec(
                    QStringLiteral("CFG"),
                    QStringLiteral("UPDATE CFGAGNCY SET \"primary\" = 1 WHERE ORG_ABBREV = 'GPD'"));
                break;
            case TAgencySetup::UserOfOtherAgency:
            case TAgencySetup::UserWithoutAgency:
                dtmAccess = nullptr;
                FAccess.reset();
                SetUserAgency(QStringLiteral("GPD"));
                break;
            case TAgencySetup::Mobile: {
                QFile ini(FSite->IniFile());
                // Truncate removes the appended section, and the saved text is written back in its
                // place.
                ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ini.write(FIniText);
                break;
            }
            case TAgencySetup::AgencyTableMissing:
                FSite->Exec(QStringLiteral("CFG"),
                            QStringLiteral("ALTER TABLE CFGAGNCY_AWAY RENAME TO CFGAGNCY"));
                break;
            case TAgencySetup::NoModule:
            case TAgencySetup::None:
                break;
        }
    }

    std::unique_ptr<TMastCfgTestSite> FSite;
    std::unique_ptr<TdtmMastCfg> FModule;
    std::unique_ptr<TdtmAccess> FAccess;
    QByteArray FIniText;
};

TEST_P(PrimaryAgencyInfoTest, Facts) {
    for (const TAgencyCase& c : kAgencyCases) {
        SCOPED_TRACE(c.Name);
        // A new module for each case keeps anything read in one case out of the next.
        FModule = std::make_unique<TdtmMastCfg>();
        dtmMastCfg = FModule.get();
        Apply(c.Setup);
        EXPECT_EQ(GetPrimaryAgencyInfo(QString::fromLatin1(c.What)),
                  QString::fromLatin1(c.Expected));
        // GetAgencyName agrees with the free function except under NoModule. There the free
        // function has no module, but FModule still reads the demo's primary agency.
        if (QByteArray(c.What).toUpper() == "NAME") {
            EXPECT_EQ(FModule->GetAgencyName(), c.Setup == TAgencySetup::NoModule
                                                    ? QStringLiteral("Greenfield Police Department")
                                                    : QString::fromLatin1(c.Expected));
        }
        EXPECT_TRUE(FSite->Messages.Boxes.empty());
        // The agency table is left unfiltered for the other modules.
        if (FModule->tblCFGAGNCY()->Active()) {
            EXPECT_EQ(FModule->tblCFGAGNCY()->RecordCount(), 2);
        }
        Undo(c.Setup);
        // The global is cleared before the module is destroyed, so it never points at a deleted
        // module.
        dtmMastCfg = nullptr;
        FModule.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PrimaryAgencyInfoTest, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

// A minimal JPEG: start-of-image, an APP0 marker, end-of-image.
const QByteArray kJpeg = QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000FFD9");

// The module is not published through dtmMastCfg here. Logos are read from the module object
// itself.
class PrimaryAgencyLogoTest : public ::testing::TestWithParam<TQmBackend> {
protected:
    void SetUp() override {
        FSite = std::make_unique<TMastCfgTestSite>(GetParam());
        FModule = std::make_unique<TdtmMastCfg>();
    }

    // Empties CFGLOGO and stores one row for the given agency key, with the bytes held as Latin-1
    // text.
    void StoreLogo(const QString& agencyKey, const QByteArray& stored) {
        FSite->Exec(QStringLiteral("CFG"), QStringLiteral("DELETE FROM CFGLOGO"));
        FSite->Exec(
            QStringLiteral("CFG"),
            QStringLiteral("INSERT INTO CFGLOGO (UNIQUEKEY, AGENCY, Description, AgencyLogo) "
                           "VALUES ('0TESTLOGO0000000000001', :A, 'Badge', :L)"),
            {{QStringLiteral("A"), agencyKey}, {QStringLiteral("L"), QString::fromLatin1(stored)}});
    }

    std::unique_ptr<TMastCfgTestSite> FSite;
    std::unique_ptr<TdtmMastCfg> FModule;
};

// With no row, or only a row for another agency, the result is empty. The primary agency's logo is
// decoded from base64 and the table is left closed afterwards. A logo once found is kept, so it is
// still returned after its row is deleted.
TEST_P(PrimaryAgencyLogoTest, ReadOnceFoundThenKept) {
    IPrimaryAgencyInfoProvider& provider = *FModule;
    EXPECT_TRUE(provider.GetLogoAsJpeg().isEmpty());

    StoreLogo(QStringLiteral("0SEEDAGNCY000000000002"),
              kJpeg.toBase64());  // not the primary agency's
    EXPECT_TRUE(provider.GetLogoAsJpeg().isEmpty());

    StoreLogo(QStringLiteral("0SEEDAGNCY000000000001"), kJpeg.toBase64());
    EXPECT_EQ(provider.GetLogoAsJpeg(), kJpeg);
    EXPECT_FALSE(FModule->tblCFGLOGO()->Active());

    FSite->Exec(QStringLiteral("CFG"), QStringLiteral("DELETE FROM CFGLOGO"));
    EXPECT_EQ(provider.GetLogoAsJpeg(), kJpeg);
    EXPECT_EQ(provider.GetAgencyName(), u"Greenfield Police Department");
}

// A stored logo that is not a JPEG throws EQmError. The refusal is not kept, so a valid logo
// stored afterwards is read and returned.
TEST_P(PrimaryAgencyLogoTest, ALogoThatIsNotAJpegIsRefused) {
    StoreLogo(QStringLiteral("0SEEDAGNCY000000000001"), QByteArray("GIF89a-not-a-jpeg").toBase64());
    EXPECT_THROW(FModule->GetLogoAsJpeg(), EQmError);
    StoreLogo(QStringLiteral("0SEEDAGNCY000000000001"), kJpeg.toBase64());
    EXPECT_EQ(FModule->GetLogoAsJpeg(), kJpeg);
}

INSTANTIATE_TEST_SUITE_P(Backends, PrimaryAgencyLogoTest, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
