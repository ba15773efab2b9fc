/*
 * Implements a report-style list control. ReportListView owns its columns (ListColumnHeader) and
 * rows (ListItem) in vectors, and a ReportListTree shows them through ReportListModel. Each row
 * keeps its own selected and checked flags, with counts beside them. The view's selection model is
 * kept in step both ways: user changes are pulled into the rows, and program changes are pushed to
 * the view while m_syncing is set, so their signals are not pulled back. Rows cache their position
 * in m_row, refreshed lazily by renumber. Widths are kept in twips and converted to pixels for the
 * header.
 */
#include "platform/forms/Accessibility.h"
#include "platform/controls/ReportListView.h"

#include "base/AppError.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/controls/ReportListModel.h"
#include "platform/forms/VbKeys.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kSource = QStringLiteral("ListView");

// Raised when an index or key names no column or row.
[[noreturn]] void NotFound()
{
    throw AppError(kListElementNotFound, QStringLiteral("Element not found"), kSource);
}

[[noreturn]] void KeyNotUnique()
{
    throw AppError(kListKeyNotUnique, QStringLiteral("Key is not unique in collection"), kSource);
}

// Raised for an alignment outside 0-2 or a sub-item index outside the columns.
[[noreturn]] void InvalidValue()
{
    throw AppError(380, QStringLiteral("Invalid property value"), kSource);
}

// Rounds to the nearest pixel; zero or negative gives 0, and any positive width keeps at least 1
// pixel. With 15 twips per pixel, 1440 gives 96.5, so 96, and 5 gives 0.83, so 0, raised to 1.
int PixelsOf(double twips)
{
    return twips <= 0 ? 0 : std::max(1, static_cast<int>(twips / TwipsPerPixelX() + 0.5));
}

// Sets a flag for the length of a scope, whatever way it ends.
class FlagScope {
public:
    // Restores the value it found rather than false, so nested scopes leave an outer scope's flag
    // set until that scope ends.
    explicit FlagScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

}  // namespace

// ---------------------------------------------------------------- the item view

int ReportListTree::ShownColumn() const
{
    // Walks sections in the order the user sees them, but returns the logical index the model
    // uses.
    const QHeaderView* h = header();
    for (int visual = 0; visual < h->count(); ++visual)
        if (IsColumnShown(h->logicalIndex(visual)))
            return h->logicalIndex(visual);
    return -1;
}

bool ReportListTree::IsColumnShown(int column) const
{
    // A hidden section and one of width 0 both count as not shown; an out-of-range column is never
    // shown.
    return column >= 0 && column < header()->count() && !header()->isSectionHidden(column) &&
           header()->sectionSize(column) > 0;
}

QModelIndex ReportListTree::FocusCell(int row) const
{
    // Falls back to column 0 when no column is shown.
    return model()->index(row, std::max(0, ShownColumn()));
}

void ReportListTree::KeepCurrentShown()
{
    // Does nothing when no column is shown at all; NoUpdate moves the focus without touching the
    // selection.
    const QModelIndex current = currentIndex();
    if (current.isValid() && !IsColumnShown(current.column()) && ShownColumn() >= 0)
        selectionModel()->setCurrentIndex(FocusCell(current.row()), QItemSelectionModel::NoUpdate);
}

void ReportListTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The ShownColumn() >= 0 test stops a loop: with no shown column FocusCell gives column 0,
    // itself unshown, which would come back here again.
    if (current.isValid() && !IsColumnShown(current.column()) && ShownColumn() >= 0) {
        // The row's shown cell takes the focus instead; that change comes back here
        // and is announced. The row left behind is drawn again without its focus.
        viewport()->update();
        selectionModel()->setCurrentIndex(FocusCell(current.row()), QItemSelectionModel::NoUpdate);
        return;
    }
    // Only a cell in a shown column reaches the base class, which updates and announces it.
    QTreeView::currentChanged(current, previous);
}

QString FormatSystemCurrency(const Variant& value)
{
    // A null or empty value, or one that fails to convert, is formatted as zero in the system
    // locale's currency.
    double amount = 0;
    if (!value.isNull() && !value.isEmpty()) {
        try {
            amount = value.toDouble();
        } catch (...) {
            amount = 0;
        }
    }
    return QLocale::system().toCurrencyString(amount);
}

