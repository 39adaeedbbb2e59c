// The main window on a demo installation: command gating by access level,
// the report list, deleting a report, the export checks and the menus.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <iostream>
#include <map>

#include "WhenModal.h"
#include "access/dmAccess.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "main_window/fmDateRange.h"
#include "main_window/fmFolderDialog.h"
#include "main_window/fmReportPreview.h"
#include "main_window/fmUCRMain.h"
#include "shell/fmAbout.h"
#include "shell/utStartup.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

namespace {

// Fixture for the window tests. Members are built before each test in declaration order, so the
// installation, the message recorder and the login script exist before Start creates the startup
// object. Members are destroyed in reverse order, so FStartup goes first while the others still
// exist.
class MainWindow : public ::testing::Test {
protected:
    // Writes the two access level strings of user 1001: UCR_AARUN gets Run and UCR_AASUB gets
    // Submission. The tests call it before Start, so the window opened afterwards sees these
    // levels.
    void SetLevels(const char* run, const char* submission) {
        // The level is bound as the parameter :L rather than pasted into the SQL text.
        FInstall.Exec(QStringLiteral("UserAccess"),
                      QStringLiteral("UPDATE ACCESSv4 SET \"level\" = :L WHERE PERNO = '1001' AND "
                                     "SECTION = 'UCR_AARUN'"),
                      {{QStringLiteral("L"), QString::fromLatin1(run)}});
        FInstall.Exec(QStringLiteral("UserAccess"),
                      QStringLiteral("UPDATE ACCESSv4 SET \"level\" = :L WHERE PERNO = '1001' AND "
                                     "SECTION = 'UCR_AASUB'"),
                      {{QStringLiteral("L"), QString::fromLatin1(submission)}});
    }

    // A stored report with one row in every detail table.
    void AddReport(const QString& reportNo, const QString& agency = QStringLiteral("GPD")) {
        // The header row takes its ReportTime from the report number read as yyyyMMddHHmmss. A
        // number that sorts higher as a string therefore also gets a later time, and the tests can
        // order reports by choosing their numbers.
        FInstall.Exec(
            QStringLiteral("UCR"),
            QStringLiteral(
                "INSERT INTO UCR (UNIQUEKEY, UcrReportNo, ReportType, ReportTime, Agency, "
                "AgencyORI, DateFrom, DateTo, UserName, PreparedBy, Telephone, AgencyFull) "
                "VALUES (:K, :No, 'Offense Submission Report', :Time, :Agency, 'FL0370100', "
                "'2025-01-01', '2025-12-31', 'RECORDS.ADMIN', 'Morgan Ellis', '8505550142', "
                "'Greenfield Police Department')"),
            {{QStringLiteral("K"), NewUniqueKey()},
             {QStringLiteral("No"), reportNo},
             {QStringLiteral("Time"),
              QDateTime::fromString(reportNo, QStringLiteral("yyyyMMddHHmmss"))},
             {QStringLiteral("Agency"), agency}});
        // Adds one row with its own unique key to each of the seven detail tables. Together with
        // the header these are the eight tables that the delete test expects to be emptied for the
        // report.
        for (const char* table :
             {"UCROff", "UCRPrp", "UCRVeh", "UCRError", "UCRVal", "UCRArson", "UCRArr"}) {
            FInstall.Exec(
                QStringLiteral("UCR"),
                QStringLiteral("INSERT INTO %1 (UcrReportNo, UNIQUEKEY) VALUES (:No, :K)")
                    .arg(QLatin1String(table)),
                {{QStringLiteral("No"), reportNo}, {QStringLiteral("K"), NewUniqueKey()}});
        }
    }

    // Counts the rows of Table that belong to ReportNo, binding the number by position. A deleted
    // report gives 0 in every table.
    int Rows(const char* table, const QString& reportNo) {
        return FInstall
            .Value(QStringLiteral("UCR"),
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UcrReportNo = :No")
                       .arg(QLatin1String(table)),
                   {reportNo})
            .toInt();
    }

    // Starts the program and waits for the login of the window.
    bool Start() {
        // A new startup object on each call, so a test that calls TearDown can start the program
        // again from scratch.
        FStartup = std::make_unique<TUcrStartup>();
        // When the startup refuses, the window is never shown and the caller's ASSERT stops the
        // test.
        if (!FStartup->Run()) return false;
        frmUcrMain->show();
        // Waits up to 10000 ms for status panel 0 to stop showing the placeholder. qWaitFor
        // returns false on timeout, which makes Start fail.
        return QTest::qWaitFor([] { return frmUcrMain->StatusPanelText(0) != u"<User Name>"; },
                               10000);
    }

    // The loop tests also call this between cases. The hide is guarded by the global pointer, and
    // reset on an already empty unique_ptr does nothing, so calling it twice is harmless.
    void TearDown() override {
        if (frmUcrMain) frmUcrMain->hide();
        FStartup.reset();
    }

