// The view editor as a screen reader reads it: a dialog, its tabs named by their
// words, its lists by their labels and its picture buttons by what they do; the
// row a list's focus is on, by the name it shows; Import Column's lookup and list
// by their labels.

#include "vieweditor/ViewEditorTestSupport.h"

#include "AccessibleFocus.h"
#include "platform/controls/ReportListView.h"
#include "vieweditor/frmImportColumn.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

using namespace editortest;

namespace {

// Wraps Qt's lookup of an object's accessibility interface; it can return null, so the calls below
// that chain on it straight away rely on each widget having one.
QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

class ViewEditorAccessibilityTest : public ViewEditorTest {};

TEST_F(ViewEditorAccessibilityTest, TheTabsListsAndArrowButtonsHaveNamesAndTheEditorIsADialog)
{
    QAccessible::Role role = QAccessible::NoRole;
    QStringList tabs, lists, buttons;
    frmListViewEdit* d = nullptr;
    // The callback runs while the editor is open. The editor is found among the loaded forms, and
    // the last match wins.
    OpenEdit(ViewId(QStringLiteral("ORDERS_1")), nullptr, [&] {
        for (Form* f : LoadedForms())
            if (auto* editor = qobject_cast<frmListViewEdit*>(f))
                d = editor;
        // An ASSERT inside the lambda only leaves the lambda, so d is checked again after OpenEdit
        // returns.
        ASSERT_TRUE(d);
        role = Accessible(d)->role();
        QAccessibleInterface* bar = Accessible(d->SSTab1()->tabBar());
        // Only PageTab children count; the tab bar's other accessible children, such as its scroll
        // buttons, are skipped. A null bar leaves tabs empty.
        for (int i = 0; bar && i < bar->childCount(); ++i)
            if (bar->child(i)->role() == QAccessible::PageTab)
                tabs << bar->child(i)->text(QAccessible::Name);
        // Only the first four tabs have list pairs; SQL has none. Four tabs of two lists give the
        // eight names expected below.
        for (int tab = 0; tab < 4; ++tab) {
            d->SSTab1()->setCurrentIndex(tab);
            // Lets the tab change take effect before the names on that page are read.
            QCoreApplication::processEvents();
            for (ReportListView* l : {d->lvwList(tab), d->lvwPickList(tab)})
                lists << Accessible(l->Tree())->text(QAccessible::Name);
            // Buttons a tab lacks come back null and are skipped. Three buttons on each of the
            // first three tabs and two on Links give the eleven names expected.
            for (QPushButton* b : {d->cmdQuickAddList(tab), d->cmdRemoveList(tab), d->cmdMoveListUp(tab)})
                if (b)
                    buttons << Accessible(b)->text(QAccessible::Name);
        }
    });
    // This repeats the check inside the callback, because a failed ASSERT there does not stop the
    // test.
    ASSERT_TRUE(d);
    EXPECT_EQ(role, QAccessible::Dialog);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Columns"), QStringLiteral("Filters"), QStringLiteral("Functions"),
                                 QStringLiteral("Links"), QStringLiteral("SQL")}));
    EXPECT_EQ(lists, (QStringList{QStringLiteral("Selected Columns"), QStringLiteral("Unselected Columns"),
                                  QStringLiteral("Selected Filters"), QStringLiteral("Unselected Filters"),
                                  QStringLiteral("Selected Functions"), QStringLiteral("Unselected Functions"),
                                  QStringLiteral("Selected Links"), QStringLiteral("Unselected Links")}));
    EXPECT_EQ(buttons,
              (QStringList{QStringLiteral("Add available column"), QStringLiteral("Remove selected column"),
                           QStringLiteral("Move selected column up"), QStringLiteral("Add available filter"),
                           QStringLiteral("Remove selected filter"), QStringLiteral("Move selected filter up"),
                           QStringLiteral("Add available function"), QStringLiteral("Remove selected function"),
                           QStringLiteral("Move selected function up"), QStringLiteral("Add available link"),
                           QStringLiteral("Remove available link")}));
    // The captions keep their blanks.
    EXPECT_EQ(d->SSTab1()->tabText(0), QStringLiteral("Columns "));
    Unload(d);
}

