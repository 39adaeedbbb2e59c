/*
 * Main window that lists the stored reports in a grid and runs commands on the selected one. It
 * previews and prints a report, exports a submission report into a folder, deletes a report, and
 * starts offense, arrest and validation runs in other forms. After the window first shows,
 * FormShow logs in, enables commands by the user's access levels and loads the list. Commands are
 * QActions shared by menus and buttons; each one except Exit and Refresh is followed by a quiet
 * RefreshReports. Selection changes update the export command and scope the detail tables to the
 * selected report number. The window's placement is saved to an INI file on exit and restored on
 * the first show.
 */
#include "main_window/fmUCRMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <typeinfo>

#include "access/dmAccess.h"
#include "arrest_summary/fmUcrArrestReport.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmMessages.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmVersionInfo.h"
#include "export/ExportReportFacts.h"
#include "export/FDLECSVReporter.h"
#include "main_window/UcrReportListModel.h"
#include "main_window/fmDateRange.h"
#include "main_window/fmFolderDialog.h"
#include "main_window/fmReportPreview.h"
#include "master_config/dmMastCfg.h"
#include "offense_summary/fmUcrOffenseReport.h"
#include "reports/ArresteeLayout.h"
#include "reports/PrintedReport.h"
#include "reports/ReportLayouts.h"
#include "shell/fmAbout.h"
#include "shell/fmUcrRunProgress.h"
#include "ucr_data/dmUCR.h"

TfrmUcrMain* frmUcrMain = nullptr;

namespace {
// Key under which saveGeometry's bytes are stored in the placement file.
const QString kPlacementKey = QStringLiteral("MainWindow/Geometry");
}  // namespace

namespace {

// Suite and module names passed with every access-level lookup in FormShow.
const QString kSuite = QStringLiteral("RMS");
const QString kModule = QStringLiteral("UCR");

// A status-bar panel at least its designed width and never narrower than
// its text.
class TStatusPanel : public QLabel {
public:
    // The size hint equals the minimum, so the status bar does not widen fixed panels past their
    // designed width or their text. Only panel 2 is added with a stretch factor.
    TStatusPanel(int designedWidth, QWidget* parent)
        : QLabel(parent), FDesignedWidth(designedWidth) {}
    QSize minimumSizeHint() const override {
        const QSize text = QLabel::minimumSizeHint();
        return {std::max(text.width(), FDesignedWidth), text.height()};
    }
    QSize sizeHint() const override { return minimumSizeHint(); }

private:
    int FDesignedWidth;
};

// The owner becomes the action's parent and deletes it.
QAction* NewAction(QObject* owner, const char* name, const QString& caption, bool enabled) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    return action;
}

// A refused record lock and a lost server connection are only shown; any
// other failure is reported.
void ShowCommandFailure(const std::exception& e) {
    // Only the exact lock-error type is matched here, while the connection-lost check also takes
    // types derived from it.
    if (typeid(e) == typeid(EQmDBLockError)) {
        ShowError(static_cast<const EQmDBLockError&>(e).Message());
    } else if (const auto* lost = dynamic_cast<const EQmConnectionLostError*>(&e)) {
        ShowError(lost->Message());
    } else {
        QmReportException(e);
    }
}

}  // namespace

