/*
 * Presents a ReportListView's items and columns to a Qt tree view as a flat table, reading the
 * view's item and column storage directly instead of copying it. Rows are items, and columns are
 * the view's column headers. Each data role maps to a field: texts, alignments, the first column's
 * checkbox, icons given by key or number, per-cell busy flags and band colours. A header subclass
 * pads right-aligned captions so they clear the header image. Busy cells are drawn by a delegate
 * as an arc rotated by a phase counter. SetSubItemBusy advances that counter through a timer it
 * creates on first use, and the timer stops once no cell is busy.
 */
#include "platform/controls/ReportListModel.h"

#include "platform/controls/ReportListView.h"

#include "base/AppError.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

namespace {

Qt::Alignment AlignmentOf(int code)
{
    // Code 1 aligns right, 2 centres, and any other value aligns left; text is always centred
    // vertically.
    return (code == 1 ? Qt::AlignRight : code == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

QIcon Arrow(bool up, const QColor& colour)
{
    // A 12×12 transparent icon holding a filled triangle; the "up" variant has its apex at the top
    // (y 3.5).
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QPolygonF triangle = up ? QPolygonF({QPointF(2, 8.5), QPointF(10, 8.5), QPointF(6, 3.5)})
                                  : QPolygonF({QPointF(2, 3.5), QPointF(10, 3.5), QPointF(6, 8.5)});
    p.drawPolygon(triangle);
    return QIcon(pixmap);
}

}  // namespace

QList<QIcon> DefaultSortArrows()
{
    // In the headers' text colour, so that they show on a dark palette too.
    const QColor colour = QApplication::palette().color(QPalette::ButtonText);
    // The up arrow comes first at index 0, then the down arrow at index 1.
    return {Arrow(true, colour), Arrow(false, colour)};
}

ReportListModel::ReportListModel(ReportListView* list) : QAbstractTableModel(list), m_list(list) {}

int ReportListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows never have children, which keeps the model flat.
    return parent.isValid() ? 0 : m_list->ItemCount();
}

int ReportListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_list->ColumnCount();
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_list->ItemCount())
        return {};
    const ListItem* item = m_list->m_items[static_cast<size_t>(index.row())].get();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // An item may hold fewer texts than there are columns; missing cells show as empty.
        return column < static_cast<int>(item->m_texts.size()) ? item->m_texts[static_cast<size_t>(column)] : QString();
    case Qt::TextAlignmentRole:
        // Column 0 is always left-aligned whatever its header says, as is any column past the
        // header count.
        return QVariant::fromValue(
            AlignmentOf(column == 0 || column >= m_list->ColumnCount() ? 0 : m_list->m_columns[column]->m_alignment));
    case Qt::CheckStateRole:
        // Only the first column carries a checkbox, and only when the list has checkboxes turned
        // on.
        if (column == 0 && m_list->m_checkboxes)
            return item->m_checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole: {
        // The row's icon in the first column, a sub-item's report icon in the others.
        const Variant empty;
        const Variant& icon = column == 0 ? item->m_icon
                              : column < static_cast<int>(item->m_reportIcons.size())
                                  ? item->m_reportIcons[static_cast<size_t>(column)]
                                  : empty;
        if (icon.isEmpty() || icon.isNull())
            return {};
        // A string icon is looked up by key in the small-icon keys, and a number is used as an
        // index (2.0 gives icon 2). An unknown key gives -1 and therefore no icon.
        int at = -1;
        if (icon.isString())
            at = m_list->m_smallIconKeys.indexOf(icon.toString());
        else if (icon.isNumber())
            at = static_cast<int>(icon.toDouble());
        return at >= 0 && at < m_list->m_smallIcons.size() ? QVariant(m_list->m_smallIcons[at]) : QVariant();
    }
    case kReportListBusyRole:
        // Cells past the end of the busy vector count as not busy.
        return column < static_cast<int>(item->m_busy.size()) && item->m_busy[static_cast<size_t>(column)];
    case Qt::BackgroundRole:
        if (m_list->HasBands())
            return m_list->BandColor(index.row());
        return {};
    default:
        return {};
    }
}

