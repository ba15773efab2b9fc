/*
 * Holds a list of searchable fields and shows one FilterRow widget per condition, stacked
 * vertically. Whenever fields exist, it keeps an empty last row for the next condition. Text mode
 * replaces the rows with one read-only line showing a filter that was marked complex or could not
 * be parsed. Edits arrive through rowChanged, SetRow and RemoveRow. Each of these keeps the empty
 * last row, lays the rows out again, emits RowCountChanged only on a real change, and emits
 * RowsEdited unless m_updating is set while LoadFilter builds rows. The rebuilding calls record
 * the focused box first and restore it afterwards.
 */
#include "platform/controls/FilterControl.h"

#include "platform/controls/ColumnFormat.h"

#include "platform/controls/FilterRow.h"
#include "platform/forms/FormsRuntime.h"

#include <algorithm>

namespace FILTERLib {

namespace {

// Converted to pixels on each relayout.
constexpr int kTopMarginTwips = 225;  // the other half of the margin is below the rows

}  // namespace

// ---------------------------------------------------------------- the pane

Filter::Filter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pmFilter"));
}

Filter::~Filter() = default;

Filter::FieldKind Filter::KindOf(const QString& filterDataType)
{
    // Matching ignores case and outer spaces, so " Money " gives Number. An empty or unknown type
    // gives Text.
    const QString t = filterDataType.trimmed().toLower();
    static const QStringList numbers = {QStringLiteral("number"), QStringLiteral("numeric"), QStringLiteral("money"),
                                        QStringLiteral("currency"), QStringLiteral("int"), QStringLiteral("integer"),
                                        QStringLiteral("long"), QStringLiteral("decimal"), QStringLiteral("float"),
                                        QStringLiteral("double"), QStringLiteral("real"), QStringLiteral("smallint"),
                                        QStringLiteral("bigint"), QStringLiteral("tinyint")};
    static const QStringList dates = {QStringLiteral("date"), QStringLiteral("datetime"), QStringLiteral("smalldatetime")};
    static const QStringList flags = {QStringLiteral("boolean"), QStringLiteral("bool"), QStringLiteral("bit"),
                                      QStringLiteral("flag"), QStringLiteral("yesno")};
    if (numbers.contains(t))
        return FieldKind::Number;
    if (dates.contains(t))
        return FieldKind::Date;
    if (flags.contains(t))
        return FieldKind::Flag;
    return FieldKind::Text;
}

std::vector<Op> Filter::OperatorsFor(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Number:
    case FieldKind::Date:
        return {Op::Equals, Op::NotEquals, Op::Less, Op::Greater, Op::LessOrEqual, Op::GreaterOrEqual, Op::Between};
    case FieldKind::Flag:
        return {Op::Is, Op::IsNot};
    case FieldKind::Text:
        break;
    }
    // Text, and any kind not listed in the switch, gets the text operators.
    return {Op::Equals, Op::NotEquals, Op::BeginsWith, Op::Contains, Op::NotContains, Op::EndsWith, Op::IsEmpty,
            Op::IsNotEmpty};
}

QString Filter::OperatorCaption(Op op)
{
    switch (op) {
    case Op::Equals: return QStringLiteral("equals");
    case Op::NotEquals: return QStringLiteral("does not equal");
    case Op::BeginsWith: return QStringLiteral("begins with");
    case Op::Contains: return QStringLiteral("contains");
    case Op::NotContains: return QStringLiteral("does not contain");
    case Op::EndsWith: return QStringLiteral("ends with");
    case Op::IsEmpty: return QStringLiteral("is empty");
    case Op::IsNotEmpty: return QStringLiteral("is not empty");
    case Op::Less: return QStringLiteral("<");
    case Op::Greater: return QStringLiteral(">");
    case Op::LessOrEqual: return QStringLiteral("<=");
    case Op::GreaterOrEqual: return QStringLiteral(">=");
    case Op::Between: return QStringLiteral("between");
    case Op::Is: return QStringLiteral("is");
    case Op::IsNot: return QStringLiteral("is not");
    }
    // Reached only for a value not named in the switch.
    return {};
}

void Filter::ClearFields()
{
    const FocusPlace focus = focusInRows();
    // Fields go too, so ensureEmptyLastRow would add nothing and the pane is left with no rows.
    m_fields.clear();
    clearRowWidgets();
    m_textMode = false;
    m_textValue.clear();
    relayout();
    reportRowCount();
    giveFocusBack(focus);
}

void Filter::ClearRows()
{
    const FocusPlace focus = focusInRows();
    clearRowWidgets();
    m_textMode = false;
    m_textValue.clear();
    // Fields are kept, so the pane is left with a single empty row.
    ensureEmptyLastRow();
    relayout();
    reportRowCount();
    giveFocusBack(focus);
}

void Filter::RefreshLayout()
{
    if (!m_textMode)
        ensureEmptyLastRow();
    relayout();
    // Resetting the last reported count forces RowCountChanged even when the count is unchanged.
    m_reportedRows = -1;
    reportRowCount();
}