// Built once on first call. Each entry holds the action's object name, its menu caption, the
// category string passed to DoOffValidation, and the submenu caption (null for the Validation menu
// itself). The list order is the menu order, and "&&" shows a single ampersand in a caption.
const std::vector<TfrmUcrMain::TValidationCommand>& TfrmUcrMain::ValidationCommands() {
    static const char* const kLarceny = "&Larceny";
    static const char* const kDv = "&Domestic Violence";
    static const std::vector<TValidationCommand> commands = {
        {"actAllCrimes", "All Categories", "All Categories", nullptr},
        {"actMurder", "&Murder", "Murder", nullptr},
        {"actRape", "&Rape", "Rape", nullptr},
        {"actSodomy", "&Sodomy", "Sodomy", nullptr},
        {"actFondling", "&Fondling", "Fondling", nullptr},
        {"actRobbery", "R&obbery", "Robbery", nullptr},
        {"actAggAssault", "&Aggravated Assault/Stalking", "Aggravated Assault/Stalking", nullptr},
        {"actSimpleAssault", "S&imple Assault", "Simple Assault", nullptr},
        {"actThreat", "&Threat/Intimidation/Stalking", "Threat/Intimidation/Stalking", nullptr},
        {"actBurglary", "&Burglary/Break && Enter", "Burglary", nullptr},
        {"actLarcAll", "All Categories", "Larceny - All Categories", kLarceny},
        {"actPocketPick", "&Pocket Picking", "Larceny - Pocket Picking", kLarceny},
        {"actPurseSnatch", "P&urse Snatching", "Larceny - Purse Snatching", kLarceny},
        {"actShoplifting", "&Shoplifting", "Larceny - Shoplifting", kLarceny},
        {"actFromVehicle", "&From Motor Vehicle", "Larceny - From Motor Vehicle", kLarceny},
        {"actVehParts", "&Motor Vehicle Parts", "Larceny - Motor Vehicle Parts", kLarceny},
        {"actBicycle", "&Bicycle", "Larceny - Bicycles", kLarceny},
        {"actFromBuilding", "From Bui&lding", "Larceny - From Building", kLarceny},
        {"actCoinMachine", "&Coin Operated Machine", "Larceny - Coin Operated Machine", kLarceny},
        {"actLarcAllOther", "&All Other", "Larceny - All Other", kLarceny},
        {"actVehTheft", "Motor &Vehicle Theft", "Motor Vehicle Theft", nullptr},
        {"actArson", "Arso&n", "Arson", nullptr},
        {"actDvAll", "All Categories", "DV - All Categories", kDv},
        {"actDvHomicide", "Homicide", "DV - Homicide", kDv},
        {"actDvManslaughter", "Manslaughter", "DV - Manslaughter", kDv},
        {"actDvRapeCom", "Forcible Rape, Committed", "DV - Forcible Rape Committed", kDv},
        {"actDvRapeAtt", "Forcible Rape, Attempted", "DV - Forcible Rape Attempted", kDv},
        {"actDvSodomy", "Forcible Sodomy", "DV - Forcible Sodomy", kDv},
        {"actDvFondling", "Forcible Fondling", "DV - Forcible Fondling", kDv},
        {"actDvAggAssault", "Aggravated Assault", "DV - Aggravated Assault", kDv},
        {"actDvAggStalking", "Aggravated Stalking", "DV - Aggravated Stalking", kDv},
        {"actDvAssault", "Simple Assault", "DV - Simple Assault", kDv},
        {"actDvThreat", "Threat/Intimidation", "DV - Threat Intimidation", kDv},
        {"actDvStalking", "Simple Stalking", "DV - Simple Stalking", kDv},
        {"actHateCrime", "&Hate Crime", "Hate Crime", nullptr},
    };
    return commands;
}

// Actions are created before the menus, grid and buttons, because each of those connects to or
// copies the actions.
TfrmUcrMain::TfrmUcrMain(QWidget* parent) : TOrvThemeForm<QMainWindow>(parent) {
    setObjectName(QStringLiteral("frmUcrMain"));
    setWindowTitle(QStringLiteral("Uniform Crime Reporting Module"));
    CreateActions();
    CreateMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);
    CreateGrid();
    layout->addWidget(dgrUcrMain, 1);
    CreateButtons();
    // The buttons' parent is the button panel, so this adds the whole panel below the grid.
    layout->addWidget(btnExport->parentWidget());
    CreateStatusBar();
    // Tab and Shift+Tab: the grid, then the buttons left to right.
    setTabOrder(dgrUcrMain, btnExport);
    setTabOrder(btnExport, btnPrint);
    setTabOrder(btnPrint, btnDelete);
    setTabOrder(btnDelete, btnExit);
    dlgFolders = new TFolderDialog(this);
    dlgFolders->setObjectName(QStringLiteral("dlgFolders"));
    dlgFolders->SetCaption(QStringLiteral("Where would you like to save the export?"));
    // The menu bar's height is added so that the area below it starts at 592 by 365.
    resize(592, 365 + menuBar()->sizeHint().height());
}

