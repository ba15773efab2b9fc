// The two column dialogs on a copy of the demo company: the sources a base
// offers, the columns of a linked view or a custom-property group with their
// prefixes, the rights check on the linked view, the name rules and uniqueness
// tests word for word, empty names refused, OK against Apply, and a failing
// import reported without losing the dialog or keeping the hourglass, Esc as
// Cancel wherever the focus is, the names following the row however it is
// chosen, and Enter as the focused button or OK.
#include "base/AuUtilities.h"
#include "listwindow/ListWindowTestSupport.h"
#include "platform/controls/ReportListView.h"
#include "platform/controls/eLookUp.h"
#include "vieweditor/ImportedColumnNames.h"
#include "vieweditor/frmEditImportedColumn.h"
#include "vieweditor/frmImportColumn.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

// View ids of the demo company passed to Init. Each test depends on the data noted beside each id,
// so any change to the demo views means checking the expectations below again.
constexpr int kProductsView = 6;        // Products: one custom property in its group
constexpr int kOrdersByRepView = 10;    // Orders: links to Customers through table 1
constexpr int kCustomerReport = 12;     // Customers: a group of two custom properties
constexpr int kOrdersView = 4;          // Orders: links to Order Lines, whose columns are prefixed "First Line"

// The message for a single empty required field. The %1 is filled with the field's label through
// arg. When both names are empty, the dialogs show a different plural message, which the name-rule
// cases spell out in full.
const QString kRequiredOne = QStringLiteral(
    "The following field requires you to enter information:\n\n   - %1\n\nPlease enter the information in the required "
    "field,\nwhich is indicated with an asterisk (*).");

// Every test logs on, opens a dialog on one of the views above and then reads the results. Message
// boxes the dialogs raise are gathered in boxes, the statements sent are drained with
// TakeStatements, and Probe reads and changes the database directly behind the dialog's back.
class ImportColumnDialogsTest : public listtest::ListWindowTest {
protected:
    void SetUp() override
    {
        listtest::ListWindowTest::SetUp();
        // Logs on before the lookup connection is opened. The rights test repeats this same pair
        // after logging on as another user, so the connection follows whoever is logged on.
        LogOnAs(QStringLiteral("admin"), QStringLiteral("admin"));
        OpenLookupConnection();
    }

    // Creates, initialises and loads an Import Column dialog for a view. It then waits for the
    // lookup to finish loading, so callers can read its sources, filter and offered entries at
    // once. A load that never finishes is recorded as a failure, but the dialog is still returned.
    frmImportColumn* OpenImport(int32_t viewId)
    {
        auto* dialog = new frmImportColumn;
        dialog->Init(viewId);
        Load(dialog);
        EXPECT_TRUE(dialog->lkupView()->WaitUntilLoaded());
        return dialog;
    }
    // The Customer Report's custom property Segment, imported as a column of its base; its column id.
    int32_t ImportSegment()
    {
        // Writes the import without the dialog. It uses the same procedure and argument order the
        // dialog sends on Apply: the view id 12 first, then the SQL name before the display name.
        Probe().Execute(QStringLiteral("EXEC Ld_ImportCustomProperty 12,1,'Segment','Segment',1"));
        // Reads the new column back by its SQL name within base 10. That is the base whose name
        // the first test renames when it checks the Customer Report's custom properties.
        return Probe()
            .DLookup(QStringLiteral("ColumnID"), QStringLiteral("LdBaseColumns"),
                     QStringLiteral("BaseID = 10 AND ColumnName = 'Segment'"))
            .toInt32();
    }
    // Chooses a source and then the lookup's first entry, as the user does.
    void Choose(frmImportColumn* d, int source)
    {
        // setCurrentIndex alone does not emit activated, because Qt emits that signal only for
        // user choices. It is therefore emitted here by hand, so the dialog reacts as it would to
        // the user.
        d->cboSources()->setCurrentIndex(source);
        emit d->cboSources()->activated(source);
        // An ASSERT in a void helper returns only from the helper. The calling test goes on, but
        // the failure is still recorded.
        ASSERT_TRUE(d->lkupView()->WaitUntilLoaded());
        ASSERT_GT(d->lkupView()->OfferedCount(), 0);
        // Choosing the first entry makes the dialog list that source's columns and choose the
        // first row. The prefix test checks that this happens at once.
        d->lkupView()->ChooseOffered(0);
    }
    // Collects one column of a report list, top to bottom. Rows are numbered from 1 to ItemCount;
    // column 0 is the row's own text and higher columns are sub-items. For example, column 0 of
    // the Customer Report's custom properties gives "Preferred Carrier", "Segment".
    static QStringList Column(const ReportListView* list, int column)
    {
        QStringList texts;
        for (int i = 1; i <= list->ItemCount(); ++i)
            texts << (column == 0 ? list->Item(i)->Text() : list->Item(i)->SubItem(column));
        return texts;
    }
    frmImportColumn* OpenOrderLines();
    static ListItem* Row(const ReportListView* list, const QString& text);
    // The display and SQL names of the column of Orders imported from that column, "|" between.
    QString ImportedFrom(int32_t sourceColumnId);
    // Removes the columns imported since: their source columns are offered again.
    void ForgetImportsAfter(const QString& lastColumnId)
    {
        // Relies on new columns getting ids above the maximum read beforehand. Tests that import
        // once per case call this at the start of each case, so every case is offered the same
        // rows again.
        Probe().Execute(QStringLiteral("DELETE FROM LdBaseColumns WHERE ColumnID > ") + lastColumnId);
    }
    // Kept as text because it is only ever appended to the DELETE in ForgetImportsAfter.
    QString LastColumnId() { return Value(QStringLiteral("SELECT MAX(ColumnID) FROM LdBaseColumns")); }
    // Counts the columns of all bases, with no condition. Tests compare this count before and
    // after an action to tell whether an import wrote a row.
    int BaseColumns() { return Probe().DLookup(QStringLiteral("COUNT(*)"), QStringLiteral("LdBaseColumns"), QString()).toInt32(); }
    // Empties boxes as it reads them. It is only streamed into failure messages, and gtest
    // evaluates those only when the check fails, so a passing check leaves boxes untouched.
    QStringList Prompts()
    {
        QStringList out;
        for (const MessageBoxRequest& r : boxes)
            out << r.prompt;
        boxes.clear();
        return out;
    }
};

