/*
 * Imports a column into a view from one of two sources: the views linked to it or, when the view's
 * base has any, its custom property groups. Form_Load looks up the base, fills the source box and
 * calls cboSources_Click, which points the lookup at that source and clears the list. Choosing a
 * lookup entry runs lkupView_Changed, which fills the list of available columns and the name
 * prefixes; picking a row fills the two name boxes. OK and Apply check the choice and the names
 * and run a stored procedure. OK then hides the dialog, while Apply reloads the list and keeps it
 * open. Every handler runs through Handle.
 */
#include "vieweditor/frmImportColumn.h"

#include "base/AuUtilities.h"
#include "base/SqlText.h"
#include "core/CoQuillonSystemEngine.h"
#include "core/SecurityRights.h"
#include "core/SessionValues.h"
#include "platform/controls/ReportListView.h"
#include "platform/controls/eLookUp.h"
#include "shell/CFieldRequired.h"
#include "vieweditor/ImportedColumnNames.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace {

// The captions are the source box's entries and, with a colon, the lookup's label. The source's
// index (0 linked views, 1 custom properties) chooses the lookup's table, the list query's
// argument and the import procedure.
const QString kLinkedViews = QStringLiteral("Linked Views");
const QString kCustomProperties = QStringLiteral("Custom Properties");
}  // namespace

frmImportColumn::frmImportColumn() : Form(QStringLiteral("frmImportColumn")), m_required(std::make_unique<CFieldRequired>())
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Import Column"));

    auto* lblSources = new QLabel(QStringLiteral("Source:"), this);
    m_cboSources = new QComboBox(this);
    m_cboSources->setObjectName(QStringLiteral("cboSources"));
    lblSources->setBuddy(m_cboSources);
    m_lblSourceListLabel = new QLabel(this);
    m_lblSourceListLabel->setObjectName(QStringLiteral("lblSourceListLabel"));
    m_lkupView = new eLookUp(this);
    m_lkupView->setObjectName(QStringLiteral("lkupView"));
    auto* lblAvailable = new QLabel(QStringLiteral("Available Columns"), this);
    // The lookup and the list are named by their labels, for screen readers.
    m_lblSourceListLabel->setBuddy(m_lkupView);
    m_lstViews = new ReportListView(this);
    m_lstViews->setObjectName(QStringLiteral("lstViews"));
    // With HideSelection off, the chosen row stays highlighted while the focus is in the name
    // boxes, so the row OK imports stays visible.
    m_lstViews->SetFullRowSelect(true);
    m_lstViews->SetHideSelection(false);
    m_lstViews->setMinimumSize(440, 200);
    lblAvailable->setBuddy(m_lstViews);
    const importednames::NameBoxes names = importednames::MakeNameBoxes(this, kMaxNameLength);
    auto* lblColumnName = names.lblColumnName;
    m_txtColumnName = names.txtColumnName;
    auto* lblSQLColumnName = names.lblSQLColumnName;
    m_txtSQLColumnName = names.txtSQLColumnName;
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    m_cmdApply->setObjectName(QStringLiteral("cmdApply"));
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblSources, 0, 0);
    grid->addWidget(m_cboSources, 0, 1);
    grid->addWidget(m_lblSourceListLabel, 1, 0);
    grid->addWidget(m_lkupView, 1, 1);
    grid->addWidget(importednames::RequiredAsterisk(this), 1, 2);
    grid->addWidget(lblAvailable, 2, 0, 1, 2);
    grid->addWidget(m_lstViews, 3, 0, 1, 2);
    grid->addWidget(lblColumnName, 4, 0);
    grid->addWidget(m_txtColumnName, 4, 1);
    grid->addWidget(importednames::RequiredAsterisk(this), 4, 2);
    grid->addWidget(lblSQLColumnName, 5, 0);
    grid->addWidget(m_txtSQLColumnName, 5, 1);
    grid->addWidget(importednames::RequiredAsterisk(this), 5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdApply);
    buttons->addWidget(m_cmdCancel);
    grid->addLayout(buttons, 6, 0, 1, 3);

    setTabOrder(m_cboSources, m_lkupView);
    setTabOrder(m_lkupView, m_lstViews);
    setTabOrder(m_lstViews, m_txtColumnName);
    setTabOrder(m_txtColumnName, m_txtSQLColumnName);
    setTabOrder(m_txtSQLColumnName, m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdApply);
    setTabOrder(m_cmdApply, m_cmdCancel);
    m_required->AddControl(m_txtColumnName);
    m_required->AddControl(m_txtSQLColumnName);
    // Filters on the lookup's combo and on its line edit let eventFilter see Enter before the
    // combo acts on it, and record the entry chosen before that key.
    m_lkupView->Combo()->installEventFilter(this);
    m_lkupView->Combo()->lineEdit()->installEventFilter(this);

    connect(m_cboSources, qOverload<int>(&QComboBox::activated), this,
            [this](int) { Handle("cboSources_Click", [this] { cboSources_Click(); }); });
    connect(m_lkupView, &eLookUp::Changed, this,
            [this](int32_t id) { Handle("lkupView_Changed", [this, id] { lkupView_Changed(id); }); });
    connect(m_lstViews, &ReportListView::ItemClick, this,
            [this](ListItem* item) { Handle("lstViews_ItemClick", [this, item] { lstViews_ItemClick(item); }); });
    // A row chosen with the keyboard (arrows, Home/End, a typed letter) names the
    // column as a click does, so that the names shown are those of the row OK
    // imports. The selection arrives before the list's current row follows it, so
    // the row is taken from the selection itself.
    connect(m_lstViews->Tree()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                Handle("lstViews_ItemClick", [this, selected] {
                    // Selection rows are 0-based and list items 1-based, so a selection starting
                    // at row 0 is Item(1). A row at or past ItemCount is ignored.
                    if (selected.isEmpty() || selected.first().top() >= m_lstViews->ItemCount())
                        return;  // nothing chosen now: the names stay for the next choice
                    lstViews_ItemClick(m_lstViews->Item(selected.first().top() + 1));
                });
            });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { Handle("cmdOK_Click", [this] { cmdOK_Click(); }); });
    connect(m_cmdApply, &QPushButton::clicked, this, [this] { Handle("cmdApply_Click", [this] { cmdApply_Click(); }); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { Handle("cmdCancel_Click", [this] { cmdCancel_Click(); }); });
}