void TfrmUcrMain::CreateActions() {
    // Export, Delete and the submission commands start disabled; FormShow enables them by access
    // level.
    actPrint = NewAction(this, "actPrint", QStringLiteral("&Print"), true);
    actPrint->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    connect(actPrint, &QAction::triggered, this, &TfrmUcrMain::PrintReport);
    actExit = NewAction(this, "actExit", QStringLiteral("E&xit"), true);
    actExit->setShortcut(QKeySequence(QStringLiteral("Alt+X")));
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    actExportText =
        NewAction(this, "actExportText", QStringLiteral("Export to \n&Text File"), false);
    connect(actExportText, &QAction::triggered, this, &TfrmUcrMain::ExportReport);
    actDelete = NewAction(this, "actDelete", QStringLiteral("&Delete"), false);
    connect(actDelete, &QAction::triggered, this, &TfrmUcrMain::DeleteReport);
    actOffSubmission =
        NewAction(this, "actOffSubmission", QStringLiteral("New Submission Report"), false);
    connect(actOffSubmission, &QAction::triggered, this, [] {
        if (frmUcrOffenseReport) frmUcrOffenseReport->DoOffenseReport();
    });
    actArrSubmission =
        NewAction(this, "actArrSubmission", QStringLiteral("Arrest Submission Report"), false);
    actArrSubJailBook =
        NewAction(this, "actArrSubJailBook",
                  QStringLiteral("Arrest Submission Report (Using Jailbook #)"), false);
    connect(actArrSubmission, &QAction::triggered, this, [] {
        if (frmUcrArrestReport) frmUcrArrestReport->DoArrestReport();
    });
    connect(actArrSubJailBook, &QAction::triggered, this, [] {
        if (frmUcrArrestReport) frmUcrArrestReport->DoArrestReportJailBook();
    });
    actRefresh = NewAction(this, "actRefresh", QStringLiteral("&Refresh"), true);
    actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    actRefresh->setStatusTip(
        QStringLiteral("Shows the reports as stored now, also those of other workstations"));
    connect(actRefresh, &QAction::triggered, this, [this] { RefreshReports(false); });
    // Added to the window as well, so their shortcuts work wherever focus is in the window.
    for (QAction* a : {actPrint, actExit, actExportText, actDelete, actOffSubmission,
                       actArrSubmission, actArrSubJailBook, actRefresh})
        addAction(a);
}