TEST_F(ImportColumnDialogsTest, CustomPropertiesAreOfferedOnlyForABaseThatHasThemAndItsNameIsQuoted)
{
    frmImportColumn* orders = OpenImport(kOrdersByRepView);
    EXPECT_EQ(orders->windowTitle(), QStringLiteral("Import Column"));
    EXPECT_EQ(orders->BaseName(), QStringLiteral("ORDERS"));
    // Orders has no custom properties, so the only source is its linked views.
    EXPECT_EQ(orders->cboSources()->count(), 1);
    EXPECT_EQ(orders->lblSourceListLabel()->text(), QStringLiteral("Linked Views:"));
    // The lookup offers only the links of the dialog's own view.
    EXPECT_EQ(orders->lkupView()->Filter(), QStringLiteral("ViewID = 10"));

    // A base whose name holds an apostrophe still finds its custom properties.
    Probe().Execute(QStringLiteral("UPDATE LdBases SET Base = 'CUST''OMERS' WHERE BaseID = 10"));
    // The base and the tracking group's table name are renamed together so they still match. The
    // filter below then shows the apostrophe doubled inside the SQL literal: CUST'OMERS becomes
    // 'CUST''OMERS'.
    Probe().Execute(QStringLiteral("UPDATE ShTrackingGroups SET TableName = 'CUST''OMERS' WHERE TrackingGroupID = 1"));
    frmImportColumn* customers = OpenImport(kCustomerReport);
    EXPECT_TRUE(customers->HasCustomProperties());
    ASSERT_EQ(customers->cboSources()->count(), 2);
    EXPECT_EQ(customers->cboSources()->itemText(1), QStringLiteral("Custom Properties"));
    // Source 1 is the custom properties. It exists here only because the renamed base still finds
    // its properties.
    Choose(customers, 1);
    EXPECT_EQ(customers->lblSourceListLabel()->text(), QStringLiteral("Custom Properties:"));
    EXPECT_EQ(customers->lkupView()->Filter(), QStringLiteral("TableName = 'CUST''OMERS'"));
    EXPECT_EQ(customers->lstViews()->ItemCount(), 2);
}

TEST_F(ImportColumnDialogsTest, SourcesListTheirColumnsAndPrefixTheNamesWhereTheyLackThePrefix)
{
    frmImportColumn* d = OpenImport(kOrdersByRepView);
    Choose(d, 0);
    // For a linked view, the prefix is taken from the linked base.
    EXPECT_EQ(d->Prefix(), QStringLiteral("Customer"));
    // The list holds every column of the linked base, one row each, none left out.
    EXPECT_EQ(d->lstViews()->ItemCount(),
              Probe().DLookup(QStringLiteral("COUNT(*)"), QStringLiteral("LdBaseColumns"), QStringLiteral("BaseID = 10")).toInt32());
    // The first row is chosen at once.
    EXPECT_EQ(d->lstViews()->SelectedItem(), d->lstViews()->Item(1));
    EXPECT_EQ(d->txtColumnName()->text(), QStringLiteral("Customer Active"));
    EXPECT_EQ(d->txtSQLColumnName()->text(), QStringLiteral("CustomerActive"));
    struct Row {
        const char* display;
        const char* name;
        const char* expectedDisplay;
        const char* expectedName;
    };
    // The prefix is added only where a name does not already begin with it. City becomes "Customer
    // City" and "CustomerCity", while "Customer Code" and "Customer No" with "CustomerID" stay as
    // they are.
    for (const Row& r : {Row{"City", "City", "Customer City", "CustomerCity"},
                         Row{"Customer Code", "CustomerCode", "Customer Code", "CustomerCode"},
                         Row{"Customer No", "CustomerID", "Customer No", "CustomerID"}}) {
        ListItem* item = nullptr;
        for (int i = 1; i <= d->lstViews()->ItemCount(); ++i)
            if (d->lstViews()->Item(i)->Text() == QLatin1String(r.display))
                item = d->lstViews()->Item(i);
        ASSERT_NE(item, nullptr) << r.display;
        EXPECT_EQ(item->SubItem(1), QLatin1String(r.name));
        // Emits the list's click signal directly, as a mouse click would, so that the name boxes
        // are filled from this row.
        emit d->lstViews()->ItemClick(item);
        EXPECT_EQ(d->txtColumnName()->text(), QLatin1String(r.expectedDisplay));
        EXPECT_EQ(d->txtSQLColumnName()->text(), QLatin1String(r.expectedName));
    }

    // Two custom properties are prefixed by their group, its blanks left out of the SQL name.
    frmImportColumn* customers = OpenImport(kCustomerReport);
    Choose(customers, 1);
    EXPECT_EQ(customers->Prefix(), QStringLiteral("Customer Profile"));
    EXPECT_EQ(customers->SQLPrefix(), QStringLiteral("CustomerProfile"));
    EXPECT_EQ(Column(customers->lstViews(), 0), (QStringList{QStringLiteral("Preferred Carrier"), QStringLiteral("Segment")}));
    EXPECT_EQ(customers->txtColumnName()->text(), QStringLiteral("Customer Profile Preferred Carrier"));
    // The SQL name is not built from the display name: the display name has "Preferred Carrier",
    // yet the SQL name ends only in "Carrier".
    EXPECT_EQ(customers->txtSQLColumnName()->text(), QStringLiteral("CustomerProfileCarrier"));
    // A single one keeps its own names.
    frmImportColumn* products = OpenImport(kProductsView);
    Choose(products, 1);
    // A group with a single custom property gives no prefix at all, so both names are the
    // property's own.
    EXPECT_EQ(products->Prefix(), QString());
    EXPECT_EQ(products->txtColumnName()->text(), QStringLiteral("Aisle"));
    EXPECT_EQ(products->txtSQLColumnName()->text(), QStringLiteral("Aisle"));
}

