// The view editor as a screen reader reads it: a dialog, its tabs named by their
// words, its lists by their labels and its picture buttons by what they do.

#include "vieweditor/ViewEditorTestSupport.h"

#include "platform/controls/ReportListView.h"

#include <QAccessible>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

using namespace editortest;

namespace {

QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

class ViewEditorAccessibilityTest : public ViewEditorTest {};

TEST_F(ViewEditorAccessibilityTest, TheTabsListsAndArrowButtonsHaveNamesAndTheEditorIsADialog)
{
    QAccessible::Role role = QAccessible::NoRole;
    QStringList tabs, lists, buttons;
    frmListViewEdit* d = nullptr;
    OpenEdit(ViewId(QStringLiteral("ORDERS_1")), nullptr, [&] {
        for (Form* f : LoadedForms())
            if (auto* editor = qobject_cast<frmListViewEdit*>(f))
                d = editor;
        ASSERT_TRUE(d);
        role = Accessible(d)->role();
        QAccessibleInterface* bar = Accessible(d->SSTab1()->tabBar());
        for (int i = 0; bar && i < bar->childCount(); ++i)
            if (bar->child(i)->role() == QAccessible::PageTab)
                tabs << bar->child(i)->text(QAccessible::Name);
        for (int tab = 0; tab < 4; ++tab) {
            d->SSTab1()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            for (ReportListView* l : {d->lvwList(tab), d->lvwPickList(tab)})
                lists << Accessible(l->Tree())->text(QAccessible::Name);
            for (QPushButton* b : {d->cmdQuickAddList(tab), d->cmdRemoveList(tab), d->cmdMoveListUp(tab)})
                if (b)
                    buttons << Accessible(b)->text(QAccessible::Name);
        }
    });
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

}  // namespace
