#include "main_window/fmDateRange.h"

#include "data_access/QmSQLDatabase.h"  // before QmMSAccess.h, which needs it complete
#include "data_access/QmMSAccess.h"
#include "data_access/QmMessages.h"
#include "master_config/dmMastCfg.h"
#include "shell/utUpperCaseValidator.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <array>
#include <functional>
#include <utility>
#include <vector>

TfrmDateRange* frmDateRange = nullptr;

namespace {

constexpr int kLabelRight = 92;
constexpr int kFieldX = 106;
constexpr int kFieldWidth = 137;
constexpr int kFieldHeight = 22;
constexpr int kDateOnlyButtonTop = 88;

// A lookup combo: a drop-down list of rows with titled columns, the first
// column shown in the box. OnCloseUp runs when the list closes.
class TLookupCombo : public QComboBox {
public:
    explicit TLookupCombo(QWidget* parent) : QComboBox(parent) {}
    std::function<void()> OnCloseUp;

    void hidePopup() override {
        QComboBox::hidePopup();
        if (OnCloseUp) OnCloseUp();
    }
};

// Gives Combo a two-column list with Titles; the popup is at least
// PopupWidth wide.
void SetUpLookupList(QComboBox* combo, const QStringList& titles, int popupWidth) {
    auto* model = new QStandardItemModel(0, titles.size(), combo);
    model->setHorizontalHeaderLabels(titles);
    combo->setModel(model);
    auto* view = new QTreeView(combo);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    view->setUniformRowHeights(true);
    view->setAlternatingRowColors(true);
    view->header()->setStretchLastSection(true);
    view->header()->setSectionsMovable(false);
    view->setMinimumWidth(popupWidth);
    combo->setView(view);
    combo->setModelColumn(0);
}

// Replaces the rows of Combo's list by Rows (shown text, second column,
// returned value). The previous text stays chosen when a row still has it;
// otherwise the row with FallbackText, or nothing.
void FillLookupList(QComboBox* combo, const std::vector<std::array<QString, 3>>& rows,
                    const QString& fallbackText = QString()) {
    const QString previous = combo->currentText();
    auto* model = static_cast<QStandardItemModel*>(combo->model());
    const QSignalBlocker block(combo);
    model->removeRows(0, model->rowCount());
    for (const auto& row : rows) {
        auto* shown = new QStandardItem(row[0]);
        shown->setData(row[2], Qt::UserRole);
        model->appendRow({shown, new QStandardItem(row[1])});
    }
    int index = previous.isEmpty() ? -1 : combo->findText(previous, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && !fallbackText.isEmpty())
        index = combo->findText(fallbackText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index);
    if (auto* view = qobject_cast<QTreeView*>(combo->view())) {
        view->resizeColumnToContents(0);
        view->resizeColumnToContents(1);
    }
}

QLabel* NewFieldLabel(QWidget* parent, const QString& text, int y) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(0, y, kLabelRight, kFieldHeight);
    return label;
}

}  // namespace

// --- TDateOnlyEdit ---------------------------------------------------------------

TDateOnlyEdit::TDateOnlyEdit(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    setDate(QDate::currentDate());
}

QDate TDateOnlyEdit::ReadDateText(const QString& text, const QString& format) {
    QDate date = QDate::fromString(text.trimmed(), format);
    if (!date.isValid()) return date;
    static const QRegularExpression fourDigitYear(QStringLiteral("yyyy"));
    const bool twoDigitYear = format.contains(QLatin1String("yy")) && !format.contains(fourDigitYear);
    if (twoDigitYear) date = QDate(2000 + date.year() % 100, date.month(), date.day());
    return date;
}

QDateTime TDateOnlyEdit::dateTimeFromText(const QString& text) const {
    const QDate date = ReadDateText(text, displayFormat());
    if (!date.isValid()) return QDateEdit::dateTimeFromText(text);
    return QDateTime(date, QTime(0, 0));
}

// --- TfrmDateRange -------------------------------------------------------------