// ---------------------------------------------------------------- columns

int ListColumnHeader::Index() const
{
    // One-based position found by a linear search of the list's columns; 0 when the column is no
    // longer in the list.
    for (size_t i = 0; i < m_list->m_columns.size(); ++i)
        if (m_list->m_columns[i].get() == this)
            return static_cast<int>(i) + 1;
    return 0;
}

void ListColumnHeader::SetText(const QString& text)
{
    m_text = text;
    const int c = Index() - 1;
    emit m_list->m_model->headerDataChanged(Qt::Horizontal, c, c);
}

double ListColumnHeader::Width() const { return m_width; }

void ListColumnHeader::SetWidth(double twips)
{
    // A negative width is stored as 0. The flag stops the header's resize signal from writing the
    // rounded pixel width back over the twips just stored.
    m_width = std::max(0.0, twips);
    FlagScope applying(m_list->m_widthsApplying);
    m_list->m_tree->header()->resizeSection(Index() - 1, PixelsOf(m_width));
}

void ListColumnHeader::SetAlignment(int alignment)
{
    // Checked before anything changes, so a bad value leaves the column as it was.
    if (alignment < 0 || alignment > 2)
        InvalidValue();
    m_alignment = alignment;
    const int c = Index() - 1;
    emit m_list->m_model->headerDataChanged(Qt::Horizontal, c, c);
    // The cells are repainted as well as the header.
    m_list->m_tree->viewport()->update();
}

void ListColumnHeader::SetImage(int image)
{
    m_image = image;
    const int c = Index() - 1;
    emit m_list->m_model->headerDataChanged(Qt::Horizontal, c, c);
}

// ---------------------------------------------------------------- rows

int ListItem::Index() const
{
    // The row's position may be stale, so the order and row numbers are brought up to date before
    // the one-based index is read.
    m_list->ensureOrder();
    m_list->renumber();
    return m_row + 1;
}

void ListItem::SetKey(const QString& key)
{
    // Setting the same key again returns early; otherwise the lookup below would find the item's
    // own key and throw.
    if (key == m_key)
        return;
    // An empty key is allowed and never stored; a duplicate throws before the old key is dropped.
    if (!key.isEmpty() && m_list->m_keys.contains(key))
        KeyNotUnique();
    if (!m_key.isEmpty())
        m_list->m_keys.remove(m_key);
    m_key = key;
    if (!key.isEmpty())
        m_list->m_keys.insert(key, this);
}

void ListItem::SetText(const QString& text)
{
    // The first text is the item's own text; the vector can be empty, so its slot is made first.
    if (m_texts.empty())
        m_texts.emplace_back();
    m_texts[0] = text;
    m_list->rowChanged(this, 0);
}

QString ListItem::SubItem(int i) const
{
    // Valid sub-items are 1 to ColumnCount() - 1, since slot 0 is the item's text. With 4 columns
    // that is 1-3; with no columns the bound is 1, so every index throws.
    if (i < 1 || i >= std::max(1, m_list->ColumnCount()))
        InvalidValue();
    // The vector may be shorter than the column count; a sub-item never set reads as an empty
    // string.
    return i < static_cast<int>(m_texts.size()) ? m_texts[static_cast<size_t>(i)] : QString();
}

void ListItem::SetSubItem(int i, const QString& text)
{
    if (i < 1 || i >= std::max(1, m_list->ColumnCount()))
        InvalidValue();
    // Grows on demand, so rows that never set sub-items carry only their text.
    if (static_cast<int>(m_texts.size()) <= i)
        m_texts.resize(static_cast<size_t>(i) + 1);
    m_texts[static_cast<size_t>(i)] = text;
    m_list->rowChanged(this, i);
}

Variant ListItem::ReportIcon(int i) const
{
    if (i < 1 || i >= std::max(1, m_list->ColumnCount()))
        InvalidValue();
    // A report icon never set reads as an empty Variant.
    return i < static_cast<int>(m_reportIcons.size()) ? m_reportIcons[static_cast<size_t>(i)] : Variant();
}

