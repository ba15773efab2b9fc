/*
 * Shows a database query's result in a QTableView whose ListQueryModel holds only a window of rows
 * (from base, rows long) onto the whole result (resultRows). SetView and SetFilter store the SQL
 * pieces, RunQuery joins them, and runCurrentQuery installs a new ListJob in the model, posts a
 * row count to a worker thread and asks the model for the first page. Workers answer through
 * queued calls back on the control's thread, and each answer is dropped unless the control still
 * exists and its job is still the model's job, so cancelled or replaced jobs change nothing. When
 * the result is larger than the window, a separate scroll bar spans the whole result and moves the
 * window. An event filter on the grid and its viewport turns keys and clicks into the control's
 * KeyDown, RightClick and DblClick signals.
 */
#include "platform/forms/Accessibility.h"
#include "platform/controls/eListView.h"

#include "platform/controls/eListViewModel.h"
#include "base/AppError.h"
#include "base/AuUtilities.h"
#include "platform/database/BrandleCursor.h"
#include "platform/forms/DatabaseBusyWait.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/VbKeys.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QHBoxLayout>

#include <algorithm>

// The worker set is built on first use and asked to start on every call, so it is running before
// any job is posted to one of its workers.
eListView::Workers& eListView::workers()
{
    if (!m_workers)
        m_workers = std::make_unique<Workers>();
    m_workers->start();
    return *m_workers;
}

void eListView::cancelJob()
{
    // The tokens of the model's current job are set first, so a job still queued on a worker
    // returns at its first token check even if it never reaches the worker's cancel.
    const JobPtr& job = m_model->job;
    if (!job)
        return;
    job->cursorToken->store(true);
    job->countToken->store(true);
    job->seekToken->store(true);
    // Without started workers no statement can be running on them, and the set tokens are enough.
    if (!m_workers || !m_workers->started)
        return;
    // The cursor and reverse workers share the cursor token; the count and seek workers each have
    // their own.
    m_workers->cursor->cancel(job->cursorToken);
    m_workers->reverse->cancel(job->cursorToken);
    m_workers->count->cancel(job->countToken);
    m_workers->seek->cancel(job->seekToken);
}


