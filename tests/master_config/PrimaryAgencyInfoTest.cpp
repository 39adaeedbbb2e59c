// Facts and logo of the user's primary agency.
#include "MastCfgTestSite.h"
#include "access/dmAccess.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "master_config/dmMastCfg.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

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

void PrintTo(const TAgencyCase& c, std::ostream* out) { *out << c.Name; }

const TAgencyCase kAgencyCases[] = {
    {"PrimaryName", TAgencySetup::None, "NAME", "Greenfield Police Department"},
    {"PrimaryBoss", TAgencySetup::None, "BOSS", "Chief Dana R. Whitlock"},
    {"LowerCasePopulation", TAgencySetup::None, "population", "48250"},
    {"StateIsTheAbbreviation", TAgencySetup::None, "State", "FL"},
    {"UnknownKeyFax", TAgencySetup::None, "FAX", "XXXX"},
    {"NoUserAndNoPrimary", TAgencySetup::NoPrimary, "NAME", "XXXX"},
    {"NoUserAndNoPrimaryOri", TAgencySetup::NoPrimary, "ORI", "XXXX"},
    {"UserOfAnotherAgency", TAgencySetup::UserOfOtherAgency, "NAME", "Harbor County Sheriff's Office"},
    {"UserOfAnotherAgencyOri", TAgencySetup::UserOfOtherAgency, "ori", "FL0370000"},
    {"UserWithoutAgencyGetsThePrimary", TAgencySetup::UserWithoutAgency, "ABBREV", "GPD"},
    {"MobileAgencyFromTheIniFile", TAgencySetup::Mobile, "ABBREV", "HCSO"},
    {"NoModule", TAgencySetup::NoModule, "NAME", "XXXX"},
    {"AgencyTableMissing", TAgencySetup::AgencyTableMissing, "NAME", "XXXX"},
};

class PrimaryAgencyInfoTest : public ::testing::TestWithParam<std::tuple<TQmBackend, TAgencyCase>> {
protected:
    void SetUp() override { FSite = std::make_unique<TMastCfgTestSite>(std::get<0>(GetParam())); }

    void SetUserAgency(const QVariant& agency) {
        FSite->Exec(QStringLiteral("EMPMAST"), QStringLiteral("UPDATE EMPMAST SET PrimaryAgency = :A WHERE PERNO = '1001'"),
                    {{QStringLiteral("A"), agency}});
        FAccess = std::make_unique<TdtmAccess>();
        FAccess->SetUserName(QStringLiteral("RECORDS.ADMIN"), false);
        dtmAccess = FAccess.get();
    }

    std::unique_ptr<TMastCfgTestSite> FSite;
    std::unique_ptr<TdtmMastCfg> FModule;
    std::unique_ptr<TdtmAccess> FAccess;
};