void TfrmUcrMain::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(actPrint);
    file->addAction(actRefresh);
    file->addAction(actExit);

    QMenu* options = menuBar()->addMenu(QStringLiteral("O&ptions"));
    QMenu* exportTo = options->addMenu(QStringLiteral("Export to"));
    auto* textFile = exportTo->addAction(QStringLiteral("&Text File"));
    connect(textFile, &QAction::triggered, actExportText, &QAction::trigger);
    // The menu item is a separate action that triggers actExportText and follows its enabled
    // state.
    connect(actExportText, &QAction::changed, textFile,
            [this, textFile] { textFile->setEnabled(actExportText->isEnabled()); });
    textFile->setEnabled(false);
    options->addAction(actDelete);

    QMenu* offense = menuBar()->addMenu(QStringLiteral("&Offense"));
    offense->addAction(actOffSubmission);
    mnuValidation = offense->addMenu(QStringLiteral("&Validation"));
    mnuValidation->setEnabled(false);
    QMenu* larceny = nullptr;
    QMenu* dv = nullptr;
    for (const TValidationCommand& c : ValidationCommands()) {
        QMenu* menu = mnuValidation;
        // Entries are grouped by the submenu's caption text. Any other non-null submenu goes into
        // Domestic Violence. Each submenu is created when its first entry appears.
        if (c.SubMenu && QLatin1String(c.SubMenu) == QLatin1String("&Larceny")) {
            if (!larceny) larceny = mnuValidation->addMenu(QStringLiteral("&Larceny"));
            menu = larceny;
        } else if (c.SubMenu) {
            if (!dv) dv = mnuValidation->addMenu(QStringLiteral("&Domestic Violence"));
            menu = dv;
        }
        QAction* action = NewAction(this, c.ActionName, QString::fromLatin1(c.ItemCaption), true);
        action->setData(QString::fromLatin1(c.Category));
        // The category is copied into the lambda, so the handler does not depend on the static
        // table's pointers.
        connect(action, &QAction::triggered, this, [category = QString::fromLatin1(c.Category)] {
            if (frmUcrOffenseReport) frmUcrOffenseReport->DoOffValidation(category);
        });
        menu->addAction(action);
    }

    QMenu* arrest = menuBar()->addMenu(QStringLiteral("&Arrest"));
    arrest->addAction(actArrSubmission);
    arrest->addAction(actArrSubJailBook);
    mnuArresteeReport = arrest->addAction(QStringLiteral("Arrestee Report"));
    mnuArresteeReport->setObjectName(QStringLiteral("mnuArresteeReport"));
    mnuArresteeReport->setStatusTip(QStringLiteral("For Validating Arrest Submission Report"));
    mnuArresteeReport->setToolTip(QStringLiteral("For Validating Arrest Submission Report"));
    connect(mnuArresteeReport, &QAction::triggered, this, &TfrmUcrMain::ArresteeReport);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuAbout = help->addAction(QStringLiteral("&About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    mnuAbout->setShortcut(QKeySequence(Qt::Key_F1));
    connect(mnuAbout, &QAction::triggered, this, [] {
        ShowAboutBox(dtmUCR && dtmUCR->dbUCR()
                         ? BackendDisplayName(dtmUCR->dbUCR()->Dialect().Backend())
                         : QString());
    });

    // Every command ends with the list as stored now (connected after the
    // command itself, so it runs when the command has finished).
    for (QAction* action : findChildren<QAction*>()) {
        // Exit and Refresh are skipped, as are actions that only open a submenu. The search is
        // recursive, so actions owned by menus are included too.
        if (action == actExit || action == actRefresh || action->menu()) continue;
        connect(action, &QAction::triggered, this, [this] { RefreshReports(true); });
    }
}

// Does nothing with no data module, before login, or while a run is in progress. With quiet, a
// failed refresh keeps the old list and says nothing.
void TfrmUcrMain::RefreshReports(bool quiet) {
    if (!dtmUCR || xsUserName.isEmpty() || RunningReport()) return;
    const int row = SelectedRow();
    const QString reportNo =
        SelectedReportValue(QStringLiteral("UcrReportNo")).toString().trimmed();
    try {
        dtmUCR->RefreshReports();
    } catch (const std::exception& e) {
        if (!quiet) ShowCommandFailure(e);
        return;
    }
    FReports->Load(*dtmUCR->tblUCR());
    UpdateExportCommand();  // a reset list selects nothing
    // With nothing selected before the refresh, the list stays unselected.
    if (row < 0 || ReportCount() == 0) {
        dgrUcrMain->clearSelection();
        return;
    }
    const int same = RowOfReport(reportNo);
    // The same report is reselected by its number. If it is gone, the same row position is used,
    // clamped to the new end; for example, row 7 in a list now 5 long selects row 4.
    dgrUcrMain->selectRow(same >= 0 ? same : std::min(row, ReportCount() - 1));
}

// Returns the last row whose trimmed report number matches, or -1 for an empty number or no match.
int TfrmUcrMain::RowOfReport(const QString& reportNo) const {
    int found = -1;
    for (int i = 0; !reportNo.isEmpty() && i < ReportCount(); ++i) {
        if (FReports->Value(i, QStringLiteral("UcrReportNo")).toString().trimmed() == reportNo)
            found = i;
    }
    return found;
}

void TfrmUcrMain::CreateGrid() {
    dgrUcrMain = new QTableView(this);
    dgrUcrMain->setObjectName(QStringLiteral("dgrUcrMain"));
    FReports = new TUcrReportListModel(this);
    dgrUcrMain->setModel(FReports);
    dgrUcrMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgrUcrMain->setSelectionMode(QAbstractItemView::SingleSelection);
    dgrUcrMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgrUcrMain->setWordWrap(false);
    dgrUcrMain->setShowGrid(true);
    // Tab leaves the grid; the arrow keys move within it.
    dgrUcrMain->setTabKeyNavigation(false);
    dgrUcrMain->verticalHeader()->setVisible(false);
    // Rows as high as their text.
    dgrUcrMain->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dgrUcrMain->horizontalHeader()->setStretchLastSection(true);
    // A click on a column title sorts by it; until then the stored order.
    dgrUcrMain->horizontalHeader()->setSectionsClickable(true);
    // Index -1 means no sorted column, so the model's own order shows until a title is clicked.
    dgrUcrMain->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    dgrUcrMain->setSortingEnabled(true);
    // Run before any rows exist, so it fits the designed widths and the titles; ShowReportList
    // fits again once there is data.
    FitGridColumns();
    connect(dgrUcrMain, &QTableView::doubleClicked, actPrint, &QAction::trigger);
    // The selection, not the current row: the row is made current before
    // it is selected.
    connect(dgrUcrMain->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        KeepAReportSelected();
        SelectionChanged();
    });
    // The filter turns Enter into Print and Escape into Exit on the grid.
    dgrUcrMain->installEventFilter(this);
}

void TfrmUcrMain::FitGridColumns() {
    const int charWidth = dgrUcrMain->fontMetrics().averageCharWidth();
    const auto& columns = TUcrReportListModel::Columns();
    QHeaderView* header = dgrUcrMain->horizontalHeader();
    // The total starts with the frame on both sides and a vertical scroll bar, so the width
    // includes everything needed to show every column.
    FGridContentWidth =
        2 * dgrUcrMain->frameWidth() + dgrUcrMain->verticalScrollBar()->sizeHint().width();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        // For example, a column designed for 10 characters, with an average character width of 7,
        // gets 76 pixels unless its title or contents need more.
        const int designed = columns[i].WidthChars * charWidth + 6;
        const int needed =
            std::max(header->sectionSizeHint(i),
                     static_cast<QAbstractItemView*>(dgrUcrMain)->sizeHintForColumn(i));
        dgrUcrMain->setColumnWidth(i, std::max(designed, needed));
        FGridContentWidth += std::max(designed, needed);
    }
}

