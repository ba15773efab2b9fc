#pragma once
// The model behind ReportListView: it shows the list's own rows and columns to
// the Qt item view and tells the list of the user's check-box clicks. Only the
// list uses it.

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTreeView>

class ReportListView;
class ListItem;

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportListModel(ReportListView* list);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The notifications the list sends when it changes its rows and columns.
    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveColumns;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::changePersistentIndex;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveColumns;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;
    using QAbstractTableModel::persistentIndexList;

private:
    ReportListView* m_list;
};

// The list's item view. Its current cell, which a screen reader reads as the
// focused item, is always in a column the user sees: a column of width 0 holds
// what the program keeps for a row (an id, an order) and never takes the focus,
// however the row is reached (keys, a click, the program).
class ReportListTree : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
    // The first column the user sees, in header order; -1 when none has a width.
    int ShownColumn() const;
    bool IsColumnShown(int column) const;
    // The row's cell that takes the focus: in the first column the user sees.
    QModelIndex FocusCell(int row) const;
    // Moves the current cell to a shown column of its row, when it is in a column
    // no longer seen (after a width changed).
    void KeepCurrentShown();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

// Header sections that draw their image right of the caption.
class ReportListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ReportListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};

// The role of a cell's busy flag (a value still coming), and the delegate that
// draws it as an empty cell with a turning arc; phase: the arc's step (0-11).
inline constexpr int kReportListBusyRole = Qt::UserRole + 71;
class QStyledItemDelegate;
QStyledItemDelegate* MakeBusyCellDelegate(QObject* parent, const int* phase);

// The default header images: an arrow up (ascending) and an arrow down (descending).
QList<QIcon> DefaultSortArrows();