void ListItem::SetReportIcon(int i, const Variant& icon)
{
    if (i < 1 || i >= std::max(1, m_list->ColumnCount()))
        InvalidValue();
    if (static_cast<int>(m_reportIcons.size()) <= i)
        m_reportIcons.resize(static_cast<size_t>(i) + 1);
    m_reportIcons[static_cast<size_t>(i)] = icon;
    m_list->rowChanged(this, i);
}

void ListItem::SetIcon(const Variant& icon)
{
    m_icon = icon;
    m_list->rowChanged(this, 0);
}

void ListItem::SetChecked(bool checked)
{
    // Goes through setCheckedFlag so m_checkedCount stays equal to the number of checked rows.
    m_list->setCheckedFlag(this, checked);
    m_list->rowChanged(this, 0);
}

void ListItem::SetSelected(bool selected)
{
    ReportListView* list = m_list;
    // Without multi-select the other rows are cleared first (the loop is skipped when none is
    // selected) and this row becomes current. With multi-select it becomes current only when there
    // is none yet.
    if (selected && !list->m_multiSelect) {
        if (list->m_selectedCount > 0)
            for (const auto& other : list->m_items)
                list->setSelectedFlag(other.get(), false);
        list->m_current = this;
    } else if (selected && !list->m_current) {
        list->m_current = this;
    }
    // The flag and count change before the view does; renumber makes m_row valid for the index
    // below.
    list->setSelectedFlag(this, selected);
    list->renumber();
    // The view's selection signals fired here are not pulled back into the rows.
    FlagScope syncing(list->m_syncing);
    QItemSelectionModel* sm = list->m_tree->selectionModel();
    const QModelIndex at = list->m_model->index(m_row, 0);
    // Rows makes the whole row change. ClearAndSelect keeps the view single-selected like the
    // flags above; Select adds to a multi-selection.
    if (!selected)
        sm->select(at, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    else if (!list->m_multiSelect)
        sm->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        sm->select(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The focus goes to the row's shown cell without changing the selection.
    if (list->m_current == this)
        sm->setCurrentIndex(static_cast<ReportListTree*>(list->m_tree)->FocusCell(m_row),
                            QItemSelectionModel::NoUpdate);
}

void ListItem::EnsureVisible()
{
    // The row number must be current before it becomes a model index to scroll to.
    m_list->ensureOrder();
    m_list->renumber();
    m_list->m_tree->scrollTo(m_list->m_model->index(m_row, 0));
}

// ---------------------------------------------------------------- the list

ReportListView::ReportListView(QWidget* parent) : QWidget(parent)
{
    // A screen reader hears the inner control, named as this one, and its focus only.
    static const bool accessible = (RegisterAccessibleClass("ReportListView", &MakeFocusWrapperAccessible), true);
    (void)accessible;
    // The tree fills the widget with no margin, so mouse positions mapped to this widget line up
    // with the rows.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new ReportListModel(this);
    m_tree = new ReportListTree(this);
    // The custom header is set before the model, so the model's sections are made on it.
    m_tree->setHeader(new ReportListHeader(m_tree));
    m_tree->setModel(m_model);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSortingEnabled(false);
    QHeaderView* header = m_tree->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    // A minimum of 0 lets a column be sized to width 0, which the tree treats as not shown.
    header->setMinimumSectionSize(0);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_tree);
    // Focus given to this widget goes on to the tree, whose key events are filtered below.
    setFocusProxy(m_tree);
    m_headerIcons = DefaultSortArrows();
    SetHideSelection(true);
    // Keys reach the tree itself, while mouse clicks and releases reach its viewport, so both are
    // filtered.
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);

    // The section is checked against the column vector before it is used as an index.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < ColumnCount())
            emit ColumnClick(m_columns[static_cast<size_t>(section)].get());
    });
    // A width the user drags is stored back in twips, unless the list is applying widths itself.
    // The current cell is then kept off a column that has just shrunk to 0.
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (!m_widthsApplying && section >= 0 && section < ColumnCount())
            m_columns[static_cast<size_t>(section)]->m_width = size * TwipsPerPixelX();
        static_cast<ReportListTree*>(m_tree)->KeepCurrentShown();
    });
    // The row is checked against the item count before the item is read.
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < ItemCount())
            emit ItemClick(itemAtRow(index.row()));
    });
    // Selection changes the program made under m_syncing are ignored; only the user's are pulled.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                if (!m_syncing)
                    pullSelection(selected, deselected);
            });
    // The tree may move the current cell twice when it redirects it, but the row, and so
    // m_current, stays the same.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (!m_syncing)
                    m_current = current.isValid() && current.row() < ItemCount() ? itemAtRow(current.row()) : nullptr;
            });
}