TEST_F(ImportColumnDialogsTest, TwoLinksThroughTheSameTableAreTwoEntriesEachChosenByItsOwnId)
{
    // A second link of the view, to another view of the same base through the same table.
    Probe().Execute(QStringLiteral(
        "INSERT INTO LdViewRelationships (ViewID, BaseRelationshipID, LinkViewID, UseMe) "
        "SELECT vr.ViewID, vr.BaseRelationshipID, 12, 1 FROM LdViewRelationships vr WHERE vr.ViewID = 10 AND vr.UseMe = 1 "
        "AND vr.LinkViewID <> 12 LIMIT 1"));
    // The INSERT above copies one used link of view 10 but points it at view 12. LIMIT 1 keeps it
    // to a single new row, so the lookup then offers two entries through the same table.
    frmImportColumn* d = OpenImport(kOrdersByRepView);
    d->cboSources()->setCurrentIndex(0);
    emit d->cboSources()->activated(0);
    ASSERT_TRUE(d->lkupView()->WaitUntilLoaded());
    ASSERT_EQ(d->lkupView()->OfferedCount(), 2);
    QSet<int32_t> ids;
    QSet<QString> linked;
    for (int row = 0; row < 2; ++row) {
        // Typing an empty text offers the whole list again. Without it, the second row may no
        // longer be offered after the first was chosen.
        d->lkupView()->TypeText(QString());  // the whole list offered again
        d->lkupView()->ChooseOffered(row);
        // Distinct ids and distinct linked views show the two entries were not merged because they
        // share a table.
        ids << d->lkupView()->SelectedID();
        linked << d->lkupView()->ColumnValue(QStringLiteral("FKViewID"));
        EXPECT_GT(d->lstViews()->ItemCount(), 0);
    }
    EXPECT_EQ(ids.size(), 2);
    EXPECT_EQ(linked.size(), 2);
    // The chosen (second) entry stays chosen, and the import names its table.
    const QString table = d->lkupView()->ColumnValue(QStringLiteral("TableID"));
    // Drains earlier statements, so the filter below counts only what OK sends.
    TakeStatements();
    d->cmdOK()->click();
    // The ternary guards boxes[0]. The streamed text is built only on failure, but it must still
    // be valid when it is.
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes[0].prompt.toStdString());
    EXPECT_EQ(TakeStatements().filter(QStringLiteral("EXEC Ld_ImportColumn %1,%2,").arg(kOrdersByRepView).arg(table)).size(), 1);
}

TEST_F(ImportColumnDialogsTest, ALinkedViewTheUserMayNotOpenOffersNoColumns)
{
    // The other user needs their own lookup connection, as in SetUp.
    LogOnAs(QStringLiteral("jdoe"), QStringLiteral("secret"));
    OpenLookupConnection();
    // Removes every right on this secured object, so choosing the link must be refused.
    Probe().Execute(QStringLiteral("DELETE FROM CoSecuredObjectRights WHERE SecuredObjectID = 'ArCustomers'"));
    frmImportColumn* d = OpenImport(kOrdersByRepView);
    const int before = BaseColumns();
    Choose(d, 0);
    // Exactly one box is raised, and it names the missing view rights. The list stays empty.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].prompt.contains(QLatin1String("View rights"))) << boxes[0].prompt.toStdString();
    EXPECT_EQ(d->lstViews()->ItemCount(), 0);
    boxes.clear();
    // OK with an empty list raises no box and writes nothing. This differs from a list that has
    // rows but none chosen, where OK reports kNoColumnChosen.
    d->cmdOK()->click();  // nothing to import
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(BaseColumns(), before);
}

