/*
 * Builds the About box, a fixed-size dialog whose stacked widget holds two pages: one with the
 * artwork, program names, version, configuration file and database access type, and one listing
 * the loaded modules. The constructor builds both pages and then runs FormCreate, which records
 * the module file in FFilename and resets the page and sort state. Every show runs FormShow, which
 * reads version data for FFilename and fills the labels again. The File Versions button fills the
 * list and switches pages; the second page's OK and Esc switch back. iSortColumn and
 * bSortDescending are shared by the header-click handler and SortFileVersions.
 */
#include "shell/fmAbout.h"

#include <dlfcn.h>

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <memory>

#include "data_access/QmApplicationInfo.h"
#include "data_access/QmErrors.h"
#include "data_access/QmVersionInfo.h"
#include "data_access/QuelmarkCfg.h"
#include "shell/utBrandArtwork.h"

namespace {

constexpr int kClientWidth = 668;
constexpr int kClientHeight = 360;
constexpr int kRightLeft = 402;
// The right column starts at x = 402 and keeps a 10-pixel right margin, so it is 668 - 402 - 10 =
// 256 pixels wide.
constexpr int kRightWidth = kClientWidth - kRightLeft - 10;

const char* const kLegalNotice =
    "Licensed to the agency that installed it. Use of this program is governed by the agency's "
    "licence agreement.";
// FormShow turns the line breaks into spaces so the text wraps to the memo's width and is then
// centred.
const char* const kWarningNotice =
    "Warning: this computer program is protected by copyright law and international treaties.\n"
    "Unauthorized reproduction or distribution of this program, or any portion of it,\n"
    "may result in severe civil and criminal penalties.";

// A module-list row compared as the About box sorts: the texts of the
// sorted column in capitals, by character code. The list swaps the
// operands for descending order.
class TModuleItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // The list's sortItems orders rows by this operator. It compares the texts of the list's sort
    // column, or column 0 for a row not yet in a list; a result below zero puts this row first.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return CompareModuleTexts(text(column), other.text(column)) < 0;
    }
};

// A 14-pixel caption in the right column at height y; the parent owns the label.
QLabel* NewCaption(QWidget* parent, const QString& text, int y) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(kRightLeft, y, kRightWidth, 14);
    return label;
}

// A bold value label, indented 8 pixels under its caption. Plain text format shows names and paths
// literally, so a '<' in them is never read as markup.
QLabel* NewValue(QWidget* parent, const char* name, int y) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(kRightLeft + 8, y, kRightWidth - 8, 15);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Serves both QPlainTextEdit and QTextEdit. Read-only, frameless and without scroll bars, the memo
// looks like a label, and text beyond its height is clipped rather than scrolled.
template <class TMemo>
TMemo* NewMemo(QWidget* parent, const char* name) {
    auto* memo = new TMemo(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return memo;
}

// When the search throws EQmConfigFileError, its message is shown in place of the path, so the box
// still opens without a configuration file.
QString ConfigFileText(const QString& exePath) {
    try {
        return SearchedConfigFile(exePath);
    } catch (const EQmConfigFileError& e) {
        return e.Message();
    }
}

}  // namespace

// These flags give a fixed-size dialog with only a title and a close button. FormCreate must run
// after both pages exist, because it selects tsAbout on pgcAbout.
TfrmAbout::TfrmAbout(QWidget* parent)
    : TOrvThemeForm<QDialog>(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                         Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    pgcAbout = new QStackedWidget(this);
    pgcAbout->setObjectName(QStringLiteral("pgcAbout"));
    pgcAbout->setGeometry(0, 0, kClientWidth, kClientHeight);
    BuildAboutPage();
    BuildFileVersionsPage();
    FormCreate();
}

