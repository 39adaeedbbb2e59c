/*
 * Keeps the report list's rows in memory as QVariant copies read from a dataset, and shows a fixed
 * set of five columns. Load copies each row and records its dataset position in FLoadOrder.
 * SortRows then reorders FRows and FLoadOrder together, so each row keeps its load position.
 * sort() maps the views' persistent indexes through the order SortRows returns. Value finds a
 * field by case-insensitive name, whatever the dataset's field order; data turns it into text
 * through DisplayText.
 */
#include "main_window/UcrReportListModel.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

#include "data_access/QmDateText.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"

namespace {

// The text a grid cell shows: dates without time, an empty agency as "ALL".
QString DisplayText(const QString& field, const TQmField& value) {
    // Field names match case-insensitively; any field not named here shows its plain AsString
    // text.
    if (field.compare(u"Agency", Qt::CaseInsensitive) == 0) {
        const QString agency = value.AsString();
        return agency.isEmpty() ? QStringLiteral("ALL") : agency;
    }
    if (field.compare(u"DateFrom", Qt::CaseInsensitive) == 0 ||
        field.compare(u"DateTo", Qt::CaseInsensitive) == 0) {
        return TUcrReportListModel::DateText(value.AsDate());
    }
    if (field.compare(u"ReportTime", Qt::CaseInsensitive) == 0) {
        return TUcrReportListModel::TimeText(value.AsDateTime());
    }
    return value.AsString();
}

// Time format that shows seconds: a format without them gets ":ss" after
// its minutes.
QString WithSeconds(QString format) {
    // Any 's' means seconds are already shown. "h:mm AP" becomes "h:mm:ss AP", "h:m" becomes
    // "h:mm:ss", and a format with no minutes just gets ":ss" appended.
    if (format.contains(u's')) return format;
    static const QRegularExpression minutes(QStringLiteral("m{1,2}"));
    const QRegularExpressionMatch match = minutes.match(format);
    if (!match.hasMatch()) return format + QStringLiteral(":ss");
    return format.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("mm:ss"));
}

}  // namespace

QString TUcrReportListModel::DateText(const QDate& date) {
    if (!date.isValid()) return {};
    const QLocale locale;
    return locale.toString(date, FourDigitYearFormat(locale));
}

QString TUcrReportListModel::TimeText(const QDateTime& time) {
    if (!time.isValid()) return {};
    const QLocale locale;
    return locale.toString(time, FourDigitYearFormat(locale) + u' ' +
                                     WithSeconds(locale.timeFormat(QLocale::ShortFormat)));
}

int TUcrReportListModel::ColumnOf(const QString& field) {
    const auto& columns = Columns();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        // Unlike Value, this compares field names case-sensitively.
        if (columns[i].Field == field) return i;
    }
    return -1;
}

QString TUcrReportListModel::Describe(int row) const {
    // Number, type and agency are the raw values trimmed. The dates go through data(), so they
    // read as the grid shows them.
    const QString agency = Value(row, QStringLiteral("Agency")).toString().trimmed();
    return QStringLiteral("Report %1, %2, %3, %4-%5")
        .arg(Value(row, QStringLiteral("UcrReportNo")).toString().trimmed(),
             Value(row, QStringLiteral("ReportType")).toString().trimmed(),
             agency.isEmpty() ? QStringLiteral("ALL") : agency,
             data(index(row, ColumnOf(QStringLiteral("DateFrom")))).toString(),
             data(index(row, ColumnOf(QStringLiteral("DateTo")))).toString());
}

const std::vector<TUcrReportListModel::TColumn>& TUcrReportListModel::Columns() {
    static const std::vector<TColumn> columns = {
        {QStringLiteral("ReportTime"), QStringLiteral("Report Time"), 20},
        {QStringLiteral("ReportType"), QStringLiteral("Report Type"), 41},
        {QStringLiteral("Agency"), QStringLiteral("Agency"), 7},
        {QStringLiteral("DateFrom"), QStringLiteral("Date From"), 10},
        {QStringLiteral("DateTo"), QStringLiteral("Date To"), 10},
    };
    return columns;
}

