/*
 * Runs a fixed-size dialog where the user edits the SQL search condition of a list view, tests it,
 * or builds it with a filter pane. Init stores the view and list source, loads the form, connects
 * the result list to the session's server and fills the filter pane from a stored procedure. The
 * Test tab checks the statement with a read-only query, then runs the list's own query, whose
 * LoadComplete signal reports the row count. The Helper tab writes the pane's generated condition
 * into a read-only box, and rows added to the pane move that box down. OK hides the dialog only
 * when the statement validates, and FilterString then returns the edited text, while Cancel
 * unloads the dialog. Every button and control signal reaches its handler through RunHandler.
 */
#include "listwindow/frmListSearchEditSQL.h"
#include "listwindow/frmList.h"
#include "listwindow/ListColumnKinds.h"

#include "base/AppError.h"
#include "core/CoEnvironmentSettings.h"
#include "core/CoQuillonSystemEngine.h"
#include "core/SessionValues.h"
#include "platform/controls/ColumnFormat.h"
#include "platform/controls/FilterControl.h"
#include "platform/controls/eListView.h"
#include "platform/forms/Accessibility.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// The dialog's geometry in twips.
constexpr int kFormWidth = 9600;
constexpr int kMargin = 120;
constexpr int kStatementTop = 360;
constexpr int kStatementHeight = 1500;
constexpr int kTabTop = 2000;
constexpr int kTabHeight = 5400;
constexpr int kButtonWidth = 1100;
constexpr int kButtonHeight = 375;
constexpr int kFilterTop = 120;
constexpr int kFilterWidth = 7600;
constexpr int kSqlCreateHeight = 3500;  // the generated text and the filter pane share this height