void TfrmAbout::BuildAboutPage() {
    tsAbout = new QWidget;
    tsAbout->setObjectName(QStringLiteral("tsAbout"));
    tsAbout->setWindowTitle(QStringLiteral("About"));
    pgcAbout->addWidget(tsAbout);

    // The warning strip takes the bottom 58 pixels; the artwork fills 390 x 302 pixels to the left
    // of the right column.
    constexpr int kWarningHeight = 58;
    imgArtwork = new QLabel(tsAbout);
    imgArtwork->setObjectName(QStringLiteral("imgArtwork"));
    imgArtwork->setGeometry(0, 0, 390, kClientHeight - kWarningHeight);
    imgArtwork->setAutoFillBackground(true);
    QPalette white = imgArtwork->palette();
    white.setColor(QPalette::Window, Qt::white);
    imgArtwork->setPalette(white);
    imgArtwork->setAlignment(Qt::AlignCenter);
    // The geometry is set first so that size() asks for a 390 x 302 picture.
    imgArtwork->setPixmap(TBrandArtwork::SplashPicture(imgArtwork->size()));

    // Each caption's value sits 14 pixels below it, and the next caption follows 20 pixels after
    // that value.
    NewCaption(tsAbout, QStringLiteral("Program Group"), 8);
    lblPROGRAM_GROUP = NewValue(tsAbout, "lblPROGRAM_GROUP", 22);
    NewCaption(tsAbout, QStringLiteral("Module"), 42);
    lblMODULE_NAME = NewValue(tsAbout, "lblMODULE_NAME", 56);
    NewCaption(tsAbout, QStringLiteral("Version"), 76);
    lblVERSION_NO = NewValue(tsAbout, "lblVERSION_NO", 90);

    // The caption and value share one full-width panel, so FormShow can hide or show them
    // together.
    pnlParentAppInfo = new QFrame(tsAbout);
    pnlParentAppInfo->setObjectName(QStringLiteral("pnlParentAppInfo"));
    pnlParentAppInfo->setGeometry(0, 108, kClientWidth, 34);
    auto* parentCaption = new QLabel(QStringLiteral("Parent Application"), pnlParentAppInfo);
    parentCaption->setGeometry(kRightLeft, 2, kRightWidth, 14);
    lblParentAppInfo = NewValue(pnlParentAppInfo, "lblParentAppInfo", 16);

    NewCaption(tsAbout, QStringLiteral("Configuration File"), 144);
    lblQuelmarkIni = NewValue(tsAbout, "lblQuelmarkIni", 158);
    // FormShow later sets the tooltip to the full, unelided path.
    lblQuelmarkIni->setToolTip(QString());
    NewCaption(tsAbout, QStringLiteral("Database Access Type"), 178);
    lblDBAccessTypes = NewValue(tsAbout, "lblDBAccessTypes", 192);

    memLegal = NewMemo<QPlainTextEdit>(tsAbout, "memLegal");
    memLegal->setGeometry(kRightLeft, 212, kRightWidth, 54);
    memLegal->setPlainText(QString::fromLatin1(kLegalNotice));

    btnFileVersions = new QPushButton(QStringLiteral("File &Versions"), tsAbout);
    btnFileVersions->setObjectName(QStringLiteral("btnFileVersions"));
    btnFileVersions->setGeometry(kRightLeft, 270, 100, 25);
    btnOk = new QPushButton(QStringLiteral("OK"), tsAbout);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Right-aligned: 668 - 10 - 80 = 578.
    btnOk->setGeometry(kClientWidth - 10 - 80, 270, 80, 25);
    btnOk->setDefault(true);
    connect(btnFileVersions, &QPushButton::clicked, this, &TfrmAbout::btnFileVersionsClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    memWarning = NewMemo<QTextEdit>(tsAbout, "memWarning");
    memWarning->setGeometry(0, kClientHeight - kWarningHeight, kClientWidth, kWarningHeight);
    QPalette grey = memWarning->palette();
    // The memo's background takes the form's window colour so the strip blends with the dialog.
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    grey.setColor(QPalette::Text, Qt::darkGray);
    memWarning->setPalette(grey);
    memWarning->document()->setDocumentMargin(3);
    memWarning->setPlainText(QString::fromLatin1(kWarningNotice));
}

void TfrmAbout::BuildFileVersionsPage() {
    tsFileVersions = new QWidget;
    tsFileVersions->setObjectName(QStringLiteral("tsFileVersions"));
    tsFileVersions->setWindowTitle(QStringLiteral("File Versions"));
    pgcAbout->addWidget(tsFileVersions);

    lvFileVersions = new QTreeWidget(tsFileVersions);
    lvFileVersions->setObjectName(QStringLiteral("lvFileVersions"));
    // With 8-pixel margins the list is 652 x 308, which leaves room for the OK button at y = 360 -
    // 36 = 324.
    lvFileVersions->setGeometry(8, 8, kClientWidth - 16, kClientHeight - 52);
    lvFileVersions->setRootIsDecorated(false);
    lvFileVersions->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFileVersions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFileVersions->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("Full Path")});
    // 150 + 100 + 385 = 635 pixels of fixed columns; with stretch off they keep these widths.
    lvFileVersions->header()->setStretchLastSection(false);
    lvFileVersions->setColumnWidth(0, 150);
    lvFileVersions->setColumnWidth(1, 100);
    lvFileVersions->setColumnWidth(2, 385);
    // Header clicks only emit sectionClicked. The form keeps the sort column and direction itself
    // and sets the indicator to match.
    lvFileVersions->header()->setSectionsClickable(true);
    lvFileVersions->header()->setSortIndicatorShown(true);
    connect(lvFileVersions->header(), &QHeaderView::sectionClicked, this,
            &TfrmAbout::lvFileVersionsColumnClick);

    btnOk2 = new QPushButton(QStringLiteral("OK"), tsFileVersions);
    btnOk2->setObjectName(QStringLiteral("btnOk2"));
    btnOk2->setGeometry(kClientWidth - 8 - 80, kClientHeight - 36, 80, 25);
    connect(btnOk2, &QPushButton::clicked, this, &TfrmAbout::btnOk2Click);
}

