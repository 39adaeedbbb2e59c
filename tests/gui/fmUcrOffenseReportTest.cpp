// The offense progress window on a demo installation: the submission run
// from the main window's command to its final message, the cancel request,
// the throttled progress display and the window's layout.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "arrest_summary/fmUcrArrestReport.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmMSAccess.h"
#include "gui/WhenModal.h"
#include "main_window/fmDateRange.h"
#include "main_window/fmReportPreview.h"
#include "main_window/fmUCRMain.h"
#include "offense_summary/fmUcrOffenseReport.h"
#include "shell/utStartup.h"
#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

namespace {

// Exercises the offense submission run and its progress window on a demo installation. WhenModal
// handlers fill or cancel the date dialog, TRecordingMessages answers each message box in turn,
// and TEventWatch and TShownText hook window events to act or record at set moments. Tests either
// trigger the main window's commands and check the messages and the rows stored in the UCR
// database, or call BeginPass, Step and SetPanelText directly to check the gauge, the panel text
// and the cancel request. The checks expect the gauge to run from 0 to 1000 over the whole run,
// with each pass filling an equal share. ExpectIdle checks the common end state.
const QDate kFrom(2025, 1, 1);
const QDate kTo(2025, 12, 31);
const QString kVerifyAll =
    QStringLiteral("Verify selected information: All Agencies 1 January 2025 to 31 December 2025");

// Registers the dialog handler ahead of the command that opens the date dialog, so callers invoke
// it before Run or a trigger.
void AcceptPeriod() {
    WhenModal<TfrmDateRange>([](TfrmDateRange* dialog) {
        dialog->SetDates(kFrom, kTo);
        dialog->btnOK->click();
    });
}

// Counts the events of one type a widget receives and runs OnEvent (when
// given) for each.
class TEventWatch : public QObject {
public:
    TEventWatch(QWidget* widget, QEvent::Type type, std::function<void()> onEvent = {})
        : FType(type), FOnEvent(std::move(onEvent)) {
        widget->installEventFilter(this);
    }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Events of other types are ignored, and every event is passed on, so the watch never
        // changes what the widget does.
        if (event->type() != FType) return false;
        ++Count;
        // OnEvent runs inside the event, so a click made here happens while the widget is still
        // handling it, for example during its Show.
        if (FOnEvent) FOnEvent();
        return false;
    }

private:
    QEvent::Type FType;
    std::function<void()> FOnEvent;
};

class OffenseReport : public ::testing::Test {
protected:
    void SetUp() override {
        // FBusyShown counts every busy-cursor start and FBusyDepth those still open; the comma
        // operator runs both increments.
        SetBusyCursorHooks([this] { ++FBusyShown, ++FBusyDepth; }, [this] { --FBusyDepth; });
        FStartup = std::make_unique<TUcrStartup>();
        ASSERT_TRUE(FStartup->Run());
        frmUcrMain->show();
        ASSERT_TRUE(QTest::qWaitFor([] { return frmUcrMain->StatusPanelText(0) != u"<User Name>"; },
                                    10000));
        FMessages.Shown.clear();
        // Reset after startup so only the test's own run is counted.
        FBusyShown = 0;
    }

    void TearDown() override {
        if (frmUcrMain) frmUcrMain->hide();
        FStartup.reset();
        SetBusyCursorHooks({}, {});
    }

    // Same path as the menu command; the tests rely on trigger() returning once the run and its
    // messages have ended.
    void Run() { frmUcrMain->actOffSubmission->trigger(); }

    // A murder (UCR type 570) reported on Reported, with one charge.
    void AddMurder(const QString& offenseNo, const QDate& reported) {
        // Offense and charge rows are joined by offenseNo; Rep_Date places the offense inside or
        // outside the chosen period.
        FInstall.Exec(
            QStringLiteral("OFFENSE"),
            QStringLiteral("INSERT INTO Offense (UNIQUEKEY, OffenseNo, Rep_Date, OffDesc) "
                           "VALUES (:K, :No, :Reported, 'MURDER')"),
            {{QStringLiteral("K"), NewUniqueKey()},
             {QStringLiteral("No"), offenseNo},
             {QStringLiteral("Reported"), reported}});
        FInstall.Exec(
            QStringLiteral("OFFENSE"),
            QStringLiteral(
                "INSERT INTO OFF_AFSS (UNIQUEKEY, OffenseNo, FSN, GOC, UCRType, counts, DV) "
                "VALUES (:K, :No, '782.04', 'C', 570, 1, 0)"),
            {{QStringLiteral("K"), NewUniqueKey()}, {QStringLiteral("No"), offenseNo}});
    }

