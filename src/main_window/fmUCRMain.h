// TfrmUcrMain: the program's main window. Lists the stored UCR reports,
// logs the user in when first shown, enables the commands the user's
// access levels allow, deletes reports and asks before the program closes.
// The runs, printing, export and the about box connect their commands to
// the actions here.
#pragma once

#include <QMainWindow>
#include <QString>
#include <optional>
#include <vector>

#include "shell/utThemeSupport.h"
#include "ucr_data/dmUCR.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class TQmCustomDataSet;
class TFolderDialog;
class TfrmUcrRunProgress;
class TUcrReportListModel;

class TfrmUcrMain : public TOrvThemeForm<QMainWindow> {
    Q_OBJECT
public:
    explicit TfrmUcrMain(QWidget* parent = nullptr);

    // One command of the "&Validation" submenu.
    struct TValidationCommand {
        const char* ActionName;
        const char* ItemCaption;
        const char* Category;  // the text the validation run receives
        const char* SubMenu;   // nullptr, "&Larceny" or "&Domestic Violence"
    };
    static const std::vector<TValidationCommand>& ValidationCommands();

    QString UserName() const { return xsUserName; }
    QString AccessLevel() const { return xsAccessLevel; }
    QString Agency() const { return xsAgency; }
    QString AgencyHead() const { return xsAgencyHead; }
    // The text of status panel 0..3.
    QString StatusPanelText(int panel) const;

    // Re-reads the report list; keeps the selection on ReportNo when given.
    void RefreshReportList(const QString& selectReportNo = {});
    int ReportCount() const;
    // The row of the report the grid shows selected; -1 when none is (the
    // grid's current row alone does not count).
    int SelectedRow() const;
    // The selected report's field (null when no report is selected).
    QVariant SelectedReportValue(const QString& field) const;

    // Detail tables follow the grid's selection while scoping is on.
    void SetUcrScopes(bool scope);

    // Makes Table a detail of MasterSource (DetailFields taking the values
    // of MasterFields); nothing happens when it is linked so already. An
    // open table is refreshed.
    static void LinkDetailTable(TQmCustomDataSet* table, const QString& detailFields,
                                const QString& masterFields, TQmCustomDataSet* masterSource);

    // True (after showing what is missing) when the selected report lacks
    // agency or preparer facts the export needs.
    bool CheckRequiredExportInfo();
    // The stored header of the selected report; empty when none is selected.
    std::optional<TUcrHeader> SelectedReport() const;

    // Commands.
    QAction* actPrint = nullptr;
    QAction* actExit = nullptr;
    QAction* actRefresh = nullptr;  // F5: re-reads the report list
    QAction* actExportText = nullptr;
    QAction* actDelete = nullptr;
    QAction* actOffSubmission = nullptr;
    QAction* actArrSubmission = nullptr;
    QAction* actArrSubJailBook = nullptr;
    QMenu* mnuValidation = nullptr;
    QAction* mnuArresteeReport = nullptr;
    QAction* mnuAbout = nullptr;
    QTableView* dgrUcrMain = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnExit = nullptr;
    TFolderDialog* dlgFolders = nullptr;  // the export's folder choice

    // The file that keeps the window's size and place between starts (an
    // INI file under the user's configuration folder); empty: none kept.
    static void SetPlacementFile(const QString& file);

signals:
    // The login failed or gave no access: the program ends.
    void terminateRequested();

protected:
    void showEvent(QShowEvent* event) override;
    // While a run is going, asks whether to cancel it and exit; Yes
    // cancels the run and closes the window when the run has ended.
    // Otherwise asks "Are you sure you want to exit?".
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateGrid();
    void CreateButtons();
    void CreateStatusBar();
    // Login and access gating when the window is first shown; false when
    // the program must end.
    bool FormShow();
    void PrintReport();
    void DeleteReport();
    // Writes the selected submission report's FDLE files into a folder the
    // user picks, after the checks and the overwrite question.
    void ExportReport();
    // Shows the report list as the UCR module holds it now.
    void ShowReportList(const QString& selectReportNo = {});
    // Re-reads the report list (after each command, when the window is
    // activated, on F5) and keeps the selected report selected while it
    // exists; none selected stays none. Quiet: a failure keeps the list as
    // it was without a message. Nothing happens before the login or while
    // a run is going.
    void RefreshReports(bool quiet);
    // The list's row of report ReportNo (the last, should it stand twice);
    // -1 when it is not listed.
    int RowOfReport(const QString& reportNo) const;
    // Asks for a date range and reopens the arrestee listing's query with it.
    void ArresteeReport();
    void SelectionChanged();
    // Selects the current report again when the selection was lost while
    // the list holds reports.
    void KeepAReportSelected();
    // Export: enabled for a submission report when the account may export;
    // its tooltip says why it is not.
    void UpdateExportCommand();
    // Each column at least its designed width, its title and its values.
    void FitGridColumns();
    // The width the grid needs to show every column at those widths.
    int GridContentWidth() const;
    static QString& PlacementFile();
    // The size and place of the last exit; false when none was kept.
    bool RestorePlacement();
    void SavePlacement() const;
    // The progress window whose run is going; nullptr when none is.
    TfrmUcrRunProgress* RunningReport() const;

    QString xsUserName;
    QString xsAccessLevel;
    QString xsAgency;
    QString xsAgencyHead;
    bool FShown = false;
    bool FSizedToList = false;  // sized once to the first list (or restored)
    bool FMayExport = false;    // the account's right to export
    int FGridContentWidth = 0;
    bool FExitAfterRun = false;  // exit confirmed; waiting for the run to end
    bool FRunEnded = false;
    QLabel* FStatusPanels[4] = {};
    TUcrReportListModel* FReports = nullptr;  // owned (child)
};

// The program's main window; set by start-up.
extern TfrmUcrMain* frmUcrMain;
