// TfrmAbout: the About box. Its first page shows the program, its version,
// the configuration file it uses and how it reaches its data; the second
// lists every module loaded into the process with its version and path,
// sortable by any column as text in both directions.
#pragma once

#include <vector>

#include "shell/QmProcessModules.h"
#include "shell/utThemeSupport.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTreeWidget;

class TfrmAbout : public TOrvThemeForm<QDialog> {
    Q_OBJECT
public:
    // Creation handler included: FFilename, first page, sorted by "Name"
    // ascending.
    explicit TfrmAbout(QWidget* parent = nullptr);

    QString Filename() const { return FFilename; }
    int SortColumn() const { return iSortColumn; }
    bool SortDescending() const { return bSortDescending; }

    // "SQL Server" for the reader's answer "Value Not Available", else Value.
    static QString DBAccessTypeText(const QString& dataAccessMethod);
    // The full path of the module holding this code, symbolic links resolved.
    static QString OwnModuleFile();

    // Fills the module list with Modules in their order and sorts it.
    void FillFileVersions(const std::vector<TQmModuleInfo>& modules);
    // Sort the module list by Column: the sorted column toggles its
    // direction, another column sorts ascending.
    void lvFileVersionsColumnClick(int column);
    // The module list's captions (column 0) or sub-items, top to bottom.
    QStringList ColumnTexts(int column) const;

    // Designed controls, owned by the form.
    QStackedWidget* pgcAbout = nullptr;
    QWidget* tsAbout = nullptr;
    QWidget* tsFileVersions = nullptr;
    QLabel* imgArtwork = nullptr;
    QLabel* lblPROGRAM_GROUP = nullptr;
    QLabel* lblMODULE_NAME = nullptr;
    QLabel* lblVERSION_NO = nullptr;
    QFrame* pnlParentAppInfo = nullptr;
    QLabel* lblParentAppInfo = nullptr;
    QLabel* lblQuelmarkIni = nullptr;
    QLabel* lblDBAccessTypes = nullptr;
    QPlainTextEdit* memLegal = nullptr;
    QTextEdit* memWarning = nullptr;
    QPushButton* btnFileVersions = nullptr;
    QPushButton* btnOk = nullptr;
    QTreeWidget* lvFileVersions = nullptr;
    QPushButton* btnOk2 = nullptr;

    // The back end shown as the database access type; empty (the default):
    // the build stamp's DataAccessMethod (DBAccessTypeText).
    void SetDatabaseAccessType(const QString& type) { FDatabaseAccessType = type; }

public slots:
    // Esc on the File Versions page goes back to the first page.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void btnFileVersionsClick();
    void btnOk2Click();
    void SortFileVersions();
    void BuildAboutPage();
    void BuildFileVersionsPage();

    QString FFilename;
    QString FDatabaseAccessType;
    int iSortColumn = 0;
    bool bSortDescending = false;
};

// Creates the About box, shows it modally and frees it. DatabaseAccessType:
// the installation's back end ("SQLite", "PostgreSQL"); empty: the
// program's build stamp says.
void ShowAboutBox(const QString& databaseAccessType = {});