// With m_syncing set, the selection signals sent while the view drops its model are ignored and
// touch no rows.
ReportListView::~ReportListView()
{
    m_syncing = true;
    m_tree->setModel(nullptr);
}

// No bounds check; every caller tests the row against ItemCount() first.
ListItem* ReportListView::itemAtRow(int row) const { return m_items[static_cast<size_t>(row)].get(); }

// Rows before m_numberedTo already hold their positions; inserts and removals lower it to the
// changed row, so only the tail is redone. Adding at position 2 of 10 rows renumbers rows 2 to 10
// only.
void ReportListView::renumber() const
{
    const int n = ItemCount();
    for (int i = m_numberedTo; i < n; ++i)
        m_items[static_cast<size_t>(i)]->m_row = i;
    m_numberedTo = n;
}

void ReportListView::rowChanged(const ListItem* item, int column)
{
    // A locked or hidden list sends nothing.
    if (m_redrawLocks > 0 || !m_tree->isVisible())
        return;  // drawn in full when shown or unlocked
    renumber();
    const int last = std::max(0, ColumnCount() - 1);
    // A negative column marks the whole row, from column 0 to the last.
    emit m_model->dataChanged(m_model->index(item->m_row, column < 0 ? 0 : column),
                              m_model->index(item->m_row, column < 0 ? last : column));
}

// ---------------------------------------------------------------- columns

ListColumnHeader* ReportListView::AddColumn(int index, const QString& key, const QString& text, double width,
                                            int alignment)
{
    // Column keys are checked by a linear search; empty keys may repeat.
    if (!key.isEmpty())
        for (const auto& c : m_columns)
            if (c->m_key == key)
                KeyNotUnique();
    if (alignment < 0 || alignment > 2)
        InvalidValue();
    const int count = ColumnCount();
    // The index is one-based; zero, negative or past the end appends. With 3 columns, index 2
    // gives position 1, and index 0 or 9 gives position 3.
    const int at = index <= 0 || index > count ? count : index - 1;
    std::unique_ptr<ListColumnHeader> column(new ListColumnHeader(this, key));
    column->m_text = text;
    column->m_alignment = alignment;
    // A negative width means 1440 twips.
    column->m_width = width < 0 ? 1440 : width;
    ListColumnHeader* result = column.get();
    // The vector changes only between begin and end, so the view and persistent indexes move with
    // it.
    m_model->beginInsertColumns(QModelIndex(), at, at);
    m_columns.insert(m_columns.begin() + at, std::move(column));
    // The texts of the columns after it stay with their columns.
    if (at < count)
        for (const auto& item : m_items) {
            if (static_cast<int>(item->m_texts.size()) > at)
                item->m_texts.insert(item->m_texts.begin() + at, QString());
            if (static_cast<int>(item->m_reportIcons.size()) > at)
                item->m_reportIcons.insert(item->m_reportIcons.begin() + at, Variant());
        }
    m_model->endInsertColumns();
    // All widths are applied again because the sections after the new one shifted.
    applyColumnWidths();
    return result;
}

void ReportListView::RemoveColumn(int index)
{
    if (index < 1 || index > ColumnCount())
        NotFound();
    const int at = index - 1;
    const int count = ColumnCount();
    m_model->beginRemoveColumns(QModelIndex(), at, at);
    m_columns.erase(m_columns.begin() + at);
    for (const auto& item : m_items) {
        // At position 0 the item's text is erased only when sub-item texts follow to take its
        // place; a lone text stays.
        if (static_cast<int>(item->m_texts.size()) > at && (at > 0 || item->m_texts.size() > 1))
            item->m_texts.erase(item->m_texts.begin() + at);
        if (static_cast<int>(item->m_reportIcons.size()) > at)
            item->m_reportIcons.erase(item->m_reportIcons.begin() + at);
    }
    m_model->endRemoveColumns();
    // count is the column count before removal; a sort key at or past its last position goes back
    // to 0. With 4 columns, sort key 3 becomes 0.
    if (m_sortKey >= count - 1)
        m_sortKey = 0;
    applyColumnWidths();
}