TEST_F(ImportColumnDialogsTest, NamesAreCheckedInOrderWithTheirMessagesWordForWord)
{
    // The exact texts matter, including the \r\n line breaks, because the cases below compare
    // whole prompts with them.
    EXPECT_EQ(importednames::SQLNameMessage(),
              QStringLiteral("The SQL Column Name cannot be prefixed by a number, contain a space, or contain any the "
                             "following characters:\r\n' ! ` ~ % ^ & * ( ) - + = [ ] { } \\ / | : ; , . < > ? \""));
    EXPECT_EQ(importednames::DisplayNameMessage(),
              QStringLiteral("The Column Name cannot contain the following characters:\r\n' ,"));
    const QString sqlRule = importednames::SQLNameMessage();
    const QString displayRule = importednames::DisplayNameMessage();
    struct Case {
        QString display;
        QString sql;
        QString message;  // "" when accepted
    };
    // The order of these cases shows the order of the checks. Required fields come first, and a
    // name of blanks counts as empty. The SQL rule comes before the display rule, then the
    // uniqueness tests follow, which ignore case: "city" and "CITY" clash with City.
    std::vector<Case> cases = {
        {QStringLiteral(""), QStringLiteral("Ok"), kRequiredOne.arg(QStringLiteral("Column Name"))},
        {QStringLiteral("Fine"), QStringLiteral("   "), kRequiredOne.arg(QStringLiteral("SQL Column Name"))},
        {QStringLiteral(" "), QStringLiteral(""),
         QStringLiteral("The following fields require you to enter information:\n\n   - Column Name\n   - SQL Column "
                        "Name\n\nPlease enter the information in the required fields,\nwhich are indicated with an "
                        "asterisk (*).")},
        {QStringLiteral("Fine"), QStringLiteral("1Name"), sqlRule},
        {QStringLiteral("Fine"), QStringLiteral("Two Words"), sqlRule},
        {QStringLiteral("Fine, too"), QStringLiteral("Bad-Name"), sqlRule},  // the SQL rule comes first
        {QStringLiteral("A,B"), QStringLiteral("Fine"), displayRule},
        {QStringLiteral("O'Brien"), QStringLiteral("Fine"), displayRule},
        {QStringLiteral("Fine"), QStringLiteral("city"), QString::fromLatin1(importednames::kSQLNameNotUnique)},
        {QStringLiteral("CITY"), QStringLiteral("Fine"), QString::fromLatin1(importednames::kDisplayNameNotUnique)},
        {QStringLiteral("Fine"), QStringLiteral("Seg@ment"), sqlRule},
        {QStringLiteral("Fine"), QStringLiteral("ID"), QString::fromLatin1(importednames::kSQLNameNotUnique)},
    };
    // Adds one case per character in kSQLNameCharacters until its terminating NUL. Each character
    // c is placed between letters as "acb", so that c alone breaks the rule.
    for (const char* c = importednames::kSQLNameCharacters; *c; ++c)
        cases.push_back({QStringLiteral("Fine"), QStringLiteral("a") + QLatin1Char(*c) + QStringLiteral("b"), sqlRule});

    frmImportColumn* d = OpenImport(kCustomerReport);
    // The custom properties of the Customer Report are the rows every case is checked against.
    Choose(d, 1);
    const int before = BaseColumns();
    for (const Case& c : cases) {
        d->txtColumnName()->setText(c.display);
        d->txtSQLColumnName()->setText(c.sql);
        // Cleared before each click, so exactly one box can be expected per refusal.
        boxes.clear();
        d->cmdOK()->click();
        ASSERT_EQ(boxes.size(), 1u) << c.display.toStdString() << " / " << c.sql.toStdString();
        EXPECT_EQ(boxes[0].prompt, c.message) << c.display.toStdString() << " / " << c.sql.toStdString();
        EXPECT_EQ(boxes[0].icon(), static_cast<int>(vbExclamation));
        // Names stay for correction.
        EXPECT_EQ(d->txtSQLColumnName()->text(), c.sql);
    }
    // The title is checked once, on the last refusal's box. Every case raised exactly one box.
    EXPECT_EQ(boxes[0].title, QStringLiteral("Attention Required"));
    // No refused case wrote a column, and the dialog is still loaded for correction.
    EXPECT_EQ(BaseColumns(), before);
    EXPECT_TRUE(IsFormLoaded(d));

    // An underscore first, a blank and a hyphen in the display name pass.
    d->txtColumnName()->setText(QStringLiteral("Profile - Segment"));
    // An underscore first is accepted in the SQL name. A blank and a hyphen are accepted in the
    // display name.
    d->txtSQLColumnName()->setText(QStringLiteral("_Segment"));
    boxes.clear();
    d->cmdOK()->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(BaseColumns(), before + 1);
    // NewColumnName reports the display name of the column just imported.
    EXPECT_EQ(d->NewColumnName(), QStringLiteral("Profile - Segment"));
}

TEST_F(ImportColumnDialogsTest, ApplyImportsAndStaysOkImportsAndHidesCancelUnloads)
{
    frmImportColumn* d = OpenImport(kCustomerReport);
    Show(d);
    Choose(d, 1);
    const int before = BaseColumns();
    TakeStatements();
    // Apply imports the chosen row with the names shown. The statement below carries view 12 and
    // the generated names.
    d->cmdApply()->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(BaseColumns(), before + 1);
    EXPECT_TRUE(TakeStatements().contains(QStringLiteral(
        "EXEC Ld_ImportCustomProperty 12,1,'CustomerProfileCarrier','Customer Profile Preferred Carrier',2")));
    // The list is read again without the imported property, its first row chosen; the dialog stays.
    EXPECT_TRUE(d->isVisible());
    // The imported property is no longer offered. The list is read again and its first remaining
    // row is chosen and named.
    EXPECT_EQ(Column(d->lstViews(), 0), QStringList{QStringLiteral("Segment")});
    EXPECT_EQ(d->txtColumnName()->text(), QStringLiteral("Segment"));

    // OK imports the second property and hides the dialog, but leaves it loaded, so NewColumnName
    // can still be read.
    d->cmdOK()->click();
    EXPECT_EQ(BaseColumns(), before + 2);
    EXPECT_TRUE(IsFormLoaded(d));
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->NewColumnName(), QStringLiteral("Segment"));
    // The hourglass shown during the import is taken back.
    EXPECT_EQ(ScreenMousePointer(), static_cast<int>(vbDefault));

    frmImportColumn* cancelled = OpenImport(kOrdersByRepView);
    // Cancel unloads the dialog rather than hiding it.
    cancelled->cmdCancel()->click();
    EXPECT_FALSE(IsFormLoaded(cancelled));
}

// The widget that takes the keys of a control (a list or a lookup hands them on).
QWidget* KeyTarget(QWidget* control)
{
    // Follows focus proxies until a widget has none. Keys sent to the outer control would not
    // reach the widget that handles them.
    while (control->focusProxy())
        control = control->focusProxy();
    return control;
}

