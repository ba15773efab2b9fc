/*
 * Edits the display and SQL names of an imported column in a small fixed-size dialog. Init copies
 * the view and column IDs and fills the two boxes. OK checks that both boxes are filled, then
 * passes the names and both IDs to the shared name check, and hides the dialog so the caller can
 * still read the boxes. Cancel, and plain Esc, unload it instead.
 */
#include "vieweditor/frmEditImportedColumn.h"

#include "shell/CFieldRequired.h"
#include "vieweditor/ImportedColumnNames.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The two boxes and their labels come from the same helper the import dialog uses, given
// kMaxNameLength (64), so both dialogs build their name boxes the same way.
frmEditImportedColumn::frmEditImportedColumn()
    : Form(QStringLiteral("frmEditImportedColumn")), m_required(std::make_unique<CFieldRequired>())
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Edit Imported Column"));

    const importednames::NameBoxes names = importednames::MakeNameBoxes(this, kMaxNameLength);
    auto* lblColumnName = names.lblColumnName;
    m_txtColumnName = names.txtColumnName;
    auto* lblSQLColumnName = names.lblSQLColumnName;
    m_txtSQLColumnName = names.txtSQLColumnName;
    m_txtColumnName->setMinimumWidth(280);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblColumnName, 0, 0);
    grid->addWidget(m_txtColumnName, 0, 1);
    grid->addWidget(importednames::RequiredAsterisk(this), 0, 2);
    grid->addWidget(lblSQLColumnName, 1, 0);
    grid->addWidget(m_txtSQLColumnName, 1, 1);
    grid->addWidget(importednames::RequiredAsterisk(this), 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);

    // Tab runs from the display name to the SQL name, then OK, then Cancel.
    setTabOrder(m_txtColumnName, m_txtSQLColumnName);
    setTabOrder(m_txtSQLColumnName, m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdCancel);
    // Both boxes are registered with the required-field checker, which cmdOK_Click consults before
    // anything else.
    m_required->AddControl(m_txtColumnName);
    m_required->AddControl(m_txtSQLColumnName);

    connect(m_cmdOK, &QPushButton::clicked, this,
            [this] { RunEventHandler("frmEditImportedColumn", "cmdOK_Click", [this] { cmdOK_Click(); }); });
    connect(m_cmdCancel, &QPushButton::clicked, this,
            [this] { RunEventHandler("frmEditImportedColumn", "cmdCancel_Click", [this] { cmdCancel_Click(); }); });
}

frmEditImportedColumn::~frmEditImportedColumn() = default;

// Only copies. The two IDs are kept for the name check, and the two texts become the boxes'
// starting contents. Call it before the dialog is shown.
void frmEditImportedColumn::Init(int32_t& lColumnID, int32_t& lViewID, QString& strColumnName, QString& strSQLColumnName)
{
    m_lViewID = lViewID;
    m_lColumnID = lColumnID;
    m_txtColumnName->setText(strColumnName);
    m_txtSQLColumnName->setText(strSQLColumnName);
}

void frmEditImportedColumn::cmdOK_Click()
{
    // An empty name would give a column without a name and a token "{}".
    if (!m_required->CheckRequiredControls())
        return;
    // The column's own ID goes along with the view ID and both names. When the check fails, the
    // dialog stays open with the names as typed.
    if (!importednames::CheckNames(m_lViewID, m_txtColumnName->text(), m_txtSQLColumnName->text(), m_lColumnID))
        return;
    // Hide, not Unload: the form stays loaded so the caller can read txtColumnName and
    // txtSQLColumnName before unloading it.
    Hide(this);
}

void frmEditImportedColumn::cmdCancel_Click()
{
    Unload(this);
}

void frmEditImportedColumn::keyPressEvent(QKeyEvent* e)
{
    // Esc with Shift, Ctrl or another modifier falls through to Form::keyPressEvent. Plain Esc
    // goes through the Cancel button, so its handler runs as it does for a click.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        m_cmdCancel->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // A button with the focus answers Enter itself; anywhere else Enter is OK.
        if (!ClickFocusedButton(this))
            m_cmdOK->click();
        // Accepted either way, so Enter is not passed on once a button has answered it.
        e->accept();
        return;
    }
    Form::keyPressEvent(e);
}