// Turns a rectangle given in twips into pixels, converting each axis on its own, so every geometry
// below uses the same units as the constants.
QRect Twips(int left, int top, int width, int height)
{
    return QRect(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

}  // namespace

frmListSearchEditSQL::frmListSearchEditSQL() : Form(QStringLiteral("frmListSearchEditSQL"))
{
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("Edit search"));
    // With these constants innerWidth is 9600 - 240 = 9360 twips, and the form is 2000 + 5400 +
    // 120 + 375 + 120 = 8015 twips high.
    const int innerWidth = kFormWidth - 2 * kMargin;
    const int bottomTop = kTabTop + kTabHeight + kMargin;
    setFixedSize(TwipsToPixelsX(kFormWidth), TwipsToPixelsY(bottomTop + kButtonHeight + kMargin));

    m_Label1 = new QLabel(QStringLiteral("SQL search statement"), this);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    m_Label1->setGeometry(Twips(kMargin, kMargin, innerWidth, 240));
    m_txtSQLWhere = new QPlainTextEdit(this);
    m_txtSQLWhere->setObjectName(QStringLiteral("txtSQLWhere"));
    m_txtSQLWhere->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtSQLWhere->setGeometry(Twips(kMargin, kStatementTop, innerWidth, kStatementHeight));

    m_SSTab1 = new QTabWidget(this);
    m_SSTab1->setObjectName(QStringLiteral("SSTab1"));
    m_SSTab1->setGeometry(Twips(kMargin, kTabTop, innerWidth, kTabHeight));
    const QString tabCaptions[2] = {QStringLiteral("SQL Test "), QStringLiteral("SQL Helper")};
    // Each page holds a frame that fills it with no margins. The tab's controls are children of
    // that frame, so their twip positions are measured from the frame's corner.
    for (int i = 0; i < 2; ++i) {
        auto* page = new QWidget;
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
        m_fraTabContainer[i] = new QFrame(page);
        m_fraTabContainer[i]->setObjectName(QStringLiteral("fraTabContainer(%1)").arg(i));
        fill->addWidget(m_fraTabContainer[i]);
        m_SSTab1->addTab(page, tabCaptions[i]);
    }
    NameTabsForScreenReaders(m_SSTab1);
    // Leaves a margin on each side inside the tab: 9360 - 240 = 9120 twips.
    const int tabInner = innerWidth - 2 * kMargin;

    QFrame* test = m_fraTabContainer[0];
    m_cmdExecute = new QPushButton(QStringLiteral("Test"), test);
    m_cmdExecute->setObjectName(QStringLiteral("cmdExecute"));
    m_cmdExecute->setGeometry(Twips(kMargin, kMargin, kButtonWidth, kButtonHeight));
    m_lblResults = new QLabel(test);
    m_lblResults->setObjectName(QStringLiteral("lblResults"));
    m_lblResults->setGeometry(Twips(kMargin + kButtonWidth + kMargin, kMargin + 60, tabInner - kButtonWidth, 255));
    m_etched2 = new QFrame(test);
    m_etched2->setObjectName(QStringLiteral("etched2"));
    m_etched2->setFrameShape(QFrame::HLine);
    m_etched2->setFrameShadow(QFrame::Sunken);
    m_etched2->setGeometry(Twips(kMargin, kMargin + kButtonHeight + 90, tabInner, 30));
    m_eListView = new eListView(test);
    m_eListView->setObjectName(QStringLiteral("eListView"));
    m_eListView->setAccessibleName(QStringLiteral("Test results"));
    const int listTop = kMargin + kButtonHeight + 210;
    // The list starts at 120 + 375 + 210 = 705 twips and is 5400 - 600 - 705 = 4095 twips high.
    m_eListView->setGeometry(Twips(kMargin, listTop, tabInner, kTabHeight - 600 - listTop));

    QFrame* helper = m_fraTabContainer[1];
    m_pmFilter = new FILTERLib::Filter(helper);
    m_pmFilter->setObjectName(QStringLiteral("pmFilter"));
    m_pmFilter->setGeometry(Twips(kMargin, kFilterTop, kFilterWidth, FILTERLib::Filter::kMarginTwips + 400));
    const int buttonsLeft = kMargin + kFilterWidth + kMargin;
    m_cmdGo = new QPushButton(helper);
    m_cmdGo->setObjectName(QStringLiteral("cmdGo"));
    m_cmdGo->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_cmdGo->setToolTip(QStringLiteral("Begin search"));
    m_cmdGo->setGeometry(Twips(buttonsLeft, kFilterTop, 600, kButtonHeight));
    m_cmdClear = new QPushButton(helper);
    m_cmdClear->setObjectName(QStringLiteral("cmdClear"));
    m_cmdClear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    m_cmdClear->setToolTip(QStringLiteral("Clear all search rows"));
    m_cmdClear->setGeometry(Twips(buttonsLeft, kFilterTop + kButtonHeight + 60, 600, kButtonHeight));
    m_txtSQLCreate = new QPlainTextEdit(helper);
    m_txtSQLCreate->setObjectName(QStringLiteral("txtSQLCreate"));
    m_txtSQLCreate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Called directly rather than through the signal, so the pane gets its one-row height and
    // txtSQLCreate gets its first geometry here.
    pmFilter_RowCountChanged(1);

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setAutoDefault(false);
    // The two buttons are right-aligned: Cancel at 9600 - 1220 = 8380 twips, OK at 9600 - 2440 =
    // 7160 twips.
    m_cmdOK->setGeometry(Twips(kFormWidth - 2 * (kButtonWidth + kMargin), bottomTop, kButtonWidth, kButtonHeight));
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setAutoDefault(false);
    m_cmdCancel->setGeometry(Twips(kFormWidth - (kButtonWidth + kMargin), bottomTop, kButtonWidth, kButtonHeight));

    // Each connection passes the handler with its procedure name to RunHandler instead of calling
    // it directly.
    connect(m_cmdExecute, &QPushButton::clicked, this, [this] { RunHandler("cmdExecute_Click", [this] { cmdExecute_Click(); }); });
    connect(m_cmdGo, &QPushButton::clicked, this, [this] { RunHandler("cmdGo_Click", [this] { cmdGo_Click(); }); });
    connect(m_cmdClear, &QPushButton::clicked, this, [this] { RunHandler("cmdClear_Click", [this] { cmdClear_Click(); }); });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { RunHandler("cmdOK_Click", [this] { cmdOK_Click(); }); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { RunHandler("cmdCancel_Click", [this] { cmdCancel_Click(); }); });
    connect(m_pmFilter, &FILTERLib::Filter::RowCountChanged, this, [this](int32_t rows) {
        RunHandler("pmFilter_RowCountChanged", [this, rows] { pmFilter_RowCountChanged(rows); });
    });
    connect(m_eListView, &eListView::LoadComplete, this, [this](int32_t count) {
        RunHandler("eListView_LoadComplete", [this, count] { eListView_LoadComplete(count); });
    });
}