TEST_F(ImportColumnDialogsTest, EscClosesBothDialogsAsCancelDoesWhereverTheFocusIs)
{
    using ImportControl = QWidget* (*)(frmImportColumn*);
    // Each entry opens a fresh dialog, because Esc unloads the previous one.
    const std::pair<const char*, ImportControl> importControls[] = {
        {"Source", [](frmImportColumn* d) -> QWidget* { return d->cboSources(); }},
        {"the linked view", [](frmImportColumn* d) -> QWidget* { return d->lkupView(); }},
        {"Available Columns", [](frmImportColumn* d) -> QWidget* { return d->lstViews(); }},
        {"Column Name", [](frmImportColumn* d) -> QWidget* { return d->txtColumnName(); }},
        {"SQL Column Name", [](frmImportColumn* d) -> QWidget* { return d->txtSQLColumnName(); }},
        {"OK", [](frmImportColumn* d) -> QWidget* { return d->cmdOK(); }},
        {"Apply", [](frmImportColumn* d) -> QWidget* { return d->cmdApply(); }},
    };
    const int before = BaseColumns();
    for (const auto& [what, control] : importControls) {
        frmImportColumn* d = OpenImport(kOrdersByRepView);
        Show(d);
        // A column is chosen, so an OK taken by mistake would show up as an extra base column.
        Choose(d, 0);  // a column chosen: OK would import it
        QWidget* target = KeyTarget(control(d));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(IsFormLoaded(d)) << what;
    }
    // No dialog imported anything and none raised a box, whichever control had the focus.
    EXPECT_EQ(BaseColumns(), before);
    EXPECT_TRUE(boxes.empty());

    // A real imported column is needed so that the edit dialog has something to edit.
    int32_t column = ImportSegment();
    int32_t view = kCustomerReport;
    QString name = QStringLiteral("Segment");
    using EditControl = QWidget* (*)(frmEditImportedColumn*);
    const std::pair<const char*, EditControl> editControls[] = {
        {"Column Name", [](frmEditImportedColumn* d) -> QWidget* { return d->txtColumnName(); }},
        {"SQL Column Name", [](frmEditImportedColumn* d) -> QWidget* { return d->txtSQLColumnName(); }},
        {"OK", [](frmEditImportedColumn* d) -> QWidget* { return d->cmdOK(); }},
    };
    for (const auto& [what, control] : editControls) {
        auto* d = new frmEditImportedColumn;
        d->Init(column, view, name, name);
        Show(d);
        // A changed name does not keep the edit dialog open under Esc.
        d->txtColumnName()->setText(QStringLiteral("Renamed"));
        QWidget* target = control(d);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(IsFormLoaded(d)) << what;
    }
}

TEST_F(ImportColumnDialogsTest, AFailingImportShowsTheErrorPutsThePointerBackAndKeepsTheDialog)
{
    frmImportColumn* d = OpenImport(kOrdersByRepView);
    Show(d);
    Choose(d, 0);
    // The source goes away after the list was read.
    Probe().Execute(QStringLiteral("DELETE FROM LdBaseTables WHERE TableID = 1"));
    const int before = BaseColumns();
    d->cmdOK()->click();
    ASSERT_EQ(boxes.size(), 1u);
    // The prompt carries the failure's text. The test checks only these two pieces of it.
    EXPECT_TRUE(boxes[0].prompt.contains(QLatin1String(") -- "))) << boxes[0].prompt.toStdString();
    EXPECT_TRUE(boxes[0].prompt.contains(QLatin1String("is not a source"))) << boxes[0].prompt.toStdString();
    // The pointer is restored even though the import failed.
    EXPECT_EQ(ScreenMousePointer(), static_cast<int>(vbDefault));
    EXPECT_TRUE(IsFormLoaded(d));
    EXPECT_TRUE(d->isVisible());
    // The dialog stays loaded and shown, and no column was written.
    EXPECT_EQ(BaseColumns(), before);
}