void Filter::SetFieldShownAs(int field, ColumnKind kind)
{
    // An out-of-range index is ignored.
    if (field >= 0 && field < FieldCount())
        m_fields[static_cast<size_t>(field)].shownAs = kind;
}

void Filter::AddField(const QString& displayName, const QString& reference, const Variant& filterDataType,
                      const Variant& usesExtendedFrom)
{
    Field f;
    f.displayName = displayName;
    f.reference = reference;
    QString type;
    // If the type cannot be read as a string, it stays empty and the field is Text.
    if (!filterDataType.isNull() && !filterDataType.isEmpty()) {
        try {
            type = filterDataType.toString();
        } catch (...) {
        }
    }
    f.kind = KindOf(type);
    f.dataType = type;
    bool ext = false;
    if (!usesExtendedFrom.isNull() && !usesExtendedFrom.isEmpty()) {
        try {
            // A nonzero number means extended. If the value is not numeric it is read as a bool,
            // and if that also fails it stays false.
            ext = usesExtendedFrom.toDouble() != 0;
        } catch (...) {
            try {
                ext = usesExtendedFrom.toBool();
            } catch (...) {
            }
        }
    }
    f.extendedFrom = ext;
    m_fields.push_back(f);
    // Every existing row refreshes its field list. No empty row is added here, so the first field
    // shows no row until a later call such as RefreshLayout.
    for (FilterRow* r : m_rows)
        r->fillFields();
}

void Filter::SetLayoutOption(int32_t option)
{
    m_layoutOption = option;
    relayout();
}

FilterRow* Filter::newRow()
{
    auto* row = new FilterRow(this, this);
    // Shown explicitly because rows are added after the pane itself may already be visible.
    row->show();
    return row;
}

namespace {
// A row may go from inside its own remove button's click: it is hidden at once and
// deleted once that click is over.
void Discard(QWidget* row)
{
    if (!row)
        return;
    // Hiding at once removes the row from view now, even though it is deleted later.
    row->hide();
    row->deleteLater();
}
}  // namespace

Filter::FocusPlace Filter::focusInRows() const
{
    // The window's own record of its focus: while a box is up it is not the
    // application's focus widget.
    const QWidget* focus = window()->focusWidget();
    // Returns the default place, whose negative row makes giveFocusBack do nothing, when focus is
    // outside the pane.
    if (!focus || !isAncestorOf(focus))
        return {};
    // The text row is reported as row 0 with no box name.
    if (m_textRow && m_textRow->isAncestorOf(focus))
        return {0, QString()};
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->isAncestorOf(focus))
            return {static_cast<int>(i), focus->objectName()};
    return {};
}