// dladdr on ShowAboutBox's address names the executable or shared library that holds this code.
// When that fails or yields a relative path, the application file is used instead.
// canonicalFilePath resolves links and returns empty for a missing file, so the raw path is kept
// in that case.
QString TfrmAbout::OwnModuleFile() {
    Dl_info info{};
    QString path;
    if (dladdr(reinterpret_cast<void*>(&ShowAboutBox), &info) && info.dli_fname) {
        path = QFile::decodeName(info.dli_fname);
    }
    // The program itself is often reported by the name it was started as.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) path = QApplication::applicationFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

QString TfrmAbout::DBAccessTypeText(const QString& dataAccessMethod) {
    return dataAccessMethod == TQmVersionInfo::kValueNotAvailable ? QStringLiteral("SQL Server")
                                                                  : dataAccessMethod;
}

// Every new box starts on the first page, sorted by column 0 ascending.
void TfrmAbout::FormCreate() {
    FFilename = OwnModuleFile();
    pgcAbout->setCurrentWidget(tsAbout);
    iSortColumn = 0;
    bSortDescending = false;
}

// FormShow runs before the base handler, so the labels are filled on every show.
void TfrmAbout::showEvent(QShowEvent* event) {
    FormShow();
    TOrvThemeForm<QDialog>::showEvent(event);
}

// Each label prefers the application info and falls back to the version data. For example,
// FFilename "/opt/q/libfoo.so" with file version 1.2 gives lblVERSION_NO "libfoo.so 1.2".
void TfrmAbout::FormShow() {
    const TQmVersionInfo version(FFilename);
    const TQmApplicationInfo& info = QmApplicationInfo();
    // The product is the module, its description the suite it belongs to
    // (as the splash window shows them).
    const QString group =
        info.LongGroupName().isEmpty() ? version.FileDescription() : info.LongGroupName();
    const QString module = info.LongName().isEmpty() ? version.ProductName() : info.LongName();
    setWindowTitle(QStringLiteral("About ") + module);
    lblPROGRAM_GROUP->setText(group);
    lblMODULE_NAME->setText(module);
    lblVERSION_NO->setText(QFileInfo(FFilename).fileName() + u' ' + version.FileVersion());
    // A long path keeps its beginning and its file name; the whole on hover.
    const QString configFile = ConfigFileText(FFilename);
    // Eliding in the middle fits the path to the label's width.
    lblQuelmarkIni->setText(lblQuelmarkIni->fontMetrics().elidedText(configFile, Qt::ElideMiddle,
                                                                     lblQuelmarkIni->width()));
    lblQuelmarkIni->setToolTip(configFile);
    // A type passed to ShowAboutBox takes precedence. When it is empty, the DataAccessMethod value
    // from the version data goes through DBAccessTypeText.
    lblDBAccessTypes->setText(
        FDatabaseAccessType.isEmpty()
            ? DBAccessTypeText(version.Value(QStringLiteral("DataAccessMethod")))
            : FDatabaseAccessType);
    // Trimming is repeated on every show; a second trim changes nothing.
    memLegal->setPlainText(memLegal->toPlainText().trimmed());
    memWarning->setPlainText(
        memWarning->toPlainText().remove(u'\r').replace(u'\n', u' ').trimmed());
    // setPlainText clears formatting, so the centring is applied again to the whole document after
    // each refill.
    QTextCursor all(memWarning->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);

    QString exe = QFileInfo(QApplication::applicationFilePath()).canonicalFilePath();
    if (exe.isEmpty()) exe = QApplication::applicationFilePath();
    const TQmVersionInfo parent(exe);
    // Names are compared without case. The panel is hidden when this code lives in the executable
    // itself or when the executable has no version data; otherwise it shows the name and version,
    // as in "main 3.0".
    const bool sameProgram = QFileInfo(exe).fileName().compare(QFileInfo(FFilename).fileName(),
                                                               Qt::CaseInsensitive) == 0;
    if (sameProgram || !parent.HasVersionInfo()) {
        pnlParentAppInfo->hide();
    } else {
        lblParentAppInfo->setText(QFileInfo(exe).fileName() + u' ' + parent.FileVersion());
        pnlParentAppInfo->show();
    }
}

void TfrmAbout::btnFileVersionsClick() {
    // When no module list is returned, the box stays on the first page.
    const std::optional<std::vector<TQmModuleInfo>> modules = LoadedModules();
    if (!modules) {
        pgcAbout->setCurrentWidget(tsAbout);
        return;
    }
    FillFileVersions(*modules);
    pgcAbout->setCurrentWidget(tsFileVersions);
    // Enter on the second page then means OK, which returns to the first page.
    btnOk2->setDefault(true);
    btnOk2->setFocus();
}

// Esc on the File Versions page only returns to the first page; everywhere else the base class
// closes the dialog.
void TfrmAbout::reject() {
    if (pgcAbout->currentWidget() == tsFileVersions) {
        btnOk2Click();
        return;
    }
    TOrvThemeForm<QDialog>::reject();
}

void TfrmAbout::btnOk2Click() {
    pgcAbout->setCurrentWidget(tsAbout);
    // The default button and focus go back to the first page's OK.
    btnOk->setDefault(true);
    btnOk->setFocus();
}

// clear drops the rows of an earlier fill. The new rows are TModuleItem so they use its
// comparison, and they are sorted by the current column and direction, so a refill keeps the
// user's last sort.
void TfrmAbout::FillFileVersions(const std::vector<TQmModuleInfo>& modules) {
    lvFileVersions->clear();
    for (const TQmModuleInfo& module : modules) {
        new TModuleItem(lvFileVersions, {module.Name, module.Version, module.Path});
    }
    SortFileVersions();
}

// For example, if the list is sorted by Name ascending, clicking Name sorts it descending, and
// clicking Version then sorts by Version ascending.
void TfrmAbout::lvFileVersionsColumnClick(int column) {
    if (column == iSortColumn) {
        bSortDescending = !bSortDescending;
    } else {
        iSortColumn = column;
        bSortDescending = false;
    }
    SortFileVersions();
}

void TfrmAbout::SortFileVersions() {
    const Qt::SortOrder order = bSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    lvFileVersions->sortItems(iSortColumn, order);
    lvFileVersions->header()->setSortIndicator(iSortColumn, order);
}

// Reads the rows in their displayed, sorted order.
QStringList TfrmAbout::ColumnTexts(int column) const {
    QStringList texts;
    for (int i = 0; i < lvFileVersions->topLevelItemCount(); ++i) {
        texts << lvFileVersions->topLevelItem(i)->text(column);
    }
    return texts;
}

// The type is set before exec so the FormShow run at showing sees it. The unique_ptr frees the box
// when exec returns; its parent is the active window, which may be null.
void ShowAboutBox(const QString& databaseAccessType) {
    const std::unique_ptr<TfrmAbout> box =
        std::make_unique<TfrmAbout>(QApplication::activeWindow());
    box->SetDatabaseAccessType(databaseAccessType);
    box->exec();
}
