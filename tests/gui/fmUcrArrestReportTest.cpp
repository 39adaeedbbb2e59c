// The arrest progress window on a demo installation: both arrest commands
// of the main window from the dialog to the final message, cancelling,
// and the window's layout.
#include <gtest/gtest.h>

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "arrest_summary/fmUcrArrestReport.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmMSAccess.h"
#include "gui/WhenModal.h"
#include "main_window/fmDateRange.h"
#include "main_window/fmUCRMain.h"
#include "shell/utStartup.h"
#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

namespace {

// Drives the arrest report from the main window's two arrest commands through a scripted date
// dialog and recorded message boxes, then checks the rows stored in the UCR database and the state
// left behind. Each test seeds the ARREST database with AddArrest, calls AcceptPeriod before the
// command that opens the date dialog, and sets the answers the recorded message boxes give in the
// order they are asked. TCancelOnShow hooks the progress window's first Show to press Cancel in
// the middle of a run. ExpectIdle ends each test by checking that the run is over, the window is
// hidden, the data controls are enabled and every busy cursor was undone.
const QString kVerifyAll =
    QStringLiteral("Verify selected information: All Agencies 1 January 2025 to 31 December 2025");

// Registers the dialog handler before the run starts, so callers invoke it ahead of the command
// that opens the dialog; it fills the whole of 2025, the period that kVerifyAll names.
void AcceptPeriod() {
    WhenModal<TfrmDateRange>([](TfrmDateRange* dialog) {
        dialog->SetDates(QDate(2025, 1, 1), QDate(2025, 12, 31));
        dialog->btnOK->click();
    });
}

// Clicks Cancel of the arrest window when it is first shown.
class TCancelOnShow : public QObject {
public:
    TCancelOnShow() { frmUcrArrestReport->installEventFilter(this); }
    // Removing the filter in the destructor stops this object from clicking Cancel after the test
    // that made it has ended.
    ~TCancelOnShow() override { frmUcrArrestReport->removeEventFilter(this); }
    int Shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Only the first Show clicks Cancel, so any later show leaves the run alone and appears as
        // Shows above 1; returning false lets the Show event still reach the window.
        if (event->type() == QEvent::Show && ++Shows == 1) frmUcrArrestReport->btnCancel->click();
        return false;
    }
};