int TfrmUcrMain::GridContentWidth() const { return FGridContentWidth; }

void TfrmUcrMain::changeEvent(QEvent* event) {
    TOrvThemeForm<QMainWindow>::changeEvent(event);
    // A new font changes the character width, so the columns are fitted again.
    if (event->type() == QEvent::FontChange && dgrUcrMain) FitGridColumns();
    // Back at the window: reports stored meanwhile elsewhere appear.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshReports(true);
}

// The panel has a fixed height; the stretch added first pushes the buttons to the right.
void TfrmUcrMain::CreateButtons() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlButtons"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setMinimumHeight(58);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The buttons keep to the right edge when the window is resized.
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 7, 16, 7);
    row->setSpacing(6);
    row->addStretch(1);
    // Text: the button's caption when it differs from its command's.
    const auto makeButton = [panel, row](const char* name, QAction* action, int width,
                                         const QString& text = {}) {
        // Each button copies its action's caption unless given its own text, and it stays enabled
        // only while the action is enabled.
        auto* button = new QPushButton(text.isEmpty() ? action->text() : text, panel);
        button->setObjectName(QLatin1String(name));
        button->setMinimumSize(width, 41);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        // Enter on the focused button presses it, as Space does.
        button->setAutoDefault(true);
        row->addWidget(button);
        button->setEnabled(action->isEnabled());
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::changed, button,
                         [button, action] { button->setEnabled(action->isEnabled()); });
        return button;
    };
    btnExport = makeButton("btnExport", actExportText, 100);
    // Alt+P opens the Options menu; the button takes Alt+R.
    btnPrint = makeButton("btnPrint", actPrint, 80, QStringLiteral("P&rint"));
    btnDelete = makeButton("btnDelete", actDelete, 80);
    btnExit = makeButton("btnExit", actExit, 80);
    // Alt+X is the Exit command's own shortcut; the button shows it
    // without claiming it a second time.
    btnExit->setShortcut(QKeySequence());
    // Enter and Escape on this button are handled in eventFilter.
    btnExit->installEventFilter(this);
}

void TfrmUcrMain::CreateStatusBar() {
    // The panels are the user name, the access level, the agency, and the version. Panel 2 is the
    // one that stretches, and it also shows progress during Delete and Export.
    const int widths[4] = {75, 50, 400, 50};
    const QString initial[4] = {QStringLiteral("<User Name>"), QStringLiteral("<XX>"),
                                QStringLiteral("Primary Agency"), QStringLiteral("<Version>")};
    for (int i = 0; i < 4; ++i) {
        FStatusPanels[i] = new TStatusPanel(widths[i], this);
        FStatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        FStatusPanels[i]->setAlignment(Qt::AlignCenter);
        FStatusPanels[i]->setText(initial[i]);
        statusBar()->addWidget(FStatusPanels[i], i == 2 ? 1 : 0);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setMinimumHeight(19);
}

QString TfrmUcrMain::StatusPanelText(int panel) const {
    // Out-of-range panel numbers give an empty string.
    return panel >= 0 && panel < 4 ? FStatusPanels[panel]->text() : QString();
}

void TfrmUcrMain::showEvent(QShowEvent* event) {
    TOrvThemeForm<QMainWindow>::showEvent(event);
    // Only the first show places the window and logs in.
    if (FShown) return;
    FShown = true;
    if (RestorePlacement()) {
        // A restored size counts as already fitted, so ShowReportList does not widen it.
        FSizedToList = true;
    } else if (const QScreen* s = screen()) {
        move(s->availableGeometry().center() - rect().center());
    }
    // Log in once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        if (!FormShow()) emit terminateRequested();
    });
}

bool TfrmUcrMain::FormShow() {
    // An empty name means there is no access module or the login did not succeed.
    xsUserName =
        dtmAccess ? dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true) : QString();
    if (xsUserName.isEmpty()) return false;
    const QString submissionLevel =
        dtmAccess->GetAccessLevel(xsUserName, kSuite, kModule, QStringLiteral("UCR_AASUB"));
    // The UCR_AASUB level decides only Export; UCR_AARUN decides the other commands.
    FMayExport = submissionLevel == u"FA";
    UpdateExportCommand();
    xsAccessLevel =
        dtmAccess->GetAccessLevel(xsUserName, kSuite, kModule, QStringLiteral("UCR_AARUN"));
    const bool full = xsAccessLevel == u"FA";
    // A level of FA enables Delete, the submission runs and Validation; Print needs LA or FA.
    for (QAction* a : {actDelete, actOffSubmission, actArrSubmission, actArrSubJailBook})
        a->setEnabled(full);
    mnuValidation->setEnabled(full);
    actPrint->setEnabled(xsAccessLevel == u"LA" || full);
    // The commands are already set from this level before the refusal returns.
    if (xsAccessLevel == u"XX") return false;
    xsAgency = GetPrimaryAgencyInfo(QStringLiteral("NAME")).trimmed();
    xsAgencyHead = GetPrimaryAgencyInfo(QStringLiteral("BOSS")).trimmed();
    FStatusPanels[0]->setText(xsUserName);
    FStatusPanels[1]->setText(xsAccessLevel);
    FStatusPanels[2]->setText(xsAgency);
    FStatusPanels[3]->setText(TQmVersionInfo().FileVersion());
    RefreshReportList();
    dgrUcrMain->setFocus();
    return true;
}