frmListSearchEditSQL::~frmListSearchEditSQL() = default;

void frmListSearchEditSQL::RunHandler(const char* procedure, const std::function<void()>& f)
{
    RunEventHandler("frmListSearchEditSQL", procedure, f);
}

void frmListSearchEditSQL::Form_Load()
{
    m_lblResults->setText(QString());
    m_pmFilter->SetText(QString());
}

// Clears the rows and releases the view reference, so the view is not held after the form unloads.
bool frmListSearchEditSQL::Form_Unload()
{
    // A test query still running is dropped.
    m_eListView->ClearRows();
    m_oView.reset();
    return false;
}

void frmListSearchEditSQL::keyPressEvent(QKeyEvent* e)
{
    // OK is not the default button: Enter stays in the text boxes, and a button
    // with the focus answers it itself.
    if (e->key() == Qt::Key_Escape) {
        m_cmdCancel->click();
        e->accept();
        return;
    }
    // Enter is taken only when a focused button clicks. Otherwise it goes on to the base form, so
    // a text box still gets its line break.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (ClickFocusedButton(this)) {
            e->accept();
            return;
        }
    }
    Form::keyPressEvent(e);
}

void frmListSearchEditSQL::Init(const CoLdUVRef& objView, const Variant& strFilterString, const QString& strFilterName,
                                const QString& strListFrom)
{
    // The view and list source are stored before anything else, because ListFrom, TestStatement
    // and LoadFilterFields read them.
    m_oView = objView;
    m_strFilterString = strFilterString.toString();
    m_strListFrom = strListFrom;

    Load(this);
    SetCaption(QStringLiteral("Edit Search [") + strFilterName + QStringLiteral("]"));

    m_txtSQLWhere->setPlainText(m_strFilterString);
    m_txtSQLCreate->setReadOnly(true);
    QPalette palette = m_txtSQLCreate->palette();
    // A read-only text on the button face, in the button's text colour.
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::ButtonText));
    m_txtSQLCreate->setPalette(palette);

    // The list opens its own connection with the application login and the password from the
    // environment settings, not through the session's database object.
    m_eListView->Connect(g_sServer, QString::fromLatin1(kApplicationLogin),
                         SessionEngine().EnvironmentSettings().SqlPassword(), g_sDatabase);
    m_eListView->SetView(m_oView->ViewName, m_oView->SQLSelect, ListFrom(), m_oView->SQLFromEx,
                         m_oView->ColumnString);
    m_eListView->SetColumnKinds(ViewableColumnKinds(m_oView));
    // Only the filter is set here. No query runs until Test is pressed.
    m_eListView->SetFilter(m_txtSQLWhere->toPlainText(), true);

    LoadFilterFields();
}

QString frmListSearchEditSQL::FilterString() const { return m_txtSQLWhere->toPlainText(); }

void frmListSearchEditSQL::LoadFilterFields()
{
    m_pmFilter->hide();
    m_pmFilter->ClearFields();

    BrandleDatabase& dbi = SessionEngine().DBI();
    BrandleRecordsetPtr rs;
    // Calls the stored procedure with the view's ID. Each record becomes one field: its display
    // name, column SQL, data type, and a flag of -1 when UseExtendedFrom is true, otherwise 0.
    dbi.OpenRecordset(QStringLiteral("EXEC Ld_GetViewColumnFilters ") + QString::number(m_oView->ViewID()), rs);
    for (; rs->HasRecord(); rs->MoveNext()) {
        // The fields name the columns by their SQL, so the generated text can go
        // into the statement as it is.
        const bool extended = rs->Item(QStringLiteral("UseExtendedFrom")).toBool();
        m_pmFilter->AddField(rs->Item(QStringLiteral("DisplayName")).toString(),
                             rs->Item(QStringLiteral("ColumnSQL")).toString(),
                             rs->Item(QStringLiteral("FilterDataType")), Variant(int16_t(extended ? -1 : 0)));
    }
    dbi.CloseRecordset(rs);

    // The text it writes is stored and runs on the session's server: its dates in that server's form.
    m_pmFilter->SetDateForm(dbi.DateForm());
    m_pmFilter->SetLayoutOption(12);
    m_pmFilter->RefreshLayout();
    m_pmFilter->show();
    // Cleared after the layout refresh, so the pane opens with no condition.
    m_pmFilter->SetText(QString());
}