frmImportColumn::~frmImportColumn() = default;

void frmImportColumn::Handle(const char* procedure, const std::function<void()>& f)
{
    // f runs inside RunEventHandler. On an exception the pointer is reset first, and the exception
    // is then rethrown so RunEventHandler still receives it.
    RunEventHandler("frmImportColumn", procedure, [&f] {
        try {
            f();
        } catch (...) {
            // A failed import must not leave the hourglass behind the error message.
            SetScreenMousePointer(vbDefault);
            throw;
        }
    });
}

// Only the view ID is needed. It must be set before Form_Load runs, which reads it for the base
// and the lookup filter.
void frmImportColumn::Init(int32_t& lViewID)
{
    m_lViewID = lViewID;
}

// The display name as it stands in the box. After OK hides the form, it is the name that was just
// imported.
QString frmImportColumn::NewColumnName() const
{
    return m_txtColumnName->text();
}

void frmImportColumn::Form_Load()
{
    // Widths are in twips: the list's 440-pixel minimum width converted. At 15 twips per pixel
    // that is 6600 twips, giving columns of 3564 and 2640, with 6% left unassigned.
    const double width = m_lstViews->minimumWidth() * TwipsPerPixelX();
    m_lstViews->AddColumn(0, QString(), QStringLiteral("Column Name"), width * 0.54);
    m_lstViews->AddColumn(0, QString(), QStringLiteral("SQL Column Name"), width * 0.4);

    BrandleDatabase& dbi = SessionEngine().DBI();
    const Variant base = dbi.DLookup(QStringLiteral("Base"), QStringLiteral("LdBases b INNER JOIN LdViews v ON v.BaseID = b.BaseID"),
                                     QStringLiteral("v.ViewID = ") + QString::number(m_lViewID));
    // A null or empty result leaves the base name empty instead of failing on the conversion.
    m_sBaseName = base.isNull() || base.isEmpty() ? QString() : base.toString();
    const Variant groups = dbi.DLookup(QStringLiteral("COUNT(*)"), QStringLiteral("ShTrackingGroups"),
                                       QStringLiteral("TableName = ") + QuoteSQLString(m_sBaseName) +
                                           QStringLiteral(" AND TypeID = 2"));
    // The base has custom properties when at least one ShTrackingGroups row names its table with
    // TypeID 2. A null or empty count counts as none.
    m_bHasCustomProperties = !groups.isNull() && !groups.isEmpty() && groups.toInt32() > 0;

    m_cboSources->clear();
    m_cboSources->addItem(kLinkedViews);
    // Custom Properties is added only when the base has some, so index 1 exists only then.
    if (m_bHasCustomProperties)
        m_cboSources->addItem(kCustomProperties);
    m_cboSources->setCurrentIndex(0);
    // Called directly because setCurrentIndex does not emit activated, the only signal connected
    // to this handler.
    cboSources_Click();
}