void TfrmUcrMain::RefreshReportList(const QString& selectReportNo) {
    if (!dtmUCR) return;
    // Unlike RefreshReports, a failure here goes to the caller.
    dtmUCR->RefreshReports();
    ShowReportList(selectReportNo);
}

void TfrmUcrMain::ShowReportList(const QString& selectReportNo) {
    FReports->Load(*dtmUCR->tblUCR());
    UpdateExportCommand();  // a reset list selects nothing
    // With no matching number, RowOfReport gives -1, which is clamped to select the first row.
    if (FReports->rowCount() > 0) dgrUcrMain->selectRow(std::max(RowOfReport(selectReportNo), 0));
    FitGridColumns();
    // The first list: wide enough to show every column, as far as the
    // screen allows, unless the window has the size it had last time.
    // Later the window keeps the size the user gives it.
    if (FSizedToList) return;
    FSizedToList = true;
    const QScreen* s = screen();
    const int available = s ? s->availableGeometry().width() : width();
    // For example, columns needing 1200 pixels on a 1024-pixel screen widen the window to 1024; a
    // window already wider is left as it is.
    const int wanted = std::min(GridContentWidth(), available);
    if (wanted > width()) resize(wanted, height());
}

void TfrmUcrMain::KeepAReportSelected() {
    // A click beside the rows leaves the current report selected.
    if (SelectedRow() >= 0 || ReportCount() == 0) return;
    const QModelIndex current = dgrUcrMain->currentIndex();
    dgrUcrMain->selectRow(current.isValid() ? current.row() : 0);
}

void TfrmUcrMain::UpdateExportCommand() {
    const QString type = SelectedReportValue(QStringLiteral("ReportType")).toString().trimmed();
    // Enabled only when the account may export and a submission report is selected; the tooltip
    // gives the first reason that applies.
    const bool submission = IsSubmissionReport(type);
    actExportText->setEnabled(FMayExport && submission);
    QString reason;
    if (!FMayExport) {
        reason = QStringLiteral("Your account may not export reports.");
    } else if (type.isEmpty()) {
        reason = QStringLiteral("Select the submission report to export.");
    } else if (!submission) {
        reason = QStringLiteral(
                     "Only offense and arrest submission reports are exported; the selected report "
                     "is \"%1\".")
                     .arg(type);
    } else {
        reason = QStringLiteral(
            "Writes the selected report's files for the state into a folder you choose.");
    }
    actExportText->setToolTip(reason);
    btnExport->setToolTip(reason);
}

int TfrmUcrMain::ReportCount() const { return FReports->rowCount(); }

int TfrmUcrMain::SelectedRow() const {
    const QModelIndexList rows = dgrUcrMain->selectionModel()->selectedRows();
    // The grid allows a single selection, so the first selected row is the only one.
    return rows.isEmpty() ? -1 : rows.first().row();
}

QVariant TfrmUcrMain::SelectedReportValue(const QString& field) const {
    const int row = SelectedRow();
    return row < 0 ? QVariant() : FReports->Value(row, field);
}

// Turning scopes on syncs the details to the current selection at once.
void TfrmUcrMain::SetUcrScopes(bool scope) {
    if (!dtmUCR) return;
    dtmUCR->SetScopesEnabled(scope);
    if (scope) SelectionChanged();
}

// When the link is already the same, nothing is done, which saves the refresh. An inactive table
// only takes the new link.
void TfrmUcrMain::LinkDetailTable(TQmCustomDataSet* table, const QString& detailFields,
                                  const QString& masterFields, TQmCustomDataSet* masterSource) {
    if (table->MasterSource() == masterSource && table->DetailFields() == detailFields &&
        table->MasterFields() == masterFields)
        return;
    table->SetMasterLink(masterSource, masterFields, detailFields);
    if (table->Active()) table->RefreshFromMaster();
}