    // A stored report header.
    void AddReport(const QString& reportNo) {
        // A header that exists before the run, so a test can tell the new report apart from it by
        // its number.
        FInstall.Exec(QStringLiteral("UCR"),
                      QStringLiteral("INSERT INTO UCR (UNIQUEKEY, UcrReportNo, ReportType, Agency) "
                                     "VALUES (:K, :No, 'Offense Submission Report', 'GPD')"),
                      {{QStringLiteral("K"), NewUniqueKey()}, {QStringLiteral("No"), reportNo}});
    }

    // Counts the rows of a table in the UCR database; the name is pasted into the SQL, so only
    // fixed table names are passed.
    int Rows(const char* table) {
        return FInstall
            .Value(QStringLiteral("UCR"),
                   QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
            .toInt();
    }

    // What every run leaves behind, whatever its end.
    void ExpectIdle() {
        EXPECT_FALSE(frmUcrOffenseReport->IsRunning());
        EXPECT_FALSE(frmUcrOffenseReport->isVisible());
        EXPECT_TRUE(dtmUCR->ControlsEnabled(dtmUCR->tblUCR()));
        // The offense table's controls must also be enabled again, not only the report list's.
        EXPECT_TRUE(dtmUCR->ControlsEnabled(dtmUCR->tblUcrOffense()));
        EXPECT_EQ(FBusyDepth, 0);
    }

    TTestInstallation FInstall;
    TRecordingMessages FMessages;
    TScriptedLoginUi FUi;
    std::unique_ptr<TUcrStartup> FStartup;
    int FBusyShown = 0;
    int FBusyDepth = 0;
};

TEST_F(OffenseReport, CancellingTheDialogOrTheConfirmationEndsQuietly) {
    struct Case {
        const char* Name;
        bool AcceptDialog;
        QStringList Messages;
    };
    // Only the verify confirmation is answered, with Cancel; when the dialog itself is cancelled
    // no message appears at all.
    const Case cases[] = {
        {"dialog cancelled", false, {}},
        {"confirmation cancelled", true, {kVerifyAll}},
    };
    for (const Case& c : cases) {
        FMessages.Shown.clear();
        FMessages.Answers = {TQmModalResult::Cancel};
        bool shown = false;
        // The checks run while the date dialog is open, which is inside the first run.
        WhenModal<TfrmDateRange>([&](TfrmDateRange* dialog) {
            shown = true;
            // A second start while this run is going does nothing, of either kind.
            EXPECT_TRUE(frmUcrOffenseReport->IsRunning());
            // Both starts must return at once: the offense run is already going and the arrest run
            // does not start beside it, so the dialog stays the active modal widget.
            frmUcrOffenseReport->DoOffenseReport();
            frmUcrArrestReport->DoArrestReport();
            EXPECT_FALSE(frmUcrArrestReport->IsRunning());
            EXPECT_EQ(QApplication::activeModalWidget(), dialog);
            dialog->SetDates(kFrom, kTo);
            (c.AcceptDialog ? dialog->btnOK : dialog->btnCancel)->click();
        });
        Run();
        EXPECT_TRUE(shown) << c.Name;
        EXPECT_EQ(FMessages.Texts(), c.Messages) << c.Name;
        // Neither way of quitting gets as far as the busy cursor, so none is ever set.
        EXPECT_EQ(FBusyShown, 0) << c.Name;
        EXPECT_EQ(Rows("UCR"), 0) << c.Name;
        ExpectIdle();
    }
}

// Shows what the progress window says when it appears.
class TShownText : public QObject {
public:
    // Records the panel text at each Show of the given window; events for other watched objects
    // are ignored.
    explicit TShownText(TfrmUcrRunProgress* window) : FWindow(window) {
        window->installEventFilter(this);
    }
    QStringList Texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWindow && event->type() == QEvent::Show) Texts << FWindow->pnlDesc->text();
        return false;
    }