void Filter::giveFocusBack(const FocusPlace& place)
{
    if (place.row < 0)
        return;
    QWidget* target = nullptr;
    if (m_textMode) {
        target = m_textEdit;
    } else if (!m_rows.empty()) {
        // The same box of the same row when the new rows have it, else that row's field.
        FilterRow* row = m_rows[std::min(static_cast<size_t>(place.row), m_rows.size() - 1)];
        QWidget* box = place.box.isEmpty() ? nullptr : row->findChild<QWidget*>(place.box);
        target = box && box->isVisibleTo(row) && box->isEnabled() ? box
                                                                  : row->findChild<QWidget*>(QStringLiteral("field"));
    } else {
        // With no rows at all, the pane itself takes focus.
        target = this;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void Filter::clearRowWidgets()
{
    // Discard rather than delete, because this may run from inside a row's own remove click.
    for (FilterRow* r : m_rows)
        Discard(r);
    m_rows.clear();
    Discard(m_textRow);
    m_textRow = nullptr;
    m_textEdit = nullptr;
}

void Filter::ensureEmptyLastRow()
{
    if (m_textMode || m_fields.empty())
        return;
    // A row is added only when the last row has a field chosen, so there is never more than one
    // empty row at the end.
    if (m_rows.empty() || m_rows.back()->field() >= 0)
        m_rows.push_back(newRow());
}

void Filter::markRow(FilterRow* row)
{
    // Both values are checked, and each box shows its own problem.
    row->showProblems(ValueProblem(*row, 0), ValueProblem(*row, 1));
}

void Filter::SetText(const QString& text)
{
    // TextChanged is emitted only on a real change.
    if (text == m_text)
        return;
    m_text = text;
    emit TextChanged(m_text);
}

void Filter::rowChanged(FilterRow* row)
{
    // The row is marked even during LoadFilter. Only the layout work and the signal wait for it to
    // finish.
    markRow(row);
    if (m_updating)
        return;
    ensureEmptyLastRow();
    relayout();
    reportRowCount();
    emit RowsEdited();
}

void Filter::rowsEdited()
{
    if (!m_updating)
        emit RowsEdited();
}

void Filter::RemoveRow(int row)
{
    if (m_textMode) {
        // In text mode only the single line, row 0, can be removed, and removing it returns the
        // pane to a single empty row.
        if (row != 0)
            return;
        clearRowWidgets();
        m_textMode = false;
        m_textValue.clear();
        ensureEmptyLastRow();
    } else {
        // The empty last row, whose field is negative, cannot be removed.
        if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[row]->field() < 0)
            return;
        Discard(m_rows[row]);
        m_rows.erase(m_rows.begin() + row);
        ensureEmptyLastRow();
    }
    relayout();
    reportRowCount();
    rowsEdited();
}

void Filter::showTextRow(const QString& text)
{
    clearRowWidgets();
    m_textMode = true;
    m_textValue = text;
    m_textRow = new QWidget(this);
    auto* layout = new QHBoxLayout(m_textRow);
    layout->setContentsMargins(2, 1, 2, 1);
    m_textEdit = new QLineEdit(m_textRow);
    m_textEdit->setReadOnly(true);
    m_textEdit->setText(text);
    m_textEdit->setCursorPosition(0);
    m_textEdit->setToolTip(text);
    m_textEdit->setAccessibleName(QStringLiteral("Complex search"));
    auto* remove = new QToolButton(m_textRow);
    remove->setText(QStringLiteral("\u2715"));
    remove->setAccessibleName(QStringLiteral("Remove condition"));
    remove->setToolTip(QStringLiteral("Remove this condition"));
    remove->setAutoRaise(true);
    layout->addWidget(m_textEdit, 1);
    layout->addWidget(remove);
    // The click deletes this button's own row. Discard defers that deletion until the click is
    // over.
    connect(remove, &QToolButton::clicked, this, [this] { RemoveRow(0); });
    m_textRow->show();
}

void Filter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void Filter::relayout()
{
    // The pitch is at least one pixel. Each row gets the pitch less 2 pixels, leaving a gap. With
    // a pitch of 20, three rows start at top, top+20 and top+40.
    const int pitch = std::max(1, TwipsToPixelsY(kRowPitchTwips));
    const int top = TwipsToPixelsY(kTopMarginTwips);
    const int w = width();
    int y = top;
    if (m_textRow) {
        m_textRow->setGeometry(0, y, w, pitch - 2);
        y += pitch;
    }
    for (FilterRow* r : m_rows) {
        r->setGeometry(0, y, w, pitch - 2);
        y += pitch;
    }
    // The minimum height is RowCount times the pitch plus kMarginTwips converted to pixels.
    setMinimumHeight(RowCount() * pitch + TwipsToPixelsY(kMarginTwips));
}

void Filter::reportRowCount()
{
    const int rows = RowCount();
    if (rows == m_reportedRows)
        return;
    m_reportedRows = rows;
    emit RowCountChanged(rows);
}

int Filter::RowCount() const { return m_textMode ? 1 : static_cast<int>(m_rows.size()); }

void Filter::LoadFilter(const QString& filterText, bool complex)
{
    const FocusPlace focus = focusInRows();
    // m_updating makes the rows' own change signals skip layout and RowsEdited while rows are
    // built. LoadFilter itself emits no RowsEdited.
    m_updating = true;
    clearRowWidgets();
    m_textMode = false;
    m_textValue.clear();
    std::vector<FilterRow*> rows;
    if (filterText.trimmed().isEmpty()) {
        ensureEmptyLastRow();
    } else if (!complex && parseConditions(filterText, rows)) {
        m_rows = rows;
        ensureEmptyLastRow();
    } else {
        showTextRow(filterText);
    }
    m_updating = false;
    relayout();
    reportRowCount();
    giveFocusBack(focus);
}

bool Filter::SetRow(int row, int field, Op op, const QString& value1, const QString& value2)
{
    if (m_textMode || row < 0)
        return false;
    ensureEmptyLastRow();
    // A row past the end goes to the last, empty row. SetRow(99, ...) fills that row, and a new
    // empty row is then added.
    if (row >= static_cast<int>(m_rows.size()))
        row = static_cast<int>(m_rows.size()) - 1;
    // Fails when no rows exist, because there are no fields, or when the row rejects the values.
    if (row < 0 || !m_rows[row]->set(field, op, value1, value2))
        return false;
    markRow(m_rows[row]);
    ensureEmptyLastRow();
    relayout();
    reportRowCount();
    rowsEdited();
    return true;
}

int Filter::RowField(int row) const
{
    // Out of range, or in text mode, the field is -1.
    if (m_textMode || row < 0 || row >= static_cast<int>(m_rows.size()))
        return -1;
    return m_rows[row]->field();
}

Op Filter::RowOperator(int row) const
{
    if (m_textMode || row < 0 || row >= static_cast<int>(m_rows.size()))
        return Op::Equals;
    return m_rows[row]->op();
}

QString Filter::RowValue(int row, int which) const
{
    // In text mode the whole filter text is the first value of row 0.
    if (m_textMode)
        return row == 0 && which == 0 ? m_textValue : QString();
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    return m_rows[row]->value(which);
}

}  // namespace FILTERLib