QString frmListSearchEditSQL::TestStatement() const
{
    // Only the first selected column is kept. For example, "SELECT a, b" becomes "SELECT a" and
    // then gets the list source, the extended from and the typed condition, each separated by a
    // space. With no comma, the whole select is used.
    const QString select = m_oView->SQLSelect;
    const qsizetype comma = select.indexOf(QLatin1Char(','));
    const QString first = comma < 0 ? select : select.left(comma);
    return first + QStringLiteral(" ") + ListFrom() + QStringLiteral(" ") + m_oView->SQLFromEx +
           QStringLiteral(" ") + m_txtSQLWhere->toPlainText();
}

// The test counts the rows the list would show: in a catalogue, only the views
// the user may see.
QString frmListSearchEditSQL::ListFrom() const
{
    // An empty m_strListFrom falls back to the view's own SQLFrom.
    return m_strListFrom.isEmpty() ? m_oView->SQLFrom : m_strListFrom;
}

bool frmListSearchEditSQL::ValidateSQL(QString* message)
{
    // The statement holds the user's own text: it runs as a single query that
    // cannot write; anything else counts as a statement that does not run.
    BrandleDatabase& dbi = SessionEngine().DBI();
    BrandleRecordsetPtr rs;
    try {
        // Succeeds only when both the open and the close return without throwing. Exceptions other
        // than the two caught below pass to the caller.
        dbi.OpenReadOnlyRecordset(TestStatement(), rs);
        dbi.CloseRecordset(rs);
        return true;
    } catch (const AppError& e) {
        // The message is optional, so callers that only need the result can pass null.
        if (message)
            *message = e.description();
    } catch (const std::exception& e) {
        if (message)
            *message = QString::fromLocal8Bit(e.what());
    }
    return false;
}

bool frmListSearchEditSQL::ValidateOrSay()
{
    QString message;
    if (ValidateSQL(&message))
        return true;
    // Shows the reason from ValidateSQL and reports failure to the caller.
    MsgBox(message, vbExclamation, QStringLiteral("Attention Required"));
    return false;
}

void frmListSearchEditSQL::cmdExecute_Click()
{
    if (!ValidateOrSay()) {
        // The rows and count of an earlier test are not this statement's.
        m_eListView->ClearRows();
        m_lblResults->clear();
        return;
    }
    // The filter is set again from the current text, because the user may have edited it since
    // Init. The count arrives later through LoadComplete.
    m_eListView->SetFilter(m_txtSQLWhere->toPlainText(), true);
    m_eListView->RunQuery();
}

void frmListSearchEditSQL::eListView_LoadComplete(int32_t recordCount)
{
    m_lblResults->setText(QStringLiteral("Record Count: ") + FormatCount(recordCount));
}

// The generated text replaces the box's contents. It is not copied into the statement box.
void frmListSearchEditSQL::cmdGo_Click() { m_txtSQLCreate->setPlainText(m_pmFilter->WhereText()); }

void frmListSearchEditSQL::cmdClear_Click()
{
    m_txtSQLCreate->setPlainText(QString());
    m_pmFilter->ClearRows();
}

void frmListSearchEditSQL::cmdOK_Click()
{
    // A statement that fails validation leaves the dialog open with the message shown.
    if (ValidateOrSay())
        Hide(this);
}

// Unloading runs Form_Unload, which clears the rows and drops the view.
void frmListSearchEditSQL::cmdCancel_Click() { Unload(this); }

void frmListSearchEditSQL::pmFilter_RowCountChanged(int32_t rows)
{
    // Beyond the rows the generated text leaves room for, the pane keeps growing
    // and the text keeps its height below it.
    const int filterHeight = rows * 400 + 450;
    const QRect filter = m_pmFilter->geometry();
    m_pmFilter->setGeometry(filter.x(), filter.y(), filter.width(), TwipsToPixelsY(filterHeight));
    const int top = kFilterTop + filterHeight + 100;
    // Converts the current pixel height back to twips, so the height is unchanged when the pane
    // reaches 3500 twips or more.
    int height = m_txtSQLCreate->height() * TwipsPerPixelY();
    if (filterHeight < kSqlCreateHeight)
        height = kSqlCreateHeight - filterHeight;
    m_txtSQLCreate->setGeometry(TwipsToPixelsX(kMargin), TwipsToPixelsY(top), TwipsToPixelsX(kFilterWidth),
                                TwipsToPixelsY(height));
}