    TTestInstallation FInstall;
    TRecordingMessages FMessages;
    TScriptedLoginUi FUi;
    std::unique_ptr<TUcrStartup> FStartup;
};

// Four combinations of run and submission level. Print stays enabled in all of them. Export
// follows the submission level being FA. Delete and the submission and validation commands follow
// the run level being FA.
TEST_F(MainWindow, CommandsFollowTheAccessLevels) {
    AddReport(QStringLiteral("20260101090000"));
    // One row of the table: the two levels to store, then the expected enabled state of the three
    // command groups.
    struct Case {
        const char* Run;
        const char* Submission;
        bool Print, Export, Delete;
    };
    const Case cases[] = {
        {"LA", "XX", true, false, false},
        {"LA", "FA", true, true, false},
        {"FA", "LA", true, false, true},
        {"FA", "FA", true, true, true},
    };
    // Each case stores its levels, starts a fresh program, checks it and tears it down, so no
    // state carries over from the previous case.
    for (const Case& c : cases) {
        SetLevels(c.Run, c.Submission);
        ASSERT_TRUE(Start()) << c.Run << c.Submission;
        // Row is a label such as "LA/FA" for the failure output.
        const std::string row = std::string(c.Run) + "/" + c.Submission;
        EXPECT_EQ(frmUcrMain->actPrint->isEnabled(), c.Print) << row;
        EXPECT_EQ(frmUcrMain->actExportText->isEnabled(), c.Export) << row;
        EXPECT_EQ(frmUcrMain->btnExport->isEnabled(), c.Export) << row;
        EXPECT_EQ(frmUcrMain->actDelete->isEnabled(), c.Delete) << row;
        EXPECT_EQ(frmUcrMain->actOffSubmission->isEnabled(), c.Delete) << row;
        EXPECT_EQ(frmUcrMain->mnuValidation->isEnabled(), c.Delete) << row;
        EXPECT_EQ(frmUcrMain->actArrSubmission->isEnabled(), c.Delete) << row;
        EXPECT_EQ(frmUcrMain->actArrSubJailBook->isEnabled(), c.Delete) << row;
        // Status panel 1 shows the run level string itself.
        EXPECT_EQ(frmUcrMain->StatusPanelText(1).toStdString(), c.Run);
        TearDown();
    }
}

// The receivers of Signal of Sender.
class TSignalPeek : public QObject {
public:
    // receivers is protected in QObject. A static member of a QObject subclass reaches it through
    // this cast and returns the number of connections to Signal.
    static int Receivers(const QObject* sender, const char* signal) {
        return static_cast<const TSignalPeek*>(sender)->receivers(signal);
    }
};

// Whether Action's triggered signal reaches more than the menus and widgets
// that show it connect to it themselves: a bare action put in the same
// places gives their count.
bool TriggerIsHandled(QAction* action) {
    // A bare action with no connections of its own. Putting it in the same widgets counts the
    // connections those widgets make to any action they display.
    QAction bare;
    const QList<QObject*> places = action->associatedObjects();
    for (QObject* place : places) {
        // Only widgets take actions. Other associated objects are skipped here and in the removal
        // loop below.
        if (auto* widget = qobject_cast<QWidget*>(place)) widget->addAction(&bare);
    }
    // The baseline: for example 1 if a menu connects to triggered. If the real action then has 2
    // receivers, something beyond that menu handles it.
    const int framework = TSignalPeek::Receivers(&bare, SIGNAL(triggered(bool)));
    for (QObject* place : places) {
        // Removed before returning because the bare action is a local and is destroyed at the end
        // of the function.
        if (auto* widget = qobject_cast<QWidget*>(place)) widget->removeAction(&bare);
    }
    // Strictly greater, so an action reached only by the widgets that display it counts as
    // unhandled.
    return TSignalPeek::Receivers(action, SIGNAL(triggered(bool))) > framework;
}

// No command the window offers is a dead end: every enabled menu entry,
// shortcut and button is connected to something that carries it out.
TEST_F(MainWindow, EveryEnabledCommandIsConnected) {
    // One stored report, so commands that need a report are enabled.
    AddReport(QStringLiteral("20260101090000"));
    ASSERT_TRUE(Start());
    // The menus with their submenus, and the window's own shortcuts.
    QList<QAction*> actions = frmUcrMain->actions() + frmUcrMain->menuBar()->actions();
    // An index loop because the list grows inside it. Appended submenu entries are visited in
    // turn, so submenus at any depth are reached, where a range-for over a growing QList would not
    // be valid.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (const QMenu* submenu = actions[i]->menu<QMenu*>()) actions += submenu->actions();
    }
    QStringList commands;
    for (QAction* action : actions) {
        // A submenu's own entry opens the submenu.
        if (action->isSeparator() || action->menu<QMenu*>() || !action->isEnabled()) continue;
        // The text is recorded before the check, so the spot checks below can confirm that the
        // walk saw each command.
        commands << action->text();
        EXPECT_TRUE(TriggerIsHandled(action)) << action->text().toStdString();
    }
    // Only the main window's own enabled buttons. Buttons inside child dialogs that have a window
    // of their own are skipped.
    for (const QPushButton* button : frmUcrMain->findChildren<QPushButton*>()) {
        if (!button->isEnabled() || button->window() != frmUcrMain) continue;
        commands << button->text();
        // A button counts as handled when at least one receiver is connected to clicked.
        EXPECT_GT(TSignalPeek::Receivers(button, SIGNAL(clicked(bool))), 0)
            << button->text().toStdString();
    }
    // The walk saw the menus, the validation entries and the buttons.
    for (const char* command :
         {"&About", "Arrestee Report", "New Submission Report", "Arrest Submission Report",
          "&Text File", "&Print", "E&xit", "&Delete"}) {
        // Menu entries, validation entries and button texts are all looked up in the same list,
        // including their ampersands.
        EXPECT_TRUE(commands.contains(QString::fromLatin1(command))) << command;
    }
    // The joined list is printed on failure, so a short walk shows what it did find.
    EXPECT_GT(commands.size(), 20) << commands.join(u'|').toStdString();
}

// Every key the window answers to belongs to one command: the menus'
// mnemonics, the buttons' and the commands' shortcuts never collide, and
// within each menu its items' mnemonics differ.
TEST_F(MainWindow, NoTwoCommandsShareAKey) {
    // Every command enabled, so every key is live.
    SetLevels("FA", "FA");
    ASSERT_TRUE(Start());
    // Maps a key in portable text, such as "Alt+P", to everything that answers to it. Any key with
    // two owners is a collision.
    std::map<QString, QStringList> owners;
    // Texts without an ampersand give an empty mnemonic, and actions without shortcuts give none,
    // so both are ignored.
    const auto own = [&owners](const QKeySequence& key, const QString& owner) {
        if (!key.isEmpty()) owners[key.toString(QKeySequence::PortableText)] << owner;
    };
    // A menu title such as "&File" gives Alt+F through QKeySequence::mnemonic.
    for (QAction* menu : frmUcrMain->menuBar()->actions())
        own(QKeySequence::mnemonic(menu->text()), menu->text());
    // Hidden buttons are skipped, since their shortcuts do not fire.
    for (QAbstractButton* button : frmUcrMain->findChildren<QAbstractButton*>()) {
        if (button->window() == frmUcrMain && button->isVisible())
            own(button->shortcut(), button->objectName());
    }
    // Every action in the window's tree, including menu items, with each of its shortcuts, such as
    // Ctrl+P.
    for (QAction* action : frmUcrMain->findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts())
            own(key, action->objectName() + u' ' + action->text());
    }
    // Structured binding over the map: each key must have exactly one owner.
    for (const auto& [key, who] : owners)
        EXPECT_EQ(who.size(), 1) << key.toStdString() << ": " << who.join(u", ").toStdString();
    // The two keys that the next test presses must be registered at all, not merely free of
    // collisions.
    EXPECT_TRUE(owners.count(QStringLiteral("Alt+P")) && owners.count(QStringLiteral("Alt+X")));

    // Within one menu, two items such as "&Print" and "&Preview" would both give Alt+P and fail
    // here.
    for (QMenu* menu : frmUcrMain->findChildren<QMenu*>()) {
        QStringList mnemonics;
        for (QAction* item : menu->actions()) {
            const QString key =
                QKeySequence::mnemonic(item->text()).toString(QKeySequence::PortableText);
            if (key.isEmpty()) continue;
            EXPECT_FALSE(mnemonics.contains(key))
                << menu->title().toStdString() << ": " << key.toStdString();
            mnemonics << key;
        }
    }
}

