/*
 * Shows the rows of a lookup table or view in an editable combo box: the user picks an entry from
 * the drop-down or types part of its text. Each entry carries an id, a display text and its whole
 * row, and the control holds the chosen id in m_selectedID. Init and SetFilter build "SELECT *
 * FROM name [WHERE (filter)]" and call load. Load reads the rows on a thread over a second read
 * connection when one could be opened, and on the calling thread otherwise. A finished read comes
 * back as a queued call tagged with its generation, so the results of a replaced read are dropped.
 */
#include "platform/forms/Accessibility.h"
#include "platform/controls/eLookUp.h"

#include "base/AppError.h"
#include "platform/database/BrandleCursor.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAbstractListModel>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QThread>

#include <thread>

// The entries of one read: the fields of the lookup and each entry's id, text
// and whole row (ColumnValue reads any column).
struct eLookUp::Entries {
    QStringList fields;
    std::vector<int32_t> ids;
    std::vector<QString> texts;
    std::vector<std::vector<Variant>> rows;

    // Picks the id field and the text field. The id field is the one named exactly "ID" (indexOf
    // is case-sensitive), else field 0. The text field is the last field named DisplayText in any
    // case, else field 1, or field 0 when there is only one field. Example: with fields ID, Code,
    // Name, the id is field 0 and the text is field 1.
    void Take(const QStringList& names, std::vector<std::vector<Variant>>&& read)
    {
        fields = names;
        const int idField = std::max<int>(0, static_cast<int>(names.indexOf(QStringLiteral("ID"), 0)));
        int textField = -1;
        for (int i = 0; i < names.size(); ++i) {
            if (names[i].compare(QStringLiteral("DisplayText"), Qt::CaseInsensitive) == 0)
                textField = i;
        }
        if (textField < 0)
            textField = names.size() > 1 ? 1 : 0;
        rows = std::move(read);
        ids.reserve(rows.size());
        texts.reserve(rows.size());
        for (const auto& r : rows) {
            // An empty row gets id -1, which entryIndex treats as no entry, so that row can never
            // be chosen.
            ids.push_back(r.empty() ? -1 : r[static_cast<size_t>(idField)].toInt32());
            texts.push_back(static_cast<size_t>(textField) < r.size() ? r[static_cast<size_t>(textField)].toString()
                                                                       : QString());
        }
    }
};

// A read of the entries running on its own thread.
struct eLookUp::Worker {
    uint64_t generation = 0;
    BrandleCancelToken token;
    std::thread thread;
    // Read by finishLoad only after the thread has been joined, so the two threads never touch it
    // at the same time.
    std::shared_ptr<Entries> result;  // written by the thread before it ends
};

// The entries as the drop-down and the type-ahead see them.
class LookUpModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // A reset makes the drop-down and the completer rebuild from the new entries, which are
    // swapped in whole.
    void Set(std::shared_ptr<const eLookUp::Entries> entries)
    {
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }
    const std::shared_ptr<const eLookUp::Entries>& Get() const { return m_entries; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_entries ? 0 : static_cast<int>(m_entries->texts.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_entries || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        return m_entries->texts[static_cast<size_t>(index.row())];
    }

private:
    std::shared_ptr<const eLookUp::Entries> m_entries;
};

namespace {

// Holds the whole result in memory, reading it 4096 rows at a time until the cursor reports its
// end or a fetch returns nothing.
std::vector<std::vector<Variant>> ReadAll(BrandleQueryCursor& cursor)
{
    std::vector<std::vector<Variant>> rows;
    for (;;) {
        std::vector<BrandleRow> batch = cursor.Fetch(4096);
        for (BrandleRow& r : batch)
            rows.push_back(std::move(r));
        if (cursor.AtEnd() || batch.empty())
            return rows;
    }
}

}  // namespace