void ReportListView::ClearColumns()
{
    // The reset clears the view's selection, so the rows' own selection is pushed back after it.
    // With no columns left, pushSelection selects nothing and clears the current cell.
    FlagScope syncing(m_syncing);
    m_model->beginResetModel();
    m_columns.clear();
    for (const auto& item : m_items) {
        if (item->m_texts.size() > 1)
            item->m_texts.resize(1);
        item->m_reportIcons.clear();
    }
    m_model->endResetModel();
    pushSelection();
}

ListColumnHeader* ReportListView::Column(int index) const
{
    if (index < 1 || index > ColumnCount())
        NotFound();
    return m_columns[static_cast<size_t>(index) - 1].get();
}

ListColumnHeader* ReportListView::Column(const QString& key) const
{
    // An empty key never matches, even a column added with none.
    for (const auto& c : m_columns)
        if (!key.isEmpty() && c->m_key == key)
            return c.get();
    NotFound();
}

void ReportListView::applyColumnWidths()
{
    // While set, the header's resize signals leave the stored twips alone.
    FlagScope applying(m_widthsApplying);
    QHeaderView* header = m_tree->header();
    for (int c = 0; c < ColumnCount(); ++c)
        header->resizeSection(c, PixelsOf(m_columns[static_cast<size_t>(c)]->m_width));
}

void ReportListView::SetColumnHeaderIcons(const QList<QIcon>& icons)
{
    m_headerIcons = icons;
    // Only headers are redrawn, over every section.
    if (ColumnCount() > 0)
        emit m_model->headerDataChanged(Qt::Horizontal, 0, ColumnCount() - 1);
}

void ReportListView::SetSmallIcons(const QList<QIcon>& icons, const QStringList& keys)
{
    m_smallIcons = icons;
    m_smallIconKeys = keys;
    m_tree->viewport()->update();
}

// ---------------------------------------------------------------- rows

ListItem* ReportListView::AddItem(int index, const QString& key, const QString& text)
{
    // Built before the key check; if that throws, the unique_ptr frees it and the list is
    // unchanged.
    std::unique_ptr<ListItem> item(new ListItem(this, key));
    // Room for the row's sub-items (long fills spend their time here).
    item->m_texts.reserve(static_cast<size_t>(std::max(1, ColumnCount())));
    item->m_texts.emplace_back(text);
    ListItem* result = item.get();
    // operator[] adds an empty slot for a new key, so an unchanged size means the key was already
    // there.
    if (!key.isEmpty()) {  // one look-up, whether the key is taken or not
        const qsizetype keys = m_keys.size();
        ListItem*& slot = m_keys[key];
        if (m_keys.size() == keys)
            KeyNotUnique();
        slot = result;
    }
    const int count = ItemCount();
    // Same one-based rule as AddColumn: out of range appends.
    const int at = index <= 0 || index > count ? count : index - 1;
    m_model->beginInsertRows(QModelIndex(), at, at);
    // Appending skips shifting the vector, the common case in long fills.
    if (at == count)
        m_items.push_back(std::move(item));
    else
        m_items.insert(m_items.begin() + at, std::move(item));
    // Rows from the new position on must be renumbered.
    m_numberedTo = std::min(m_numberedTo, at);
    m_model->endInsertRows();
    // In a sorted list, scheduleSort is called for each added row.
    if (m_sorted)
        scheduleSort();
    return result;
}

void ReportListView::RemoveItem(int index)
{
    // Item throws for a bad index before anything changes.
    ListItem* item = Item(index);
    renumber();
    const int at = item->m_row;
    // Clearing both flags first keeps the selected and checked counts right once the row is gone.
    setSelectedFlag(item, false);
    setCheckedFlag(item, false);
    if (!item->m_key.isEmpty())
        m_keys.remove(item->m_key);
    const bool wasCurrent = m_current == item;
    // Selection changes from removing the row are not pulled back onto rows that have moved.
    FlagScope syncing(m_syncing);
    m_model->beginRemoveRows(QModelIndex(), at, at);
    m_items.erase(m_items.begin() + at);
    m_numberedTo = std::min(m_numberedTo, at);
    m_model->endRemoveRows();
    // The view's current cell is cleared together with m_current when the removed row was current.
    if (wasCurrent) {
        m_current = nullptr;
        m_tree->selectionModel()->clearCurrentIndex();
    }
}