// The keys do what they show: Alt+P opens Options, Alt+X asks to exit, the
// buttons' mnemonics and Enter on a focused button press it.
TEST_F(MainWindow, EveryShownKeyWorks) {
    // All levels FA, but no report is stored, so print and delete answer with their "no reports"
    // messages.
    SetLevels("FA", "FA");
    ASSERT_TRUE(Start());
    // Key clicks reach the window only once it is the active window.
    frmUcrMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmUcrMain));
    QMenu* options = nullptr;
    // Finds the Options menu by its title, ampersand included.
    for (QAction* menu : frmUcrMain->menuBar()->actions())
        if (menu->text() == u"O&ptions") options = menu->menu();
    ASSERT_NE(options, nullptr);
    bool optionsOpened = false;
    // Polls every 20 ms. When the Options popup is active, it records that and closes the popup,
    // so the key presses after it reach the window again.
    QTimer closeMenu;
    QObject::connect(&closeMenu, &QTimer::timeout, [&] {
        if (QApplication::activePopupWidget() == options) {
            optionsOpened = true;
            options->close();
        }
    });
    closeMenu.start(20);
    QTest::keyClick(frmUcrMain, Qt::Key_P, Qt::AltModifier);
    QTest::qWait(200);
    // Checked once more after the wait, in case the popup opened between two timer ticks.
    if (QApplication::activePopupWidget() == options) optionsOpened = true;
    // Any popup still open is closed so it cannot take the keys of the cases below.
    if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    EXPECT_TRUE(optionsOpened);

    // One key case: a label, the action that presses the key, and the single message it must bring
    // up.
    struct TCase {
        const char* Name;
        std::function<void()> Press;
        const char* Message;
    };
    // Alt+D is pressed again after the exit question was declined. That shows the key still works
    // once a message box has been answered.
    const TCase cases[] = {
        {"Alt+D", [] { QTest::keyClick(frmUcrMain, Qt::Key_D, Qt::AltModifier); },
         "There are no reports to delete."},
        {"Alt+X", [] { QTest::keyClick(frmUcrMain, Qt::Key_X, Qt::AltModifier); },
         "Are you sure you want to exit?"},
        {"Alt+R", [] { QTest::keyClick(frmUcrMain, Qt::Key_R, Qt::AltModifier); },
         "There are no reports to print."},
        {"Alt+D", [] { QTest::keyClick(frmUcrMain, Qt::Key_D, Qt::AltModifier); },
         "There are no reports to delete."},
        {"Enter on Print",
         [] {
             frmUcrMain->btnPrint->setFocus();
             // Return on a focused button. The Delete case uses the keypad's Enter key, so both
             // keys are covered.
             QTest::keyClick(frmUcrMain->btnPrint, Qt::Key_Return);
         },
         "There are no reports to print."},
        {"Enter on Delete",
         [] {
             frmUcrMain->btnDelete->setFocus();
             QTest::keyClick(frmUcrMain->btnDelete, Qt::Key_Enter);
         },
         "There are no reports to delete."},
    };
    for (const TCase& c : cases) {
        // Each case starts with no recorded messages. The queued No declines the exit question, so
        // the window is still visible at the end.
        FMessages.Shown.clear();
        FMessages.Answers = {TQmModalResult::No};
        c.Press();
        // A mnemonic presses its button as a click would look: a moment later.
        QTest::qWaitFor([this] { return !FMessages.Shown.empty(); }, 1000);
        // Exactly one message, with the expected text.
        EXPECT_EQ(FMessages.Texts(), QStringList{QLatin1String(c.Message)}) << c.Name;
    }
    EXPECT_TRUE(frmUcrMain->isVisible());
}

// No stored report: Return on the grid and the Delete command each show their own message, in that
// order.
TEST_F(MainWindow, EmptyListMessagesForPrintAndDelete) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(frmUcrMain->ReportCount(), 0);
    QTest::keyClick(frmUcrMain->dgrUcrMain, Qt::Key_Return);  // Enter prints
    frmUcrMain->actDelete->trigger();
    EXPECT_EQ(FMessages.Texts(), (QStringList{QStringLiteral("There are no reports to print."),
                                              QStringLiteral("There are no reports to delete.")}));
}

// Two reports. Row 0 is deleted and row 1 must keep its detail rows.
TEST_F(MainWindow, DeleteRemovesTheReportWithEveryRow) {
    AddReport(QStringLiteral("20260101090000"));
    AddReport(QStringLiteral("20260102090000"));
    ASSERT_TRUE(Start());
    ASSERT_EQ(frmUcrMain->ReportCount(), 2);
    frmUcrMain->dgrUcrMain->selectRow(0);
    // The number is read through the window, so the row counts below check the report that the
    // window actually deleted.
    const QString reportNo =
        frmUcrMain->SelectedReportValue(QStringLiteral("UcrReportNo")).toString();

    // Answering No leaves both reports in the list.
    FMessages.Answers = {TQmModalResult::No};
    frmUcrMain->actDelete->trigger();
    EXPECT_EQ(frmUcrMain->ReportCount(), 2);

    FMessages.Answers = {TQmModalResult::Yes};
    frmUcrMain->actDelete->trigger();
    // The confirmation names the number, type, agency and period, with the period's dates written
    // without leading zeros.
    EXPECT_EQ(FMessages.Shown.back().Text.toStdString(),
              "Are you sure you want to Delete Report?\n"
              "Report 20260101090000, Offense Submission Report, GPD, 1/1/2025-12/31/2025");
    // No is the default button, so a clerk who presses Enter keeps the report.
    EXPECT_EQ(FMessages.Shown.back().Buttons, TQmMsgDlgButtons::YesNoDefaultNo);
    EXPECT_EQ(frmUcrMain->ReportCount(), 1);
    // The header and all seven detail tables hold no row of the deleted report.
    for (const char* table :
         {"UCR", "UCROff", "UCRPrp", "UCRVeh", "UCRError", "UCRVal", "UCRArson", "UCRArr"}) {
        EXPECT_EQ(Rows(table, reportNo), 0) << table;
    }
    // The other report keeps its detail rows.
    EXPECT_EQ(Rows("UCROff", QStringLiteral("20260102090000")), 1);
    // Status panel 2 still shows the agency's full name after the delete.
    EXPECT_EQ(frmUcrMain->StatusPanelText(2).toStdString(), "Greenfield Police Department");
}

// Reports stored by another workstation appear after each command, when
// the window is activated and on F5 ("Refresh" in the File menu); the
// selected report stays selected.
TEST_F(MainWindow, ReportsStoredElsewhereAppearAndTheSelectionStays) {
    AddReport(QStringLiteral("20260101090000"));
    AddReport(QStringLiteral("20260102090000"));
    SetLevels("FA", "FA");
    ASSERT_TRUE(Start());
    // F5 is the Refresh shortcut.
    EXPECT_EQ(frmUcrMain->actRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    // The first menu on the menu bar, File, holds the Refresh command.
    EXPECT_TRUE(frmUcrMain->menuBar()->actions().first()->menu()->actions().contains(
        frmUcrMain->actRefresh));
    // Row 1 holds the later report. Each report added below sorts before it, so its row index
    // moves while it must stay selected.
    frmUcrMain->dgrUcrMain->selectRow(1);
    const QString selected = QStringLiteral("20260102090000");
    ASSERT_EQ(frmUcrMain->SelectedReportValue(QStringLiteral("UcrReportNo")).toString(), selected);

    // A second top-level window, used to take activation away from the main window and give it
    // back.
    QWidget other;
    struct TCase {
        const char* Way;
        QString StoredElsewhere;  // sorts before the selected report
        std::function<void()> Refresh;
    };
    const TCase cases[] = {
        {"F5", QStringLiteral("20250101090000"), [] { frmUcrMain->actRefresh->trigger(); }},
        {"a command (a delete answered No)", QStringLiteral("20250102090000"),
         [this] {
             FMessages.Answers = {TQmModalResult::No};
             frmUcrMain->actDelete->trigger();
         }},
        {"activation", QStringLiteral("20250103090000"),
         [&other] {
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
             frmUcrMain->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(frmUcrMain));
         }},
    };
    // Starts at the two stored reports. Each case adds one, so the counts expected are 3, 4 and 5.
    int expected = 2;
    for (const TCase& c : cases) {
        // Written straight into the database while the window is open, as another workstation
        // would.
        AddReport(c.StoredElsewhere);
        c.Refresh();
        EXPECT_EQ(frmUcrMain->ReportCount(), ++expected) << c.Way;
        EXPECT_EQ(frmUcrMain->SelectedReportValue(QStringLiteral("UcrReportNo")).toString(),
                  selected)
            << c.Way;
    }
}

