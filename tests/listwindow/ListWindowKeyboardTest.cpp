// The list window with the keyboard alone: the row's context menu from the Menu
// key and Shift+F10, Tab out of the list and back to the row, Enter on the
// focused Go and Clear, the toolbar's commands in a menu of the main window, and
// Esc, which closes no list window.

#include "LinkedViewsTestSupport.h"

#include "core/StartUp.h"
#include "platform/controls/FilterControl.h"
#include "shell/frmMDIFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

using namespace listtest;

namespace {

class ListWindowKeyboardTest : public ListWindowLinkedViewsTest {
protected:
    frmMDIFrame* ShowMain()
    {
        frmMDIFrame* main = ShowLoggedOnMainWindow();
        main->window()->resize(1280, 900);
        main->window()->activateWindow();
        QApplication::setActiveWindow(main->window());
        QApplication::processEvents();
        return main;
    }
    static std::vector<frmList*> Children(frmMDIFrame* main)
    {
        std::vector<frmList*> lists;
        for (Form* f : main->ChildForms())
            if (auto* w = qobject_cast<frmList*>(f); w && IsFormLoaded(w))
                lists.push_back(w);
        return lists;
    }
    // All Views from the View menu, its rows listed.
    frmList* AllViews(frmMDIFrame* main)
    {
        main->MenuItem(QStringLiteral("mnuAllViews"))->trigger();
        frmList* all = Children(main).back();
        EXPECT_TRUE(Go(all));
        return all;
    }
    // The captions of the menu's items the user sees, with their mnemonics and keys.
    static QStringList Shown(QMenu* menu)
    {
        QStringList items;
        for (QAction* a : menu->actions())
            if (a->isVisible())
                items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return items;
    }
    static QStringList MenuBarTitles(frmMDIFrame* main)
    {
        QStringList titles;
        for (QAction* a : main->MenuBar()->actions())
            if (a->isVisible())
                titles << a->text();
        return titles;
    }
    static QRect GlobalRowRect(frmList* w)
    {
        QTableView* grid = w->ListView()->Grid();
        const QRect r = grid->visualRect(grid->currentIndex());
        return QRect(grid->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
};

TEST_F(ListWindowKeyboardTest, MenuKeysOpenTheContextMenuOfTheRowChosenWithTheArrows)
{
    struct Case {
        const char* view;
        int32_t row;  // the row selected first; Down then chooses the next one
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    const Case cases[] = {
        {"LdViews", 3, Qt::Key_Menu, Qt::NoModifier, true},
        {"LdViews", 3, Qt::Key_F10, Qt::ShiftModifier, true},
        {"CUSTOMERS_1", 1, Qt::Key_Menu, Qt::NoModifier, true},
        {"CUSTOMERS_1", 1, Qt::Key_F10, Qt::ShiftModifier, true},
        // F10 alone, and the Menu key with Ctrl, are other keys.
        {"LdViews", 3, Qt::Key_F10, Qt::NoModifier, false},
        {"CUSTOMERS_1", 1, Qt::Key_Menu, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.view) + " key " + std::to_string(c.key);
        frmList* w = WithRow(ViewId(QString::fromLatin1(c.view)), c.row);
        QTableView* grid = w->ListView()->Grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        const int32_t chosen = w->ListView()->SelectedID();
        ASSERT_GT(chosen, 0) << what;
        ASSERT_NE(chosen, c.row) << what;
        const int before = menus;
        choose.reset();
        QTest::keyClick(grid, c.key, c.modifiers);
        EXPECT_EQ(menus, before + (c.opens ? 1 : 0)) << what;
        if (c.opens) {
            // The menu of the row the arrow chose, where that row is.
            EXPECT_EQ(owner, w->ListView()->hWnd()) << what;
            EXPECT_EQ(w->ListView()->SelectedID(), chosen) << what;
            EXPECT_FALSE(built.isEmpty()) << what;
        }
        Unload(w);
    }
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(ListWindowKeyboardTest, TheMenuOpensAtTheSelectedRowAndItsChoiceRuns)
{
    frmList* all = WithRow(ViewId(QStringLiteral("LdViews")), 3);
    QTableView* grid = all->ListView()->Grid();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QPoint at;
    SetPopUpMenuAnswerer([&](const PopUpMenuRequest& r) -> QAction* {
        ++menus;
        at = r.screenPos;
        for (QAction* a : r.menu->actions())
            if (a->text() == QLatin1String("Open"))
                return a;
        return nullptr;
    });
    const int32_t chosen = all->ListView()->SelectedID();
    QTest::keyClick(grid, Qt::Key_Menu);
    ASSERT_EQ(menus, 1);
    EXPECT_TRUE(GlobalRowRect(all).contains(at)) << at.x() << "," << at.y();
    // Open ran on that row.
    ASSERT_EQ(ListWindows().size(), 2u);
    EXPECT_EQ(ListWindows().back()->ViewID(), chosen);
}

TEST_F(ListWindowKeyboardTest, TabLeavesTheListAndTheFocusComesBackToTheRow)
{
    frmMDIFrame* main = ShowMain();
    frmList* all = AllViews(main);
    const int32_t customers = ViewId(QStringLiteral("CUSTOMERS_1"));
    ASSERT_TRUE(Select(all, customers));
    QTableView* grid = all->ListView()->Grid();
    grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(all->ListView()->ContainsFocus());

    // Tab goes to the next control, the row stays selected.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(all->ListView()->ContainsFocus());
    EXPECT_EQ(all->ListView()->SelectedID(), customers);
    // Shift+Tab comes back to the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(all->ListView()->ContainsFocus());
    EXPECT_EQ(all->ListView()->SelectedID(), customers);

    // Another window and back: the focus is on the list again, not on Go.
    all->OpenSelectedView();
    ASSERT_EQ(Children(main).size(), 2u);
    frmList* opened = Children(main).back();
    ASSERT_TRUE(Loads(opened, [] {}));
    QMdiArea* area = main->MDIClient();
    ASSERT_EQ(area->activeSubWindow(), main->ChildFrameOf(opened));
    area->setActiveSubWindow(main->ChildFrameOf(all));
    QApplication::processEvents();
    EXPECT_TRUE(all->ListView()->ContainsFocus())
        << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none"));
    EXPECT_EQ(all->ListView()->SelectedID(), customers);
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(ListWindowKeyboardTest, EnterPressesTheFocusedButtonAndItsFocusShows)
{
    frmList* w = OpenView(QStringLiteral("CUSTOMERS_1"));
    w->activateWindow();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QPushButton* go = w->cmdGo();
    ASSERT_TRUE(w->pmFilter()->SetRow(0, 0, FILTERLib::Filter::Op::BeginsWith, QStringLiteral("S")));

    // The focus on Go shows, however it came there (here: given by the program).
    w->pmFilter()->setFocus();
    const QImage unfocused = go->grab().toImage();
    go->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(go->hasFocus());
    EXPECT_NE(go->grab().toImage(), unfocused);

    TakeStatements();
    EXPECT_TRUE(Loads(w, [go] { QTest::keyClick(go, Qt::Key_Return); }));
    EXPECT_TRUE(ListStatement(w).contains(QStringLiteral("LIKE 'S%'"))) << qPrintable(ListStatement(w));
    // Enter on Clear clears the rows.
    w->cmdClear()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w->cmdClear(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(w->pmFilter()->WhereText().contains(QStringLiteral("LIKE")));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(ListWindowKeyboardTest, EscClosesNoListWindowAndKeepsItsSearch)
{
    frmMDIFrame* main = ShowMain();
    frmList* all = AllViews(main);
    ASSERT_TRUE(Select(all, ViewId(QStringLiteral("ORDERS_1"))));
    all->OpenSelectedView();
    ASSERT_EQ(Children(main).size(), 2u);
    frmList* orders = Children(main).back();
    ASSERT_TRUE(Loads(orders, [] {}));
    // A condition added to the pane: the search is changed and not saved.
    const int rows = orders->pmFilter()->RowCount();
    bool set = false;
    for (int field = 0; !set && field < orders->pmFilter()->FieldCount(); ++field)
        set = orders->pmFilter()->SetRow(rows - 1, field, FILTERLib::Filter::Op::BeginsWith, QStringLiteral("A"));
    ASSERT_TRUE(set);
    const QString where = orders->pmFilter()->WhereText();

    // Esc on the list, in the pane, on Go: the window stays with its search.
    QComboBox* box = orders->pmFilter()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    for (QWidget* target : {static_cast<QWidget*>(orders->ListView()->Grid()), static_cast<QWidget*>(box),
                            static_cast<QWidget*>(orders->cmdGo())}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_TRUE(IsFormLoaded(orders)) << qPrintable(target->objectName());
    }
    // Esc in a value box takes back what was typed there since it took the focus.
    QLineEdit* value = ValueBox(orders, QStringLiteral("A"));
    ASSERT_NE(value, nullptr);
    value->setFocus();
    ASSERT_TRUE(WaitFor([value] { return value->hasFocus(); }));
    value->end(false);
    QTest::keyClicks(value, QStringLiteral("BC"));
    ASSERT_EQ(value->text(), QStringLiteral("ABC"));
    QTest::keyClick(value, Qt::Key_Escape);
    EXPECT_EQ(value->text(), QStringLiteral("A"));
    EXPECT_TRUE(IsFormLoaded(orders));
    // Esc with a drop-down open closes the drop-down only.
    box->setFocus();
    box->showPopup();
    ASSERT_TRUE(WaitFor([box] { return box->view()->isVisible(); }));
    QTest::keyClick(box->view(), Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([box] { return !box->view()->isVisible(); }));
    EXPECT_TRUE(IsFormLoaded(orders));
    EXPECT_EQ(orders->pmFilter()->WhereText(), where);
    // All Views stays too.
    QTest::keyClick(all->ListView()->Grid(), Qt::Key_Escape);
    EXPECT_TRUE(IsFormLoaded(all));

    // Ctrl+F4 closes the active window, Close the other.
    orders->ListView()->Grid()->setFocus();
    QTest::keyClick(orders->ListView()->Grid(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(IsFormLoaded(orders));
    all->Button(QStringLiteral("CLOSE"))->trigger();
    EXPECT_FALSE(IsFormLoaded(all));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(ListWindowKeyboardTest, TheActiveWindowsToolbarCommandsStandInTheMainWindowsMenuBar)
{
    frmMDIFrame* main = ShowMain();
    const QStringList frameMenus = MenuBarTitles(main);
    EXPECT_FALSE(frameMenus.contains(QStringLiteral("&Actions")));

    frmList* all = AllViews(main);
    QStringList withAll = frameMenus;
    withAll.insert(frameMenus.indexOf(QStringLiteral("&Tools")), QStringLiteral("&Actions"));
    EXPECT_EQ(MenuBarTitles(main), withAll);
    QMenu* menu = all->CommandsMenu();
    EXPECT_EQ(Shown(menu), (QStringList{QStringLiteral("&New\tIns"), QStringLiteral("&Open\tEnter"),
                                        QStringLiteral("&Delete\tDel"), QStringLiteral("-"),
                                        QStringLiteral("C&ustomize"), QStringLiteral("&Add"), QStringLiteral("&Export"),
                                        QStringLiteral("-"), QStringLiteral("&Refresh\tF5"),
                                        QStringLiteral("&Close\tCtrl+F4")}));
    // An item runs its button's command.
    EXPECT_TRUE(Loads(all, [all] { all->CommandsMenuItem(QStringLiteral("REFRESH"))->trigger(); }));
    ASSERT_TRUE(Select(all, ViewId(QStringLiteral("ORDERS_1"))));
    all->CommandsMenuItem(QStringLiteral("OPEN"))->trigger();
    ASSERT_EQ(Children(main).size(), 2u);
    frmList* orders = Children(main).back();
    ASSERT_TRUE(Loads(orders, [] {}));

    // The active window's menu, in the same place.
    EXPECT_EQ(MenuBarTitles(main), withAll);
    QAction* merged = main->MenuBar()->actions().at(frameMenus.indexOf(QStringLiteral("&Tools")));
    EXPECT_EQ(merged->menu(), orders->CommandsMenu());
    EXPECT_EQ(Shown(orders->CommandsMenu()),
              (QStringList{QStringLiteral("C&ustomize"), QStringLiteral("&Export"), QStringLiteral("-"),
                           QStringLiteral("&Refresh\tF5"), QStringLiteral("&Close\tCtrl+F4")}));
    // Items are enabled as their buttons are.
    for (const char* key : {"CUSTOMIZE", "EXPORT", "REFRESH", "CLOSE"}) {
        orders->Button(QString::fromLatin1(key))->setEnabled(false);
        EXPECT_FALSE(orders->CommandsMenuItem(QString::fromLatin1(key))->isEnabled()) << key;
        orders->Button(QString::fromLatin1(key))->setEnabled(true);
        EXPECT_TRUE(orders->CommandsMenuItem(QString::fromLatin1(key))->isEnabled()) << key;
    }
    main->MDIClient()->setActiveSubWindow(main->ChildFrameOf(all));
    EXPECT_EQ(main->MenuBar()->actions().at(frameMenus.indexOf(QStringLiteral("&Tools")))->menu(), all->CommandsMenu());

    // Close from the menu; with no list window left, the menu goes.
    all->CommandsMenuItem(QStringLiteral("CLOSE"))->trigger();
    EXPECT_FALSE(IsFormLoaded(all));
    EXPECT_EQ(main->MenuBar()->actions().at(frameMenus.indexOf(QStringLiteral("&Tools")))->menu(),
              orders->CommandsMenu());
    orders->CommandsMenuItem(QStringLiteral("CLOSE"))->trigger();
    EXPECT_EQ(MenuBarTitles(main), frameMenus);
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

}  // namespace
