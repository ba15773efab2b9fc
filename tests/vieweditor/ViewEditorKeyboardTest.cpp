// The view editor with the keyboard alone: the list buttons in the Tab order and
// enabled by a row chosen with the arrows, the lists' context menus from the Menu
// key and Shift+F10.

#include "vieweditor/ViewEditorTestSupport.h"

#include <QApplication>
#include <QTreeView>

namespace {

using editortest::ViewEditorTest;
using ViewEditorKeyboardTest = ViewEditorTest;

// The control's name as the editor knows it (a list for its inner view).
QString NameOf(frmListViewEdit* d, QWidget* w)
{
    if (!w)
        return QStringLiteral("none");
    for (int tab = 0; tab < 4; ++tab) {
        if (d->lvwList(tab)->isAncestorOf(w))
            return d->lvwList(tab)->objectName();
        if (d->lvwPickList(tab)->isAncestorOf(w))
            return d->lvwPickList(tab)->objectName();
    }
    return w->objectName();
}

TEST_F(ViewEditorKeyboardTest, RowsChosenWithTheArrowsAndTabReachEveryListButton)
{
    frmListViewEdit* d = new frmListViewEdit;
    QStringList tabOrder, before, after;
    WhileShown(d, [&] {
        d->activateWindow();
        QApplication::setActiveWindow(d);
        ReportListView* list = d->lvwList(0);
        ReportListView* pick = d->lvwPickList(0);
        // A row of each list chosen with the arrow keys, then Tab from the selected list.
        for (ReportListView* l : {pick, list}) {
            l->Tree()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(l->Tree(), Qt::Key_Down);
        }
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            tabOrder << NameOf(d, QApplication::focusWidget());
        }
        // Space on the focused Down button moves the chosen column down.
        before = Column(list, 1);
        d->cmdMoveListDown(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d->cmdMoveListDown(0), Qt::Key_Space);
        after = Column(list, 1);
    });
    d->Edit(ViewId(QStringLiteral("ORDERS_2")));
    EXPECT_EQ(tabOrder, (QStringList{QStringLiteral("cmdQuickAddList0"), QStringLiteral("cmdRemoveList0"),
                                     QStringLiteral("cmdMoveListUp0"), QStringLiteral("cmdMoveListDown0"),
                                     QStringLiteral("lvwPickList0")}));
    EXPECT_NE(before, after);
    EXPECT_EQ(before.size(), after.size());
    Unload(d);
    EXPECT_TRUE(boxes.empty()) << qPrintable(listtest::Prompts(boxes).join(QStringLiteral(" | ")));
}

// Ctrl+Tab as an X server delivers it when Ctrl is let go first: Tab's key-up
// comes without modifiers.
TEST_F(ViewEditorKeyboardTest, CtrlTabChangesTabsWhenCtrlIsLetGoBeforeTab)
{
    frmListViewEdit* d = new frmListViewEdit;
    std::vector<int> forward, backward;
    WhileShown(d, [&] {
        d->activateWindow();
        QApplication::setActiveWindow(d);
        d->lvwList(0)->setFocus();
        const auto press = [](Qt::Key tab, Qt::KeyboardModifiers held) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyPress(focus, Qt::Key_Control, Qt::ControlModifier);
            if (held & Qt::ShiftModifier)
                QTest::keyPress(focus, Qt::Key_Shift, held);
            QTest::keyPress(focus, tab, held);
            QTest::keyRelease(focus, Qt::Key_Control, held & ~Qt::ControlModifier);
            if (held & Qt::ShiftModifier)
                QTest::keyRelease(focus, Qt::Key_Shift, Qt::NoModifier);
            QTest::keyRelease(QApplication::focusWidget(), tab, Qt::NoModifier);
        };
        for (int i = 0; i < 4; ++i) {
            press(Qt::Key_Tab, Qt::ControlModifier);
            forward.push_back(d->SSTab1()->currentIndex());
        }
        for (int i = 0; i < 4; ++i) {
            press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            backward.push_back(d->SSTab1()->currentIndex());
        }
    });
    d->Edit(ViewId(QStringLiteral("ORDERS_2")));
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(backward, (std::vector<int>{3, 2, 1, 0}));
    Unload(d);
}

TEST_F(ViewEditorKeyboardTest, MenuKeysOpenTheListsContextMenus)
{
    frmListViewEdit* d = new frmListViewEdit;
    WhileShown(d, [&] {
        d->activateWindow();
        QApplication::setActiveWindow(d);
        ReportListView* list = d->lvwList(0);
        ReportListView* pick = d->lvwPickList(0);
        list->Tree()->setFocus();
        QTest::keyClick(list->Tree(), Qt::Key_Down);
        QTest::keyClick(list->Tree(), Qt::Key_Menu);
        pick->Tree()->setFocus();
        QTest::keyClick(pick->Tree(), Qt::Key_Down);
        QTest::keyClick(pick->Tree(), Qt::Key_F10, Qt::ShiftModifier);
        // F10 alone is another key.
        QTest::keyClick(pick->Tree(), Qt::Key_F10);
    });
    d->Edit(ViewId(QStringLiteral("ORDERS_2")));
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0], QStringList{QStringLiteral("View SQL Column Name")});
    EXPECT_EQ(menus[1].value(0), QStringLiteral("Import New Columns"));
    Unload(d);
}

}  // namespace