namespace {

// How often a load event held back by a statement's wait asks again.
constexpr int kLoadRetryMs = 10;

// The keyboard's right click: the Menu key, or Shift+F10.
bool IsContextMenuKey(const QKeyEvent* ke)
{
    // The keypad flag is masked off so it does not stop a match; F10 counts only with Shift alone,
    // so Ctrl+Shift+F10 does not open the menu.
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    return (ke->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (ke->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

}  // namespace

// ---------------------------------------------------------------- the control

eListView::eListView(QWidget* parent) : QWidget(parent)
{
    // A screen reader hears the inner control, named as this one, and its focus only.
    static const bool accessible = (RegisterAccessibleClass("eListView", &MakeFocusWrapperAccessible), true);
    (void)accessible;
    setObjectName(QStringLiteral("eListView"));
    // The grid and the list's own scroll bar sit side by side with no margins or spacing, filling
    // the control.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_grid = new QTableView(this);
    m_model = new ListQueryModel(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->setWordWrap(false);
    m_grid->setCornerButtonEnabled(false);
    m_grid->setContextMenuPolicy(Qt::PreventContextMenu);
    // Tab leaves the list for the next control; the arrow keys move between rows.
    m_grid->setTabKeyNavigation(false);
    // Rows have a fixed height of the font's height plus 6 pixels, which visibleRows divides into
    // the viewport: a 16-pixel font gives 22-pixel rows, so a 220-pixel viewport shows 10 rows.
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Per-item scrolling makes the grid's scroll bar value a row index, which onGridScrolled and
    // moveWindowAround add to the window's base to get a result row.
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    layout->addWidget(m_grid);
    // This bar spans the whole result, not just the window; it stays hidden until updateScrollBar
    // finds the result larger than the window, and it never takes focus so keys stay with the
    // grid.
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName(QStringLiteral("eListViewScrollBar"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->hide();
    layout->addWidget(m_scroll);
    connect(m_scroll, &QScrollBar::valueChanged, this, &eListView::onScrollBarMoved);
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &eListView::onGridScrolled);
    // Focus given to the control goes to the grid; the filters watch the grid for keys, show and
    // focus, and its viewport for mouse presses, double clicks, resizes and context menus.
    setFocusProxy(m_grid);
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    // Header sections count from 0 while ClickHeader takes columns counted from 1.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { ClickHeader(section + 1); });
    // A user's own choice of row wins over a selection by id still being looked for.
    connect(m_grid, &QAbstractItemView::pressed, this, [this] { m_pendingSelectId = 0; });
}

eListView::~eListView()
{
    // The job is cancelled before the workers are stopped, so a running statement sees its tokens
    // set; a load that never reported restores the default screen pointer, as ClearRows does.
    cancelJob();
    if (!m_loadReported)
        SetScreenMousePointer(vbDefault);
    if (m_workers)
        m_workers->stop();
}

void eListView::Connect(const QString& server, const QString& user, const QString& password, const QString& database,
                        int32_t commandTimeout)
{
    // Only stored: the next runCurrentQuery copies these into the job's ConnectInfo.
    m_commandTimeout = commandTimeout;
    m_server = server;
    m_user = user;
    m_password = password;
    m_database = database;
}

// A batch of zero or less becomes 1, since page numbers are found by dividing a row by the batch.
void eListView::Configure(int32_t batchSize) { m_model->batch = std::max<int32_t>(1, batchSize); }

int32_t eListView::BatchSize() const { return m_model->batch; }

void eListView::SetView(const QString& viewName, const QString& sqlSelect, const QString& sqlFrom,
                        const QString& sqlFromEx, const QString& columnString)
{
    // Both gaps can be named in one message, e.g. "SELECT list and FROM clause" when both texts
    // are blank.
    QStringList missing;
    if (sqlSelect.trimmed().isEmpty())
        missing << QStringLiteral("SELECT list");
    if (sqlFrom.trimmed().isEmpty())
        missing << QStringLiteral("FROM clause");
    if (!missing.isEmpty())
        RaiseError(vberr::ProgramDefined,
                   QStringLiteral("The view '%1' cannot be listed: its SQL is missing (%2). Save the view again to "
                                  "rebuild it.")
                       .arg(viewName, missing.join(QStringLiteral(" and "))));
    std::vector<ColumnDef> columns = ParseColumnString(columnString);
    if (columns.size() > static_cast<size_t>(kMaxColumns))
        RaiseError(vberr::ProgramDefined, QStringLiteral("The view '%1' has %2 columns; a list shows at most %3.")
                                              .arg(viewName)
                                              .arg(columns.size())
                                              .arg(kMaxColumns));
    // The old job is cancelled, any header sort is dropped and the model is reset with the new
    // columns; clearing m_columnsSized has applyColumns measure the new columns once rows arrive.
    cancelJob();
    m_viewName = viewName;
    m_select = sqlSelect;
    m_from = sqlFrom;
    m_fromEx = sqlFromEx;
    m_columnString = columnString;
    m_sortColumn = 0;
    m_sortDescending = false;
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    m_model->resetAll(std::move(columns));
    m_columnsSized = false;
}

void eListView::SetColumnKinds(const std::vector<ColumnKind>& kinds)
{
    // Kinds are matched to columns by position; columns beyond the list become Text, so three
    // columns with two kinds leave the third as Text.
    for (size_t c = 0; c < m_model->columns.size(); ++c)
        m_model->columns[c].kind = c < kinds.size() ? kinds[c] : ColumnKind::Text;
    // Every cell is reported changed so rows already shown are formatted again in their new kinds.
    if (m_model->rows > 0 && !m_model->columns.empty())
        emit m_model->dataChanged(m_model->index(0, 0),
                                  m_model->index(m_model->rows - 1, static_cast<int>(m_model->columns.size()) - 1));
}

void eListView::SetFilter(const QString& where, bool usesExtendedFrom)
{
    // Only stored; the filter takes effect at the next RunQuery.
    m_where = where;
    m_useFromEx = usesExtendedFrom;
}

void eListView::RunQuery()
{
    // The pieces are joined by single spaces, e.g. "SELECT a", "FROM t" and "WHERE x = 1" give
    // "SELECT a FROM t WHERE x = 1"; the extended FROM text is added only when the filter asked
    // for it and it is not empty.
    QString statement = m_select + QLatin1Char(' ') + m_from;
    if (m_useFromEx && !m_fromEx.isEmpty())
        statement += QLatin1Char(' ') + m_fromEx;
    if (!m_where.isEmpty())
        statement += QLatin1Char(' ') + m_where;
    // A WHERE text's own order is the list's without a header sort; the cursors
    // end it in the row id, which breaks its ties.
    m_ownOrder = OwnOrderByPosition(m_where) >= 0;
    m_statement = statement;
    // A new statement is counted afresh.
    runCurrentQuery(false);
}

void eListView::runCurrentQuery(bool keepCount)
{
    m_loadFailed = false;
    // A header sort keeps the same rows, so the old total is reused without a count, but only when
    // it was known and the load was already reported.
    const int64_t knownTotal = keepCount ? m_model->total : -1;
    const bool countKnown = keepCount && knownTotal >= 0 && m_loadReported;
    cancelJob();
    m_model->clearRows();
    if (!keepCount)
        m_loadReported = false;

    auto job = std::make_shared<ListJob>();
    job->connect = ConnectInfo{m_server, m_user, m_password, m_database, m_commandTimeout};
    job->query = m_statement;
    job->batch = m_model->batch;
    // A header sort orders by its column and then by field 0; without one, field 0 alone, unless
    // the WHERE text has its own order, which is then left as the only order.
    if (m_sortColumn > 0)
        job->order = {BrandleSortKey{m_sortColumn, m_sortDescending}, BrandleSortKey{0, false}};
    else if (!m_ownOrder)
        job->order = {BrandleSortKey{0, false}};
    // Each key flipped, so {3 descending, 0 ascending} becomes {3 ascending, 0 descending}, for
    // reading the result from its end.
    for (const BrandleSortKey& k : job->order)
        job->reverseOrder.push_back(BrandleSortKey{k.field, !k.descending});
    // The job is installed before any worker sees it, so the job checks in the queued answers
    // accept it.
    m_model->job = job;

    if (countKnown) {
        m_model->total = knownTotal;
        m_model->setResultRows(knownTotal);
    } else {
        Workers& w = workers();
        // The control may be destroyed before the worker answers; the guarded pointer lets the
        // answer find that out.
        QPointer<eListView> self(this);
        QueryWorker* worker = w.count;
        QMetaObject::invokeMethod(worker, [worker, job, self] {
            // A job cancelled while still queued does nothing.
            if (job->countToken->load())
                return;
            try {
                RunQueryThreadFault();
                const int64_t n = worker->connection(job->connect).CountRows(job->query, job->countToken);
                // The count is handed back to the control's thread and ignored if the control is
                // gone or another job has replaced this one.
                QMetaObject::invokeMethod(self.data(), [self, job, n] {
                    if (self && self->m_model->job == job)
                        self->onCountKnown(n);
                }, Qt::QueuedConnection);
            } catch (...) {
                // Any failure (out of memory as much as a database error) ends the
                // load as a failed query, so that the window hears of it.
                const AppError e = QueryFailure(std::current_exception());
                // A cancelled count is silent; only real failures reach the window.
                if (IsCancelled(e))
                    return;
                const QString message = e.description();
                QMetaObject::invokeMethod(self.data(), [self, job, message] {
                    if (self && self->m_model->job == job)
                        self->onLoadFailed(message);
                }, Qt::QueuedConnection);
            }
        }, Qt::QueuedConnection);
    }
    // The first page is asked for at once, without waiting for the count.
    m_model->requestPage(0, true);
}

void eListView::onCountKnown(int64_t count)
{
    ListQueryModel& m = *m_model;
    // With no job only the load report below runs.
    if (m.job) {
        // The cursor may have met the end of the result first; its count stands.
        if (m.total < 0) {
            m.total = count;
            m.setResultRows(count);
        }
        // The count is done for this job; its token is set so any later count work for it stops.
        if (m_workers && m_workers->started)
            m_workers->count->cancel(m.job->countToken);
    }
    // The load is reported once per query; the count is capped to int32, so 5,000,000,000 rows are
    // reported as 2147483647.
    if (!m_loadReported) {
        m_loadReported = true;
        reportLoad(static_cast<int32_t>(std::min<int64_t>(m.total >= 0 ? m.total : count, INT32_MAX)));
    }
}

void eListView::reportLoad(int32_t count)
{
    // Rows that arrive while the window's thread waits for a statement (a lock
    // wait, or any call over ODBC, which runs on the connection's own thread)
    // are shown, but the load event waits for the statement: its handlers use
    // the session's connection, which is busy until then.
    if (busywait::RunningEvents()) {
        // The retry keeps its job, so a new query started meanwhile ends the chain; otherwise it
        // asks again every kLoadRetryMs until no statement is running.
        const JobPtr job = m_model->job;
        QTimer::singleShot(kLoadRetryMs, this, [this, job, count] {
            if (m_model->job == job)
                reportLoad(count);
        });
        return;
    }
    emit LoadComplete(count);
}

void eListView::onLoadFailed(const QString& message)
{
    // Also when the count came first and a later batch fails: the rows go, so the
    // window must hear of it and learn that none are left.
    cancelJob();
    m_model->clearRows();
    // Marking the load reported stops a later count from reporting it again and keeps the
    // destructor from resetting the pointer.
    m_loadReported = true;
    m_loadFailed = true;
    MsgBox(message, vbExclamation, QStringLiteral("Attention Required"));
    // LoadComplete follows the message box, which returns only once it is closed.
    emit LoadComplete(0);
}

void eListView::ClearRows()
{
    m_loadFailed = false;
    cancelJob();
    m_model->clearRows();
    // A selection by id still being looked for is dropped, so a late seek answer selects nothing.
    m_pendingSelectId = 0;
    if (!m_loadReported) {
        m_loadReported = true;
        SetScreenMousePointer(vbDefault);
    }
}

void eListView::ClickHeader(int column)
{
    // Columns out of range, an empty result or a view that was never run leave the order as it is.
    if (column < 1 || column > static_cast<int>(m_model->columns.size()) || m_model->resultRows == 0 ||
        m_statement.isEmpty())
        return;
    // The same column flips the direction, a new column starts ascending: clicking 2, 2, 3 gives 2
    // ascending, 2 descending, 3 ascending.
    if (column == m_sortColumn) {
        m_sortDescending = !m_sortDescending;
    } else {
        m_sortColumn = column;
        m_sortDescending = false;
    }
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column - 1, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // A new order shows its top; the selected row stays selected wherever it now lies.
    const int32_t selected = SelectedID();
    runCurrentQuery(true);
    m_grid->scrollToTop();
    updateScrollBar();
    if (selected > 0) {
        m_pendingSelectId = selected;
        m_pendingKeepTop = true;
    }
}

// Returns a row of the whole result: the current row if selected, otherwise the topmost selected
// row, otherwise the held row outside the window (-1 when none); grid row 7 with base 400 gives
// 407.
int64_t eListView::selectedRow() const
{
    QItemSelectionModel* sel = m_grid->selectionModel();
    if (!sel)
        return -1;
    int row = -1;
    const QModelIndex current = sel->currentIndex();
    if (current.isValid() && sel->isRowSelected(current.row(), QModelIndex()))
        row = current.row();
    if (row < 0) {
        const QItemSelection s = sel->selection();
        for (const QItemSelectionRange& r : s) {
            if (row < 0 || r.top() < row)
                row = r.top();
        }
    }
    if (row < 0)
        return m_model->heldRow;
    return m_model->base + row;
}

int32_t eListView::SelectedID() const
{
    // A row not in memory, or no selected row, gives 0.
    const int64_t row = selectedRow();
    const BrandleRow* values = row >= 0 ? m_model->rowAt(row) : nullptr;
    return values ? static_cast<int32_t>(RowIdOf(*values)) : 0;
}

int32_t eListView::SelectedCount() const
{
    // Selection ranges may overlap, so they are sorted and each one counts only rows past the
    // highest bottom seen: (2,5), (4,8) and (10,10) count 4 + 3 + 1 = 8.
    QItemSelectionModel* sel = m_grid->selectionModel();
    if (!sel)
        return 0;
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& r : sel->selection())
        spans.emplace_back(r.top(), r.bottom());
    std::sort(spans.begin(), spans.end());
    // A held row outside the window counts as one selected row.
    if (spans.empty() && m_model->heldRow >= 0)
        return 1;
    int64_t count = 0;
    int end = -1;
    for (const auto& [top, bottom] : spans) {
        const int from = std::max(top, end + 1);
        if (bottom >= from)
            count += bottom - from + 1;
        end = std::max(end, bottom);
    }
    return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

void eListView::selectGridRow(int64_t row)
{
    // The row is a row of the whole result; one outside it clears the selection.
    if (row < 0 || row >= m_model->resultRows) {
        m_grid->clearSelection();
        return;
    }
    if (m_pendingKeepTop) {
        // Selected where it lies, the rows shown left as they are: inside the
        // grid's window as a selected row, beyond it as the held row.
        m_pendingKeepTop = false;
        ListQueryModel& m = *m_model;
        QItemSelectionModel* sel = m_grid->selectionModel();
        // Auto-scroll is turned off while the current index is set, so the grid does not scroll to
        // it, then restored.
        if (row >= m.base && row < m.base + m.rows) {
            const bool autoScroll = m_grid->hasAutoScroll();
            m_grid->setAutoScroll(false);
            sel->setCurrentIndex(m.index(static_cast<int>(row - m.base), 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_grid->setAutoScroll(autoScroll);
        } else {
            sel->clear();
            m.heldRow = row;
            // The held row's page is asked for, e.g. row 2500 with a batch of 1000 is page 2.
            m.requestPage(row / m.batch, true);
        }
        return;
    }
    // After showResultRow the row lies inside the window, so row minus base is a valid grid row.
    showResultRow(row);
    const QModelIndex index = m_model->index(static_cast<int>(row - m_model->base), 0);
    m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void eListView::SelectRowByID(int32_t id)
{
    // An explicit selection by id always scrolls its row into view.
    m_pendingKeepTop = false;
    selectById(id);
}

void eListView::selectById(int32_t id)
{
    // Any earlier pending id and held row go, so only this id can be selected by what follows.
    m_pendingSelectId = 0;
    m_model->heldRow = -1;
    if (id < 1) {
        m_grid->clearSelection();
        return;
    }
    ListQueryModel& m = *m_model;
    // Without a job there is no result to search, and the id is not kept pending.
    if (!m.job)
        return;
    for (const auto& [page, p] : m.pages) {
        for (size_t k = 0; k < p.rows.size(); ++k) {
            if (RowIdOf(p.rows[k]) == id) {
                // A page number times the batch plus the place in the page gives the result row:
                // page 3, batch 50, place 7 is row 157.
                selectGridRow(page * m.batch + static_cast<int64_t>(k));
                return;
            }
        }
    }
    m_pendingSelectId = id;
    // Before the first batch is shown the pending id waits for it; no seek is started.
    if (!m.firstShown)
        return;  // looked for again when the first batch is in
    // Deeper in the result: its position comes from counting the rows before it in
    // the result's order, on a thread and connection of its own; the page it is on
    // is then read like any other (from the end, when it is nearer the end).
    JobPtr job = m.job;
    QueryWorker* worker = workers().seek;
    QPointer<eListView> self(this);
    QMetaObject::invokeMethod(worker, [worker, job, id, self] {
        if (job->seekToken->load())
            return;
        // PositionOfId counts the rows before the id in the job's order and may also learn the
        // result's size.
        BrandleReadConnection::IdPosition found;
        try {
            RunQueryThreadFault();
            found = worker->connection(job->connect).PositionOfId(job->query, job->order, id, job->seekToken);
            if (found.position == BrandleReadConnection::kNoPosition) {
                // The WHERE text's own order cannot be counted in: the rows are read up to it.
                std::vector<BrandleRow> kept;
                found.position = worker->cursor(job).SeekId(id, 0, kept);
                // A position found by reading rows gives no total, so count is set to -1 and is
                // not used.
                found.count = -1;
                worker->dropCursor(job);
            }
        } catch (...) {
            // Not found, whatever went wrong: the selection is cleared.
            worker->dropCursor(job);
            if (IsCancelled(QueryFailure(std::current_exception())))
                return;
            found = {};
        }
        QMetaObject::invokeMethod(self.data(), [self, job, id, found] {
            if (!self || self->m_model->job != job)
                return;
            ListQueryModel& m = *self->m_model;
            // A total learnt by the seek fills in one not yet known and reports the load.
            if (found.count >= 0 && m.total < 0)
                self->onCountKnown(found.count);
            // Only if this id is still pending: a press on a row or another selection since then
            // wins.
            if (self->m_pendingSelectId == id) {
                self->m_pendingSelectId = 0;
                if (found.position >= 0 && found.position < m.resultRows)
                    self->selectGridRow(found.position);
                else
                    self->m_grid->clearSelection();
            }
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

QString eListView::ColumnText(int n) const { return DisplayText(ColumnValue(n)); }

Variant eListView::ColumnValue(int n) const
{
    // A selected row whose id is 0 counts as no selection.
    if (n < 0 || SelectedID() == 0)
        return Variant();
    const BrandleRow* values = m_model->rowAt(selectedRow());
    // n indexes the row's values directly, from 0, unlike CellText's columns, which start at 1.
    if (!values || static_cast<size_t>(n) >= values->size())
        return Variant();
    return (*values)[static_cast<size_t>(n)];
}

void eListView::SetTabStop(bool on)
{
    m_tabStop = on;
    // ClickFocus still lets a click focus the grid; only Tab passes it by.
    m_grid->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

bool eListView::ContainsFocus() const
{
    const QWidget* f = QApplication::focusWidget();
    // True when the control or any widget inside it has focus.
    return f && (f == this || isAncestorOf(f));
}

// Capped so results past int32 still give a usable count.
int eListView::RowCount() const { return static_cast<int>(std::min<int64_t>(m_model->resultRows, INT32_MAX)); }

int eListView::RowsInMemory() const
{
    int n = 0;
    for (const auto& [page, p] : m_model->pages)
        n += static_cast<int>(p.rows.size());
    return n;
}

// The total is -1 until the load is reported.
int64_t eListView::RecordCount() const { return m_loadReported ? m_model->total : -1; }

// Still loading until the load is reported and the first batch is shown.
bool eListView::IsLoading() const { return !m_loadReported || !m_model->firstShown; }

QString eListView::CellText(int row, int column) const
{
    const BrandleRow* values = m_model->rowAt(row);
    // Columns count from 1: column c shows value c and takes its kind from column definition c -
    // 1.
    if (!values || column < 1 || static_cast<size_t>(column) >= values->size() || column > ColumnCount())
        return QString();
    return FormatColumnValue((*values)[static_cast<size_t>(column)], m_model->columns[column - 1].kind);
}

int32_t eListView::RowID(int row) const
{
    const BrandleRow* values = m_model->rowAt(row);
    return values ? static_cast<int32_t>(RowIdOf(*values)) : 0;
}

int eListView::ColumnCount() const { return static_cast<int>(m_model->columns.size()); }

QString eListView::ColumnCaption(int column) const
{
    return column >= 1 && column <= ColumnCount() ? m_model->columns[column - 1].caption : QString();
}

void eListView::applyColumns()
{
    // Runs once per view; SetView clears the flag.
    if (m_columnsSized)
        return;
    m_columnsSized = true;
    // Each column as wide as its caption and the first batch's texts need, within bounds.
    const QFontMetrics fm = m_grid->fontMetrics();
    const QFontMetrics hfm = m_grid->horizontalHeader()->fontMetrics();
    // At most the first 100 result rows are measured; rows not yet in memory give empty text.
    const int sample = static_cast<int>(std::min<int64_t>(m_model->resultRows, 100));
    QHeaderView* header = m_grid->horizontalHeader();
    {
        // The header and the grid hear of the new widths once, not column by column
        // (a header that repaints after each measures every column before it).
        const QSignalBlocker quiet(header);
        header->setUpdatesEnabled(false);
        for (int c = 0; c < ColumnCount(); ++c) {
            // Widths are the caption plus 28 or the widest text plus 14, clamped to 40..360: a
            // 50-pixel caption and a 300-pixel text give 314, a 500-pixel text gives 360.
            int w = hfm.horizontalAdvance(m_model->columns[c].caption) + 28;
            for (int r = 0; r < sample; ++r)
                w = std::max(w, fm.horizontalAdvance(CellText(r, c + 1)) + 14);
            header->resizeSection(c, std::clamp(w, 40, 360));
        }
        header->setUpdatesEnabled(true);
    }
    // The blocked header sent no signal, so the grid hears of the new geometry once, here.
    emit header->geometriesChanged();
    header->viewport()->update();
    m_grid->viewport()->update();
}

// ---------------------------------------------------------------- the window onto the result

void eListView::SetWindowRows(int rows)
{
    // The window holds at least 40 rows, so asking for 10 gives 40; it is moved back to the
    // result's start.
    m_model->windowRows = std::max(rows, 40);
    m_model->moveWindow(0);
}

int64_t eListView::WindowStart() const { return m_model->base; }

// rowAt gives -1 for an empty grid, which counts as the window's first row.
int64_t eListView::TopRow() const { return m_model->base + std::max(0, m_grid->rowAt(0)); }

void eListView::ScrollToRow(int64_t row)
{
    // When windowed, the row is clamped to the outer bar's range and setting the bar moves the
    // window through onScrollBarMoved; otherwise the window starts at 0 and the row is a grid row.
    if (m_windowed) {
        m_scroll->setValue(static_cast<int>(std::clamp<int64_t>(row, 0, m_scroll->maximum())));
    } else if (row >= 0 && row < m_model->rows) {
        m_grid->scrollTo(m_model->index(static_cast<int>(row), 0), QAbstractItemView::PositionAtTop);
    }
}

int eListView::visibleRows() const
{
    // Both heights are kept at least 1, so a hidden or tiny viewport still gives one row.
    const int height = std::max(1, m_grid->verticalHeader()->defaultSectionSize());
    return std::max(1, m_grid->viewport()->height() / height);
}

void eListView::updateScrollBar()
{
    const ListQueryModel& m = *m_model;
    // Windowed when the window does not start at the result's top or the result has more rows than
    // the window.
    const bool windowed = m.base > 0 || m.resultRows > m.rows;
    if (windowed != m_windowed) {
        m_windowed = windowed;
        m_grid->setVerticalScrollBarPolicy(windowed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        m_scroll->setVisible(windowed);
    }
    if (!windowed)
        return;
    const int page = visibleRows();
    const QSignalBlocker block(m_scroll);
    // The range lets the last page reach the result's end: 10,000 rows with a 20-row page give
    // 0..9,980.
    m_scroll->setRange(0, static_cast<int>(std::clamp<int64_t>(m.resultRows - page, 0, INT32_MAX)));
    m_scroll->setPageStep(page);
    m_scroll->setSingleStep(1);
    // Signals are blocked so setting the value does not loop back through onScrollBarMoved.
    m_scroll->setValue(static_cast<int>(std::min<int64_t>(m.base + m_grid->verticalScrollBar()->value(), INT32_MAX)));
}

void eListView::onGridScrolled(int value)
{
    if (!m_windowed)
        return;
    const ListQueryModel& m = *m_model;
    {
        const QSignalBlocker block(m_scroll);
        m_scroll->setValue(static_cast<int>(std::min<int64_t>(m.base + value, INT32_MAX)));
    }
    // Near an edge of the window with more of the result beyond it: the window
    // moves once the current event is done (a key or wheel the grid still handles).
    const int margin = m.windowRows / 4;
    const bool nearStart = value < margin && m.base > 0;
    const bool nearEnd = value + visibleRows() > m.rows - margin && m.base + m.rows < m.resultRows;
    // The flag allows only one queued move per event loop turn however many scroll steps arrive.
    if ((nearStart || nearEnd) && !m_moveQueued) {
        m_moveQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_moveQueued = false;
            moveWindowAround(TopRow());
        });
    }
}

void eListView::onScrollBarMoved(int value)
{
    const ListQueryModel& m = *m_model;
    if (!m_windowed)
        return;
    // A page that fits inside the window only scrolls the grid: base 1000, 200 rows, value 1050
    // and a 20-row page put the grid at row 50.
    if (value < m.base || value + visibleRows() > m.base + m.rows)
        moveWindowAround(value);
    else
        m_grid->verticalScrollBar()->setValue(static_cast<int>(value - m.base));
}

void eListView::showResultRow(int64_t row)
{
    if (row < m_model->base || row >= m_model->base + m_model->rows)
        moveWindowAround(row);
}

void eListView::moveWindowAround(int64_t top)
{
    ListQueryModel& m = *m_model;
    // The new window centres on the row, clamped to the result: top 5000 with 200-row windows over
    // 5050 rows gives 4900, clamped to 4850.
    const int64_t newBase = std::clamp<int64_t>(top - m.windowRows / 2, 0,
                                                std::max<int64_t>(0, m.resultRows - m.windowRows));
    if (newBase != m.base) {
        // The selection and the current row are kept as rows of the result, and put
        // back where they fall inside the new window.
        QItemSelectionModel* sel = m_grid->selectionModel();
        // Selected ranges and the current row are saved as result rows, since grid rows change
        // meaning when the base moves.
        std::vector<std::pair<int64_t, int64_t>> ranges;
        for (const QItemSelectionRange& r : sel->selection())
            ranges.emplace_back(m.base + r.top(), m.base + r.bottom());
        const QModelIndex current = sel->currentIndex();
        int64_t currentRow = current.isValid() ? m.base + current.row() : -1;
        const int currentColumn = std::max(0, current.column());
        bool currentSelected = currentRow >= 0 && sel->isRowSelected(current.row(), QModelIndex());
        // With nothing selected in the grid, a held row stands in as the current selected row.
        if (!currentSelected && ranges.empty() && m.heldRow >= 0) {
            ranges.emplace_back(m.heldRow, m.heldRow);
            currentRow = m.heldRow;
            currentSelected = true;
        }
        m.heldRow = -1;
        m.moveWindow(newBase);
        const int64_t last = m.base + m.rows - 1;
        const int lastColumn = std::max(0, ColumnCount() - 1);
        QItemSelection kept;
        for (const auto& [from, to] : ranges) {
            // Each saved range is clipped to the new window; ranges wholly outside it are dropped.
            const int64_t a = std::max(from, m.base);
            const int64_t b = std::min(to, last);
            if (a <= b)
                kept.select(m.index(static_cast<int>(a - m.base), 0), m.index(static_cast<int>(b - m.base), lastColumn));
        }
        if (!kept.isEmpty())
            sel->select(kept, QItemSelectionModel::ClearAndSelect);
        if (currentRow >= m.base && currentRow <= last)
            sel->setCurrentIndex(m.index(static_cast<int>(currentRow - m.base), currentColumn),
                                 QItemSelectionModel::NoUpdate);
        else if (currentSelected && kept.isEmpty())
            m.heldRow = currentRow;  // a multi-row selection outside the window is not kept
        // The grid lays out its rows at once so the scroll below works on the new rows.
        m_grid->doItemsLayout();
    }
    // The given row is scrolled to the grid's top, clamped to the window.
    m_grid->verticalScrollBar()->setValue(static_cast<int>(std::clamp<int64_t>(top - m.base, 0, m.rows)));
    updateScrollBar();
}

bool eListView::eventFilter(QObject* watched, QEvent* event)
{
    // The inner grid is named for screen readers each time it is shown or focused.
    if (watched == m_grid && (event->type() == QEvent::Show || event->type() == QEvent::FocusIn))
        NameInnerControl(m_grid, this);
    if ((watched == m_grid || watched == m_grid->viewport()) && event->type() == QEvent::ContextMenu) {
        // The menu comes from the mouse press and from the menu keys below; a
        // context-menu event the platform adds after either would open it twice.
        return true;
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (IsContextMenuKey(ke)) {
            // The Menu key and Shift+F10 open the row's context menu, as a right
            // click on the row does: at the selected row (the current cell's
            // column), scrolled into view; at the list's top left without one.
            m_pendingSelectId = 0;
            // A row outside the window, or no row, opens the menu at the list's top left.
            const int64_t row = selectedRow();
            QPoint inViewport(0, 0);
            if (row >= m_model->base && row < m_model->base + m_model->rows) {
                const QModelIndex current = m_grid->currentIndex();
                const QModelIndex index =
                    m_model->index(static_cast<int>(row - m_model->base), current.isValid() ? current.column() : 0);
                m_grid->scrollTo(index);
                const QRect r = m_grid->visualRect(index).intersected(m_grid->viewport()->rect());
                if (r.isValid())
                    inViewport = QPoint(r.left() + std::min(8, r.width() / 2), r.center().y());
            }
            const QPoint p = m_grid->viewport()->mapTo(this, inViewport);
            emit RightClick(p.x(), p.y());
            return true;
        }
        // Any key drops the held row, so a key moves from the grid's own selection.
        m_model->heldRow = -1;
        int code = VbKeyCode(ke->key());
        emit KeyDown(code, VbShiftState(ke->modifiers()));
        // A key whose mapped code is 0 never reaches the grid.
        if (code == 0)
            return true;
        // Home and End reach the whole result, not just the window the grid knows; the anchor is
        // read as a result row before the window moves.
        if ((ke->key() == Qt::Key_Home || ke->key() == Qt::Key_End) && m_model->resultRows > 0) {
            const int64_t target = ke->key() == Qt::Key_Home ? 0 : m_model->resultRows - 1;
            const int64_t anchorRow = m_model->base + std::max(0, m_grid->currentIndex().row());
            showResultRow(target);
            const int row = static_cast<int>(target - m_model->base);
            const QModelIndex index = m_model->index(row, std::max(0, m_grid->currentIndex().column()));
            const auto flags = (ke->modifiers() & Qt::ShiftModifier)
                                   ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                   : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
            if (ke->modifiers() & Qt::ShiftModifier) {
                // The anchor is clamped into the new window: an anchor at result row 10 with End
                // moving the window to 9,800..9,999 selects from grid row 0, i.e. 9,800..9,999.
                const int anchor = static_cast<int>(std::clamp<int64_t>(anchorRow - m_model->base, 0, m_model->rows - 1));
                QItemSelection range(m_model->index(std::min(anchor, row), 0),
                                     m_model->index(std::max(anchor, row), ColumnCount() - 1));
                m_grid->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
                m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            } else {
                m_grid->selectionModel()->setCurrentIndex(index, flags);
            }
            m_grid->scrollTo(index);
            m_pendingSelectId = 0;
            return true;
        }
        // Other keys go on to the grid.
        m_pendingSelectId = 0;
        return false;
    }
    if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::Resize) {
            // A new viewport height changes the page step and the outer bar's range.
            updateScrollBar();
        } else if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            m_model->heldRow = -1;
            if (me->button() == Qt::RightButton) {
                m_pendingSelectId = 0;
                const QModelIndex index = m_grid->indexAt(me->position().toPoint());
                if (index.isValid()) {
                    QItemSelectionModel* sel = m_grid->selectionModel();
                    // A right click on a selected row keeps a multi-row selection; on another row
                    // it selects only that row.
                    if (sel->isRowSelected(index.row(), QModelIndex()))
                        sel->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                    else
                        sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                }
                m_grid->setFocus(Qt::MouseFocusReason);
                // The press is swallowed, so the grid does not change the selection again; the
                // point is given in the control's coordinates.
                const QPoint p = m_grid->viewport()->mapTo(this, me->position().toPoint());
                emit RightClick(p.x(), p.y());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(event);
            // Only a left double-click on a cell is reported; one on empty space goes on to the
            // grid.
            if (me->button() == Qt::LeftButton && m_grid->indexAt(me->position().toPoint()).isValid()) {
                emit DblClick();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