void TfrmUcrMain::SelectionChanged() {
    UpdateExportCommand();
    // The export command is updated even while scopes are off.
    if (!dtmUCR || !dtmUCR->ScopesEnabled()) return;
    dtmUCR->ScopeDetailsToReport(
        SelectedReportValue(QStringLiteral("UcrReportNo")).toString().trimmed());
}

void TfrmUcrMain::PrintReport() {
    if (SelectedRow() < 0) {
        ShowMessage(QStringLiteral("There are no reports to print."));
        return;
    }
    try {
        std::optional<TRbLayout> layout;
        {
            TQmBusyCursor busy;
            const std::optional<TUcrHeader> selected = SelectedReport();
            const std::optional<TPrintedReport> report =
                selected ? ReadPrintedReport(*dtmUCR, selected->UcrReportNo) : std::nullopt;
            if (report) layout = StoredReportLayout(*report, TPrintTitle{xsAgency, xsAgencyHead});
        }
        // Without a stored report for the selection nothing is shown and no message appears.
        if (!layout) return;
        // The preview is modal and lives on the stack, so its pages are released when the command
        // ends.
        TfrmReportPreview preview(std::move(*layout), this);
        preview.Execute();
    } catch (const std::exception& e) {
        ShowCommandFailure(e);
    }
}

void TfrmUcrMain::DeleteReport() {
    const int row = SelectedRow();
    const QString reportNo =
        SelectedReportValue(QStringLiteral("UcrReportNo")).toString().trimmed();
    if (reportNo.isEmpty()) {
        ShowMessage(QStringLiteral("There are no reports to delete."));
        return;
    }
    // The description of the selected row is added to the question.
    if (!ConfirmDestructive(QStringLiteral("Are you sure you want to Delete Report?\n") +
                            FReports->Describe(row)))
        return;
    {
        TQmBusyCursor busy;
        try {
            dtmUCR->DeleteReport(reportNo, [this](const QString& step) {
                // Each step shows in the agency panel. It is repainted at once because the event
                // loop does not run during the deletion.
                FStatusPanels[2]->setText(step);
                statusBar()->repaint();
            });
        } catch (const std::exception& e) {
            FStatusPanels[2]->setText(xsAgency);
            ShowCommandFailure(e);
            return;
        }
    }
    // The agency name replaces the last step on both success and failure.
    FStatusPanels[2]->setText(xsAgency);
    ShowReportList();  // the deletion has re-read the list
    // The same position is selected again, clamped to the new end; for example, deleting the last
    // of 4 rows selects row 2. This overrides the first-row selection ShowReportList made.
    if (ReportCount() > 0) dgrUcrMain->selectRow(std::min(row, ReportCount() - 1));
}

void TfrmUcrMain::ArresteeReport() {
    // Ends when the date form is missing or the prompt is declined.
    if (!frmDateRange || !frmDateRange->PromptDateRangeOnly()) return;
    try {
        std::optional<TRbLayout> layout;
        {
            TQmBusyCursor busy;
            layout = ArresteeLayout(
                ReadArrestees(*dtmUCR, frmDateRange->DateFrom(), frmDateRange->DateTo()),
                frmDateRange->edDateFrom->text() + QStringLiteral(" to ") +
                    frmDateRange->edDateTo->text(),
                QDateTime::currentDateTime());
        }
        TfrmReportPreview preview(std::move(*layout), this);
        preview.Execute();
    } catch (const std::exception& e) {
        ShowCommandFailure(e);
    }
}

std::optional<TUcrHeader> TfrmUcrMain::SelectedReport() const {
    const QString reportNo =
        SelectedReportValue(QStringLiteral("UcrReportNo")).toString().trimmed();
    if (reportNo.isEmpty() || !dtmUCR) return std::nullopt;
    // Reads the header from the database by its number, not from the grid's copy.
    return dtmUCR->ReadReportHeader(reportNo);
}

// True means facts are missing and the user has been told, so the export must stop. With no
// selected report, nothing is missing.
bool TfrmUcrMain::CheckRequiredExportInfo() {
    const std::optional<TUcrHeader> report = SelectedReport();
    const QStringList missing =
        report ? MissingExportFacts(*report, ModuleReportFacts(*report)) : QStringList();
    if (missing.isEmpty()) return false;
    ShowError(MissingExportFactsText(missing));
    return true;
}

