// Next numbers: the module's GetNextNumber over qmsp_GetNextNumber (native
// on SQLite, a PL/pgSQL function on PostgreSQL) and the counting rule.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "MastCfgTestSite.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "master_config/QmNextNumberProcedure.h"
#include "master_config/dmMastCfg.h"

namespace {

// The server key that QmConfigInfo must report for the demo installation. The seeded rows that
// GetNextNumber should count carry this key.
const QString kServerKey = QStringLiteral("0SEEDSRVR0000000000001");

// Runs once per backend, and each test gets a new installation. The new TdtmMastCfg is published
// through the dtmMastCfg global, which the site's destructor clears.
class NextNumberTest : public ::testing::TestWithParam<TQmBackend> {
protected:
    void SetUp() override {
        FSite = std::make_unique<TMastCfgTestSite>(GetParam());
        FModule = std::make_unique<TdtmMastCfg>();
        dtmMastCfg = FModule.get();
        if (GetParam() == TQmBackend::PostgreSQL) ExpectProcedureInstalled();
        // The seeds cover blanks around a number, a carry into a leading zero (H0999), a number
        // with no trailing digits, and a GPD row under another server key that must stay
        // untouched.
        AddNumber("OFF", "GPD", kServerKey, " GPD2500017 ");
        AddNumber("ARR", "HCSO", kServerKey, "H0999");
        AddNumber("CIT", "GPD", kServerKey, "CITATION");
        AddNumber("OFF", "GPD", QStringLiteral("0OTHERSERVER000000000"), "X1");
    }

    // The installation adds the procedure from schema/pg/cfg.sql.
    void ExpectProcedureInstalled() {
        // On PostgreSQL the installation must have created exactly one qmsp_getnextnumber
        // function. Otherwise SetUp stops before any number is seeded.
        ASSERT_EQ(
            FSite
                ->Value(QStringLiteral("CFG"),
                        QStringLiteral(
                            "SELECT COUNT(*) FROM pg_proc WHERE proname = 'qmsp_getnextnumber'"))
                .toInt(),
            1);
    }

    void AddNumber(const char* type, const char* agency, const QString& serverKey,
                   const char* next) {
        FSite->Exec(
            QStringLiteral("CFG"),
            QStringLiteral(
                "INSERT INTO CfgNextNumber (UNIQUEKEY, TYPE, Agency, ServerKey, NextNumber) "
                "VALUES (:K, :T, :A, :S, :N)"),
            {{QStringLiteral("K"), NewUniqueKey()},
             {QStringLiteral("T"), QString::fromLatin1(type)},
             {QStringLiteral("A"), QString::fromLatin1(agency)},
             {QStringLiteral("S"), serverKey},
             {QStringLiteral("N"), QString::fromLatin1(next)}});
    }

    // Reads the stored NextNumber through the site rather than through the module, selected by
    // type, agency and server key.
    QString Stored(const char* type, const char* agency, const QString& serverKey = kServerKey) {
        return FSite
            ->Value(QStringLiteral("CFG"),
                    QStringLiteral("SELECT NextNumber FROM CfgNextNumber WHERE TYPE = :T AND "
                                   "Agency = :A AND ServerKey = :S"),
                    {QString::fromLatin1(type), QString::fromLatin1(agency), serverKey})
            .toString();
    }

    // Rebuilds the whole message-box text, which must match character for character. That includes
    // the CRLF breaks, the double spaces after full stops and the application name taken from
    // QCoreApplication.
    static QString RefusalText(int code, const QString& description, const QString& type,
                               const QString& agency) {
        return QStringLiteral("Could not obtain next number for ") +
               QCoreApplication::applicationName() +
               QStringLiteral(
                   ".  \r\nPlease contact your administrator with the following information:  \r\n"
                   "Error returned by qmsp_GetNextNumber.  \r\nCode: ") +
               QString::number(code) + QStringLiteral("\r\nDescription: ") + description +
               QStringLiteral("\r\nNumber Type: ") + type + QStringLiteral("\r\nAgency: ") +
               agency + QStringLiteral("\r\nServer Key: ") + kServerKey;
    }