TEST_F(ImportColumnDialogsTest, EditLeavesTheColumnItselfOutOfTheUniquenessTests)
{
    int32_t column = ImportSegment();
    int32_t view = kCustomerReport;
    QString name = QStringLiteral("Segment");
    QString sqlName = QStringLiteral("Segment");
    auto* d = new frmEditImportedColumn;
    // Init takes the column id, its view, and the current display and SQL names that fill the
    // boxes.
    d->Init(column, view, name, sqlName);
    Show(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit Imported Column"));
    EXPECT_EQ(d->txtColumnName()->text(), QStringLiteral("Segment"));

    struct Case {
        QString display;
        QString sql;
        QString message;
    };
    // The refusals match the import's. A trailing tab, line breaks, a bell character or "@" break
    // the SQL rule. They are not trimmed to an existing name. "ID" and "id" clash regardless of
    // case, and a lone high surrogate gives kIncompleteCharacter.
    const std::vector<Case> cases = {
        {QStringLiteral(""), QStringLiteral("Segment"), kRequiredOne.arg(QStringLiteral("Column Name"))},
        {QStringLiteral("Segment"), QStringLiteral("9Lives"), importednames::SQLNameMessage()},
        {QStringLiteral("Seg,ment"), QStringLiteral("Segment"), importednames::DisplayNameMessage()},
        {QStringLiteral("Segment"), QStringLiteral("City"), QString::fromLatin1(importednames::kSQLNameNotUnique)},
        {QStringLiteral("Phone"), QStringLiteral("Segment"), QString::fromLatin1(importednames::kDisplayNameNotUnique)},
        // What the import refuses, the rename refuses: no second [City] or [ID] in the
        // SQL view, nothing but letters, digits and "_".
        {QStringLiteral("Segment"), QStringLiteral("City\t"), importednames::SQLNameMessage()},
        {QStringLiteral("Segment"), QStringLiteral("Seg\r\nment"), importednames::SQLNameMessage()},
        {QStringLiteral("Segment"), QStringLiteral("Seg\x07ment"), importednames::SQLNameMessage()},
        {QStringLiteral("Segment"), QStringLiteral("Seg@ment"), importednames::SQLNameMessage()},
        {QStringLiteral("Segment"), QStringLiteral("ID"), QString::fromLatin1(importednames::kSQLNameNotUnique)},
        {QStringLiteral("Segment"), QStringLiteral("id"), QString::fromLatin1(importednames::kSQLNameNotUnique)},
        {QStringLiteral("Seg") + QChar(0xD800), QStringLiteral("Segment"),
         QString::fromLatin1(importednames::kIncompleteCharacter)},
    };
    for (const Case& c : cases) {
        d->txtColumnName()->setText(c.display);
        d->txtSQLColumnName()->setText(c.sql);
        boxes.clear();
        d->cmdOK()->click();
        ASSERT_EQ(boxes.size(), 1u) << c.display.toStdString();
        EXPECT_EQ(boxes[0].prompt, c.message) << c.display.toStdString();
        // Each refusal leaves the dialog shown for correction.
        EXPECT_TRUE(d->isVisible());
    }
    // Unchanged names pass: the column is compared with itself by its id as quoted text.
    d->txtColumnName()->setText(QStringLiteral("Segment"));
    d->txtSQLColumnName()->setText(QStringLiteral("Segment"));
    boxes.clear();
    TakeStatements();
    d->cmdOK()->click();
    EXPECT_TRUE(boxes.empty());
    // The uniqueness query leaves the column out by its id written as quoted text. For column 57
    // it reads bc.ColumnID <> '57' AND bc.ColumnName = 'Segment', so the unchanged name does not
    // clash with itself.
    const QString marker = QStringLiteral("bc.ColumnID <> '%1' AND bc.ColumnName = 'Segment'").arg(column);
    EXPECT_TRUE(TakeStatements().filter(marker).size() == 1);
    // OK hides the edit dialog but keeps it loaded.
    EXPECT_TRUE(IsFormLoaded(d));
    EXPECT_FALSE(d->isVisible());

    auto* cancelled = new frmEditImportedColumn;
    cancelled->Init(column, view, name, sqlName);
    Show(cancelled);
    // Cancel unloads the edit dialog, just as Cancel unloads the import dialog.
    cancelled->cmdCancel()->click();
    EXPECT_FALSE(IsFormLoaded(cancelled));
}

// The Import Column dialog of Orders with its link to Order Lines chosen, shown
// and active (a drop-down opens only in the active window), the focus in
// Available Columns.
frmImportColumn* ImportColumnDialogsTest::OpenOrderLines()
{
    // Orders links to Order Lines, whose columns take the prefix "First Line".
    frmImportColumn* d = OpenImport(kOrdersView);
    Show(d);
    d->activateWindow();
    // Waits until the window is really active. Otherwise the drop-downs opened in the Enter cases
    // stay closed.
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    // Typing narrows the offered entries. The first offered one is checked to be Order Lines
    // before it is chosen.
    d->lkupView()->TypeText(QStringLiteral("Order Lines"));
    EXPECT_EQ(d->lkupView()->OfferedText(0), QStringLiteral("Order Lines"));
    d->lkupView()->ChooseOffered(0);
    EXPECT_GT(d->lstViews()->ItemCount(), 0);
    // The focus goes to the list's key target, so arrow keys and letters sent there move the
    // chosen row.
    QWidget* list = KeyTarget(d->lstViews());
    list->setFocus();
    return d;
}

ListItem* ImportColumnDialogsTest::Row(const ReportListView* list, const QString& text)
{
    // Returns the first row whose text matches, or nullptr when no row does.
    for (int i = 1; i <= list->ItemCount(); ++i)
        if (list->Item(i)->Text() == text)
            return list->Item(i);
    return nullptr;
}

QString ImportColumnDialogsTest::ImportedFrom(int32_t sourceColumnId)
{
    // The subquery maps kOrdersView to its base. Imported = 1 restricts the match to imported
    // columns.
    return Value(QStringLiteral("SELECT DisplayName, ColumnName FROM LdBaseColumns WHERE Imported = 1 AND SourceColumnID "
                                "= %1 AND BaseID = (SELECT BaseID FROM LdViews WHERE ViewID = %2)")
                     .arg(sourceColumnId)
                     .arg(kOrdersView));
}

// However a row of Available Columns is chosen, the name boxes show its names at
// once and OK imports that row under them: never the names of the row chosen first.
TEST_F(ImportColumnDialogsTest, TheNamesFollowTheRowChosenByKeyOrMouseAndOkImportsThatRow)
{
    using Choose = void (*)(ReportListView*);
    struct Case {
        const char* how;
        Choose choose;
        const char* row;  // the row then chosen
        const char* name;
        const char* sqlName;
    };
    // Down from the first row reaches "Line". Three Downs reach "List Price", End reaches "Unit
    // Price", and Home reaches "Customer No". Q jumps to "Quantity", and a click after Down wins
    // over the Down. Each SQL name comes from the source column, for example "FirstLineLineNumber"
    // for "Line".
    const Case cases[] = {
        {"Down", [](ReportListView* l) { QTest::keyClick(KeyTarget(l), Qt::Key_Down); }, "Line", "First Line Line",
         "FirstLineLineNumber"},
        {"Down three times",
         [](ReportListView* l) {
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(KeyTarget(l), Qt::Key_Down);
         },
         "List Price", "First Line List Price", "FirstLineListPrice"},
        {"End", [](ReportListView* l) { QTest::keyClick(KeyTarget(l), Qt::Key_End); }, "Unit Price",
         "First Line Unit Price", "FirstLineUnitPrice"},
        {"End, Up, then Home",
         [](ReportListView* l) {
             QTest::keyClick(KeyTarget(l), Qt::Key_End);
             QTest::keyClick(KeyTarget(l), Qt::Key_Up);
             QTest::keyClick(KeyTarget(l), Qt::Key_Home);
         },
         "Customer No", "First Line Customer No", "FirstLineCustomerID"},
        {"a typed letter", [](ReportListView* l) { QTest::keyClick(KeyTarget(l), Qt::Key_Q); }, "Quantity",
         "First Line Quantity", "FirstLineQuantity"},
        {"Down, then a click",
         [](ReportListView* l) {
             QTest::keyClick(KeyTarget(l), Qt::Key_Down);
             const QRect r = l->ItemRect(Row(l, QStringLiteral("Order Date")));
             QTest::mouseClick(l->Tree()->viewport(), Qt::LeftButton, {}, r.center());
         },
         "Order Date", "First Line Order Date", "FirstLineOrderDate"},
    };
    // Read once before the loop, so that every case removes the imports made by earlier cases.
    const QString last = LastColumnId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ForgetImportsAfter(last);
        frmImportColumn* d = OpenOrderLines();
        ReportListView* list = d->lstViews();
        c.choose(list);
        ListItem* chosen = list->SelectedItem();
        ASSERT_NE(chosen, nullptr);
        EXPECT_TRUE(chosen->Selected());
        EXPECT_EQ(chosen->Text(), QLatin1String(c.row));
        EXPECT_EQ(d->txtColumnName()->text(), QLatin1String(c.name));
        EXPECT_EQ(d->txtSQLColumnName()->text(), QLatin1String(c.sqlName));

        // The row's key names its source column; the import must cite this id.
        const int32_t source = ListKeyToID(chosen->Key());
        TakeStatements();
        d->cmdOK()->click();
        EXPECT_TRUE(boxes.empty()) << Prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(d->isVisible());
        // Takes the first import statement for the view and drops its first two comma-separated
        // fields. The rest must read as SQL name, display name and source id, for example
        // 'FirstLineQuantity','First Line Quantity',<id>.
        EXPECT_EQ(TakeStatements().filter(QStringLiteral("EXEC Ld_ImportColumn %1,").arg(kOrdersView)).value(0).section(
                      QLatin1Char(','), 2),
                  QStringLiteral("'%1','%2',%3").arg(QLatin1String(c.sqlName), QLatin1String(c.name)).arg(source));
        EXPECT_EQ(ImportedFrom(source), QStringLiteral("%1|%2").arg(QLatin1String(c.name), QLatin1String(c.sqlName)));
        // Unloaded so that the next case opens a fresh dialog with the first row chosen.
        Unload(d);
    }
}