class ArrestReport : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks count busy-cursor starts and ends; ExpectIdle requires the depth to be back at
        // 0, so a run that sets the busy cursor without restoring it fails every test.
        SetBusyCursorHooks([this] { ++FBusyDepth; }, [this] { --FBusyDepth; });
        FStartup = std::make_unique<TUcrStartup>();
        ASSERT_TRUE(FStartup->Run());
        frmUcrMain->show();
        // Startup counts as done once the first status panel no longer shows its placeholder user
        // name; the wait gives up after 10 seconds and the test stops.
        ASSERT_TRUE(QTest::qWaitFor([] { return frmUcrMain->StatusPanelText(0) != u"<User Name>"; },
                                    10000));
        // Messages shown during startup are dropped so each test sees only those of its own run.
        FMessages.Shown.clear();
    }

    void TearDown() override {
        if (frmUcrMain) frmUcrMain->hide();
        FStartup.reset();
        // The hooks capture this, so they are cleared before the fixture is destroyed.
        SetBusyCursorHooks({}, {});
    }

    // A robbery arrest of person Kvroid on Day by Agency (null: none).
    void AddArrest(const QString& arrestNo, const QString& kvroid, const QDate& day,
                   const QVariant& agency) {
        // The person, arrest and charge rows are linked by arrestNo, and the arrest row also
        // points at the person through this key; Race 'W' is what the tests later read back as
        // Race_White.
        const QString person = NewUniqueKey();
        FInstall.Exec(
            QStringLiteral("ARREST"),
            QStringLiteral("INSERT INTO ARR_PER (UNIQUEKEY, ArrestNo, KVROID, Race, SEX, DOB) "
                           "VALUES (:P, :No, :Kvroid, 'W', 'M', '1980-01-01')"),
            {{QStringLiteral("P"), person},
             {QStringLiteral("No"), arrestNo},
             {QStringLiteral("Kvroid"), kvroid}});
        FInstall.Exec(
            QStringLiteral("ARREST"),
            QStringLiteral(
                "INSERT INTO Arrest (UNIQUEKEY, ArrestNo, Arr_Date, Arr_Time, JailBookNo, "
                "ArrestReportPersonFKey, RepOffAgency, ArrestType) "
                "VALUES (:K, :No, :Day, '10:00', 'J1', :P, :Agency, 'A')"),
            {{QStringLiteral("K"), NewUniqueKey()},
             {QStringLiteral("No"), arrestNo},
             {QStringLiteral("Day"), day},
             {QStringLiteral("P"), person},
             {QStringLiteral("Agency"), agency}});
        FInstall.Exec(
            QStringLiteral("ARREST"),
            QStringLiteral("INSERT INTO ARR_AFSS (UNIQUEKEY, ArrestNo, UCRType, FSN, GOC) "
                           "VALUES (:K, :No, 575, '812.13', 'F')"),
            {{QStringLiteral("K"), NewUniqueKey()}, {QStringLiteral("No"), arrestNo}});
    }

    // Counts the rows of a table in the UCR database; the name is pasted into the SQL, so only
    // fixed table names are passed.
    int Rows(const char* table) {
        return FInstall
            .Value(QStringLiteral("UCR"),
                   QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
            .toInt();
    }

    void ExpectIdle() {
        EXPECT_FALSE(frmUcrArrestReport->IsRunning());
        EXPECT_FALSE(frmUcrArrestReport->isVisible());
        // The UCR table's data controls must be enabled again once the run has ended.
        EXPECT_TRUE(dtmUCR->ControlsEnabled(dtmUCR->tblUCR()));
        EXPECT_EQ(FBusyDepth, 0);
    }

    TTestInstallation FInstall;
    TRecordingMessages FMessages;
    TScriptedLoginUi FUi;
    std::unique_ptr<TUcrStartup> FStartup;
    int FBusyDepth = 0;
};

TEST_F(ArrestReport, BothCommandsRunTheirVariant) {
    // The same person twice on one date with one booking number: one
    // arrestee in both variants; another person's booking J1 later counts
    // again in the jail-book report only when not consecutive.
    AddArrest(QStringLiteral("GPD1"), QStringLiteral("P1"), QDate(2025, 3, 1),
              QStringLiteral("GPD"));
    AddArrest(QStringLiteral("GPD2"), QStringLiteral("P1"), QDate(2025, 3, 1),
              QStringLiteral("GPD"));
    AddArrest(QStringLiteral("X1"), QStringLiteral("P2"), QDate(2025, 3, 2), QVariant());
    struct TCase {
        QAction* Command;
        const char* Message;
    };
    // After the verify confirmation (answered Ok) and the final question (answered No), the
    // summary run counts P1 once and counts X1, which has no agency, as missing it, while the
    // jail-book run reports none missing.
    const TCase cases[] = {
        {frmUcrMain->actArrSubmission,
         "2 Arrest Reports Processed.\n1 did not indicate Reporting Agency.\nView Final Report?"},
        {frmUcrMain->actArrSubJailBook,
         "2 Arrest Reports Processed.\n0 did not indicate Reporting Agency.\nView Final Report?"},
    };
    int reports = 0;
    for (const TCase& c : cases) {
        FMessages.Shown.clear();
        FMessages.Answers = {TQmModalResult::Ok, TQmModalResult::No};
        AcceptPeriod();
        // Enabled first, because a disabled action ignores trigger(); the checks below rely on
        // trigger() returning only after the run and its messages are done.
        c.Command->setEnabled(true);
        c.Command->trigger();
        ASSERT_EQ(FMessages.Shown.size(), 2u) << FMessages.Texts().join(u'|').toStdString();
        EXPECT_EQ(FMessages.Shown[0].Text, kVerifyAll);
        EXPECT_EQ(FMessages.Shown[1].Text.toStdString(), c.Message);
        // Each command stores one report header, so the count goes 1 and then 2.
        EXPECT_EQ(Rows("UCR"), ++reports);
        // The new report is the one selected in the main list; its arrest type 300 row must count
        // P1 as one white arrestee.
        const QString reportNo =
            frmUcrMain->SelectedReportValue(QStringLiteral("UcrReportNo")).toString().trimmed();
        EXPECT_EQ(FInstall
                      .Value(QStringLiteral("UCR"),
                             QStringLiteral("SELECT Race_White FROM UCRArr WHERE UcrReportNo = :R "
                                            "AND Arrest_Type = 300"),
                             {reportNo})
                      .toInt(),
                  1);
        ExpectIdle();
    }
}