TUcrReportListModel::TUcrReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TUcrReportListModel::Load(TQmCustomDataSet& dataSet) {
    beginResetModel();
    FFieldNames.clear();
    FRows.clear();
    // Field names are read before the rows; a value's place in a row equals its field's index in
    // FFieldNames.
    for (int i = 0; i < dataSet.FieldCount(); ++i) FFieldNames << dataSet.FieldName(i);
    FLoadOrder.clear();
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        std::vector<QVariant> row;
        row.reserve(FFieldNames.size());
        for (int i = 0; i < dataSet.FieldCount(); ++i) row.push_back(dataSet.Fields(i).Value());
        FLoadOrder.push_back(static_cast<int>(FRows.size()));
        FRows.push_back(std::move(row));
    }
    // Leaves the dataset on its first row, as Load promises. An empty dataset is not repositioned.
    if (!dataSet.IsEmpty()) dataSet.First();
    // Reapplies the current sort column, so a reload keeps the order the user chose.
    SortRows();
    endResetModel();
}

std::vector<int> TUcrReportListModel::SortRows() {
    std::vector<int> order(FRows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // field is -1 when no column is chosen or the dataset lacks that column's field. The
    // comparator then orders only by load order, which is the dataset's order.
    const int field =
        FSortColumn < 0 ? -1
                        : static_cast<int>(FFieldNames.indexOf(Columns().at(FSortColumn).Field, 0));
    const auto before = [&](int a, int b) {
        if (field >= 0) {
            // The shown text for the agency, so that "ALL" sorts as it reads.
            const bool agency = Columns().at(FSortColumn).Field == u"Agency";
            const auto ordering =
                agency ? QVariant::compare(data(index(a, FSortColumn)), data(index(b, FSortColumn)))
                       : QVariant::compare(FRows[a][field], FRows[b][field]);
            // Equal or unordered values fall through to load order, so ties keep the dataset's
            // order in both directions.
            if (ordering == QPartialOrdering::Less) return FSortOrder == Qt::AscendingOrder;
            if (ordering == QPartialOrdering::Greater) return FSortOrder == Qt::DescendingOrder;
        }
        return FLoadOrder[a] < FLoadOrder[b];
    };
    std::stable_sort(order.begin(), order.end(), before);
    std::vector<std::vector<QVariant>> rows;
    std::vector<int> loadOrder;
    rows.reserve(FRows.size());
    // order[i] is the old row that becomes row i; each row carries its load position along.
    for (int from : order) {
        rows.push_back(std::move(FRows[from]));
        loadOrder.push_back(FLoadOrder[from]);
    }
    FRows = std::move(rows);
    FLoadOrder = std::move(loadOrder);
    return order;
}

void TUcrReportListModel::sort(int column, Qt::SortOrder order) {
    // A column outside the grid's range means the dataset's order.
    FSortColumn = column >= 0 && column < columnCount() ? column : -1;
    FSortOrder = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> moved = SortRows();
    std::vector<int> placeOf(moved.size());
    // Inverts the result: moved = {2,0,1} gives placeOf = {1,2,0}, so old row 0 is now row 1 and
    // old row 2 is now row 0.
    for (size_t row = 0; row < moved.size(); ++row) placeOf[moved[row]] = static_cast<int>(row);
    for (const QModelIndex& old : persistentIndexList()) {
        changePersistentIndex(old, index(placeOf.at(old.row()), old.column()));
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TUcrReportListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, so a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TUcrReportListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Columns().size());
}

QVariant TUcrReportListModel::Value(int row, const QString& field) const {
    if (row < 0 || row >= rowCount()) return {};
    for (int column = 0; column < FFieldNames.size(); ++column) {
        if (FFieldNames[column].compare(field, Qt::CaseInsensitive) == 0) return FRows[row][column];
    }
    return {};
}

QVariant TUcrReportListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const QString& field = Columns().at(index.column()).Field;
    // Wrapping the value in a TQmField lets DisplayText use its AsDate, AsDateTime and AsString
    // conversions.
    return DisplayText(field, TQmField(field, Value(index.row(), field), true));
}

QVariant TUcrReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= columnCount()) return {};
    return Columns().at(section).Title;
}