// Rows offered but none chosen (Ctrl+Space takes the choice back): OK says so and
// imports nothing, and the names typed stay; an empty list still offers nothing.
TEST_F(ImportColumnDialogsTest, OkWithNoRowChosenSaysSoAndKeepsTheNames)
{
    frmImportColumn* d = OpenOrderLines();
    QWidget* list = KeyTarget(d->lstViews());
    // Down chooses the second row, and Ctrl+Space then takes that choice back. The ASSERT confirms
    // that no row is left chosen.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_EQ(d->lstViews()->SelectedCount(), 0);
    d->txtColumnName()->setText(QStringLiteral("Typed Name"));
    d->txtSQLColumnName()->setText(QStringLiteral("TypedName"));
    const int before = BaseColumns();
    // Unary plus turns each captureless lambda into a plain function pointer, so both share one
    // type in the initializer list. The two presses, a click on OK and Return in the SQL name box,
    // must give the same refusal.
    for (const auto& press : {+[](frmImportColumn* f) { f->cmdOK()->click(); },
                              +[](frmImportColumn* f) { QTest::keyClick(f->txtSQLColumnName(), Qt::Key_Return); }}) {
        boxes.clear();
        press(d);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt, QString::fromLatin1(frmImportColumn::kNoColumnChosen));
        EXPECT_EQ(boxes[0].title, QStringLiteral("Attention Required"));
        EXPECT_EQ(boxes[0].icon(), static_cast<int>(vbExclamation));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->txtColumnName()->text(), QStringLiteral("Typed Name"));
        EXPECT_EQ(d->txtSQLColumnName()->text(), QStringLiteral("TypedName"));
    }
    // Neither press wrote a column.
    EXPECT_EQ(BaseColumns(), before);

    // Choosing a row again names it.
    QTest::keyClick(list, Qt::Key_Down);
    // Down from "Line" moves to the next row, and its names replace the typed ones.
    EXPECT_EQ(d->txtColumnName()->text(), QStringLiteral("First Line Line Total"));
}

