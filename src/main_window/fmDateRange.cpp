/*
 * Builds a dialog that asks for an agency, a date range and optional area and county choices, plus
 * TDateOnlyEdit, a line edit for dates with a calendar popup. The constructor lays the fields out
 * in a grid inside a sunken frame. Each showing fills the dates with the last complete half-year
 * unless SetDates ran, then loads the agency, area and county lists from the configuration and CAD
 * connections. accept() keeps the dialog open with a message while a date is not a date or the
 * period runs backwards. PromptDateRangeOnly hides all rows but the dates for one modal run, then
 * restores them.
 */
#include "main_window/fmDateRange.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QTreeView>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "data_access/QmDateText.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmMessages.h"
#include "data_access/QmSQLDatabase.h"  // before QmMSAccess.h, which needs it complete
#include "master_config/dmMastCfg.h"
#include "shell/utUpperCaseValidator.h"

// Starts null; nothing in this file assigns it.
TfrmDateRange* frmDateRange = nullptr;

namespace {

// Minimum width, in pixels, of the field column (grid column 2).
constexpr int kFieldWidth = 137;

// A lookup combo: a drop-down list of rows with titled columns, the first
// column shown in the box. OnCloseUp runs when the list closes.
class TLookupCombo : public QComboBox {
public:
    explicit TLookupCombo(QWidget* parent) : QComboBox(parent) {}
    std::function<void()> OnCloseUp;