bool ReportListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only checkbox toggles in column 0 are accepted, and only while checkboxes are on.
    if (role != Qt::CheckStateRole || index.column() != 0 || !m_list->m_checkboxes || !index.isValid() ||
        index.row() >= m_list->ItemCount())
        return false;
    ListItem* item = m_list->m_items[static_cast<size_t>(index.row())].get();
    // The flag is set before the signals, so ItemCheck handlers already see the new state.
    m_list->setCheckedFlag(item, value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit m_list->ItemCheck(item);
    return true;
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers exist; vertical sections get nothing.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_list->ColumnCount())
        return {};
    const ListColumnHeader& column = *m_list->m_columns[static_cast<size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return column.m_text;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(column.m_alignment));
    case Qt::DecorationRole:
        // A negative or out-of-range image number means the header shows no image.
        if (column.m_image >= 0 && column.m_image < m_list->m_headerIcons.size())
            return m_list->m_headerIcons[column.m_image];
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0 && m_list->m_checkboxes)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void ReportListHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Header images are placed at the right edge of the section.
    option->iconAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // The style makes room for the image on the caption's left only: a caption
    // aligned to the right would run under the image, so it ends before it.
    if (!option->icon.isNull() && (option->textAlignment & Qt::AlignRight)) {
        const int room = style()->pixelMetric(QStyle::PM_SmallIconSize, option, this) +
                         style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
        const int space = std::max(1, option->fontMetrics.horizontalAdvance(QLatin1Char(' ')));
        // Pads with enough spaces to cover the image and margin, rounding up; for example, 20 px
        // of room with 6 px spaces gives (20+5)/6 = 4 spaces, or 24 px. The max(1, …) above avoids
        // dividing by zero.
        option->text += QString((room + space - 1) / space, QLatin1Char(' '));
    }
}

namespace {

class BusyCellDelegate : public QStyledItemDelegate {
public:
    BusyCellDelegate(QObject* parent, const int* phase) : QStyledItemDelegate(parent), m_phase(phase) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(kReportListBusyRole).toBool())
            return;
        // The spinner's side is the row height minus 6, capped at 14 and at least 6; height 16
        // gives 10, and height 10 gives 6.
        const int side = std::max(6, std::min(option.rect.height() - 6, 14));
        QRect r(0, 0, side, side);
        r.moveCenter(option.rect.center());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option.palette.color(QPalette::Mid), 2));
        // Angles are in sixteenths of a degree. Each phase step of 0..11 moves the 270° arc's
        // start 30° clockwise, so twelve steps make one full turn.
        painter->drawArc(r, -(*m_phase) * 30 * 16, 270 * 16);
        painter->restore();
    }

private:
    // Points at the list's phase counter, which the delegate reads on every paint; the counter has
    // to outlive the delegate.
    const int* m_phase;
};

}  // namespace

QStyledItemDelegate* MakeBusyCellDelegate(QObject* parent, const int* phase)
{
    return new BusyCellDelegate(parent, phase);
}

// ---------------------------------------------------------------- busy cells

bool ListItem::SubItemBusy(int i) const
{
    // Column 0 is never busy; only sub-items from column 1 upward can be.
    return i >= 1 && i < static_cast<int>(m_busy.size()) && m_busy[static_cast<size_t>(i)];
}

void ListItem::SetSubItemBusy(int i, bool busy)
{
    // The valid range is 1 to ColumnCount − 1; with 4 columns that is 1..3. With one column or
    // none, every i is rejected.
    if (i < 1 || i >= std::max(1, m_list->ColumnCount()))
        throw AppError(380, QStringLiteral("Invalid property value"), QStringLiteral("ListView"));
    // The busy vector grows on demand up to the cell being set.
    if (static_cast<int>(m_busy.size()) <= i)
        m_busy.resize(static_cast<size_t>(i) + 1);
    m_busy[static_cast<size_t>(i)] = busy;
    m_list->rowChanged(this, i);
    ReportListView* list = m_list;
    // Clearing a flag needs no timer work, and a running timer already covers a newly busy cell.
    if (!busy || (list->m_busyTimer && list->m_busyTimer->isActive()))
        return;
    // The delegate and timer are created only once; later busy cells just restart the existing
    // timer.
    if (!list->m_busyTimer) {
        list->m_tree->setItemDelegate(MakeBusyCellDelegate(list->m_tree, &list->m_busyPhase));
        list->m_busyTimer = new QTimer(list);
        // 100 ms per step, so one full turn of the arc takes 1.2 s.
        list->m_busyTimer->setInterval(100);
        QObject::connect(list->m_busyTimer, &QTimer::timeout, list, [list] {
            bool any = false;
            for (const auto& item : list->m_items)
                for (bool b : item->m_busy)
                    any = any || b;
            // The timer stops itself once no cell in any item is busy; the next SetSubItemBusy(…,
            // true) starts it again.
            if (!any) {
                list->m_busyTimer->stop();
                return;
            }
            list->m_busyPhase = (list->m_busyPhase + 1) % 12;
            // The whole viewport is repainted, since busy cells may be in any row.
            list->m_tree->viewport()->update();
        });
    }
    list->m_busyTimer->start();
}