// Enter in either dialog is the button with the focus, and OK anywhere else; in
// the lookup, when it takes an entry (from an open drop-down or typed whole), it
// only takes it, so that nothing is imported from columns never shown.
TEST_F(ImportColumnDialogsTest, EnterIsTheFocusedButtonOrOkButInTheLookupItOnlyTakesANewEntry)
{
    // Imported means a column was written and the dialog was hidden. ImportedAndOpen is Apply,
    // which writes but stays open. Cancelled means the dialog was unloaded. EntryTaken means the
    // lookup took a new entry: nothing was written and the dialog stays.
    enum Outcome { Imported, ImportedAndOpen, Cancelled, EntryTaken };
    using Press = void (*)(frmImportColumn*);
    struct Case {
        const char* where;
        Press press;
        Outcome outcome;
    };
    // Return on the list, the name boxes or the Source combo acts as OK. On Apply or Cancel it is
    // that button. In the lookup, Return with the entry unchanged is OK, but Return that takes a
    // new entry only takes it.
    const Case cases[] = {
        {"Available Columns", [](frmImportColumn* d) { QTest::keyClick(KeyTarget(d->lstViews()), Qt::Key_Return); }, Imported},
        {"Column Name",
         [](frmImportColumn* d) {
             d->txtColumnName()->setFocus();
             QTest::keyClick(d->txtColumnName(), Qt::Key_Enter, Qt::KeypadModifier);
         },
         Imported},
        {"Source",
         [](frmImportColumn* d) {
             d->cboSources()->setFocus();
             QTest::keyClick(d->cboSources(), Qt::Key_Return);
         },
         Imported},
        {"Apply",
         [](frmImportColumn* d) {
             d->cmdApply()->setFocus();
             QTest::keyClick(d->cmdApply(), Qt::Key_Return);
         },
         ImportedAndOpen},
        {"Cancel",
         [](frmImportColumn* d) {
             d->cmdCancel()->setFocus();
             QTest::keyClick(d->cmdCancel(), Qt::Key_Return);
         },
         Cancelled},
        {"the lookup's type-ahead list",
         [](frmImportColumn* d) {
             QWidget* box = KeyTarget(d->lkupView());
             box->setFocus();
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             // Ctrl+A selects the box's text first, so that the typed letters replace it and open
             // the completer popup.
             QTest::keyClicks(box, QStringLiteral("cust"));
             QWidget* popup = d->lkupView()->Combo()->completer()->popup();
             ASSERT_TRUE(popup->isVisible());
             QTest::keyClick(popup, Qt::Key_Down);
             QTest::keyClick(popup, Qt::Key_Return);
         },
         EntryTaken},
        {"the lookup's box, its entry kept",
         [](frmImportColumn* d) {
             QWidget* box = KeyTarget(d->lkupView());
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Return);
         },
         Imported},
        {"the lookup's box, the name typed whole and its list closed",
         [](frmImportColumn* d) {
             QWidget* box = KeyTarget(d->lkupView());
             box->setFocus();
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(box, QStringLiteral("Customers"));
             // Escape here closes only the completer popup, not the dialog. The Return that
             // follows must still take the fully typed entry.
             QTest::keyClick(d->lkupView()->Combo()->completer()->popup(), Qt::Key_Escape);
             ASSERT_FALSE(d->lkupView()->Combo()->completer()->popup()->isVisible());
             QTest::keyClick(box, Qt::Key_Return);
         },
         EntryTaken},
        {"the lookup's list (F4)",
         [](frmImportColumn* d) {
             QWidget* box = KeyTarget(d->lkupView());
             box->setFocus();
             QTest::keyClick(box, Qt::Key_F4);
             QWidget* open = QApplication::focusWidget();
             ASSERT_TRUE(d->lkupView()->Combo()->view()->isVisible());
             QTest::keyClick(open, Qt::Key_Home);
             QTest::keyClick(open, Qt::Key_Return);
         },
         EntryTaken},
    };
    // Read once, so that each case starts with the same columns offered.
    const QString last = LastColumnId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ForgetImportsAfter(last);
        frmImportColumn* d = OpenOrderLines();
        // The entry held before the press shows whether the lookup took a new one.
        const int32_t entry = d->lkupView()->SelectedID();
        const int before = BaseColumns();
        boxes.clear();
        c.press(d);
        EXPECT_TRUE(boxes.empty()) << Prompts().join(QLatin1Char('|')).toStdString();
        // Only the two import outcomes write a column.
        EXPECT_EQ(BaseColumns(), before + (c.outcome == Imported || c.outcome == ImportedAndOpen ? 1 : 0));
        EXPECT_EQ(IsFormLoaded(d), c.outcome != Cancelled);
        if (c.outcome == Cancelled)
            continue;
        // Only a plain import hides the dialog. Apply and a taken entry leave it shown.
        EXPECT_EQ(d->isVisible(), c.outcome != Imported);
        if (c.outcome == EntryTaken) {
            // Every lookup case lands on Customers. The dialog then lists that view's columns and
            // names the first one, instead of importing.
            EXPECT_EQ(d->lkupView()->DisplayText(), QStringLiteral("Customers"));
            EXPECT_NE(d->lkupView()->SelectedID(), entry);
            // Its columns listed, the first chosen and named.
            ASSERT_GT(d->lstViews()->ItemCount(), 0);
            EXPECT_EQ(d->lstViews()->SelectedItem(), d->lstViews()->Item(1));
            EXPECT_TRUE(d->txtColumnName()->text().endsWith(d->lstViews()->Item(1)->Text()));
        }
        Unload(d);
    }

    // The edit dialog: OK from either name box, Cancel when it has the focus.
    int32_t column = ImportSegment();
    int32_t view = kCustomerReport;
    QString name = QStringLiteral("Segment");
    struct EditCase {
        const char* where;
        QWidget* (*control)(frmEditImportedColumn*);
        bool ok;
    };
    const EditCase editCases[] = {
        {"Column Name", [](frmEditImportedColumn* d) -> QWidget* { return d->txtColumnName(); }, true},
        {"SQL Column Name", [](frmEditImportedColumn* d) -> QWidget* { return d->txtSQLColumnName(); }, true},
        {"OK", [](frmEditImportedColumn* d) -> QWidget* { return d->cmdOK(); }, true},
        {"Cancel", [](frmEditImportedColumn* d) -> QWidget* { return d->cmdCancel(); }, false},
    };
    for (const EditCase& c : editCases) {
        SCOPED_TRACE(c.where);
        auto* d = new frmEditImportedColumn;
        d->Init(column, view, name, name);
        Show(d);
        d->txtColumnName()->setText(QStringLiteral("Renamed"));
        QWidget* target = c.control(d);
        target->setFocus();
        boxes.clear();
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_TRUE(boxes.empty());
        // OK hides the edit dialog and keeps it loaded. Cancel unloads it.
        EXPECT_EQ(IsFormLoaded(d), c.ok);
        EXPECT_FALSE(d->isVisible());
        if (IsFormLoaded(d)) {
            // After OK, the renamed text is still in the box, then the dialog is unloaded before
            // the next case.
            EXPECT_EQ(d->txtColumnName()->text(), QStringLiteral("Renamed"));
            Unload(d);
        }
    }
    // A name the rules refuse keeps the dialog open under Enter too.
    auto* d = new frmEditImportedColumn;
    d->Init(column, view, name, name);
    Show(d);
    // Two words break the SQL rule, so Enter must raise the refusal and keep the dialog shown.
    d->txtSQLColumnName()->setText(QStringLiteral("Two Words"));
    d->txtSQLColumnName()->setFocus();
    QTest::keyClick(d->txtSQLColumnName(), Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, importednames::SQLNameMessage());
    EXPECT_TRUE(d->isVisible());
}

}  // namespace