void ReportListView::ClearItems()
{
    // Every counter and cache is reset together, so counts and row numbers match the empty list.
    FlagScope syncing(m_syncing);
    m_model->beginResetModel();
    m_items.clear();
    m_keys.clear();
    m_current = nullptr;
    m_selectedCount = 0;
    m_checkedCount = 0;
    m_numberedTo = 0;
    m_orderDirty = false;
    m_model->endResetModel();
}

// Reserves room in both the row vector and the key map; zero or negative does nothing.
void ReportListView::ReserveItems(int count)
{
    if (count > 0) {
        m_items.reserve(static_cast<size_t>(count));
        m_keys.reserve(count);
    }
}

ListItem* ReportListView::Item(int index) const
{
    // The order is settled before the position is read.
    ensureOrder();
    if (index < 1 || index > ItemCount())
        NotFound();
    return m_items[static_cast<size_t>(index) - 1].get();
}

ListItem* ReportListView::Item(const QString& key) const
{
    ListItem* item = FindItem(key);
    if (!item)
        NotFound();
    return item;
}

ListItem* ReportListView::FindItem(const QString& key) const
{
    // An empty key is never looked up, since such rows are not stored in the map.
    return key.isEmpty() ? nullptr : m_keys.value(key, nullptr);
}

// ---------------------------------------------------------------- selection

void ReportListView::setSelectedFlag(ListItem* item, bool on)
{
    // The count changes only when the flag does, so repeated calls cannot drift it.
    if (item->m_selected != on) {
        item->m_selected = on;
        m_selectedCount += on ? 1 : -1;
    }
}

void ReportListView::setCheckedFlag(ListItem* item, bool on)
{
    if (item->m_checked != on) {
        item->m_checked = on;
        m_checkedCount += on ? 1 : -1;
    }
}

// The user changed the view's selection: the rows follow it.
void ReportListView::pullSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Ranges beyond the last item are clamped to n.
    const int n = ItemCount();
    for (const QItemSelectionRange& r : deselected)
        for (int row = r.top(); row <= r.bottom() && row < n; ++row)
            setSelectedFlag(itemAtRow(row), false);
    for (const QItemSelectionRange& r : selected)
        for (int row = r.top(); row <= r.bottom() && row < n; ++row)
            setSelectedFlag(itemAtRow(row), true);
}

// The view shows the rows' own selection and current row again.
void ReportListView::pushSelection()
{
    // Each run of adjacent selected rows becomes one full-width range. Rows 1-3 and 6 selected
    // give two ranges, 1-3 and 6-6. ClearAndSelect replaces whatever the view had.
    FlagScope syncing(m_syncing);
    QItemSelectionModel* sm = m_tree->selectionModel();
    const int last = ColumnCount() - 1;
    QItemSelection selection;
    if (last >= 0 && m_selectedCount > 0) {
        const int n = ItemCount();
        for (int row = 0; row < n;) {
            if (!itemAtRow(row)->m_selected) {
                ++row;
                continue;
            }
            int end = row;
            while (end + 1 < n && itemAtRow(end + 1)->m_selected)
                ++end;
            selection.append(QItemSelectionRange(m_model->index(row, 0), m_model->index(end, last)));
            row = end + 1;
        }
    }
    sm->select(selection, QItemSelectionModel::ClearAndSelect);
    if (m_current && last >= 0) {
        renumber();
        sm->setCurrentIndex(static_cast<ReportListTree*>(m_tree)->FocusCell(m_current->m_row),
                            QItemSelectionModel::NoUpdate);
    } else {
        sm->clearCurrentIndex();
    }
}

// A null item clears only the current row; selection flags stay as they were.
void ReportListView::SetSelectedItem(ListItem* item)
{
    if (!item) {
        m_current = nullptr;
        FlagScope syncing(m_syncing);
        m_tree->selectionModel()->clearCurrentIndex();
        return;
    }
    m_current = item;
    item->SetSelected(true);
}