// Clicking the grid's empty space removes the visible selection; the
// commands then act on no report, whatever the grid's current row.
// The list always has a selected report while it holds any: a click beside
// the rows or on the selected row with Ctrl keeps it, so that the commands
// act on the report the clerk sees selected.
TEST_F(MainWindow, TheListKeepsItsSelectedReport) {
    // Two reports, with row 1 selected before each click.
    AddReport(QStringLiteral("20260101090000"));
    AddReport(QStringLiteral("20260102090000"));
    SetLevels("FA", "FA");
    ASSERT_TRUE(Start());
    QTableView* grid = frmUcrMain->dgrUcrMain;
    struct TCase {
        const char* Name;
        Qt::KeyboardModifiers Keys;
        std::function<QPoint()> Where;
    };
    const TCase cases[] = {
        {"beside the rows", {}, [grid] { return QPoint(5, grid->viewport()->height() - 3); }},
        {"Ctrl on the selected row", Qt::ControlModifier,
         [grid] { return grid->visualRect(grid->model()->index(1, 1)).center(); }},
    };
    for (const TCase& c : cases) {
        // Selected again before each case, so each click starts from row 1.
        grid->selectRow(1);
        ASSERT_EQ(frmUcrMain->SelectedRow(), 1) << c.Name;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, c.Keys, c.Where());
        EXPECT_EQ(frmUcrMain->SelectedRow(), 1) << c.Name;
        EXPECT_EQ(
            frmUcrMain->SelectedReportValue(QStringLiteral("UcrReportNo")).toString().trimmed(),
            u"20260102090000")
            << c.Name;
    }
    // A delete answered No shows only its confirmation, and that confirmation names the report
    // still selected after the clicks.
    FMessages.Answers = {TQmModalResult::No};
    frmUcrMain->actDelete->trigger();
    ASSERT_EQ(FMessages.Shown.size(), 1u);
    EXPECT_TRUE(FMessages.Shown[0].Text.contains(u"Report 20260102090000"))
        << FMessages.Shown[0].Text.toStdString();
}

// A click on a column title sorts the list by it, dates as dates; the
// selected report stays selected; the next refresh keeps the order.
TEST_F(MainWindow, TheListSortsByAnyColumn) {
    // Three reports that differ in type, agency and start date. The second has an empty agency,
    // which the list shows as ALL.
    const struct {
        const char* No;
        const char* Type;
        const char* Agency;
        const char* From;
    } reports[] = {{"20260101090000", "Offense Validation - Murder", "GPD", "2025-03-01"},
                   {"20260102090000", "Arrest Submission Report", "", "2024-12-01"},
                   {"20260103090000", "Offense Submission Report", "HCSO", "2025-01-15"}};
    for (const auto& r : reports) {
        AddReport(QLatin1String(r.No), QLatin1String(r.Agency));
        // Overwrites the type and DateFrom that AddReport stored with the values for this row.
        FInstall.Exec(
            QStringLiteral("UCR"),
            QStringLiteral("UPDATE UCR SET ReportType = :T, DateFrom = :F WHERE UcrReportNo = :N"),
            {{QStringLiteral("T"), QLatin1String(r.Type)},
             {QStringLiteral("F"), QDate::fromString(QLatin1String(r.From), Qt::ISODate)},
             {QStringLiteral("N"), QLatin1String(r.No)}});
    }
    ASSERT_TRUE(Start());
    QTableView* grid = frmUcrMain->dgrUcrMain;
    // Selects each row in turn and reads its number. mid(6, 2) takes the two characters after the
    // first six: with yyyyMMddHHmmss numbers this is the day field, which differs for the three
    // reports. The walk moves the selection, which is why each case selects row 0 again.
    const auto numbers = [&] {
        QStringList list;
        for (int row = 0; row < frmUcrMain->ReportCount(); ++row) {
            grid->selectRow(row);
            list << frmUcrMain->SelectedReportValue(QStringLiteral("UcrReportNo"))
                        .toString()
                        .trimmed()
                        .mid(6, 2);
        }
        return list;
    };
    // Before any sort, the rows follow the report numbers.
    EXPECT_EQ(numbers(), (QStringList{"01", "02", "03"})) << "stored order";
    struct TCase {
        int Column;
        Qt::SortOrder Order;
        QStringList Expected;  // day of each report number, top down
    };
    // Traced for the type column: "Arrest…" before "Offense Submission…" before "Offense
    // Validation…" gives 02, 03, 01. For the date column, the second report's start falls in the
    // earlier year, so it comes first. Sorted as text, its month digits would put it last.
    const TCase cases[] = {
        {1, Qt::AscendingOrder, {"02", "03", "01"}},  // type
        {2, Qt::AscendingOrder, {"02", "01", "03"}},  // agency: ALL, GPD, HCSO
        {3, Qt::AscendingOrder, {"02", "03", "01"}},  // date from, as dates
        {3, Qt::DescendingOrder, {"01", "03", "02"}},
        {0, Qt::DescendingOrder, {"03", "02", "01"}},  // report time
    };
    for (const TCase& c : cases) {
        // Row 0 changes report with each sort, so the report kept selected differs from case to
        // case.
        grid->selectRow(0);
        const QString selected =
            frmUcrMain->SelectedReportValue(QStringLiteral("UcrReportNo")).toString();
        grid->sortByColumn(c.Column, c.Order);
        EXPECT_EQ(frmUcrMain->SelectedReportValue(QStringLiteral("UcrReportNo")).toString(),
                  selected)
            << c.Column;
        EXPECT_EQ(numbers(), c.Expected) << c.Column;
        // The refresh re-reads the list but keeps the order the user chose.
        frmUcrMain->actRefresh->trigger();
        EXPECT_EQ(numbers(), c.Expected) << c.Column << " after a refresh";
    }
}

// Export is offered for submission reports only, and its tooltip says why
// not for the others.
TEST_F(MainWindow, ExportIsOfferedForSubmissionReportsOnly) {
    // Row 0 keeps the default submission type. Row 1 becomes a validation report. Row 2 becomes
    // the jail-book variant of the arrest submission, which is still exported.
    AddReport(QStringLiteral("20260101090000"));
    AddReport(QStringLiteral("20260102090000"));
    AddReport(QStringLiteral("20260103090000"));
    FInstall.Exec(QStringLiteral("UCR"),
                  QStringLiteral("UPDATE UCR SET ReportType = 'Offense Validation - Murder' "
                                 "WHERE UcrReportNo = '20260102090000'"));
    FInstall.Exec(
        QStringLiteral("UCR"),
        QStringLiteral("UPDATE UCR SET ReportType = 'Arrest Submission Report (Jail Book)' "
                       "WHERE UcrReportNo = '20260103090000'"));
    SetLevels("FA", "FA");
    ASSERT_TRUE(Start());
    const struct {
        int Row;
        bool Enabled;
        const char* Tip;
    } cases[] = {
        {0, true, "Writes the selected report's files for the state into a folder you choose."},
        {1, false,
         "Only offense and arrest submission reports are exported; the selected report is "
         "\"Offense "
         "Validation - Murder\"."},
        {2, true, "Writes the selected report's files for the state into a folder you choose."},
    };
    // The menu command and the button must agree for each row, and the tooltip changes with the
    // selection.
    for (const auto& c : cases) {
        frmUcrMain->dgrUcrMain->selectRow(c.Row);
        EXPECT_EQ(frmUcrMain->actExportText->isEnabled(), c.Enabled) << c.Row;
        EXPECT_EQ(frmUcrMain->btnExport->isEnabled(), c.Enabled) << c.Row;
        EXPECT_EQ(frmUcrMain->btnExport->toolTip(), QLatin1String(c.Tip)) << c.Row;
    }
    // A list emptied elsewhere offers nothing to export.
    FInstall.Exec(QStringLiteral("UCR"), QStringLiteral("DELETE FROM UCR"));
    frmUcrMain->actRefresh->trigger();
    EXPECT_EQ(frmUcrMain->ReportCount(), 0);
    EXPECT_FALSE(frmUcrMain->actExportText->isEnabled());
    EXPECT_EQ(frmUcrMain->btnExport->toolTip(), u"Select the submission report to export.");
}