bool frmImportColumn::Form_Unload()
{
    return false;
}

void frmImportColumn::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        m_cmdCancel->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        // An Enter that took the entry typed in the lookup only takes it: the
        // columns it offers are shown before anything is imported.
        if (m_lkupView->isAncestorOf(focusWidget()) && m_lkupView->SelectedID() != m_lLookupIDBeforeEnter)
            return;
        // A button with the focus answers Enter itself; anywhere else Enter is OK.
        if (!ClickFocusedButton(this))
            m_cmdOK->click();
        return;
    }
    Form::keyPressEvent(e);
}

bool frmImportColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            m_lLookupIDBeforeEnter = m_lkupView->SelectedID();
    }
    return Form::eventFilter(watched, event);
}

void frmImportColumn::cboSources_Click()
{
    m_lblSourceListLabel->setText(m_cboSources->currentText() + QStringLiteral(":"));
    // Index 0 looks up the view's links, filtered by this ViewID. Otherwise the lookup lists the
    // custom property attributes filtered by the base's table name.
    if (m_cboSources->currentIndex() == 0) {
        m_lkupView->Init(g_cn, QStringLiteral("Ld_LinkedViews"));
        m_lkupView->SetFilter(QStringLiteral("ViewID = ") + QString::number(m_lViewID));
    } else {
        m_lkupView->Init(g_cn, QStringLiteral("LdLinkedCustomPropAttr"));
        m_lkupView->SetFilter(QStringLiteral("TableName = ") + QuoteSQLString(m_sBaseName));
    }
    // An ID of -1 clears the list and both name boxes without a query, so after a change of source
    // no columns of the other source remain.
    lkupView_Changed(-1);
}

void frmImportColumn::lkupView_Changed(int32_t id)
{
    // Clearing first means every early return leaves an empty list and empty names. A refused
    // rights check therefore shows no columns.
    m_lstViews->ClearItems();
    m_txtColumnName->clear();
    m_txtSQLColumnName->clear();
    if (id >= 0) {
        const int source = m_cboSources->currentIndex();
        if (source == 0) {
            // For a link, the current user's rights are checked on the linked view (FKViewID), not
            // on the view being edited.
            const int32_t linkedViewId = m_lkupView->ColumnValue(QStringLiteral("FKViewID")).toInt();
            if (!CheckViewRights(linkedViewId, GetCurrentUserID()))
                return;
            // An entry is a link; its columns come from the table the link goes through.
            id = SourceID();
        }
        BrandleDatabase& dbi = SessionEngine().DBI();
        BrandleRecordsetPtr rs;
        // Arguments: this view, the source ID (the link's table, or the chosen property entry) and
        // the source index. Each row gives the list key from ColumnID, the text from DisplayName
        // and sub-item 1 from ColumnName.
        dbi.OpenRecordset(QStringLiteral("EXEC Ld_GetImportColumns ") + QString::number(m_lViewID) +
                              QStringLiteral(",") + QString::number(id) + QStringLiteral(",") + QString::number(source),
                          rs);
        for (; rs && rs->HasRecord(); rs->MoveNext()) {
            ListItem* item = m_lstViews->AddItem(0, IDToListKey(rs->Item(QStringLiteral("ColumnID")).toInt32()),
                                                 rs->Item(QStringLiteral("DisplayName")).toString());
            item->SetSubItem(1, rs->Item(QStringLiteral("ColumnName")).toString());
        }
        dbi.CloseRecordset(rs);

        if (source == 0) {
            // For a link, the prefix is the display name of the table the link goes through.
            const Variant prefix = dbi.DLookup(QStringLiteral("DisplayName"), QStringLiteral("LdBaseTables"),
                                               QStringLiteral("TableID = ") + QString::number(id));
            m_sPrefix = prefix.isNull() || prefix.isEmpty() ? QString() : prefix.toString();
        } else {
            // A single property is named by itself; several are told apart by their group.
            m_sPrefix = m_lstViews->ItemCount() < 2 ? QString() : m_lkupView->DisplayText();
        }
        // The SQL prefix is the prefix with dots, spaces, commas, apostrophes and plus signs
        // removed. For example, "Sales Order" becomes "SalesOrder".
        m_sSQLPrefix = m_sPrefix;
        for (const QChar c : {QLatin1Char('.'), QLatin1Char(' '), QLatin1Char(','), QLatin1Char('\''), QLatin1Char('+')})
            m_sSQLPrefix.remove(c);
    }
    if (m_lstViews->ItemCount() > 0) {
        // The first row is selected and its names filled, so whenever there are columns the boxes
        // hold a ready pair of names.
        m_lstViews->SetSelectedItem(m_lstViews->Item(1));
        lstViews_ItemClick(m_lstViews->Item(1));
    }
}