private:
    TfrmUcrRunProgress* FWindow;
};

TEST_F(OffenseReport, EmptyPeriodGeneratesNoReport) {
    // Reported in 2024, outside the 2025 period.
    AddMurder(QStringLiteral("GPD24000001"), QDate(2024, 6, 1));
    AcceptPeriod();
    // The window shows at once, before the first read, saying what happens.
    TShownText shown(frmUcrOffenseReport);
    Run();
    EXPECT_EQ(shown.Texts, QStringList{QStringLiteral("Selecting the records of the period...")});
    ASSERT_EQ(FMessages.Shown.size(), 2u) << FMessages.Texts().join(u'|').toStdString();
    EXPECT_EQ(FMessages.Shown[0].Kind, u"Confirmation");
    EXPECT_EQ(FMessages.Shown[0].Text, kVerifyAll);
    EXPECT_EQ(FMessages.Shown[1].Kind, u"Information");
    EXPECT_EQ(FMessages.Shown[1].Text.toStdString(),
              "0 Offense Reports Processed.\n0 Clearances Processed.\n0 Property Recovery Items "
              "Processed.\n"
              "0 Vehicle Recovery Items Processed.\nNo Report Generated.\nNo offense of All "
              "Agencies was reported or "
              "cleared from 1 January 2025 to 31 December 2025. Check the agency and the period.");
    for (const char* table : {"UCR", "UCROff", "UCRError"}) EXPECT_EQ(Rows(table), 0) << table;
    // The busy cursor was set even though nothing was found, and ExpectIdle checks that it was
    // undone.
    EXPECT_GE(FBusyShown, 1);
    ExpectIdle();
}

TEST_F(OffenseReport, CompletedRunOffersTheFinalReportSelectedInTheList) {
    // The count of 2 below is this older header plus the new one.
    AddReport(QStringLiteral("20240101090000"));
    AddMurder(QStringLiteral("GPD25000001"), QDate(2025, 3, 1));
    AddMurder(QStringLiteral("GPD25000002"), QDate(2025, 4, 1));
    int printed = 0;
    // Clicks of the print button are counted through its clicked signal; a completed run with Yes
    // is expected to click it once.
    QObject::connect(frmUcrMain->btnPrint, &QPushButton::clicked, [&printed] { ++printed; });
    // Yes previews the new report.
    QString previewed;
    QTimer closePreview;
    // Every 50 ms looks for a modal preview; once one appears its title is kept and it is closed,
    // which lets the blocked Run return.
    QObject::connect(&closePreview, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<TfrmReportPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        previewed = preview->windowTitle();
        preview->actClose->trigger();
    });
    closePreview.start(50);
    // Ok for the verify confirmation, Yes for View Final Report.
    FMessages.Answers = {TQmModalResult::Ok, TQmModalResult::Yes};
    AcceptPeriod();
    Run();
    EXPECT_EQ(previewed.toStdString(), "Offense Submission Report");
    ASSERT_FALSE(FMessages.Shown.empty());
    const auto& last = FMessages.Shown.back();
    EXPECT_EQ(last.Kind, u"Information");
    EXPECT_TRUE(last.Text.startsWith(u"2 Offense Reports Processed.\n")) << last.Text.toStdString();
    EXPECT_TRUE(last.Text.endsWith(u"\nView Final Report?")) << last.Text.toStdString();
    ASSERT_EQ(Rows("UCR"), 2);
    // The new report is the only header whose number differs from the older one.
    const QString newReport =
        FInstall
            .Value(QStringLiteral("UCR"),
                   QStringLiteral("SELECT UcrReportNo FROM UCR WHERE UcrReportNo <> :Old"),
                   {QStringLiteral("20240101090000")})
            .toString();
    // After the run the main list has the new report selected.
    EXPECT_EQ(frmUcrMain->SelectedReportValue(QStringLiteral("UcrReportNo")).toString().trimmed(),
              newReport);
    EXPECT_EQ(printed, 1);
    ExpectIdle();
}