void TfrmUcrMain::ExportReport() {
    try {
        const std::optional<TUcrHeader> report = SelectedReport();
        // The checks run in order: submission type, required facts, folder, then confirmation.
        // Each can stop the export before anything is written.
        if (!report || !IsSubmissionReport(report->ReportType)) {
            ShowMessage(NotSubmissionReportText());
            return;
        }
        if (CheckRequiredExportInfo()) return;
        if (!dlgFolders->Execute()) return;
        if (!ConfirmDestructive(
                QStringLiteral("Export ") + report->ReportType +
                QStringLiteral(" to FDLE text file format?\n\rWarning: Any existing export in this "
                               "folder will be overwritten!")))
            return;
        {
            TQmBusyCursor busy;
            // Shown while the export waits for another export into the same folder; repainted
            // because the event loop is not running.
            const auto waiting = [this] {
                FStatusPanels[2]->setText(
                    QStringLiteral("Waiting for another export into this folder..."));
                statusBar()->repaint();
            };
            const std::shared_ptr<IUCRReporter> reporter = NewFDLECSVReporter(
                dlgFolders->Directory(), *dtmUCR, report->UcrReportNo, ModuleReportFacts, waiting);
            reporter->GenerateReport(report->ReportType);
        }
        FStatusPanels[2]->setText(xsAgency);
        ShowMessage(QStringLiteral("Export complete."));
    } catch (const EQmDatabaseError& e) {
        FStatusPanels[2]->setText(xsAgency);
        ShowCommandFailure(e);
    } catch (const EQmError& e) {
        // A full disk, a held or mixed folder: the message says what to do.
        FStatusPanels[2]->setText(xsAgency);
        ShowError(e.Message());
    } catch (const std::exception& e) {
        FStatusPanels[2]->setText(xsAgency);
        ShowCommandFailure(e);
    }
}

bool TfrmUcrMain::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the grid or on the Exit button prints when Print is enabled, and the key is
    // consumed even when it is not. Escape on either one exits.
    if ((watched == dgrUcrMain || watched == btnExit) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (actPrint->isEnabled()) actPrint->trigger();
            return true;
        }
        if (key == Qt::Key_Escape) {
            actExit->trigger();
            return true;
        }
    }
    return TOrvThemeForm<QMainWindow>::eventFilter(watched, event);
}

// Returns the first of the two run forms that is running now, or null.
TfrmUcrRunProgress* TfrmUcrMain::RunningReport() const {
    for (TfrmUcrRunProgress* window : {static_cast<TfrmUcrRunProgress*>(frmUcrOffenseReport),
                                       static_cast<TfrmUcrRunProgress*>(frmUcrArrestReport)}) {
        if (window && window->IsRunning()) return window;
    }
    return nullptr;
}

QString& TfrmUcrMain::PlacementFile() {
    // Computed on first use; SetPlacementFile replaces it, and an empty name turns both saving and
    // restoring off.
    static QString file =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("Quelmark/UCR.ini"));
    return file;
}

void TfrmUcrMain::SetPlacementFile(const QString& file) { PlacementFile() = file; }

bool TfrmUcrMain::RestorePlacement() {
    if (PlacementFile().isEmpty()) return false;
    const QSettings settings(PlacementFile(), QSettings::IniFormat);
    const QByteArray placement = settings.value(kPlacementKey).toByteArray();
    // False when there is no stored placement or restoreGeometry rejects it, and the caller then
    // centres the window.
    return !placement.isEmpty() && restoreGeometry(placement);
}

void TfrmUcrMain::SavePlacement() const {
    if (PlacementFile().isEmpty()) return;
    // Only a preference: a file that cannot be written is left as it is.
    QSettings settings(PlacementFile(), QSettings::IniFormat);
    settings.setValue(kPlacementKey, saveGeometry());
}

void TfrmUcrMain::closeEvent(QCloseEvent* event) {
    // While a cancelled run is ending, every close is refused. The queued runEnded handler sets
    // FRunEnded and closes again, and only that close is accepted.
    if (FExitAfterRun) {
        // The cancelled run ends first; then the window closes.
        if (FRunEnded) SavePlacement();
        event->setAccepted(FRunEnded);
        return;
    }
    if (TfrmUcrRunProgress* run = RunningReport()) {
        event->ignore();
        if (!ConfirmDestructive(QStringLiteral("A report is being created. Cancel it and exit?\n"
                                               "Nothing of this report will be stored.")))
            return;
        FExitAfterRun = true;
        // Single-shot, so the handler runs once. Queued, so close is called only after the run
        // form has finished handling its own end.
        connect(
            run, &TfrmUcrRunProgress::runEnded, this,
            [this] {
                FRunEnded = true;
                close();
            },
            static_cast<Qt::ConnectionType>(Qt::SingleShotConnection | Qt::QueuedConnection));
        // The window stays open here; it closes when the run reports that it ended.
        run->CancelRun();
        return;
    }
    if (ConfirmYesNo(QStringLiteral("Are you sure you want to exit?"))) {
        SavePlacement();
        event->accept();
    } else {
        event->ignore();
    }
}