    // OnCloseUp runs after the base class has closed the list, so it sees the choice the list
    // made. It runs on every close, whether or not a row was picked.
    void hidePopup() override {
        QComboBox::hidePopup();
        if (OnCloseUp) OnCloseUp();
    }
};

// Gives Combo a two-column list with Titles; the popup is at least
// PopupWidth wide.
void SetUpLookupList(QComboBox* combo, const QStringList& titles, int popupWidth) {
    // The model is a child of the combo and has one column per title.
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
    // Refilling must not emit change signals. currentTextChanged therefore stays silent, and
    // callers that want the tooltip updated set it themselves afterwards.
    const QSignalBlocker block(combo);
    model->removeRows(0, model->rowCount());
    for (const auto& row : rows) {
        auto* shown = new QStandardItem(row[0]);
        // The third element is stored under Qt::UserRole; AgencyAbbrev reads it back from there.
        shown->setData(row[2], Qt::UserRole);
        model->appendRow({shown, new QStandardItem(row[1])});
    }
    // If the rows no longer contain the previous text, the fallback text is chosen. If neither is
    // found, index -1 leaves the box empty.
    int index = previous.isEmpty()
                    ? -1
                    : combo->findText(previous, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && !fallbackText.isEmpty())
        index = combo->findText(fallbackText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index);
    // Column widths are fitted only after the new rows are in.
    if (auto* view = qobject_cast<QTreeView*>(combo->view())) {
        view->resizeColumnToContents(0);
        view->resizeColumnToContents(1);
    }
}

QLabel* NewFieldLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

// --- TDateOnlyEdit ---------------------------------------------------------------

namespace {

// The style's drop-down arrow, as the lists of the dialog show it.
QIcon DropDownIcon(const QWidget& field) {
    const qreal ratio = field.devicePixelRatioF();
    // The pixmap is built at the device pixel ratio while the drawing rect stays 12 by 12 logical
    // pixels, so the arrow is sharp on high-density screens.
    QPixmap pixmap(QSize(12, 12) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(&field);
    option.rect = QRect(0, 0, 12, 12);
    field.style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, &field);
    return QIcon(pixmap);
}

}  // namespace

TDateOnlyEdit::TDateOnlyEdit(QWidget* parent)
    : QLineEdit(parent), FDisplayFormat(FourDigitYearFormat(QLocale())) {
    QAction* calendar = addAction(DropDownIcon(*this), QLineEdit::TrailingPosition);
    calendar->setToolTip(QStringLiteral("Choose the date from a calendar (Alt+Down)"));
    connect(calendar, &QAction::triggered, this, &TDateOnlyEdit::ShowCalendar);
    setToolTip(QStringLiteral("Type the date as %1 or %2")
                   .arg(QLocale().toString(QDate(2025, 12, 31), FDisplayFormat),
                        QStringLiteral("2025-12-31")));
    // A new field starts at today's date.
    setDate(QDate::currentDate());
}

QDate TDateOnlyEdit::ReadDateText(const QString& text, const QString& format) {
    return ReadDateInFormat(text, format);
}

// Parses the current text on every call. Callers test isValid to tell text that is not a date.
QDate TDateOnlyEdit::date() const { return ReadTypedDate(text(), QLocale()); }

void TDateOnlyEdit::setDate(const QDate& date) {
    setText(QLocale().toString(date, FDisplayFormat));
}

void TDateOnlyEdit::focusOutEvent(QFocusEvent* event) {
    // A typed date is shown as every date is; other text stays to be fixed.
    if (const QDate typed = date(); typed.isValid()) setDate(typed);
    QLineEdit::focusOutEvent(event);
}

void TDateOnlyEdit::keyPressEvent(QKeyEvent* event) {
    // Alt+Down opens the calendar, as the action's tooltip says, and the key goes no further.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDateOnlyEdit::ShowCalendar() {
    // Each call builds a fresh popup. It is a child of the field and WA_DeleteOnClose deletes it
    // once it closes.
    auto* popup = new QCalendarWidget(this);
    popup->setObjectName(QStringLiteral("calDate"));
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setGridVisible(true);
    // The calendar starts on the typed date only when the text parses; otherwise it keeps its own
    // default.
    if (const QDate shown = date(); shown.isValid()) popup->setSelectedDate(shown);
    // Both activation (Enter or double-click) and a single click take the date and close the
    // popup.
    connect(popup, &QCalendarWidget::activated, this, [this, popup](const QDate& picked) {
        setDate(picked);
        popup->close();
    });
    connect(popup, &QCalendarWidget::clicked, this, [this, popup](const QDate& picked) {
        setDate(picked);
        popup->close();
    });
    popup->adjustSize();
    // Opens just below the field's bottom-left corner, in screen coordinates.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    popup->setFocus(Qt::PopupFocusReason);
}

// --- TfrmDateRange -------------------------------------------------------------

TfrmDateRange::TfrmDateRange(QWidget* parent) : TOrvThemeForm<QDialog>(parent) {
    setObjectName(QStringLiteral("frmDateRange"));
    setWindowTitle(QStringLiteral("Agency and Date Range"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The frame spans the rows of the fields; padding rows and columns keep
    // the fields inside it.
    FGrid = new QGridLayout(this);
    FGrid->setContentsMargins(7, 8, 7, 8);
    FGrid->setHorizontalSpacing(14);
    FGrid->setVerticalSpacing(6);
    FGrid->setColumnMinimumWidth(0, 0);
    FGrid->setColumnMinimumWidth(3, 0);
    // Column 1 holds the labels and column 2 the fields. Column 2 takes any extra width and is
    // never narrower than kFieldWidth.
    FGrid->setColumnStretch(2, 1);
    FGrid->setColumnMinimumWidth(2, kFieldWidth);
    FGrid->setRowMinimumHeight(0, 8);
    FGrid->setRowMinimumHeight(7, 8);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The frame covers rows 0 to 7 and columns 0 to 3. It is created before the fields, so they
    // stack above it.
    FGrid->addWidget(Bevel1, 0, 0, 8, 4);

    // Every field row puts its label in column 1 and its field in column 2.
    const auto addRow = [this](int row, QLabel* label, QWidget* field) {
        FGrid->addWidget(label, row, 1);
        // Never narrower than its text.
        field->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        FGrid->addWidget(field, row, 2);
    };

    lblAgency = NewFieldLabel(this, QStringLiteral("Agency:"));
    // Kept under its own type so that OnCloseUp can be set.
    auto* agency = new TLookupCombo(this);
    dlcAgency = agency;
    dlcAgency->setObjectName(QStringLiteral("dlcAgency"));
    SetUpLookupList(dlcAgency, {QStringLiteral("Agency"), QStringLiteral("Abbreviation")}, 340);
    // Wide enough for the longest agency name.
    dlcAgency->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addRow(1, lblAgency, dlcAgency);
    // Closing the list with no matching text restores the agency that was shown when the dialog
    // opened.
    agency->OnCloseUp = [this] { dlcAgencyCloseUp(); };
    connect(dlcAgency, &QComboBox::currentTextChanged, dlcAgency,
            [this](const QString& text) { dlcAgency->setToolTip(text); });

    lblDateFrom = NewFieldLabel(this, QStringLiteral("Date From:"));
    edDateFrom = new TDateOnlyEdit(this);
    edDateFrom->setObjectName(QStringLiteral("edDateFrom"));
    addRow(2, lblDateFrom, edDateFrom);

    lblDateTo = NewFieldLabel(this, QStringLiteral("Date To:"));
    edDateTo = new TDateOnlyEdit(this);
    edDateTo->setObjectName(QStringLiteral("edDateTo"));
    addRow(3, lblDateTo, edDateTo);

    lblPrimaryGEO = NewFieldLabel(this, QStringLiteral("PrimaryGeo"));
    lblPrimaryGEO->setObjectName(QStringLiteral("lblPrimaryGEO"));
    dlcPrimaryGeo = new TLookupCombo(this);
    dlcPrimaryGeo->setObjectName(QStringLiteral("dlcPrimaryGeo"));
    SetUpLookupList(dlcPrimaryGeo, {QStringLiteral("Code"), QStringLiteral("Description")}, 240);
    addRow(4, lblPrimaryGEO, dlcPrimaryGeo);

    lblSubGeo1 = NewFieldLabel(this, QStringLiteral("SubGeo"));
    lblSubGeo1->setObjectName(QStringLiteral("lblSubGeo1"));
    dlcSub1GEO = new TLookupCombo(this);
    dlcSub1GEO->setObjectName(QStringLiteral("dlcSub1GEO"));
    SetUpLookupList(dlcSub1GEO, {QStringLiteral("Code"), QStringLiteral("Description")}, 240);
    addRow(5, lblSubGeo1, dlcSub1GEO);

    // Default label names; LoadGeography replaces them when the CAD view has a row.
    SetGeoNames(QStringLiteral("PrimaryGeo"), QStringLiteral("SubGeo"));

    lblCounty = NewFieldLabel(this, QStringLiteral("County:"));
    dlcCounty = new QComboBox(this);
    dlcCounty->setObjectName(QStringLiteral("dlcCounty"));
    // The county is free text that is never added to the list. It is limited to 50 characters and
    // forced to upper case, matching the upper-cased list LoadGeography fills in.
    dlcCounty->setEditable(true);
    dlcCounty->setInsertPolicy(QComboBox::NoInsert);
    dlcCounty->lineEdit()->setMaxLength(50);
    TUpperCaseValidator::Install(dlcCounty->lineEdit());
    addRow(6, lblCounty, dlcCounty);

    // Row 8 is the problem message and row 9 the buttons, both below the frame.
    FGrid->setRowMinimumHeight(8, 6);
    lblProblem = new QLabel(this);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setWordWrap(true);
    QPalette problem = lblProblem->palette();
    // Dark red text for the problem message.
    problem.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    lblProblem->setPalette(problem);
    lblProblem->hide();
    FGrid->addWidget(lblProblem, 8, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setMinimumSize(101, 35);
    // Enter presses OK, which goes through accept() and its date check.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(btnOK);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setMinimumSize(96, 35);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    FGrid->addLayout(buttons, 9, 0, 1, 4);
    // The dialog can never be made smaller than the layout's minimum size.
    FGrid->setSizeConstraint(QLayout::SetMinimumSize);
    resize(QSize(261, 260).expandedTo(sizeHint()));

    lblAgency->setBuddy(dlcAgency);
    lblDateFrom->setBuddy(edDateFrom);
    lblDateTo->setBuddy(edDateTo);
    lblPrimaryGEO->setBuddy(dlcPrimaryGeo);
    lblSubGeo1->setBuddy(dlcSub1GEO);
    lblCounty->setBuddy(dlcCounty);
    const QList<QWidget*> tabOrder = {dlcAgency,  edDateFrom, edDateTo, dlcPrimaryGeo,
                                      dlcSub1GEO, dlcCounty,  btnOK,    btnCancel};
    // Links each widget to the next, giving tab order agency, dates, areas, county, OK, Cancel.
    for (int i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The county combo is not filtered: it neither drops down on Tab nor clears on Delete.
    for (QComboBox* combo : {dlcAgency, dlcPrimaryGeo, dlcSub1GEO}) combo->installEventFilter(this);

    FqryCfgAgncy = new TQmMSQuery(this);
    FqryCfgAgncy->setObjectName(QStringLiteral("qryCfgAgncy"));
    // The "all agencies" name is bound, never spliced into the text.
    FqryCfgAgncy->SetSQL(
        QStringLiteral("SELECT ORG_ABBREV, ORG FROM CfgAgncy UNION ALL "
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
    // Explicitly set connections take precedence over the master configuration module's; the
    // result is null when neither exists.
    if (FdbCFG) return FdbCFG;
    return dtmMastCfg ? dtmMastCfg->dbCFG() : nullptr;
}

TQmSQLDatabase* TfrmDateRange::CadConnection() const {
    if (FdbCAD) return FdbCAD;
    return dtmMastCfg ? dtmMastCfg->dbCAD() : nullptr;
}

QString TfrmDateRange::AgencyAbbrev() const {
    // Looks the shown text up by exact match. Text matching no row gives an empty abbreviation.
    const int index =
        dlcAgency->findText(dlcAgency->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return index < 0 ? QString() : dlcAgency->itemData(index, Qt::UserRole).toString();
}

QString TfrmDateRange::AgencyName() const { return dlcAgency->currentText(); }
QDate TfrmDateRange::DateFrom() const { return edDateFrom->date(); }
QDate TfrmDateRange::DateTo() const { return edDateTo->date(); }
QString TfrmDateRange::DateFromText() const { return edDateFrom->text(); }
QString TfrmDateRange::DateToText() const { return edDateTo->text(); }
QString TfrmDateRange::Zone() const { return dlcPrimaryGeo->currentText(); }
QString TfrmDateRange::District() const { return dlcSub1GEO->currentText(); }
// Only the county is trimmed, since it is the one typed by hand.
QString TfrmDateRange::County() const { return dlcCounty->currentText().trimmed(); }

void TfrmDateRange::SetGeoNames(const QString& primary, const QString& sub1) {
    FPrimaryGeoName = primary;
    FSubGeo1Name = sub1;
    // The colon is added only to a non-empty name, so an empty name leaves the label blank.
    lblPrimaryGEO->setText(primary.isEmpty() ? primary : primary + u':');
    lblSubGeo1->setText(sub1.isEmpty() ? sub1 : sub1 + u':');
}

QString TfrmDateRange::DatesProblem() const {
    const QString example =
        QStringLiteral("Type dates as %1 or %2.")
            .arg(QLocale().toString(QDate(2025, 12, 31), edDateFrom->displayFormat()),
                 QStringLiteral("2025-12-31"));
    // Checks From, then To, then their order. Equal dates pass as a one-day period.
    if (!DateFrom().isValid())
        return QStringLiteral("Date From: \"%1\" is not a date. ")
                   .arg(edDateFrom->text().trimmed()) +
               example;
    if (!DateTo().isValid())
        return QStringLiteral("Date To: \"%1\" is not a date. ").arg(edDateTo->text().trimmed()) +
               example;
    if (DateFrom() > DateTo()) {
        return QStringLiteral(
                   "The period starts after it ends (%1 to %2). Make Date From the first day of "
                   "the "
                   "period and Date To its last day.")
            .arg(DateInWords(DateFrom()), DateInWords(DateTo()));
    }
    return {};
}

void TfrmDateRange::accept() {
    const QString problem = DatesProblem();
    lblProblem->setText(problem);
    // An empty problem hides the label, clearing a message left by an earlier attempt.
    lblProblem->setVisible(!problem.isEmpty());
    if (!problem.isEmpty()) {
        // As high as its lines at the dialog's width: the layout alone would
        // not ask a word-wrapped label for more.
        const QMargins margins = FGrid->contentsMargins();
        // The height is asked at the width the label will actually get: the dialog's width minus
        // the grid's side margins.
        lblProblem->setMinimumHeight(
            lblProblem->heightForWidth(width() - margins.left() - margins.right()));
        FGrid->activate();
        resize(size().expandedTo(minimumSizeHint()));
        // Focus goes to Date To only when From is valid and To is not. An invalid From or a
        // reversed period selects Date From.
        TDateOnlyEdit* field = DateFrom().isValid() && !DateTo().isValid() ? edDateTo : edDateFrom;
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return;
    }
    // Only valid dates in order reach the base accept and close the dialog.
    TOrvThemeForm<QDialog>::accept();
}

void TfrmDateRange::SetDates(const QDate& from, const QDate& to) {
    // Marks the dates as chosen by the caller, so FormShow does not replace them with the
    // half-year default.
    FDatesSet = true;
    edDateFrom->setDate(from);
    edDateTo->setDate(to);
}

void TfrmDateRange::showEvent(QShowEvent* event) {
    TOrvThemeForm<QDialog>::showEvent(event);
    // A failure while loading the lists is reported, not thrown out of the event handler; the
    // dialog stays shown.
    try {
        FormShow();
    } catch (const std::exception& e) {
        QmReportException(e);
    }
}

void TfrmDateRange::done(int result) {
    // Runs on every close, accepted or not, so the agency query never stays open between showings.
    FormClose();
    TOrvThemeForm<QDialog>::done(result);
}

void TfrmDateRange::FormShow() {
    // Clears a message and its height left over from an earlier showing.
    lblProblem->hide();
    lblProblem->setMinimumHeight(0);
    if (!FDatesSet) {
        const auto [from, to] = LastCompleteHalfYear(QDate::currentDate());
        SetDates(from, to);
    }
    LoadAgencies();
    LoadGeography();
    // Room for the longest agency name and the agency's area names.
    FGrid->activate();
    resize(size().expandedTo(minimumSizeHint()));
    // The agency shown now is the one dlcAgencyCloseUp falls back to.
    FSavedAgency = dlcAgency->currentText();
    // In date-only mode the agency box is hidden and does not take focus.
    if (dlcAgency->isVisible()) dlcAgency->setFocus(Qt::OtherFocusReason);
}

void TfrmDateRange::FormClose() { FqryCfgAgncy->Close(); }

void TfrmDateRange::LoadAgencies() {
    TQmSQLDatabase* cfg = CfgConnection();
    // Without a configuration connection, the list keeps the rows it already had.
    if (!cfg) return;
    FqryCfgAgncy->Close();
    FqryCfgAgncy->SetConnection(cfg);
    // The all-agencies name is the bound parameter of the query's added row.
    FqryCfgAgncy->ParamByName(QStringLiteral("AGENCY")).Value = AllAgencies();
    FqryCfgAgncy->Open();
    std::vector<std::array<QString, 3>> rows;
    for (FqryCfgAgncy->First(); !FqryCfgAgncy->Eof(); FqryCfgAgncy->Next()) {
        const QString abbrev = FqryCfgAgncy->FieldByName(QStringLiteral("ORG_ABBREV")).AsString();
        rows.push_back(
            {FqryCfgAgncy->FieldByName(QStringLiteral("ORG")).AsString(), abbrev, abbrev});
    }
    // Rewinds after reading; the query stays open until FormClose.
    FqryCfgAgncy->First();
    FillLookupList(dlcAgency, rows, AllAgencies());
    dlcAgency->setToolTip(dlcAgency->currentText());
}

void TfrmDateRange::LoadGeography() {
    // Without a CAD connection, the area names and lists keep what they had.
    if (TQmSQLDatabase* cad = CadConnection()) {
        TQmMSQuery names;
        names.SetConnection(cad);
        names.SetSQL(
            QStringLiteral("SELECT GEO_PRIMARY_NAME, GEO_LAW_SUB1_NAME FROM vwqm_CfgGeoAreaNames"));
        names.Open();
        // Only the first row of the names view is used.
        if (!names.IsEmpty()) {
            SetGeoNames(names.FieldByName(QStringLiteral("GEO_PRIMARY_NAME")).AsString(),
                        names.FieldByName(QStringLiteral("GEO_LAW_SUB1_NAME")).AsString());
        }
        // Each row's code is both the shown text and the returned value, with the description in
        // the second column.
        const auto readCodes = [cad](const QString& sql, const QString& codeField) {
            TQmMSQuery query;
            query.SetConnection(cad);
            query.SetSQL(sql);
            query.Open();
            std::vector<std::array<QString, 3>> rows;
            for (; !query.Eof(); query.Next()) {
                const QString code = query.FieldByName(codeField).AsString();
                rows.push_back(
                    {code, query.FieldByName(QStringLiteral("DESCRIPTION")).AsString(), code});
            }
            return rows;
        };
        FillLookupList(
            dlcPrimaryGeo,
            readCodes(QStringLiteral("SELECT GEO_PRIMARY_AREA, DESCRIPTION FROM CFG_PGEO "
                                     "ORDER BY DESCRIPTION"),
                      QStringLiteral("GEO_PRIMARY_AREA")));
        // This query has no ORDER BY, so its rows come in whatever order the server returns them.
        FillLookupList(dlcSub1GEO,
                       readCodes(QStringLiteral("SELECT GEO_LAW_SUB1, DESCRIPTION FROM CFG_LGE1"),
                                 QStringLiteral("GEO_LAW_SUB1")));
    }
    if (TQmSQLDatabase* cfg = CfgConnection()) {
        TQmMSQuery counties;
        counties.SetConnection(cfg);
        counties.SetSQL(
            QStringLiteral("SELECT County FROM CFGAgncy "
                           "JOIN CFGStates ON StateOfCFGStatesFKey = CfgStates.UniqueKey "
                           "JOIN CfgStateCounty ON StateAbbrev = CfgStateCounty.State "
                           "WHERE \"primary\" = 1 ORDER BY County"));
        counties.Open();
        QStringList names;
        for (; !counties.Eof(); counties.Next())
            names << counties.FieldByName(QStringLiteral("County")).AsString().toUpper();
        // The typed text survives the refill: the list is replaced with signals blocked, no row is
        // chosen, and the old text is put back.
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
    // Empty text or text matching no row goes back to the saved agency. If that agency is also
    // gone, the box stays as it is.
    if (text.isEmpty() ||
        dlcAgency->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        const int saved =
            dlcAgency->findText(FSavedAgency, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (saved >= 0) dlcAgency->setCurrentIndex(saved);
    }
}

bool TfrmDateRange::eventFilter(QObject* watched, QEvent* event) {
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (combo && event->type() == QEvent::FocusIn) {
        // Lists drop down when entered from the keyboard.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            // Deferred until the focus change has finished. The popup opens only if the combo
            // still has focus and its list is not already open.
            QTimer::singleShot(0, combo, [combo] {
                if (combo->hasFocus() && !combo->view()->isVisible()) combo->showPopup();
            });
        }
    }
    // Applies to the area combos only. Delete or Backspace clears the choice and the key is
    // consumed.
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
    // Hiding the agency, area and county rows lets the layout move the two
    // date rows and the buttons up.
    const QList<QWidget*> hidden = {Bevel1,     lblAgency,  dlcAgency, lblPrimaryGEO, dlcPrimaryGeo,
                                    lblSubGeo1, dlcSub1GEO, lblCounty, dlcCounty};
    std::vector<bool> wasShown;
    // Each widget's visibility is recorded so the restore puts back exactly what was shown before.
    for (QWidget* w : hidden) wasShown.push_back(!w->isHidden());
    const QSize savedSize = size();
    const QString savedCaption = windowTitle();

    for (QWidget* w : hidden) w->hide();
    setWindowTitle(QStringLiteral("Enter Date Range"));
    FGrid->activate();
    // Keeps the saved width unless the smaller layout needs more, and takes the smallest height.
    resize(minimumSizeHint().width() > savedSize.width() ? minimumSizeHint().width()
                                                         : savedSize.width(),
           minimumSizeHint().height());

    const bool ok = exec() == QDialog::Accepted;

    // Restores visibility, caption and size after the modal run, whether it was accepted or not.
    for (int i = 0; i < hidden.size(); ++i) hidden[i]->setVisible(wasShown[i]);
    setWindowTitle(savedCaption);
    FGrid->activate();
    resize(savedSize.expandedTo(minimumSizeHint()));
    return ok;
}

std::pair<QDate, QDate> LastCompleteHalfYear(const QDate& today) {
    // Any day from January to June gives the previous year's July 1 to December 31. Any day from
    // July on gives the same year's January 1 to June 30.
    if (today.month() <= 6) return {QDate(today.year() - 1, 7, 1), QDate(today.year() - 1, 12, 31)};
    return {QDate(today.year(), 1, 1), QDate(today.year(), 6, 30)};
}