TEST_F(ViewEditorAccessibilityTest, DownInEachListIsHeardAsTheNameTheRowShows)
{
    struct Case {
        int tab;
        bool selected;  // the selected list, else the pick list
        const char* list;
    };
    const Case cases[] = {
        {0, true, "Selected Columns"},   {0, false, "Unselected Columns"}, {1, true, "Selected Filters"},
        {1, false, "Unselected Filters"}, {2, true, "Selected Functions"}, {2, false, "Unselected Functions"},
        {3, true, "Selected Links"},     {3, false, "Unselected Links"},
    };
    frmListViewEdit* d = nullptr;
    OpenEdit(ViewId(QStringLiteral("ORDERS_1")), nullptr, [&] {
        for (Form* f : LoadedForms())
            if (auto* editor = qobject_cast<frmListViewEdit*>(f))
                d = editor;
        ASSERT_TRUE(d);
        // The window is made active so that the focus and the simulated keys below reach the list.
        QApplication::setActiveWindow(d);
        // Two columns and two filters taken out, so that each pick list has rows to move through.
        for (int tab : {0, 1}) {
            // Two rows are removed from the selected lists on Columns and Filters only. Item(2)
            // becomes the current row and Item(3) is added to the selection, so one press of
            // Remove moves both.
            ReportListView* selected = d->lvwList(tab);
            selected->UnSelectAll();
            selected->SetSelectedItem(selected->Item(2));
            selected->Item(3)->SetSelected(true);
            Press(d, tab, d->cmdRemoveList(tab));
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.list);
            d->SSTab1()->setCurrentIndex(c.tab);
            ReportListView* list = c.selected ? d->lvwList(c.tab) : d->lvwPickList(c.tab);
            // At least two rows are needed so that the two Down presses have rows to move through.
            ASSERT_GE(list->ItemCount(), 2);
            list->Tree()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(list->Tree(), Qt::Key_Down);
            QTest::keyClick(list->Tree(), Qt::Key_Down);
            ASSERT_TRUE(list->SelectedItem());
            // What the row shows first: the column's, filter's, function's or view's name.
            const QString shown = list->SelectedItem()->SubItem(1);
            EXPECT_FALSE(shown.isEmpty());
            // Comparing std::string values lets gtest print both texts readably when they differ.
            EXPECT_EQ(FocusedItemName(list->Tree()).toStdString(), shown.toStdString());
        }
    });
    ASSERT_TRUE(d);
    Unload(d);
}

TEST_F(ViewEditorAccessibilityTest, ImportColumnsLookupAndListAreNamedByTheirLabels)
{
    auto* dialog = new frmImportColumn;
    int32_t view = ViewId(QStringLiteral("ORDERS_1"));
    dialog->Init(view);
    Show(dialog);
    // The lookup loads its rows before the test goes on; if it never finishes, the names below
    // would be read from an empty control.
    ASSERT_TRUE(dialog->lkupView()->WaitUntilLoaded());
    QCoreApplication::processEvents();
    struct Case {
        const char* what;
        QWidget* control;  // what reports the focus
        QString name;
    };
    // The combo and its edit box are both checked, since either of them can be the widget that
    // holds focus and reports it.
    const Case cases[] = {
        {"the lookup", dialog->lkupView()->Combo(), QStringLiteral("Linked Views")},
        {"the lookup's box", dialog->lkupView()->Combo()->lineEdit(), QStringLiteral("Linked Views")},
        {"the list", dialog->lstViews()->Tree(), QStringLiteral("Available Columns")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QAccessibleInterface* iface = Accessible(c.control);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.name.toStdString());
    }
    // And nothing else the user operates there goes unnamed.
    QStringList unnamed;
    // This sweep covers every child widget, not just the three above. Hidden widgets, widgets that
    // take no focus and widgets that hand focus to a proxy are skipped; a proxy is checked in its
    // own turn.
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus || control->focusProxy())
            continue;
        control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QAccessibleInterface* iface = Accessible(control);
        // A missing interface counts as unnamed, and so does a name made only of blanks.
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(control->objectName(), control->metaObject()->className());
    }
    // All unnamed controls are listed in a single failure message, not one failure per control.
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
    // The dialog was created here with new and shown directly, so it is unloaded here too.
    Unload(dialog);
}

}  // namespace