TfrmDateRange::TfrmDateRange(QWidget* parent) : TOrvThemeForm<QDialog>(parent) {
    setObjectName(QStringLiteral("frmDateRange"));
    setWindowTitle(QStringLiteral("Agency and Date Range"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(261, 260);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Bevel1->setGeometry(7, 8, 247, 191);

    lblAgency = NewFieldLabel(this, QStringLiteral("Agency:"), 24);
    auto* agency = new TLookupCombo(this);
    dlcAgency = agency;
    dlcAgency->setObjectName(QStringLiteral("dlcAgency"));
    SetUpLookupList(dlcAgency, {QStringLiteral("Agency"), QStringLiteral("Abbreviation")}, 340);
    dlcAgency->setGeometry(kFieldX, 24, kFieldWidth, kFieldHeight);
    agency->OnCloseUp = [this] { dlcAgencyCloseUp(); };
    connect(dlcAgency, &QComboBox::currentTextChanged, dlcAgency,
            [this](const QString& text) { dlcAgency->setToolTip(text); });

    lblDateFrom = NewFieldLabel(this, QStringLiteral("Date From:"), 52);
    edDateFrom = new TDateOnlyEdit(this);
    edDateFrom->setObjectName(QStringLiteral("edDateFrom"));
    edDateFrom->setGeometry(kFieldX, 52, kFieldWidth, kFieldHeight);

    lblDateTo = NewFieldLabel(this, QStringLiteral("Date To:"), 80);
    edDateTo = new TDateOnlyEdit(this);
    edDateTo->setObjectName(QStringLiteral("edDateTo"));
    edDateTo->setGeometry(kFieldX, 80, kFieldWidth, kFieldHeight);

    lblPrimaryGEO = NewFieldLabel(this, QStringLiteral("PrimaryGeo"), 108);
    lblPrimaryGEO->setObjectName(QStringLiteral("lblPrimaryGEO"));
    dlcPrimaryGeo = new TLookupCombo(this);
    dlcPrimaryGeo->setObjectName(QStringLiteral("dlcPrimaryGeo"));
    SetUpLookupList(dlcPrimaryGeo, {QStringLiteral("Code"), QStringLiteral("Description")}, 240);
    dlcPrimaryGeo->setGeometry(kFieldX, 108, kFieldWidth, kFieldHeight);

    lblSubGeo1 = NewFieldLabel(this, QStringLiteral("SubGeo"), 136);
    lblSubGeo1->setObjectName(QStringLiteral("lblSubGeo1"));
    dlcSub1GEO = new TLookupCombo(this);
    dlcSub1GEO->setObjectName(QStringLiteral("dlcSub1GEO"));
    SetUpLookupList(dlcSub1GEO, {QStringLiteral("Code"), QStringLiteral("Description")}, 240);
    dlcSub1GEO->setGeometry(kFieldX, 136, kFieldWidth, kFieldHeight);

    SetGeoNames(QStringLiteral("PrimaryGeo"), QStringLiteral("SubGeo"));

    lblCounty = NewFieldLabel(this, QStringLiteral("County:"), 164);
    dlcCounty = new QComboBox(this);
    dlcCounty->setObjectName(QStringLiteral("dlcCounty"));
    dlcCounty->setEditable(true);
    dlcCounty->setInsertPolicy(QComboBox::NoInsert);
    dlcCounty->lineEdit()->setMaxLength(50);
    TUpperCaseValidator::Install(dlcCounty->lineEdit());
    dlcCounty->setGeometry(kFieldX, 164, kFieldWidth, kFieldHeight);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(31, 214, 101, 35);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(137, 214, 96, 35);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    lblAgency->setBuddy(dlcAgency);
    lblDateFrom->setBuddy(edDateFrom);
    lblDateTo->setBuddy(edDateTo);
    lblPrimaryGEO->setBuddy(dlcPrimaryGeo);
    lblSubGeo1->setBuddy(dlcSub1GEO);
    lblCounty->setBuddy(dlcCounty);
    const QList<QWidget*> tabOrder = {dlcAgency,  edDateFrom, edDateTo, dlcPrimaryGeo,
                                      dlcSub1GEO, dlcCounty,  btnOK,    btnCancel};
    for (int i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    for (QComboBox* combo : {dlcAgency, dlcPrimaryGeo, dlcSub1GEO}) combo->installEventFilter(this);

    FqryCfgAgncy = new TQmMSQuery(this);
    FqryCfgAgncy->setObjectName(QStringLiteral("qryCfgAgncy"));
    // The "all agencies" name is bound, never spliced into the text.
    FqryCfgAgncy->SetSQL(QStringLiteral(
        "SELECT ORG_ABBREV, ORG FROM CfgAgncy UNION ALL "
        "SELECT '', CAST(:AGENCY AS varchar(50)) ORDER BY ORG_ABBREV"));

    // Create: the agency shows "All Agencies".
    FillLookupList(dlcAgency, {{AllAgencies(), QString(), QString()}}, AllAgencies());
    dlcAgency->setToolTip(dlcAgency->currentText());
}

TfrmDateRange::~TfrmDateRange() = default;

void TfrmDateRange::SetConnections(TQmSQLDatabase* cfg, TQmSQLDatabase* cad) {
    FdbCFG = cfg;
    FdbCAD = cad;
}

TQmSQLDatabase* TfrmDateRange::CfgConnection() const {
    if (FdbCFG) return FdbCFG;
    return dtmMastCfg ? dtmMastCfg->dbCFG() : nullptr;
}

TQmSQLDatabase* TfrmDateRange::CadConnection() const {
    if (FdbCAD) return FdbCAD;
    return dtmMastCfg ? dtmMastCfg->dbCAD() : nullptr;
}

QString TfrmDateRange::AgencyAbbrev() const {
    const int index = dlcAgency->findText(dlcAgency->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return index < 0 ? QString() : dlcAgency->itemData(index, Qt::UserRole).toString();
}

QString TfrmDateRange::AgencyName() const { return dlcAgency->currentText(); }
QDate TfrmDateRange::DateFrom() const { return edDateFrom->date(); }
QDate TfrmDateRange::DateTo() const { return edDateTo->date(); }
QString TfrmDateRange::DateFromText() const { return edDateFrom->text(); }
QString TfrmDateRange::DateToText() const { return edDateTo->text(); }
QString TfrmDateRange::Zone() const { return dlcPrimaryGeo->currentText(); }
QString TfrmDateRange::District() const { return dlcSub1GEO->currentText(); }
QString TfrmDateRange::County() const { return dlcCounty->currentText().trimmed(); }

void TfrmDateRange::SetGeoNames(const QString& primary, const QString& sub1) {
    FPrimaryGeoName = primary;
    FSubGeo1Name = sub1;
    lblPrimaryGEO->setText(primary.isEmpty() ? primary : primary + u':');
    lblSubGeo1->setText(sub1.isEmpty() ? sub1 : sub1 + u':');
}

void TfrmDateRange::SetDates(const QDate& from, const QDate& to) {
    edDateFrom->setDate(from);
    edDateTo->setDate(to);
}

void TfrmDateRange::showEvent(QShowEvent* event) {
    TOrvThemeForm<QDialog>::showEvent(event);
    try {
        FormShow();
    } catch (const std::exception& e) {
        QmReportException(e);
    }
}

void TfrmDateRange::done(int result) {
    FormClose();
    TOrvThemeForm<QDialog>::done(result);
}

void TfrmDateRange::FormShow() {
    LoadAgencies();
    LoadGeography();
    FSavedAgency = dlcAgency->currentText();
    if (dlcAgency->isVisible()) dlcAgency->setFocus(Qt::OtherFocusReason);
}

void TfrmDateRange::FormClose() { FqryCfgAgncy->Close(); }

void TfrmDateRange::LoadAgencies() {
    TQmSQLDatabase* cfg = CfgConnection();
    if (!cfg) return;
    FqryCfgAgncy->Close();
    FqryCfgAgncy->SetConnection(cfg);
    FqryCfgAgncy->ParamByName(QStringLiteral("AGENCY")).Value = AllAgencies();
    FqryCfgAgncy->Open();
    std::vector<std::array<QString, 3>> rows;
    for (FqryCfgAgncy->First(); !FqryCfgAgncy->Eof(); FqryCfgAgncy->Next()) {
        const QString abbrev = FqryCfgAgncy->FieldByName(QStringLiteral("ORG_ABBREV")).AsString();
        rows.push_back({FqryCfgAgncy->FieldByName(QStringLiteral("ORG")).AsString(), abbrev, abbrev});
    }
    FqryCfgAgncy->First();
    FillLookupList(dlcAgency, rows, AllAgencies());
    dlcAgency->setToolTip(dlcAgency->currentText());
}

void TfrmDateRange::LoadGeography() {
    if (TQmSQLDatabase* cad = CadConnection()) {
        TQmMSQuery names;
        names.SetConnection(cad);
        names.SetSQL(QStringLiteral("SELECT GEO_PRIMARY_NAME, GEO_LAW_SUB1_NAME FROM vwqm_CfgGeoAreaNames"));
        names.Open();
        if (!names.IsEmpty()) {
            SetGeoNames(names.FieldByName(QStringLiteral("GEO_PRIMARY_NAME")).AsString(),
                        names.FieldByName(QStringLiteral("GEO_LAW_SUB1_NAME")).AsString());
        }
        const auto readCodes = [cad](const QString& sql, const QString& codeField) {
            TQmMSQuery query;
            query.SetConnection(cad);
            query.SetSQL(sql);
            query.Open();
            std::vector<std::array<QString, 3>> rows;
            for (; !query.Eof(); query.Next()) {
                const QString code = query.FieldByName(codeField).AsString();
                rows.push_back({code, query.FieldByName(QStringLiteral("DESCRIPTION")).AsString(), code});
            }
            return rows;
        };
        FillLookupList(dlcPrimaryGeo,
                       readCodes(QStringLiteral("SELECT GEO_PRIMARY_AREA, DESCRIPTION FROM CFG_PGEO "
                                                "ORDER BY DESCRIPTION"),
                                 QStringLiteral("GEO_PRIMARY_AREA")));
        FillLookupList(dlcSub1GEO,
                       readCodes(QStringLiteral("SELECT GEO_LAW_SUB1, DESCRIPTION FROM CFG_LGE1"),
                                 QStringLiteral("GEO_LAW_SUB1")));
    }
    if (TQmSQLDatabase* cfg = CfgConnection()) {
        TQmMSQuery counties;
        counties.SetConnection(cfg);
        counties.SetSQL(QStringLiteral(
            "SELECT County FROM CFGAgncy "
            "JOIN CFGStates ON StateOfCFGStatesFKey = CfgStates.UniqueKey "
            "JOIN CfgStateCounty ON StateAbbrev = CfgStateCounty.State "
            "WHERE \"primary\" = 1 ORDER BY County"));
        counties.Open();
        QStringList names;
        for (; !counties.Eof(); counties.Next())
            names << counties.FieldByName(QStringLiteral("County")).AsString().toUpper();
        const QString text = dlcCounty->currentText();
        const QSignalBlocker block(dlcCounty);
        dlcCounty->clear();
        dlcCounty->addItems(names);
        dlcCounty->setCurrentIndex(-1);
        dlcCounty->setEditText(text);
    }
}

void TfrmDateRange::dlcAgencyCloseUp() {
    const QString text = dlcAgency->currentText();
    if (text.isEmpty() || dlcAgency->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        const int saved = dlcAgency->findText(FSavedAgency, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (saved >= 0) dlcAgency->setCurrentIndex(saved);
    }
}

bool TfrmDateRange::eventFilter(QObject* watched, QEvent* event) {
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (combo && event->type() == QEvent::FocusIn) {
        // Lists drop down when entered from the keyboard.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            QTimer::singleShot(0, combo, [combo] {
                if (combo->hasFocus() && !combo->view()->isVisible()) combo->showPopup();
            });
        }
    }
    if (combo && combo != dlcAgency && event->type() == QEvent::KeyPress) {
        // The clear key empties an area choice.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            combo->setCurrentIndex(-1);
            return true;
        }
    }
    return TOrvThemeForm<QDialog>::eventFilter(watched, event);
}

bool TfrmDateRange::PromptDateRangeOnly() {
    const QList<QWidget*> moved = {edDateTo, lblDateTo, edDateFrom, lblDateFrom, btnOK, btnCancel};
    std::vector<QPoint> positions;
    for (QWidget* w : moved) positions.push_back(w->pos());
    const QList<QWidget*> hidden = {Bevel1,        lblAgency,  dlcAgency, lblPrimaryGEO,
                                    dlcPrimaryGeo, lblSubGeo1, dlcSub1GEO};
    std::vector<bool> wasShown;
    for (QWidget* w : hidden) wasShown.push_back(w->isVisibleTo(this));
    const int savedHeight = height();
    const QString savedCaption = windowTitle();

    for (QWidget* w : hidden) w->hide();
    edDateTo->move(edDateTo->x(), edDateFrom->y());
    edDateFrom->move(edDateFrom->x(), dlcAgency->y());
    lblDateTo->move(lblDateTo->x(), lblDateFrom->y());
    lblDateFrom->move(lblDateFrom->x(), lblAgency->y());
    btnOK->move(btnOK->x(), kDateOnlyButtonTop);
    btnCancel->move(btnCancel->x(), kDateOnlyButtonTop);
    setFixedHeight(DateOnlyClientHeight());
    setWindowTitle(QStringLiteral("Enter Date Range"));

    const bool ok = exec() == QDialog::Accepted;

    for (int i = 0; i < hidden.size(); ++i) hidden[i]->setVisible(wasShown[i]);
    for (int i = 0; i < moved.size(); ++i) moved[i]->move(positions[i]);
    setFixedHeight(savedHeight);
    setWindowTitle(savedCaption);
    return ok;
}
