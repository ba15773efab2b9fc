// The list window as a screen reader reads it: the grid and the statistics strip
// named, the filter pane's boxes named by their column, and the focus reported by
// the one control that has it.

#include "ListWindowTestSupport.h"

#include "platform/controls/ReportListView.h"
#include "shell/frmMDIFrame.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTreeView>

using namespace listtest;

namespace {

QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Every interface under root that reports the focus: its name and role.
void FocusedUnder(QAccessibleInterface* root, QStringList& out, int depth = 0)
{
    if (!root || depth > 40)
        return;
    // The current cell of a grid is marked focused by Qt's item views whether or not
    // the grid has the focus; it is left out.
    if (root->state().focused && root->role() != QAccessible::Cell)
        out << QStringLiteral("%1 (role %2)").arg(root->text(QAccessible::Name)).arg(int(root->role()));
    for (int i = 0; i < root->childCount(); ++i)
        FocusedUnder(root->child(i), out, depth + 1);
}

class ListWindowAccessibilityTest : public ListWindowTest {};

TEST_F(ListWindowAccessibilityTest, TheGridTheStripAndTheFilterBoxesAreNamedAndOnlyTheFocusedOneSaysSo)
{
    // Inside the main window, as the user has it.
    RegisterShellWindows();
    RegisterListWindows();
    ShowMainWindow();
    frmMDIFrame* main = frmMDIFrame::Instance();
    main->activateWindow();
    QApplication::setActiveWindow(main);
    auto* w = new frmList;
    w->Init(ViewId(QStringLiteral("ORDERS_1")), QString(), nullptr, true);
    main->ShowChild(w);
    ASSERT_TRUE(Loads(w, [] {}));
    QCoreApplication::processEvents();

    QAccessibleInterface* grid = Accessible(w->ListView()->Grid());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(grid->text(QAccessible::Name), w->Caption());
    QAccessibleInterface* strip = Accessible(w->lvwStats()->Tree());
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->text(QAccessible::Name), QStringLiteral("Statistics"));
    // Its frame is the window; the form in it, named by its caption, is the frame's pane.
    EXPECT_EQ(Accessible(main->ChildFrameOf(w))->role(), QAccessible::Window);
    EXPECT_EQ(Accessible(w)->role(), QAccessible::Pane);
    EXPECT_EQ(Accessible(w)->text(QAccessible::Name), w->Caption());
    EXPECT_EQ(Accessible(main)->role(), QAccessible::Window);

    // The filter pane: each row's column box, and the empty row's too.
    for (QComboBox* field : w->pmFilter()->findChildren<QComboBox*>(QStringLiteral("field"))) {
        if (!field->isVisible())
            continue;
        EXPECT_FALSE(Accessible(field)->text(QAccessible::Name).isEmpty());
    }
    for (QLineEdit* value : w->pmFilter()->findChildren<QLineEdit*>()) {
        if (value->isVisible())
            EXPECT_FALSE(Accessible(value)->text(QAccessible::Name).isEmpty()) << qPrintable(value->objectName());
    }

    // One focus at a time: the grid, a filter box, Go.
    QWidget* filterBox = nullptr;
    for (QComboBox* field : w->pmFilter()->findChildren<QComboBox*>(QStringLiteral("field")))
        if (field->isVisible())
            filterBox = field;
    ASSERT_TRUE(filterBox);
    for (QWidget* target : {static_cast<QWidget*>(w->ListView()), filterBox, static_cast<QWidget*>(w->cmdGo())}) {
        target->setFocus();
        QCoreApplication::processEvents();
        QStringList focused;
        FocusedUnder(Accessible(main), focused);
        EXPECT_EQ(focused.size(), 1) << qPrintable(focused.join(QStringLiteral(", ")));
    }
}

}  // namespace
