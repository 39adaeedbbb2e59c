// The row rules of the master configuration: keys of new rows, court-type
// checks, property stamps and the trimmed call number.
#include <gtest/gtest.h>

#include <QDateTime>

#include "MastCfgTestSite.h"
#include "access/dmAccess.h"
#include "master_config/dmMastCfg.h"

namespace {

// SetUp hands FMessages to SetQmMessages so the message boxes raised by the rules under test are
// captured instead of shown. TearDown undoes this before the fixture and its member are destroyed.
class RowRulesTest : public ::testing::Test {
protected:
    void SetUp() override { SetQmMessages(&FMessages); }
    void TearDown() override { SetQmMessages(nullptr); }
    TCapturedMessages FMessages;
};

// A blank code or name includes one made only of spaces. The rule returns true exactly when the
// case has no message. Otherwise it shows one Information box with an Ok button, naming whichever
// of the two fields is blank. The padded code " CIR " is accepted, so surrounding spaces alone
// never block a row.
TEST_F(RowRulesTest, CourtTypeNeedsCodeAndName) {
    const struct {
        const char* Code;
        const char* Name;
        const char* Message;  // nullptr: the row may be stored
    } cases[] = {
        {"", "", "Court Code and Court Name cannot be blank"},
        {"  ", " ", "Court Code and Court Name cannot be blank"},
        {"", "Circuit Court", "Court Code cannot be blank"},
        {"CIR", "  ", "Court Name cannot be blank"},
        {" CIR ", "Circuit Court", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.Code << "' / '" << c.Name << "'");
        // Cleared for each case, so the single expected box belongs to this case only.
        FMessages.Boxes.clear();
        // Only the code and name vary between cases; the empty key and the Include flag are the
        // same each time.
        const QVariantMap row{{QStringLiteral("UniqueKey"), QString()},
                              {QStringLiteral("CourtCode"), QString::fromLatin1(c.Code)},
                              {QStringLiteral("CourtDesc"), QString::fromLatin1(c.Name)},
                              {QStringLiteral("Include"), true}};
        EXPECT_EQ(TdtmMastCfg::qryCfgCourtBeforePost(row), c.Message == nullptr);
        if (!c.Message) {
            EXPECT_TRUE(FMessages.Boxes.empty());
            continue;
        }
        ASSERT_EQ(FMessages.Boxes.size(), 1u);
        EXPECT_EQ(FMessages.Boxes[0].Text, QString::fromLatin1(c.Message));
        EXPECT_EQ(FMessages.Boxes[0].Type, TQmMsgDlgType::Information);
        EXPECT_EQ(FMessages.Boxes[0].Buttons, TQmMsgDlgButtons::Ok);
    }
}

// The three insert rules share one contract: a fresh 22-character key is written into the key
// column. If no key column exists, one is added as "UniqueKey". If one exists, it is found
// whatever its letter case and overwritten under its own spelling, even when it already holds a
// value such as "old".
TEST_F(RowRulesTest, InsertedRowsGetANewKey) {
    using TRule = void (*)(QVariantMap&);
    const TRule rules[] = {&TdtmMastCfg::AllDataSetsAfterInsert,
                           &TdtmMastCfg::qryCFGLOGOListAfterInsert,
                           &TdtmMastCfg::qryCFGUnitsAfterInsert};
    const struct {
        QVariantMap Row;
        const char* KeyColumn;
    } cases[] = {
        {{}, "UniqueKey"},
        {{{QStringLiteral("UNIQUEKEY"), QString()},
          {QStringLiteral("ORG_UNIT"), QStringLiteral("K9")}},
         "UNIQUEKEY"},
        {{{QStringLiteral("uniquekey"), QStringLiteral("old")}}, "uniquekey"},
    };
    for (TRule rule : rules) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.KeyColumn);
            QVariantMap row = c.Row;
            rule(row);
            // The row grows only when the key column was missing: the empty row goes from 0 to 1
            // column, and the two-column row stays at 2.
            EXPECT_EQ(row.size(), std::max<qsizetype>(c.Row.size(), 1));
            const QString key = row.value(QString::fromLatin1(c.KeyColumn)).toString();
            EXPECT_EQ(key.size(), 22);
            // For the first two cases the prior value is empty, so this also checks that the new
            // key is not blank.
            EXPECT_NE(key, c.Row.value(QString::fromLatin1(c.KeyColumn)).toString());
        }
    }
}

// Both calculated-field rules write CALLNOTRIM as the call number without its surrounding blanks
// and leave CALLNO as it was. A missing call number gives an empty trimmed value.
TEST_F(RowRulesTest, CallNumberWithoutBlanks) {
    using TRule = void (*)(QVariantMap&);
    const struct {
        QVariant CallNo;
        const char* Trimmed;
    } cases[] = {{QStringLiteral("  A12 "), "A12"}, {QStringLiteral("B7"), "B7"}, {QVariant(), ""}};
    for (TRule rule :
         {TRule(&TdtmMastCfg::tblEmpMastCalcFields), TRule(&TdtmMastCfg::qryEmpMastCalcFields)}) {
        for (const auto& c : cases) {
            QVariantMap row{{QStringLiteral("CALLNO"), c.CallNo}};
            rule(row);
            EXPECT_EQ(row.value(QStringLiteral("CALLNOTRIM")).toString(),
                      QString::fromLatin1(c.Trimmed));
            EXPECT_EQ(row.value(QStringLiteral("CALLNO")), c.CallNo);
        }
    }
}

// With no access module installed here, the rule stamps lastmodified with the current time and
// adds ModifiedBy as an empty string.
TEST_F(RowRulesTest, PropertyTypeIsStampedWithoutAUser) {
    QVariantMap row{{QStringLiteral("UniqueKey"), QStringLiteral("0TESTPROP0000000000001")},
                    {QStringLiteral("lastmodified"), QVariant()}};
    // The stamp is bracketed by two clock readings, because the exact time of the call cannot be
    // known in advance.
    const QDateTime before = QDateTime::currentDateTime();
    TdtmMastCfg::qryPropertyBeforePost(row);
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime stamped = row.value(QStringLiteral("lastmodified")).toDateTime();
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
    EXPECT_EQ(row.value(QStringLiteral("ModifiedBy")).toString(), u"");
    // The existing lastmodified column is reused and only ModifiedBy is added, so the row goes
    // from 2 columns to 3.
    EXPECT_EQ(row.size(), 3);
}

class PropertyStampTest : public ::testing::TestWithParam<TQmBackend> {};

// The existing MODIFIEDBY is found under its own spelling and overwritten with the logged-in
// user's number, replacing "someone". A missing stamp column is added as LastModified, which is
// why it is read back under that spelling.
TEST_P(PropertyStampTest, ModifiedByIsTheLoggedInUsersNumber) {
    TMastCfgTestSite site(GetParam());
    TdtmAccess access;
    access.SetUserName(QStringLiteral("RECORDS.ADMIN"), false);
    // dtmAccess is a global, so it points at this local object only for the call. It is cleared
    // right afterwards, before `access` goes out of scope.
    dtmAccess = &access;
    QVariantMap row{{QStringLiteral("MODIFIEDBY"), QStringLiteral("someone")}};
    TdtmMastCfg::qryPropertyBeforePost(row);
    dtmAccess = nullptr;
    EXPECT_EQ(row.value(QStringLiteral("MODIFIEDBY")).toString(), u"1001");
    EXPECT_TRUE(row.value(QStringLiteral("LastModified")).toDateTime().isValid());
}

INSTANTIATE_TEST_SUITE_P(Backends, PropertyStampTest, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