void ReportListView::SelectItems(const std::vector<ListItem*>& items)
{
    // Without multi-select only the last item ends up selected, through SetSelected.
    if (items.empty())
        return;
    if (!m_multiSelect) {
        items.back()->SetSelected(true);
        return;
    }
    // With multi-select the flags are set first, then shown with one push instead of one update
    // per item.
    for (ListItem* item : items)
        setSelectedFlag(item, true);
    if (!m_current)
        m_current = items.front();
    pushSelection();
}

void ReportListView::SelectAll()
{
    // Without multi-select only the current row is selected again.
    if (!m_multiSelect) {
        if (m_current)
            m_current->SetSelected(true);
        return;
    }
    for (const auto& item : m_items)
        setSelectedFlag(item.get(), true);
    // One range covers every cell; a list without rows or columns has nothing to show.
    if (ItemCount() > 0 && ColumnCount() > 0) {
        FlagScope syncing(m_syncing);
        m_tree->selectionModel()->select(
            QItemSelection(m_model->index(0, 0), m_model->index(ItemCount() - 1, ColumnCount() - 1)),
            QItemSelectionModel::ClearAndSelect);
    }
}

void ReportListView::UnSelectAll()
{
    // The loop is skipped when nothing is selected; the view is cleared either way.
    if (m_selectedCount > 0)
        for (const auto& item : m_items)
            setSelectedFlag(item.get(), false);
    FlagScope syncing(m_syncing);
    m_tree->selectionModel()->clearSelection();
}

QRect ReportListView::ItemRect(const ListItem* item) const
{
    // The position must be current before the rectangle is asked for.
    ensureOrder();
    renumber();
    return m_tree->visualRect(m_model->index(item->m_row, 0));
}

bool ReportListView::eventFilter(QObject* watched, QEvent* event)
{
    // The inner control is named again whenever it is shown or takes the focus.
    if (watched == m_tree && (event->type() == QEvent::Show || event->type() == QEvent::FocusIn))
        NameInnerControl(m_tree, this);
    // The view's own context menu event is swallowed.
    if ((watched == m_tree || watched == m_tree->viewport()) && event->type() == QEvent::ContextMenu)
        return true;  // the owner's menu comes from MouseUp, the keyboard's below
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored so the menu key and Shift+F10 match from any keyboard.
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        if ((ke->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
            (ke->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
            // The keyboard's right click: the owner's context menu, at the current row.
            QPoint p = m_tree->viewport()->mapTo(this, QPoint(0, 0));
            const QModelIndex current = m_tree->currentIndex();
            if (current.isValid()) {
                m_tree->scrollTo(current);
                // Points a little inside the current row, up to 8 pixels in, at its vertical
                // middle; when the row is off screen the viewport's top-left corner is used.
                const QRect r = m_tree->visualRect(current).intersected(m_tree->viewport()->rect());
                if (r.isValid())
                    p = m_tree->viewport()->mapTo(this, QPoint(r.left() + std::min(8, r.width() / 2), r.center().y()));
            }
            // The shift state is reported as 0 and the key press is consumed.
            emit MouseUp(VbButton(Qt::RightButton), 0, p.x(), p.y());
            return true;
        }
        // KeyDown is raised for every key; a key whose code is 0 is then consumed, so the view
        // does not act on it.
        int code = VbKeyCode(ke->key());
        emit KeyDown(code, VbShiftState(ke->modifiers()));
        if (code == 0)
            return true;
        // Ctrl+A and Ctrl+C are the owner's (the list helpers select all and copy
        // the selected rows themselves; the view would copy its current cell).
        if ((ke->key() == Qt::Key_A || ke->key() == Qt::Key_C) && (ke->modifiers() & Qt::ControlModifier))
            return true;
    } else if (watched == m_tree->viewport()) {
        // A double click is reported and still goes on to the view.
        if (event->type() == QEvent::MouseButtonDblClick) {
            emit DblClick();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            // The release point is given in this widget's coordinates.
            const QPoint p = m_tree->viewport()->mapTo(this, me->position().toPoint());
            emit MouseUp(VbButton(me->button()), VbShiftState(me->modifiers()), p.x(), p.y());
        }
    }
    // All other events reach the view as usual.
    return QWidget::eventFilter(watched, event);
}