// The window never grows by itself after the first list, keeps the size
// the user gives it, and has it again at the next start.
TEST_F(MainWindow, TheWindowKeepsTheSizeTheUserGaveIt) {
    // One report, so the first list is not empty.
    AddReport(QStringLiteral("20260101090000"));
    QTemporaryDir config;
    // The window's placement goes to a file in a temporary folder, so the saved size never touches
    // a real configuration.
    TfrmUcrMain::SetPlacementFile(config.filePath(QStringLiteral("UCR.ini")));
    // The scope guard clears the placement file even when an ASSERT below ends the test early.
    const auto placementOff = qScopeGuard([] { TfrmUcrMain::SetPlacementFile({}); });
    ASSERT_TRUE(Start());
    const QSize first = frmUcrMain->size();
    // The list is shown again after every run, and re-read on F5.
    for (int i = 0; i < 5; ++i) {
        frmUcrMain->RefreshReportList();
        frmUcrMain->actRefresh->trigger();
    }
    EXPECT_EQ(frmUcrMain->size(), first);
    // A size the user chose: 120 pixels wider and 80 taller than the first.
    const QSize chosen = first + QSize(120, 80);
    frmUcrMain->resize(chosen);
    AddReport(QStringLiteral("20260102090000"));
    // Refreshing with a report number still keeps the user's size.
    frmUcrMain->RefreshReportList(QStringLiteral("20260102090000"));
    EXPECT_EQ(frmUcrMain->size(), chosen);

    // Yes answers the exit confirmation, so close returns true and the placement is stored.
    FMessages.Answers = {TQmModalResult::Yes};
    EXPECT_TRUE(frmUcrMain->close());
    // The startup is destroyed before the new start. The second window must read the chosen size
    // back from the placement file.
    FStartup.reset();
    ASSERT_TRUE(Start());
    EXPECT_EQ(frmUcrMain->size(), chosen);
}

// Tab and Shift+Tab walk the grid and the buttons without changing the
// selected report; the arrow keys move within the grid.
TEST_F(MainWindow, TabMovesBetweenTheGridAndTheButtons) {
    AddReport(QStringLiteral("20260101090000"));
    AddReport(QStringLiteral("20260102090000"));
    SetLevels("FA", "FA");
    ASSERT_TRUE(Start());
    frmUcrMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmUcrMain));
    QTableView* grid = frmUcrMain->dgrUcrMain;
    grid->setFocus();
    grid->selectRow(0);
    // From the grid, Tab visits Export, Print, Delete and Exit, then wraps back to the grid.
    const QList<QWidget*> order = {frmUcrMain->btnExport, frmUcrMain->btnPrint,
                                   frmUcrMain->btnDelete, frmUcrMain->btnExit, grid};
    for (QWidget* next : order) {
        // Each Tab goes to whichever widget holds the focus at that moment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // A full round of Tab leaves the selected row unchanged.
    EXPECT_EQ(frmUcrMain->SelectedRow(), 0);
    // Shift+Tab from the grid goes back to Exit, the last button.
    QTest::keyClick(grid, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), frmUcrMain->btnExit);
    grid->setFocus();
    // Down moves the selection to row 1 while the focus stays in the grid.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(frmUcrMain->SelectedRow(), 1);
}

TEST_F(MainWindow, MissingExportFactsAreListedInOneMessage) {
    AddReport(QStringLiteral("20260101090000"));
    // Blanks the report's agency name, ORI, preparer and phone, and sets a user name.
    FInstall.Exec(
        QStringLiteral("UCR"),
        QStringLiteral(
            "UPDATE UCR SET AgencyFull = '', AgencyORI = '', PreparedBy = '', Telephone = '', "
            "UserName = 'NOBODY'"));
    // Also clears the GPD agency's name and ORI in the configuration and employee 1001's office
    // number, so none of the four facts can be found there either.
    FInstall.Exec(
        QStringLiteral("CFG"),
        QStringLiteral("UPDATE CFGAGNCY SET ORG = '', ORI = '' WHERE ORG_ABBREV = 'GPD'"));
    FInstall.Exec(QStringLiteral("EmpMast"),
                  QStringLiteral("UPDATE EMPMAST SET Office_No = '' WHERE PERNO = '1001'"));
    ASSERT_TRUE(Start());
    frmUcrMain->dgrUcrMain->selectRow(0);
    FMessages.Shown.clear();
    // CheckRequiredExportInfo returns true when something is missing. It reports every gap in one
    // Error message, one line per fact, followed by the administrator line.
    EXPECT_TRUE(frmUcrMain->CheckRequiredExportInfo());
    ASSERT_EQ(FMessages.Shown.size(), 1u);
    EXPECT_EQ(FMessages.Shown[0].Kind.toStdString(), "Error");
    EXPECT_EQ(FMessages.Shown[0].Text.toStdString(),
              "Agency Name is missing.\nAgency ORI is missing.\nPreparer Name is missing.\n"
              "Preparer Phone Number is missing.\nContact your RMS administrator");
}

TEST_F(MainWindow, CompleteReportPassesTheExportCheck) {
    AddReport(QStringLiteral("20260101090000"));
    ASSERT_TRUE(Start());
    frmUcrMain->dgrUcrMain->selectRow(0);
    FMessages.Shown.clear();
    // False for a complete report, and no message at all.
    EXPECT_FALSE(frmUcrMain->CheckRequiredExportInfo());
    EXPECT_TRUE(FMessages.Shown.empty());
}

TEST_F(MainWindow, ArresteeReportAsksForDatesAndPreviewsTheListing) {
    ASSERT_TRUE(Start());
    bool answered = false;
    QString previewTitle;
    QString dateRange;
    QTimer answer;
    // Polls the active modal dialog every 50 ms. trigger below blocks while the dialogs run, and
    // the timer still fires inside their event loops.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The answered flag makes sure the date range is entered only once, even if the timer
        // fires again before the dialog closes.
        if (auto* dialog = qobject_cast<TfrmDateRange*>(modal); dialog && !answered) {
            answered = true;
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Enter Date Range");
            dialog->SetDates(QDate(2025, 1, 1), QDate(2025, 6, 30));
            // Keeps the dates as the dialog's edit fields show them.
            dateRange =
                dialog->edDateFrom->text() + QStringLiteral(" to ") + dialog->edDateTo->text();
            dialog->btnOK->click();
        } else if (auto* preview = qobject_cast<TfrmReportPreview*>(modal)) {
            previewTitle = preview->windowTitle();
            EXPECT_GE(preview->PageCount(), 1);
            preview->actClose->trigger();
        }
    });
    answer.start(50);
    frmUcrMain->mnuArresteeReport->trigger();
    EXPECT_TRUE(answered);
    EXPECT_EQ(previewTitle.toStdString(), "Arrestee Report");
    // After the preview, the listing query is still open with the two dates from the dialog as its
    // parameters.
    TQmMSQuery* listing = dtmUCR->qryArrValidationRpt();
    EXPECT_TRUE(listing->Active());
    EXPECT_EQ(listing->ParamByName(QStringLiteral("StartDate")).Value.toDate(), QDate(2025, 1, 1));
    EXPECT_EQ(listing->ParamByName(QStringLiteral("EndDate")).Value.toDate(), QDate(2025, 6, 30));
    EXPECT_FALSE(dateRange.isEmpty());
}