    std::unique_ptr<TMastCfgTestSite> FSite;
    std::unique_ptr<TdtmMastCfg> FModule;
};

// Each call returns the stored number and saves its successor. The blanks around " GPD2500017 "
// are trimmed, and an empty agency resolves to the primary agency GPD. Lower-case "off"/"gpd"
// still matches, and H0999 then H1000 leave H1001 stored. The other server's X1 is untouched, and
// no box is shown.
TEST_P(NextNumberTest, NumbersAreHandedOutInTurnWithoutBlanks) {
    ASSERT_EQ(FModule->QmConfigInfo()->ServerKey(), kServerKey);
    const struct {
        const char* Type;
        const char* Agency;
        const char* Number;
    } calls[] = {
        {"OFF", "GPD", "GPD2500017"}, {"OFF", "", "GPD2500018"},  // the primary agency
        {"off", "gpd", "GPD2500019"}, {"ARR", "HCSO", "H0999"},  {"ARR", "HCSO", "H1000"},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(testing::Message() << c.Type << "/" << c.Agency);
        EXPECT_EQ(
            FModule->GetNextNumber(QString::fromLatin1(c.Type), QString::fromLatin1(c.Agency)),
            QString::fromLatin1(c.Number));
    }
    EXPECT_EQ(Stored("OFF", "GPD"), u"GPD2500020");
    EXPECT_EQ(Stored("ARR", "HCSO"), u"H1001");
    EXPECT_EQ(Stored("OFF", "GPD", QStringLiteral("0OTHERSERVER000000000")), u"X1");
    EXPECT_TRUE(FSite->Messages.Boxes.empty());
}

// A missing row (code 1) and a number without trailing digits (code 2) both return the marker.
// Each shows exactly one Error box with only an OK button, and CITATION stays stored unchanged.
TEST_P(NextNumberTest, ARefusalIsShownWithTheProceduresAnswer) {
    const struct {
        const char* Type;
        const char* Agency;
        int Code;
        QString Description;
    } cases[] = {
        {"XYZ", "GPD", 1,
         QStringLiteral("No next number is set up for type XYZ, agency GPD and server key ") +
             kServerKey + u'.'},
        {"OFF", "HCSO", 1,
         QStringLiteral("No next number is set up for type OFF, agency HCSO and server key ") +
             kServerKey + u'.'},
        {"CIT", "GPD", 2, QStringLiteral("The next number 'CITATION' cannot be counted up.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Type << "/" << c.Agency);
        // Boxes accumulate across calls, so the list is emptied first to count only this case's
        // box.
        FSite->Messages.Boxes.clear();
        EXPECT_EQ(
            FModule->GetNextNumber(QString::fromLatin1(c.Type), QString::fromLatin1(c.Agency)),
            u"ERRORERRORERROR");
        ASSERT_EQ(FSite->Messages.Boxes.size(), 1u);
        EXPECT_EQ(FSite->Messages.Boxes[0].Text,
                  RefusalText(c.Code, c.Description, QString::fromLatin1(c.Type),
                              QString::fromLatin1(c.Agency)));
        EXPECT_EQ(FSite->Messages.Boxes[0].Type, TQmMsgDlgType::Error);
        EXPECT_EQ(FSite->Messages.Boxes[0].Buttons, TQmMsgDlgButtons::Ok);
    }
    EXPECT_EQ(Stored("CIT", "GPD"), u"CITATION");
}

// When the call itself fails, here because the table is dropped, the same marker comes back but no
// message box is shown.
TEST_P(NextNumberTest, AFailedCallGivesTheMarkerWithoutAMessage) {
    FSite->Exec(QStringLiteral("CFG"), QStringLiteral("DROP TABLE CfgNextNumber"));
    EXPECT_EQ(FModule->GetNextNumber(QStringLiteral("OFF"), QStringLiteral("GPD")),
              u"ERRORERRORERROR");
    EXPECT_TRUE(FSite->Messages.Boxes.empty());
}

// Each instantiation is suffixed with the backend's name, taken from the TestBackends list.
INSTANTIATE_TEST_SUITE_P(Backends, NextNumberTest, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

// One is added to the trailing run of digits while the width is kept: A0099 becomes A0100, 99
// grows to 100, and only the last 9 of X9Y9 counts. No trailing digits, empty input, or a
// successor of 15 nines that needs sixteen digits all give no value.
TEST(NextNumberSuccessor, CountsUpTheTrailingDigits) {
    const struct {
        const char* Number;
        const char* Next;  // nullptr: cannot be counted up
    } cases[] = {
        {"A0099", "A0100"},
        {"99", "100"},
        {" 17 ", "18"},
        {"GPD2500017", "GPD2500018"},
        {"X9Y9", "X9Y10"},
        {"0", "1"},
        {"ABC", nullptr},
        {"", nullptr},
        {"12A", nullptr},
        {"999999999999999", nullptr},  // sixteen digits would not fit
        {"99999999999998", "99999999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Number);
        const std::optional<QString> next = NextNumberSuccessor(QString::fromLatin1(c.Number));
        if (c.Next) {
            ASSERT_TRUE(next.has_value());
            EXPECT_EQ(*next, QString::fromLatin1(c.Next));
        } else {
            // On an unexpected success, the value that was produced is printed.
            EXPECT_FALSE(next.has_value()) << next.value_or(QString()).toStdString();
        }
    }
}

}  // namespace