TEST_F(OffenseReport, ValidationCommandsStoreTheListingOfTheirCategory) {
    AddMurder(QStringLiteral("GPD25000001"), QDate(2025, 3, 1));
    struct Case {
        const char* Action;
        TQmModalResult ViewAnswer;
        const char* ReportType;
        int Entries;
    };
    // The one murder counts as one processed offense for every category, but only the murder
    // listing stores an entry for it; only Yes opens the preview.
    const Case cases[] = {
        {"actMurder", TQmModalResult::Yes, "Offense Validation - Murder", 1},
        {"actBicycle", TQmModalResult::No, "Offense Validation - Larceny - Bicycles", 0},
        {"actDvThreat", TQmModalResult::No, "Offense Validation - DV - Threat Intimidation", 0},
    };
    QString previewed;
    QTimer closePreview;
    QObject::connect(&closePreview, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<TfrmReportPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        previewed = preview->windowTitle();
        preview->actClose->trigger();
    });
    closePreview.start(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        FMessages.Shown.clear();
        previewed.clear();
        FMessages.Answers = {TQmModalResult::Ok, c.ViewAnswer};
        // Actions are found by object name, so a renamed action fails the ASSERT instead of being
        // dereferenced as null.
        auto* action = frmUcrMain->findChild<QAction*>(QLatin1String(c.Action));
        ASSERT_NE(action, nullptr);
        AcceptPeriod();
        action->trigger();
        ASSERT_EQ(FMessages.Shown.size(), 2u) << FMessages.Texts().join(u'|').toStdString();
        EXPECT_EQ(FMessages.Shown[0].Text, kVerifyAll);
        EXPECT_EQ(FMessages.Shown[1].Kind, u"Information");
        EXPECT_EQ(FMessages.Shown[1].Text.toStdString(),
                  "1 Offense Reports Processed.\n0 Clearances Processed.\nView Final Report?");
        const QString reportNo =
            frmUcrMain->SelectedReportValue(QStringLiteral("UcrReportNo")).toString().trimmed();
        EXPECT_EQ(
            frmUcrMain->SelectedReportValue(QStringLiteral("ReportType")).toString().toStdString(),
            c.ReportType);
        EXPECT_EQ(FInstall
                      .Value(QStringLiteral("UCR"),
                             QStringLiteral("SELECT COUNT(*) FROM UCRVal WHERE UcrReportNo = :R"),
                             {reportNo})
                      .toInt(),
                  c.Entries);
        // An empty title means no preview was opened.
        EXPECT_EQ(previewed.toStdString(), c.ViewAnswer == TQmModalResult::Yes ? c.ReportType : "");
        ExpectIdle();
    }
}

TEST_F(OffenseReport, DatabaseErrorShowsAnErrorAndStoresNothing) {
    AddMurder(QStringLiteral("GPD25000001"), QDate(2025, 3, 1));
    // With the charge table dropped, the run's database work fails; the error message must start
    // with a fixed sentence followed by a line break.
    FInstall.Exec(QStringLiteral("OFFENSE"), QStringLiteral("DROP TABLE OFF_AFSS"));
    AcceptPeriod();
    Run();
    ASSERT_FALSE(FMessages.Shown.empty());
    EXPECT_EQ(FMessages.Shown.back().Kind, u"Error");
    EXPECT_TRUE(FMessages.Shown.back().Text.startsWith(
        u"The Offense Submission Report was not created; nothing was stored.\n"))
        << FMessages.Shown.back().Text.toStdString();
    for (const char* table : {"UCR", "UCROff", "UCRError"}) EXPECT_EQ(Rows(table), 0) << table;
    ExpectIdle();
}

TEST_F(OffenseReport, CancelDuringTheRunStoresNothing) {
    AddMurder(QStringLiteral("GPD25000001"), QDate(2025, 3, 1));
    AddMurder(QStringLiteral("GPD25000002"), QDate(2025, 4, 1));
    // Cancel is clicked from inside the window's first Show event.
    TEventWatch shows(frmUcrOffenseReport, QEvent::Show,
                      [] { frmUcrOffenseReport->btnCancel->click(); });
    AcceptPeriod();
    Run();
    // A single show means the cancel did not lead to the window being shown a second time.
    EXPECT_EQ(shows.Count, 1);
    EXPECT_EQ(
        FMessages.Texts(),
        (QStringList{
            kVerifyAll,
            QStringLiteral("The Offense Submission Report was cancelled; nothing was stored.")}));
    for (const char* table : {"UCR", "UCROff", "UCRError"}) EXPECT_EQ(Rows(table), 0) << table;
    ExpectIdle();
}