eLookUp::eLookUp(QWidget* parent) : QWidget(parent)
{
    // A screen reader hears the inner control, named as this one, and its focus only.
    static const bool accessible = (RegisterAccessibleClass("eLookUp", &MakeFocusWrapperAccessible), true);
    (void)accessible;
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("combo"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // Sizing by the contents would measure every entry of a large lookup.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(12);
    m_combo->setMaxVisibleItems(16);
    m_model = new LookUpModel(this);
    m_combo->setModel(m_model);
    if (auto* list = qobject_cast<QListView*>(m_combo->view()))
        list->setUniformItemSizes(true);
    auto* completer = new QCompleter(m_model, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in the text and ignores case: typing "ton" offers both "Boston" and
    // "Tonga".
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(16);
    if (auto* list = qobject_cast<QListView*>(completer->popup()))
        list->setUniformItemSizes(true);
    m_combo->setCompleter(completer);
    m_combo->setCurrentIndex(-1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_combo);
    setFocusProxy(m_combo);
    // The filter names the inner controls for screen readers and commits the typed text when the
    // focus leaves.
    m_combo->lineEdit()->installEventFilter(this);

    // The combo box's rows are the model's rows, so a row index is also an index into ids.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this](int row) {
        const auto& entries = m_model->Get();
        if (entries && row >= 0 && static_cast<size_t>(row) < entries->ids.size())
            choose(entries->ids[static_cast<size_t>(row)], true);
    });
    connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& index) {
        // The completer's rows stand for rows of the whole model.
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model());
        const QModelIndex source = proxy ? proxy->mapToSource(index) : index;
        const auto& entries = m_model->Get();
        if (entries && source.isValid() && static_cast<size_t>(source.row()) < entries->ids.size())
            choose(entries->ids[static_cast<size_t>(source.row())], true);
    });
    connect(m_combo->lineEdit(), &QLineEdit::returnPressed, this, [this] { commitTypedText(); });
}

// Cancels and joins the read thread, because it captured this and must end before the control is
// destroyed.
eLookUp::~eLookUp() { cancelLoad(); }

// Rejects a null connection or a name that is not plain before changing anything. It then drops
// the filter and the choice and opens a reader beside the connection. A failure of the first load
// propagates to the caller.
void eLookUp::Init(const BrandleDatabasePtr& connection, const QString& lookupName)
{
    // The name is put into the statement as it is: it must be a plain name.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!connection || !plainName.match(lookupName).hasMatch())
        RaiseError(vberr::InvalidProcedureCall);
    cancelLoad();
    m_connection = connection;
    m_lookupName = lookupName;
    m_filter.clear();
    m_selectedID = -1;
    // When no reader comes back, load reads on this thread instead.
    m_reader = BrandleReadConnection::OpenBeside(*connection);
    load();
}

// The current choice is kept. Once the new entries are in, showChoice drops it if they no longer
// hold it.
void eLookUp::SetFilter(const QString& whereText)
{
    if (!m_connection)
        RaiseError(vberr::ObjectNotSet);
    m_filter = whereText;
    load();
}