// The Print command, Enter and a double-click preview the selected report
// on its layout; the preview saves it as PDF.
TEST_F(MainWindow, PrintPreviewsTheSelectedReport) {
    AddReport(QStringLiteral("20260101090000"));
    // A type with county text after it. The preview title drops that text, but the printed page
    // keeps it.
    FInstall.Exec(
        QStringLiteral("UCR"),
        QStringLiteral("UPDATE UCR SET ReportType = 'Offense Submission Report   County: Leon'"));
    ASSERT_TRUE(Start());
    frmUcrMain->dgrUcrMain->selectRow(0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    int previews = 0;
    QTimer answer;
    // Runs for each preview that opens. It checks the title, the maximized state and the page
    // count, saves the preview as PDF, then closes it.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<TfrmReportPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        ++previews;
        EXPECT_EQ(preview->windowTitle().toStdString(), "Offense Submission Report");
        EXPECT_TRUE(preview->isMaximized());
        EXPECT_GE(preview->PageCount(), 1);
        EXPECT_TRUE(preview->SaveAsPdf(pdf));
        preview->actClose->trigger();
    });
    answer.start(50);
    // The Print command and Return on the grid each open one preview, so two in all.
    frmUcrMain->actPrint->trigger();
    QTest::keyClick(frmUcrMain->dgrUcrMain, Qt::Key_Return);
    EXPECT_EQ(previews, 2);
    QProcess text;
    // The pdftotext tool, run with -layout and "-" as output, writes the PDF's text to standard
    // output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(-1);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(frmUcrMain->Agency())) << printed.toStdString();
    EXPECT_TRUE(
        printed.contains(QStringLiteral("Uniform Crime Reports Offense Submission Report")));
    EXPECT_TRUE(printed.contains(QStringLiteral("County: Leon")));

    // An unknown type previews nothing and says nothing.
    FInstall.Exec(QStringLiteral("UCR"),
                  QStringLiteral("UPDATE UCR SET ReportType = 'Something Else'"));
    FMessages.Shown.clear();
    frmUcrMain->actPrint->trigger();
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(FMessages.Shown.empty());
}

TEST_F(MainWindow, LinkDetailTableLinksOnceAndRefreshesAnOpenTable) {
    ASSERT_TRUE(Start());
    // The master: the FL offense types in order, opened on the first line.
    TQmMSQuery lines;
    lines.SetConnection(dtmUCR->dbUCR());
    lines.SetSQL(QStringLiteral(
        "SELECT Offense_Type FROM URCfgOff WHERE State = 'FL' ORDER BY Offense_Type"));
    lines.Open();
    // The detail: looks up the description for the master line's Offense_Type through a parameter
    // of the same name.
    TQmMSQuery description;
    description.SetConnection(dtmUCR->dbUCR());
    description.SetSQL(QStringLiteral(
        "SELECT Description FROM URCfgOff WHERE State = 'FL' AND Offense_Type = :Offense_Type"));
    TfrmUcrMain::LinkDetailTable(&description, QStringLiteral("Offense_Type"),
                                 QStringLiteral("Offense_Type"), &lines);
    EXPECT_FALSE(description.Active());  // a closed table is only linked
    // Fills the detail from the master's first line.
    description.RefreshFromMaster();
    const QString first = description.Fields(0).AsString();
    // Moves the master on. Relinking with the same link must not follow it.
    lines.Next();
    TfrmUcrMain::LinkDetailTable(&description, QStringLiteral("Offense_Type"),
                                 QStringLiteral("Offense_Type"), &lines);
    EXPECT_EQ(description.Fields(0).AsString(), first);  // same link: nothing happens
    // With the link cleared, the next LinkDetailTable is a new link, and it refreshes the open
    // detail from the master's second line.
    description.SetMasterLink(nullptr, {}, {});
    TfrmUcrMain::LinkDetailTable(&description, QStringLiteral("Offense_Type"),
                                 QStringLiteral("Offense_Type"), &lines);
    EXPECT_NE(description.Fields(0).AsString(), first);  // relinked: refreshed to the current line
}

TEST_F(MainWindow, ValidationMenuPassesTheExactCategories) {
    const auto& commands = TfrmUcrMain::ValidationCommands();
    // Exactly 35 entries in the validation command table.
    ASSERT_EQ(commands.size(), 35u);
    ASSERT_TRUE(Start());
    // Reads the category that an action carries in its data, or "<missing>" when no action has
    // that object name.
    const auto category = [](const char* action) {
        auto* a = frmUcrMain->findChild<QAction*>(QLatin1String(action));
        return a ? a->data().toString().toStdString() : std::string("<missing>");
    };
    EXPECT_EQ(category("actBicycle"), "Larceny - Bicycles");
    EXPECT_EQ(category("actDvThreat"), "DV - Threat Intimidation");
    EXPECT_EQ(category("actBurglary"), "Burglary");
    auto* burglary = frmUcrMain->findChild<QAction*>(QStringLiteral("actBurglary"));
    ASSERT_NE(burglary, nullptr);
    // "&&" shows a literal ampersand, while the single & before B marks the mnemonic.
    EXPECT_EQ(burglary->text().toStdString(), "&Burglary/Break && Enter");
    QStringList menus;
    for (QAction* a : frmUcrMain->menuBar()->actions()) menus << a->text();
    // The menu bar's titles in order, ampersands included.
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("O&ptions"),
                                  QStringLiteral("&Offense"), QStringLiteral("&Arrest"),
                                  QStringLiteral("&Help")}));
    EXPECT_EQ(frmUcrMain->actPrint->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(frmUcrMain->windowTitle().toStdString(), "Uniform Crime Reporting Module");
}

TEST_F(MainWindow, AboutCommandShowsTheAboutBoxWithTheInstallationsConfiguration) {
    ASSERT_TRUE(Start());
    QString configFile;
    QString accessType;
    // WhenModal runs the callback once the about box is up modal. The callback reads the two
    // labels and closes the box with OK.
    WhenModal<TfrmAbout>([&](TfrmAbout* box) {
        configFile = box->lblQuelmarkIni->toolTip();
        accessType = box->lblDBAccessTypes->text();
        box->btnOk->click();
    });
    frmUcrMain->mnuAbout->trigger();
    // The tooltip names the installation's configuration file.
    EXPECT_EQ(configFile, FInstall.IniFile());
    // The installation's back end, not the build's.
    EXPECT_EQ(accessType.toStdString(), "SQLite");
}