TEST_F(OffenseReport, CancelButtonAndCloseBoxRequestCancellation) {
    struct Case {
        const char* Name;
        std::function<void()> Act;
        bool StaysVisible;
    };
    // The button keeps the window up, showing Canceling...., while closing it hides the window;
    // both set the same request.
    const Case cases[] = {
        {"Cancel button", [] { frmUcrOffenseReport->btnCancel->click(); }, true},
        {"close box", [] { frmUcrOffenseReport->close(); }, false},
    };
    for (const Case& c : cases) {
        // A visible pass of 10 rows, first of 4, with row 1 done, puts the window in the state it
        // has during a run.
        frmUcrOffenseReport->BeginPass(QStringLiteral("Offense Reports Progress"), 10, true,
                                       {1, 4});
        frmUcrOffenseReport->Step(QStringLiteral("Pass 1 of 4 Offense Number: GPD25000001"), 1);
        ASSERT_FALSE(frmUcrOffenseReport->CancelRequested()) << c.Name;
        c.Act();
        EXPECT_TRUE(frmUcrOffenseReport->CancelRequested()) << c.Name;
        EXPECT_EQ(frmUcrOffenseReport->pnlDesc->text(), u"Canceling....") << c.Name;
        EXPECT_EQ(frmUcrOffenseReport->isVisible(), c.StaysVisible) << c.Name;
        // Hidden by hand so the next iteration starts from a closed window.
        frmUcrOffenseReport->hide();

        // The next run starts with the request cleared.
        WhenModal<TfrmDateRange>([](TfrmDateRange* dialog) { dialog->btnCancel->click(); });
        Run();
        EXPECT_FALSE(frmUcrOffenseReport->IsCancelRequested()) << c.Name;
    }
}

TEST_F(OffenseReport, ProgressIsThrottledAndEndsOnTheLastRow) {
    TfrmUcrOffenseReport& window = *frmUcrOffenseReport;
    // 2000 rows in a single pass: the gauge's maximum stays 1000, so each row is worth half a
    // step.
    window.BeginPass(QStringLiteral("Offense Reports Progress"), 2000, true, {1, 1});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), u"Offense Reports Progress");
    EXPECT_EQ(window.Gauge1->maximum(), 1000);
    EXPECT_EQ(window.Gauge1->value(), 0);
    // Shown over the main window, which takes no input meanwhile.
    EXPECT_EQ(window.parentWidget(), frmUcrMain);
    EXPECT_EQ(window.windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), &window);

    // Counting the panel's paints shows how often its text is redrawn over the 2000 steps.
    TEventWatch panelPaints(window.pnlDesc, QEvent::Paint);
    for (int row = 1; row <= 2000; ++row) {
        window.Step(QStringLiteral("Row %1").arg(row), row);
        // ASSERT stops at the first row that reports a cancel, and none is requested here.
        ASSERT_FALSE(window.CancelRequested());
    }
    // The final row's text and a full gauge must show although fewer than 1000 paints were made
    // for 2000 steps: updates are throttled, but the end is not dropped.
    EXPECT_EQ(window.pnlDesc->text(), u"Row 2000");
    EXPECT_EQ(window.Gauge1->value(), 1000);
    EXPECT_GT(panelPaints.Count, 0);
    EXPECT_LT(panelPaints.Count, 1000);

    // SetPanelText replaces the text outside any row step.
    window.SetPanelText(QStringLiteral("Calculating Totals"));
    EXPECT_EQ(window.pnlDesc->text(), u"Calculating Totals");

    // A pass that does not show the window leaves a hidden window hidden.
    window.hide();
    // A pass numbered 1 of 1 resets the gauge to 0 and sets the title even while the window stays
    // hidden.
    window.BeginPass(QStringLiteral("Offense Clearances Progress"), 5, false, {1, 1});
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), u"Offense Clearances Progress");
    EXPECT_EQ(window.Gauge1->value(), 0);
}