// For a link, the lookup entry's TableID, or -1 when that value is empty. For custom properties,
// the lookup's selected ID itself.
int32_t frmImportColumn::SourceID() const
{
    if (m_cboSources->currentIndex() != 0)
        return m_lkupView->SelectedID();
    const QString table = m_lkupView->ColumnValue(QStringLiteral("TableID"));
    return table.isEmpty() ? -1 : table.toInt();
}

void frmImportColumn::lstViews_ItemClick(ListItem* item)
{
    if (!item)
        return;
    const QString text = item->Text();
    // With prefix "Orders", row "Date" gives "Orders Date", while a row already containing
    // "Orders" stays as it is. An empty prefix is contained in every string, so the name is then
    // left as listed. The SQL name is joined without a space.
    m_txtColumnName->setText(text.contains(m_sPrefix) ? text : m_sPrefix + QStringLiteral(" ") + text);
    const QString sqlName = item->SubItem(1);
    m_txtSQLColumnName->setText(sqlName.contains(m_sSQLPrefix) ? sqlName : m_sSQLPrefix + sqlName);
    // The chosen row's key is kept as the column ID for the import.
    m_lColumnID = ListKeyToID(item->Key());
}

void frmImportColumn::cmdApply_Click()
{
    // Apply sets the flag and then follows OK's path; the flag is read and cleared after the
    // import.
    m_bApply = true;
    cmdOK_Click();
}

void frmImportColumn::cmdOK_Click()
{
    ListItem* selected = m_lstViews->SelectedItem();
    if (!selected || !selected->Selected()) {
        // An empty list offers nothing to choose; rows with none chosen are told.
        if (m_lstViews->ItemCount() > 0)
            MsgBox(QString::fromLatin1(kNoColumnChosen), vbExclamation, QStringLiteral("Attention Required"));
        return;
    }
    // The ID is taken again from the selected row, so it matches the row highlighted now.
    m_lColumnID = ListKeyToID(selected->Key());
    // An empty name would give a column without a name and a token "{}".
    if (!m_required->CheckRequiredControls())
        return;
    const QString displayName = m_txtColumnName->text();
    const QString sqlName = m_txtSQLColumnName->text();
    // No column ID is passed here, unlike the edit dialog. When the check fails, the dialog stays
    // open with the names as typed.
    if (!importednames::CheckNames(m_lViewID, displayName, sqlName))
        return;

    // If Execute throws, Handle puts the pointer back before the error is reported.
    SetScreenMousePointer(vbHourglass);
    const QString procedure = m_cboSources->currentIndex() == 0 ? QStringLiteral("EXEC Ld_ImportColumn ")
                                                                : QStringLiteral("EXEC Ld_ImportCustomProperty ");
    // Arguments: view ID, source ID, then the SQL name and the display name, both quoted, then the
    // chosen column ID.
    SessionEngine().DBI().Execute(procedure + QString::number(m_lViewID) + QStringLiteral(",") +
                                  QString::number(SourceID()) + QStringLiteral(",") +
                                  QuoteSQLString(sqlName) + QStringLiteral(",") + QuoteSQLString(displayName) +
                                  QStringLiteral(",") + QString::number(m_lColumnID));
    SetScreenMousePointer(vbDefault);

    if (m_bApply) {
        m_bApply = false;
        // Reloading for the same lookup entry reruns the list query and refills the names from the
        // first row, leaving the dialog open for the next import.
        lkupView_Changed(m_lkupView->SelectedID());
    } else {
        Hide(this);
    }
}

void frmImportColumn::cmdCancel_Click()
{
    // Cancel unloads rather than hides, so nothing is left for the caller to read.
    Unload(this);
}