// Example: with name Customers and filter "Active=1", the statement is "SELECT * FROM Customers
// WHERE (\nActive=1\n)". A filter of only spaces adds nothing.
QString eLookUp::statement() const
{
    QString sql = QStringLiteral("SELECT * FROM ") + m_lookupName;
    // On lines of its own, so that a comment closing the text cannot swallow the bracket.
    if (!m_filter.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE (\n") + m_filter + QStringLiteral("\n)");
    return sql;
}

void eLookUp::load()
{
    cancelLoad();
    // The generation lets finishLoad tell this read's results from those of a read it replaced.
    const uint64_t generation = ++m_generation;
    const QString sql = statement();
    if (!m_reader) {
        // No connection of our own: read on this thread, as one read-only query.
        auto entries = std::make_shared<Entries>();
        try {
            BrandleRecordsetPtr rs;
            m_connection->OpenReadOnlyRecordset(sql, rs);
            QStringList names;
            for (int i = 0; i < rs->FieldCount(); ++i)
                names << rs->FieldName(i);
            std::vector<std::vector<Variant>> rows;
            for (rs->MoveFirst(); rs->HasRecord(); rs->MoveNext()) {
                std::vector<Variant> r;
                for (int i = 0; i < rs->FieldCount(); ++i)
                    r.push_back(rs->Item(i));
                rows.push_back(std::move(r));
            }
            m_connection->CloseRecordset(rs);
            entries->Take(names, std::move(rows));
        } catch (const AppError&) {
            m_model->Set(std::make_shared<Entries>());
            choose(-1, false);
            emit Loaded();
            throw;
        }
        m_model->Set(entries);
        showChoice();
        emit Loaded();
        return;
    }

    // The statement is checked here, before anything runs; the rows are read on a thread.
    BrandleCancelToken token = MakeCancelToken();
    std::unique_ptr<BrandleQueryCursor> cursor;
    try {
        // Opening the cursor here makes errors in the statement surface as exceptions from Init or
        // SetFilter instead of being lost on the thread.
        cursor = m_reader->OpenCursor(sql, {}, token);
    } catch (const AppError&) {
        m_model->Set(std::make_shared<Entries>());
        choose(-1, false);
        emit Loaded();
        throw;
    }
    m_loading = true;
    m_worker = std::make_unique<Worker>();
    m_worker->generation = generation;
    m_worker->token = token;
    Worker* worker = m_worker.get();
    // The thread owns the cursor. The worker pointer stays valid because cancelLoad and finishLoad
    // join the thread before they reset m_worker.
    m_worker->thread = std::thread([this, worker, generation, c = std::shared_ptr<BrandleQueryCursor>(std::move(cursor))] {
        auto entries = std::make_shared<Entries>();
        try {
            entries->Take(c->FieldNames(), ReadAll(*c));
        } catch (...) {
            // A cancelled or failed read offers nothing.
            entries = std::make_shared<Entries>();
        }
        worker->result = std::move(entries);
        // A queued call runs on the window's thread. If a newer load has started by then, the
        // generation no longer matches and the call does nothing.
        QMetaObject::invokeMethod(this, [this, generation] { finishLoad(generation, nullptr); }, Qt::QueuedConnection);
    });
}

// Join blocks until the reader's Cancel makes the read return. The result is discarded, and any
// queued finishLoad that is still pending finds no worker.
void eLookUp::cancelLoad()
{
    if (!m_worker)
        return;
    if (m_reader)
        m_reader->Cancel(m_worker->token);
    if (m_worker->thread.joinable())
        m_worker->thread.join();
    m_worker.reset();
    m_loading = false;
}

// When waitForRead calls this, the read may still be running, so the join waits for it to finish.
void eLookUp::finishLoad(uint64_t generation, std::shared_ptr<Entries>)
{
    if (!m_worker || m_worker->generation != generation)
        return;
    if (m_worker->thread.joinable())
        m_worker->thread.join();
    std::shared_ptr<Entries> entries = std::move(m_worker->result);
    m_worker.reset();
    m_loading = false;
    m_model->Set(entries ? entries : std::make_shared<Entries>());
    showChoice();
    emit Loaded();
}

// ColumnValue and DisplayText use this to wait for a running read and install its entries. The
// queued call that follows then finds no worker and does nothing.
void eLookUp::waitForRead() const
{
    if (m_worker)
        const_cast<eLookUp*>(this)->finishLoad(m_worker->generation, nullptr);
}

// Runs the event loop so that the queued finishLoad can run. With 0 it only reports the current
// state, and with -1 it waits without limit.
bool eLookUp::WaitUntilLoaded(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (m_loading && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return !m_loading;
}

// A linear search that returns the first entry with the id when ids repeat.
int eLookUp::entryIndex(int32_t id) const
{
    const auto& entries = m_model->Get();
    if (!entries || id == -1)
        return -1;
    for (size_t i = 0; i < entries->ids.size(); ++i)
        if (entries->ids[i] == id)
            return static_cast<int>(i);
    return -1;
}

// While a read runs, the id is kept as given (a negative id becomes -1) and is checked by
// showChoice once the entries arrive. Changed is never raised here.
void eLookUp::SetSelectedID(int32_t id)
{
    if (m_loading) {
        // Checked against the entries when they have been read.
        m_selectedID = id < 0 ? -1 : id;
        return;
    }
    m_selectedID = entryIndex(id) >= 0 ? id : -1;
    showChoice();
}

// An id the entries do not hold becomes -1. Changed is raised only when asked for and only when
// the id actually changed.
void eLookUp::choose(int32_t id, bool raise)
{
    const int32_t before = m_selectedID;
    m_selectedID = entryIndex(id) >= 0 ? id : -1;
    showChoice();
    if (raise && m_selectedID != before)
        emit Changed(m_selectedID);
}

// While a read runs, the pending id survives even though the current entries lack it. m_showing
// makes commitTypedText ignore whatever these updates set off.
void eLookUp::showChoice()
{
    if (!m_loading && entryIndex(m_selectedID) < 0)
        m_selectedID = -1;
    m_showing = true;
    const int row = entryIndex(m_selectedID);
    m_combo->setCurrentIndex(row);
    m_combo->setEditText(row >= 0 ? m_model->Get()->texts[static_cast<size_t>(row)] : QString());
    m_showing = false;
}

// The last field whose name matches, ignoring case, is used. With no entry chosen the result is
// empty before the name is checked; with an entry chosen, an unknown name raises
// InvalidProcedureCall. A NULL value gives empty text.
QString eLookUp::ColumnValue(const QString& columnName) const
{
    waitForRead();
    const auto& entries = m_model->Get();
    int field = -1;
    if (entries) {
        for (int i = 0; i < entries->fields.size(); ++i)
            if (entries->fields[i].compare(columnName, Qt::CaseInsensitive) == 0)
                field = i;
    }
    const int row = entryIndex(m_selectedID);
    if (row < 0)
        return QString();
    if (field < 0)
        RaiseError(vberr::InvalidProcedureCall);
    const Variant& v = entries->rows[static_cast<size_t>(row)][static_cast<size_t>(field)];
    return v.isNull() ? QString() : v.toString();
}

QString eLookUp::DisplayText() const
{
    waitForRead();
    const int row = entryIndex(m_selectedID);
    return row < 0 ? QString() : m_model->Get()->texts[static_cast<size_t>(row)];
}

int eLookUp::EntryCount() const
{
    const auto& entries = m_model->Get();
    return entries ? static_cast<int>(entries->ids.size()) : 0;
}

void eLookUp::applyTypeAhead(const QString& text)
{
    QCompleter* completer = m_combo->completer();
    // The prefix is set even when the control is hidden, so OfferedCount and OfferedText reflect
    // the text.
    completer->setCompletionPrefix(text);
    if (!text.isEmpty() && isVisible())
        completer->complete();
}

void eLookUp::TypeText(const QString& text)
{
    m_combo->lineEdit()->setText(text);
    applyTypeAhead(text);
}

int eLookUp::OfferedCount() const { return m_combo->completer()->completionCount(); }

QString eLookUp::OfferedText(int row) const
{
    QAbstractItemModel* offered = m_combo->completer()->completionModel();
    return offered->data(offered->index(row, 0)).toString();
}

void eLookUp::ChooseOffered(int row)
{
    QAbstractItemModel* offered = m_combo->completer()->completionModel();
    const QModelIndex index = offered->index(row, 0);
    if (!index.isValid())
        RaiseError(vberr::InvalidProcedureCall);
    // Goes through the same handler as a click in the completer's popup, so the offered row is
    // mapped back to its entry.
    emit m_combo->completer()->activated(index);
}

void eLookUp::commitTypedText()
{
    if (m_showing)
        return;
    const QString text = m_combo->lineEdit()->text();
    // Blank text clears the choice and raises Changed.
    if (text.trimmed().isEmpty()) {
        choose(-1, true);
        return;
    }
    const auto& entries = m_model->Get();
    if (entries) {
        // Text that equals the current choice's text keeps that choice. Without this, an entry
        // whose text repeats would jump to the first entry with the same text.
        if (m_selectedID != -1 && entryIndex(m_selectedID) >= 0 &&
            entries->texts[static_cast<size_t>(entryIndex(m_selectedID))].compare(text, Qt::CaseInsensitive) == 0) {
            showChoice();
            return;
        }
        for (size_t i = 0; i < entries->texts.size(); ++i) {
            if (entries->texts[i].compare(text, Qt::CaseInsensitive) == 0) {
                choose(entries->ids[i], true);
                return;
            }
        }
    }
    // A text that names no entry: the choice stays.
    showChoice();
}

bool eLookUp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_combo->lineEdit() && (event->type() == QEvent::Show || event->type() == QEvent::FocusIn)) {
        NameInnerControl(m_combo, this);
        NameInnerControl(m_combo->lineEdit(), this);
    }
    if (watched == m_combo->lineEdit()) {
        // While the completer's popup is shown, focus moves into it, so the text is not committed
        // yet.
        if (event->type() == QEvent::FocusOut && !m_combo->completer()->popup()->isVisible())
            commitTypedText();
    }
    return QWidget::eventFilter(watched, event);
}
