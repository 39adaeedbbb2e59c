// The report list of the main window: the rows of a buffered dataset over
// the UCR header table, read into memory, with the columns the grid shows.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <vector>

class TQmCustomDataSet;

class TUcrReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // One grid column: the dataset field, its title and its width in characters.
    struct TColumn {
        QString Field;
        QString Title;
        int WidthChars;
    };
    static const std::vector<TColumn>& Columns();
    // The grid column of Field; -1 when the grid does not show it.
    static int ColumnOf(const QString& field);

    explicit TUcrReportListModel(QObject* parent = nullptr);

    // Reads every row of DataSet (open, buffered), in the order chosen by
    // sort(); the dataset's position moves to its first row.
    void Load(TQmCustomDataSet& dataSet);
    // Orders the rows by Column's values (dates and times as such), rows of
    // equal values in the dataset's order; Column -1: the dataset's order.
    // Selections and current rows stay on their reports.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A field of a row as read (not the display text); null when absent.
    QVariant Value(int row, const QString& field) const;
    // One line naming the report of Row: "Report ", its number, its type,
    // its agency ("ALL" when empty) and its period as the grid shows them.
    QString Describe(int row) const;

    // Dates and times as the grid shows them: the locale's short formats
    // with four-digit years, times with seconds; empty when invalid.
    static QString DateText(const QDate& date);
    static QString TimeText(const QDateTime& time);

private:
    // Puts FRows in the order of the chosen column; returns, for each new
    // row, the row it was.
    std::vector<int> SortRows();

    QStringList FFieldNames;
    std::vector<std::vector<QVariant>> FRows;
    std::vector<int> FLoadOrder;  // each row's place in the dataset
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};