TEST_F(ArrestReport, EmptyPeriodGeneratesNoReport) {
    // Dated 2024, this arrest lies outside the 2025 period, so the run finds nothing.
    AddArrest(QStringLiteral("GPD1"), QStringLiteral("P1"), QDate(2024, 3, 1),
              QStringLiteral("GPD"));
    AcceptPeriod();
    // Called directly instead of through the menu; the confirmation still comes first and the
    // second message is informational.
    frmUcrArrestReport->DoArrestReport();
    ASSERT_EQ(FMessages.Shown.size(), 2u) << FMessages.Texts().join(u'|').toStdString();
    EXPECT_EQ(FMessages.Shown[1].Kind, u"Information");
    EXPECT_EQ(FMessages.Shown[1].Text.toStdString(),
              "0 Arrest Reports Processed.\n0 did not indicate Reporting Agency.\nNo Report "
              "Generated.\nNo arrest of "
              "All Agencies was made from 1 January 2025 to 31 December 2025. Check the agency and "
              "the period.");
    // None of the three output tables gets a row when nothing is found.
    for (const char* table : {"UCR", "UCRArr", "UCRError"}) EXPECT_EQ(Rows(table), 0) << table;
    ExpectIdle();
}

TEST_F(ArrestReport, CancelDuringTheRunStoresNothing) {
    AddArrest(QStringLiteral("GPD1"), QStringLiteral("P1"), QDate(2025, 3, 1),
              QStringLiteral("GPD"));
    AddArrest(QStringLiteral("GPD2"), QStringLiteral("P2"), QDate(2025, 3, 1),
              QStringLiteral("GPD"));
    // Cancel is clicked at the window's first show; the expected message names the submission
    // report even for this jail-book variant.
    TCancelOnShow cancel;
    AcceptPeriod();
    frmUcrArrestReport->DoArrestReportJailBook();
    // A single show means the window was not shown again after the cancel.
    EXPECT_EQ(cancel.Shows, 1);
    EXPECT_EQ(
        FMessages.Texts(),
        (QStringList{
            kVerifyAll,
            QStringLiteral("The Arrest Submission Report was cancelled; nothing was stored.")}));
    for (const char* table : {"UCR", "UCRArr", "UCRError"}) EXPECT_EQ(Rows(table), 0) << table;
    ExpectIdle();
}

TEST_F(ArrestReport, WindowLayout) {
    TfrmUcrArrestReport& window = *frmUcrArrestReport;
    EXPECT_EQ(window.windowTitle(), u"Arrest Report Progress");
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(window.isVisible());
    // BeginPass shows the window so its layout is measured at its shown size: 492 by 42, split
    // into the 10-pixel gauge on top and the 32-pixel panel below.
    window.BeginPass(QString(), 1, true, {1, 2});
    EXPECT_EQ(window.size(), QSize(492, 42));
    EXPECT_EQ(window.Gauge1->geometry(), QRect(0, 0, 492, 10));
    EXPECT_EQ(window.Gauge1->toolTip(), u"Progress Bar");
    EXPECT_EQ(window.pnlDesc->geometry(), QRect(0, 10, 492, 32));
    EXPECT_EQ(window.pnlDesc->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(window.btnCancel->parentWidget(), window.pnlDesc);
    EXPECT_EQ(window.btnCancel->text(), u"Cancel");
    EXPECT_GE(window.btnCancel->width(), 75);
    EXPECT_EQ(window.btnCancel->height(), 23);
    // The button ends within 8 pixels of the right edge.
    EXPECT_GE(window.btnCancel->geometry().right(), 492 - 8);
    // The text is laid out clear of the button.
    EXPECT_LT(window.pnlDesc->contentsRect().right(), window.btnCancel->x());
    // Hidden again so the window is left closed after the test.
    window.hide();
}

}  // namespace