TEST_P(PrimaryAgencyInfoTest, Fact) {
    const TAgencyCase& c = std::get<1>(GetParam());
    if (c.Setup != TAgencySetup::NoModule) {
        FModule = std::make_unique<TdtmMastCfg>();
        dtmMastCfg = FModule.get();
    }
    switch (c.Setup) {
        case TAgencySetup::NoPrimary:
            FSite->Exec(QStringLiteral("CFG"), QStringLiteral("UPDATE CFGAGNCY SET [PRIMARY] = 0"));
            break;
        case TAgencySetup::UserOfOtherAgency:
            SetUserAgency(QStringLiteral("HCSO"));
            break;
        case TAgencySetup::UserWithoutAgency:
            SetUserAgency(QVariant(QMetaType::fromType<QString>()));
            break;
        case TAgencySetup::Mobile: {
            QFile ini(FSite->IniFile());
            ASSERT_TRUE(ini.open(QIODevice::Append));
            ini.write("\n[USER_DATA]\nAgency=HCSO\n");
            ini.close();
            FModule->QmConfigInfo()->SetOverrideSettings(true);
            FModule->QmConfigInfo()->SetIsMobile(true);
            break;
        }
        case TAgencySetup::AgencyTableMissing:
            FSite->Exec(QStringLiteral("CFG"), QStringLiteral("DROP TABLE CFGAGNCY"));
            break;
        case TAgencySetup::None:
        case TAgencySetup::NoModule:
            break;
    }
    EXPECT_EQ(GetPrimaryAgencyInfo(QString::fromLatin1(c.What)), QString::fromLatin1(c.Expected));
    if (FModule && QByteArray(c.What).toUpper() == "NAME") {
        EXPECT_EQ(FModule->GetAgencyName(), QString::fromLatin1(c.Expected));
    }
    EXPECT_TRUE(FSite->Messages.Boxes.empty());
    // The agency table is left unfiltered for the other modules.
    if (FModule && FModule->tblCFGAGNCY()->Active()) {
        EXPECT_EQ(FModule->tblCFGAGNCY()->RecordCount(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrimaryAgencyInfoTest,
                         ::testing::Combine(::testing::ValuesIn(TestBackends()), ::testing::ValuesIn(kAgencyCases)),
                         [](const auto& info) {
                             return BackendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).Name;
                         });

// A minimal JPEG: start-of-image, an APP0 marker, end-of-image.
const QByteArray kJpeg = QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000FFD9");

class PrimaryAgencyLogoTest : public ::testing::TestWithParam<TQmBackend> {
protected:
    void SetUp() override {
        FSite = std::make_unique<TMastCfgTestSite>(GetParam());
        FModule = std::make_unique<TdtmMastCfg>();
    }

    void StoreLogo(const QString& agencyKey, const QByteArray& stored) {
        FSite->Exec(QStringLiteral("CFG"), QStringLiteral("DELETE FROM CFGLOGO"));
        FSite->Exec(QStringLiteral("CFG"),
                    QStringLiteral("INSERT INTO CFGLOGO (UNIQUEKEY, AGENCY, Description, AgencyLogo) "
                                   "VALUES ('0TESTLOGO0000000000001', :A, 'Badge', :L)"),
                    {{QStringLiteral("A"), agencyKey}, {QStringLiteral("L"), QString::fromLatin1(stored)}});
    }

    std::unique_ptr<TMastCfgTestSite> FSite;
    std::unique_ptr<TdtmMastCfg> FModule;
};

TEST_P(PrimaryAgencyLogoTest, ReadOnceFoundThenKept) {
    IPrimaryAgencyInfoProvider& provider = *FModule;
    EXPECT_TRUE(provider.GetLogoAsJpeg().isEmpty());

    StoreLogo(QStringLiteral("0SEEDAGNCY000000000002"), kJpeg.toBase64());  // not the primary agency's
    EXPECT_TRUE(provider.GetLogoAsJpeg().isEmpty());

    StoreLogo(QStringLiteral("0SEEDAGNCY000000000001"), kJpeg.toBase64());
    EXPECT_EQ(provider.GetLogoAsJpeg(), kJpeg);
    EXPECT_FALSE(FModule->tblCFGLOGO()->Active());

    FSite->Exec(QStringLiteral("CFG"), QStringLiteral("DELETE FROM CFGLOGO"));
    EXPECT_EQ(provider.GetLogoAsJpeg(), kJpeg);
    EXPECT_EQ(provider.GetAgencyName(), u"Greenfield Police Department");
}

TEST_P(PrimaryAgencyLogoTest, ALogoThatIsNotAJpegIsRefused) {
    StoreLogo(QStringLiteral("0SEEDAGNCY000000000001"), QByteArray("GIF89a-not-a-jpeg").toBase64());
    EXPECT_THROW(FModule->GetLogoAsJpeg(), EQmError);
    StoreLogo(QStringLiteral("0SEEDAGNCY000000000001"), kJpeg.toBase64());
    EXPECT_EQ(FModule->GetLogoAsJpeg(), kJpeg);
}

INSTANTIATE_TEST_SUITE_P(Backends, PrimaryAgencyLogoTest, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