// The folder browser, when it opens: chooses Folder (empty: cancels) and
// records that it was shown with its caption.
void AnswerFolderBrowser(const QString& folder, QString* caption) {
    // Queued on the application, the call runs only once the event loop turns, which is inside the
    // folder browser's own loop after the export command has opened it. If no modal dialog is
    // active by then, it does nothing and Caption stays as it was.
    QMetaObject::invokeMethod(
        qApp,
        [folder, caption] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            *caption = box->windowTitle();
            auto* files = box->findChild<QFileDialog*>();
            // An empty folder, or a browser without an embedded file dialog, cancels.
            if (folder.isEmpty() || !files) {
                box->reject();
                return;
            }
            // Points the embedded file dialog at Folder, then accepts it.
            files->setDirectory(folder);
            static_cast<QDialog*>(files)->accept();
        },
        Qt::QueuedConnection);
}

// Holds the UCR header row of ReportNo, as another program editing it would.
class THeldReport {
public:
    // Opens the report's header row on a separate connection of its own and puts it into edit. The
    // window's delete and export then meet that hold as a lock message, for as long as the object
    // lives.
    explicit THeldReport(const QString& reportNo) {
        FConfig.Loaded();
        FDb.SetQmConfigInfo(&FConfig);
        FDb.SetProgramName(QStringLiteral("UCR"));
        FRow.SetConnection(&FDb);
        FRow.SetSQL(QStringLiteral("SELECT * FROM UCR WHERE UcrReportNo = :R"));
        FRow.ParamByName(QStringLiteral("R")).Value = reportNo;
        FRow.Open();
        FRow.Edit();
    }

private:
    // Destroyed in reverse order, so the row goes before its connection and the connection before
    // its configuration.
    TQmConfigInfo FConfig;
    TQmSQLDatabase FDb;
    TQmMSQuery FRow;
};

// The report is held by a second connection while the window deletes it.
TEST_F(MainWindow, DeleteOfAReportHeldElsewhereIsRefusedInAPlainMessage) {
    AddReport(QStringLiteral("20260101090000"));
    ASSERT_TRUE(Start());
    frmUcrMain->dgrUcrMain->selectRow(0);
    THeldReport held(QStringLiteral("20260101090000"));
    FMessages.Shown.clear();
    FMessages.Answers = {TQmModalResult::Yes};
    frmUcrMain->actDelete->trigger();
    // Two messages: the delete confirmation answered Yes, then the refusal.
    ASSERT_EQ(FMessages.Shown.size(), 2u) << FMessages.Texts().join(u'|').toStdString();
    EXPECT_EQ(FMessages.Shown[1].Kind.toStdString(), "Error");
    // The refusal starts with the lock text and goes on to name the user holding the row.
    EXPECT_TRUE(FMessages.Shown[1].Text.startsWith(
        QStringLiteral("The requested lock could not be granted.\r\n\r\nThe record is already "
                       "being edited.\r\n     User Name: ")))
        << FMessages.Shown[1].Text.toStdString();
    EXPECT_EQ(frmUcrMain->ReportCount(), 1);
    // The header and the sampled detail tables all keep their row.
    for (const char* table : {"UCR", "UCROff", "UCRArr"}) {
        EXPECT_EQ(Rows(table, QStringLiteral("20260101090000")), 1) << table;
    }
    // The status panel still shows the agency's full name after the refusal.
    EXPECT_EQ(frmUcrMain->StatusPanelText(2).toStdString(), "Greenfield Police Department");
}

// Export fixture. Each test has one submission report with a completion time, which the export
// writes as the last field of Admin.txt.
class MainWindowExport : public MainWindow {
protected:
    void SetUp() override {
        AddReport(QStringLiteral("20260101090000"));
        FInstall.Exec(QStringLiteral("UCR"), QStringLiteral("UPDATE UCR SET ReportCompleted = :C"),
                      {{QStringLiteral("C"), QDateTime(QDate(2026, 1, 1), QTime(9, 5))}});
    }

    // Starts the program and triggers the export of the only report, the
    // folder browser answered with Folder.
    void ExportOnlyReport(const QString& folder) {
        // Export needs levels that allow it, and the command must be enabled before it is
        // triggered.
        ASSERT_TRUE(Start());
        ASSERT_TRUE(frmUcrMain->actExportText->isEnabled());
        frmUcrMain->dgrUcrMain->selectRow(0);
        // The browser opens on the output folder.
        frmUcrMain->dlgFolders->SetDirectory(FOutput.path());
        FMessages.Shown.clear();
        // Queued before the trigger, because the trigger blocks inside the browser.
        AnswerFolderBrowser(folder, &FCaption);
        frmUcrMain->actExportText->trigger();
        QCoreApplication::processEvents();  // a browser that never opened
    }