// The confirmation names every area restriction that is chosen.
TEST_F(OffenseReport, VerificationNamesTheChosenAreas) {
    struct TCase {
        const char* County;
        const char* Zone;
        const char* District;
        const char* Lines;
    };
    // Each chosen area adds one line to kVerifyAll in the order County, Zone, District; an empty
    // choice adds none.
    const TCase cases[] = {
        {"", "", "", ""},
        {"LEON", "", "", "\nCounty: LEON"},
        {"", "N", "", "\nZone: N"},
        {"", "", "D3", "\nDistrict: D3"},
        {"LEON", "S", "D3", "\nCounty: LEON\nZone: S\nDistrict: D3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines);
        FMessages.Shown.clear();
        // Cancel at the confirmation, so only its text is checked and nothing is stored.
        FMessages.Answers = {TQmModalResult::Cancel};
        WhenModal<TfrmDateRange>([&c](TfrmDateRange* dialog) {
            dialog->SetDates(kFrom, kTo);
            dialog->dlcCounty->setEditText(QLatin1String(c.County));
            dialog->dlcPrimaryGeo->setCurrentIndex(
                dialog->dlcPrimaryGeo->findText(QLatin1String(c.Zone)));
            dialog->dlcSub1GEO->setCurrentIndex(
                dialog->dlcSub1GEO->findText(QLatin1String(c.District)));
            dialog->btnOK->click();
        });
        Run();
        EXPECT_EQ(FMessages.Texts(), QStringList{kVerifyAll + QLatin1String(c.Lines)});
        EXPECT_EQ(Rows("UCR"), 0);
    }
}

// A run starts with the designed caption, an empty panel and an empty
// gauge; each pass with an empty panel, the gauge going on over the whole
// run; the first row of a pass is shown at once.
TEST_F(OffenseReport, ProgressStartsAfreshAtEveryRunAndPass) {
    TfrmUcrOffenseReport& window = *frmUcrOffenseReport;
    TEventWatch paints(window.pnlDesc, QEvent::Paint);
    // Pass 1 of 4 over 10 rows spans gauge values 0 to 250.
    window.BeginPass(QStringLiteral("Offense Reports Progress"), 10, true, {1, 4});
    // Painted before the pass reads its first row.
    EXPECT_GT(paints.Count, 0);
    window.Step(QStringLiteral("Pass 1 of 4 Offense Number: GPD25000001"), 1);
    EXPECT_EQ(window.pnlDesc->text(), u"Pass 1 of 4 Offense Number: GPD25000001");
    // Row 1 of 10 in pass 1 of 4: 250 * 1 / 10 = 25.
    EXPECT_EQ(window.Gauge1->value(), 25);
    window.Step(QStringLiteral("Pass 1 of 4 Offense Number: GPD25000002"), 2);

    // Pass 2 starts at 250, where pass 1's share ends, although pass 1 stopped at row 2 of 10; the
    // panel is cleared.
    window.BeginPass(QStringLiteral("Offense Clearances Progress"), 3, false, {2, 4});
    EXPECT_EQ(window.pnlDesc->text(), u"");
    EXPECT_EQ(window.Gauge1->value(), 250);
    EXPECT_EQ(window.Gauge1->maximum(), 1000);
    window.Step(QStringLiteral("Pass 2 of 4 Offense Number: GPD25000001"), 3);
    EXPECT_EQ(window.pnlDesc->text(), u"Pass 2 of 4 Offense Number: GPD25000001");
    // Row 3 of 3 in pass 2: 250 + 250 * 3 / 3 = 500, the end of pass 2's share.
    EXPECT_EQ(window.Gauge1->value(), 500);
    window.SetPanelText(QStringLiteral("Calculating Totals"));
    window.hide();

    bool checked = false;
    // Checked while the next run's date dialog is open, before that run has begun any pass.
    WhenModal<TfrmDateRange>([&](TfrmDateRange* dialog) {
        checked = true;
        EXPECT_EQ(window.windowTitle(), u"Offense Report Progress");
        EXPECT_EQ(window.pnlDesc->text(), u"");
        EXPECT_EQ(window.Gauge1->value(), 0);
        dialog->btnCancel->click();
    });
    Run();
    EXPECT_TRUE(checked);
}

// Exiting while a run is going asks whether to cancel it; Yes cancels the
// run, stores nothing and closes the window, No lets the run complete.
TEST_F(OffenseReport, ExitDuringARunAsksToCancelIt) {
    AddMurder(QStringLiteral("GPD25000001"), QDate(2025, 3, 1));
    AddMurder(QStringLiteral("GPD25000002"), QDate(2025, 4, 1));
    const QString question = QStringLiteral(
        "A report is being created. Cancel it and exit?\nNothing of this report will be stored.");
    struct TCase {
        const char* Name;
        TQmModalResult Answer;
        int Reports;
        bool MainWindowOpen;
    };
    const TCase cases[] = {
        {"No", TQmModalResult::No, 1, true},
        {"Yes", TQmModalResult::Yes, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with no stored reports, so the count below belongs to this run alone.
        FInstall.Exec(QStringLiteral("UCR"), QStringLiteral("DELETE FROM UCR"));
        frmUcrMain->show();
        FMessages.Shown.clear();
        // Verify, the exit question, then "View Final Report?" when the run completes.
        FMessages.Answers = {TQmModalResult::Ok, c.Answer, TQmModalResult::No};
        // Closing the main window from the progress window's Show asks the exit question while the
        // run is going.
        TEventWatch shows(frmUcrOffenseReport, QEvent::Show, [] { frmUcrMain->close(); });
        AcceptPeriod();
        Run();
        // Handles pending events so the main window's state has settled before it is checked.
        QCoreApplication::processEvents();
        ASSERT_GE(FMessages.Shown.size(), 2u);
        EXPECT_EQ(FMessages.Shown[1].Text, question);
        // The question offers Yes and No, with No as the default.
        EXPECT_EQ(FMessages.Shown[1].Buttons, TQmMsgDlgButtons::YesNoDefaultNo);
        // The exit question takes the place of the usual exit confirmation.
        EXPECT_FALSE(FMessages.Texts().contains(QStringLiteral("Are you sure you want to exit?")));
        EXPECT_EQ(Rows("UCR"), c.Reports);
        EXPECT_EQ(frmUcrMain->isVisible(), c.MainWindowOpen);
        // After Yes no final message follows: the verify confirmation and the exit question are
        // the only two.
        if (c.Answer == TQmModalResult::Yes) {
            EXPECT_EQ(FMessages.Shown.size(), 2u) << FMessages.Texts().join(u'|').toStdString();
        }
        ExpectIdle();
    }
}

TEST_F(OffenseReport, WindowLayout) {
    TfrmUcrOffenseReport& window = *frmUcrOffenseReport;
    EXPECT_EQ(window.windowTitle(), u"Offense Report Progress");
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowModality(), Qt::WindowModal);
    window.BeginPass(QString(), 1, true, {1, 2});
    // Shown by BeginPass so the laid-out size is measured: 533 wide and 42 high.
    EXPECT_EQ(window.size(), QSize(533, 42));

    const QRect panel = window.pnlDesc->geometry();
    // The panel takes the lower 32 pixels and the gauge the 10 above them.
    EXPECT_EQ(panel, QRect(0, 42 - 32, 533, 32));
    EXPECT_EQ(window.Gauge1->geometry(), QRect(0, 0, 533, 42 - 32));
    EXPECT_EQ(window.Gauge1->toolTip(), u"Progress Bar");

    EXPECT_EQ(window.btnCancel->parentWidget(), window.pnlDesc);
    EXPECT_EQ(window.btnCancel->text(), u"Cancel");
    const QRect cancel = window.btnCancel->geometry();
    // The button sits in the right half of the panel, ends within 8 pixels of its right edge and
    // fits inside its height.
    EXPECT_GT(cancel.left(), panel.width() / 2);
    EXPECT_LE(cancel.right(), panel.width() - 1);
    EXPECT_GE(cancel.right(), panel.width() - 8);
    EXPECT_GE(cancel.top(), 0);
    EXPECT_LE(cancel.bottom(), panel.height() - 1);
    // The text is laid out clear of the button.
    EXPECT_LT(window.pnlDesc->contentsRect().right(), cancel.left());

    // Shown again for a run, the window must be centered over the main window to within a
    // Manhattan distance of 4 pixels.
    frmUcrOffenseReport->BeginPass(QStringLiteral("Offense Reports Progress"), 1, true, {1, 4});
    const QPoint offset = window.geometry().center() - frmUcrMain->geometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
}

}  // namespace