    // Every entry in the output folder, hidden ones included, without "." and "..".
    QStringList Written() const {
        return QDir(FOutput.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir FOutput;
    QString FCaption;
};

// The folder browser answered with the output folder, and the confirmation answered Yes.
TEST_F(MainWindowExport, ConfirmedExportWritesTheFiles) {
    FMessages.Answers = {TQmModalResult::Yes};
    ExportOnlyReport(FOutput.path());
    EXPECT_EQ(FCaption.toStdString(), "Where would you like to save the export?");
    // The confirmation, then the completion notice.
    ASSERT_EQ(FMessages.Shown.size(), 2u) << FMessages.Texts().join(u'|').toStdString();
    EXPECT_EQ(FMessages.Shown[0].Kind.toStdString(), "Confirmation");
    EXPECT_EQ(FMessages.Shown[0].Text.toStdString(),
              "Export Offense Submission Report to FDLE text file format?\n\rWarning: Any existing "
              "export in "
              "this folder will be overwritten!");
    // No is the default button, so Enter does not overwrite an existing export.
    EXPECT_EQ(FMessages.Shown[0].Buttons, TQmMsgDlgButtons::YesNoDefaultNo);
    EXPECT_EQ(FMessages.Shown[1].Text.toStdString(), "Export complete.");
    // Seven files, in the order QDir lists them.
    EXPECT_EQ(Written(), (QStringList{"Admin.txt", "Arson.txt", "DomViol.txt", "Offense.txt",
                                      "Property.txt", "Vehicle.txt", "Weapon.txt"}));
    QFile admin(QDir(FOutput.path()).filePath(QStringLiteral("Admin.txt")));
    ASSERT_TRUE(admin.open(QIODevice::ReadOnly));
    // One comma-separated line ending in CRLF: quoted texts and the bare year of the period.
    EXPECT_EQ(admin.readAll().toStdString(),
              "\"Greenfield Police Department\", \"FL0370100\", \"A\", 2025, \"Morgan Ellis\", "
              "\"8505550142\", "
              "\"01012026\"\r\n");
}

TEST_F(MainWindowExport, DeclinedOrCancelledExportWritesNothing) {
    // Answering No at the confirmation shows only that message and writes nothing.
    FMessages.Answers = {TQmModalResult::No};
    ExportOnlyReport(FOutput.path());
    EXPECT_EQ(FMessages.Shown.size(), 1u);
    EXPECT_TRUE(Written().isEmpty());
    // Torn down, so the second export starts a new program.
    TearDown();

    FCaption.clear();
    // An empty folder cancels the browser. The browser came up, since the caption is set, but no
    // message follows, so the browser comes before the confirmation.
    ExportOnlyReport(QString());
    EXPECT_FALSE(FCaption.isEmpty());
    EXPECT_TRUE(FMessages.Shown.empty()) << FMessages.Texts().join(u'|').toStdString();
    EXPECT_TRUE(Written().isEmpty());
}

// The export stores the facts it fills in the report row; while another
// program holds that row, the export stops with a plain message and writes
// nothing.
TEST_F(MainWindowExport, ExportOfAReportHeldElsewhereIsRefusedInAPlainMessage) {
    // With the phone number missing, the export has a fact to fill in and store in the row that
    // another program holds.
    FInstall.Exec(QStringLiteral("UCR"), QStringLiteral("UPDATE UCR SET Telephone = NULL"));
    THeldReport held(QStringLiteral("20260101090000"));
    FMessages.Answers = {TQmModalResult::Yes};
    ExportOnlyReport(FOutput.path());
    // The confirmation answered Yes, then the lock refusal as an Error.
    ASSERT_EQ(FMessages.Shown.size(), 2u) << FMessages.Texts().join(u'|').toStdString();
    EXPECT_EQ(FMessages.Shown[1].Kind.toStdString(), "Error");
    EXPECT_TRUE(FMessages.Shown[1].Text.startsWith(
        QStringLiteral("The requested lock could not be granted.")))
        << FMessages.Shown[1].Text.toStdString();
    // Nothing is written to the folder.
    EXPECT_TRUE(Written().isEmpty());
}

// A refused export says why in an error message, never "Export
// complete.", and leaves the folder as it was.
TEST_F(MainWindowExport, RefusedExportSaysWhyAndKeepsTheFolder) {
    // An admin line of another agency and an Arrest.txt already in the folder. Its "S" and 2020
    // fields appear in the refusal as "period S 2020".
    const QByteArray admin =
        "\"Lake City Police\", \"FL9999999\", \"S\", 2020, \"P\", \"1\", \"01012020\"\r\n";
    for (const auto& [name, bytes] :
         {std::pair<const char*, QByteArray>{"Admin.txt", admin}, {"Arrest.txt", "x"}}) {
        QFile file(QDir(FOutput.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    FMessages.Answers = {TQmModalResult::Yes};
    ExportOnlyReport(FOutput.path());
    ASSERT_EQ(FMessages.Shown.size(), 2u) << FMessages.Texts().join(u'|').toStdString();
    EXPECT_EQ(FMessages.Shown[1].Kind.toStdString(), "Error");
    EXPECT_TRUE(FMessages.Shown[1].Text.contains(QStringLiteral(
        "holds the arrest export of Lake City Police (ORI FL9999999) for reporting period S 2020")))
        << FMessages.Shown[1].Text.toStdString();
    // Only the two files placed beforehand remain, and the admin file keeps its bytes.
    EXPECT_EQ(Written(), (QStringList{"Admin.txt", "Arrest.txt"}));
    QFile kept(QDir(FOutput.path()).filePath(QStringLiteral("Admin.txt")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), admin);
}

TEST_F(MainWindowExport, ChecksComeBeforeTheFolderBrowser) {
    struct TCase {
        const char* Update;
        const char* Kind;
        const char* Text;
    };
    // (A report of another type is not offered for export at all.)
    const TCase cases[] = {
        {"UPDATE UCR SET ReportType = 'Arrest Submission Report', AgencyORI = NULL, Agency = "
         "'NONE'",
         "Error", "Agency ORI is missing.\nContact your RMS administrator"},
    };
    // The configuration's ORI is cleared too, so the missing ORI cannot be filled from the
    // configuration.
    FInstall.Exec(QStringLiteral("CFG"), QStringLiteral("UPDATE CFGAGNCY SET ORI = ''"));
    for (const TCase& c : cases) {
        // Each case first changes the report row.
        FInstall.Exec(QStringLiteral("UCR"), QLatin1String(c.Update));
        FCaption.clear();
        ExportOnlyReport(FOutput.path());
        // An empty caption shows that the folder browser never opened.
        EXPECT_TRUE(FCaption.isEmpty()) << c.Text;
        // A single message: the check's own error.
        ASSERT_EQ(FMessages.Shown.size(), 1u) << c.Text;
        EXPECT_EQ(FMessages.Shown[0].Kind.toStdString(), c.Kind);
        EXPECT_EQ(FMessages.Shown[0].Text.toStdString(), c.Text);
        EXPECT_TRUE(Written().isEmpty());
        // Torn down, so each case starts a new program.
        TearDown();
    }
}

// On a server, the desktop program holds one session per database it works
// with (its data modules share them; it held 10 before), each carrying the
// program's name, and the user's once used after the login; after its
// sessions were ended the next command works.
TEST(MainWindowOnServer, SessionsAreSharedNamedAndOpenedAgainAfterTheyEnded) {
    // Runs only when the environment names a PostgreSQL server.
    if (!TPgTestServer::FromEnvironment()) GTEST_SKIP() << "no PostgreSQL server (UCR_TEST_PG)";
    // Same objects as the fixture, built in the same order, and for a server installation.
    TTestInstallation install(TQmBackend::PostgreSQL);
    TRecordingMessages messages;
    TScriptedLoginUi ui;
    auto startup = std::make_unique<TUcrStartup>();
    ASSERT_TRUE(startup->Run());
    frmUcrMain->show();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return frmUcrMain->StatusPanelText(0) != u"<User Name>"; }, 10000));
    // A command first, so the data modules have used their databases.
    frmUcrMain->actRefresh->trigger();
    // The sessions on this database other than the counting query's own.
    const QString others = QStringLiteral(
        "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
    const auto sessions = [&] {
        return install.Value(QStringLiteral("UCR"), QStringLiteral("SELECT COUNT(*) ") + others)
            .toInt();
    };
    const QString program = QCoreApplication::applicationName();
    // The distinct application names of those sessions, joined by '|' and split again.
    const QStringList names =
        install
            .Value(QStringLiteral("UCR"),
                   QStringLiteral("SELECT string_agg(DISTINCT application_name, '|') ") + others)
            .toString()
            .split(u'|');
    // One session carries the program's name followed by the logged-in user.
    EXPECT_TRUE(names.contains(program + QStringLiteral(" (RECORDS.ADMIN)")))
        << names.join(u',').toStdString();
    // Every other session starts with the program's name.
    for (const QString& name : names) EXPECT_TRUE(name.startsWith(program)) << name.toStdString();
    // UCR, OFFENSE, ARREST, CFG, CAD, EMPMAST and USERACCESS at most.
    const int held = sessions();
    EXPECT_LE(held, 7);
    // Printed in the format of the framework's own output, so the count shows in the run log.
    std::cout << "[          ] sessions held by the idle program: " << held << std::endl;

    // Ends every other session of this database.
    install.Value(QStringLiteral("UCR"),
                  QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) ") + others);
    while (sessions() > 0) {
    }
    // A report stored by another program while the window has no session open.
    install.Exec(
        QStringLiteral("UCR"),
        QStringLiteral(
            "INSERT INTO UCR (UNIQUEKEY, UcrReportNo, ReportType, ReportTime) "
            "VALUES ('ELSEWHERE0000000000001', '20260101090000', 'Offense Submission Report', "
            "'2026-01-01 09:00:00')"));
    messages.Shown.clear();
    // The refresh works without any message and finds the new report, so the program opened its
    // sessions again.
    frmUcrMain->actRefresh->trigger();
    EXPECT_EQ(messages.Texts(), QStringList());
    EXPECT_EQ(frmUcrMain->ReportCount(), 1);
    frmUcrMain->hide();
    startup.reset();
}

}  // namespace
