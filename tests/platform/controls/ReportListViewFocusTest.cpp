// The report list view as a screen reader hears it: the focused item of a row is
// the cell the user reads there, never a column of width 0 that only keeps a
// row's id, whether the row was reached by the keyboard, a click or the program.

#include "platform/controls/ReportListView.h"

#include "AccessibleFocus.h"

#include "platform/forms/FormsRuntime.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ReportListViewFocus, TheFocusedItemIsTheCellTheUserReadsNeverAColumnOfWidthZero)
{
    // Row i shows names[i] in its Name cell, so each case expects the name of the row it reaches.
    const QStringList names = {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                               QStringLiteral("Delta")};
    struct Case {
        const char* what;
        std::function<void(ReportListView&)> reach;
        QString expected;  // the name of the focused item
    };
    // Keys go to the inner tree, where the row and column navigation happens.
    auto key = [](ReportListView& l, Qt::Key k) { QTest::keyClick(l.Tree(), k); };
    const Case cases[] = {
        {"Down, Down from the first row, which the focus made current",
         [&](ReportListView& l) { key(l, Qt::Key_Down); key(l, Qt::Key_Down); }, names[2]},
        {"Down after the program chose a row",
         [&](ReportListView& l) { l.SetSelectedItem(l.Item(2)); key(l, Qt::Key_Down); }, names[2]},
        {"End, then Up", [&](ReportListView& l) { key(l, Qt::Key_End); key(l, Qt::Key_Up); }, names[2]},
        {"Left from the name", [&](ReportListView& l) { l.SetSelectedItem(l.Item(1)); key(l, Qt::Key_Left); },
         names[0]},
        {"a click on a row",
         [&](ReportListView& l) {
             // Row 3, column 1 is Delta's Name cell; the click lands in its centre.
             const QRect r = l.Tree()->visualRect(l.Tree()->model()->index(3, 1));
             QTest::mouseClick(l.Tree()->viewport(), Qt::LeftButton, {}, r.center());
         },
         names[3]},
        {"the program choosing a row", [&](ReportListView& l) { l.Item(4)->SetSelected(true); }, names[3]},
        {"the program selecting rows together",
         [&](ReportListView& l) {
             // Charlie is made current before two rows are selected together, and it stays the
             // focused item.
             l.SetMultiSelect(true);
             l.SetSelectedItem(l.Item(3));
             l.SelectItems({l.Item(2), l.Item(3)});
         },
         names[2]},
        {"the name column narrowed to nothing while its cell has the focus",
         [&](ReportListView& l) {
             l.SetSelectedItem(l.Item(3));
             // Item(3) is Charlie; with its Name column narrowed to width 0, the focus must move
             // to the Note cell, "note 3".
             l.Column(2)->SetWidth(0);
         },
         QStringLiteral("note 3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportListView list;
        // The pixel width comes from twips, as the column widths do; the two visible columns (2000
        // each) fit inside 6000.
        list.resize(6000 / TwipsPerPixelX(), 200);
        // Width 0: this column only keeps the row id, and the focus must never rest on it.
        list.AddColumn(0, QString(), QStringLiteral("ID"), 0);
        list.AddColumn(0, QString(), QStringLiteral("Name"), 2000);
        list.AddColumn(0, QString(), QStringLiteral("Note"), 2000);
        for (int i = 0; i < names.size(); ++i) {
            ListItem* row = list.AddItem(0, QStringLiteral("ID%1").arg(i + 1));
            row->SetSubItem(1, names[i]);
            row->SetSubItem(2, QStringLiteral("note %1").arg(i + 1));
        }
        list.show();
        // The window is made active and the list focused, with events run, so the first row is
        // already current when a case starts.
        list.activateWindow();
        QApplication::setActiveWindow(&list);
        list.setFocus();
        QCoreApplication::processEvents();

        c.reach(list);
        QCoreApplication::processEvents();
        EXPECT_EQ(FocusedItemName(list.Tree()).toStdString(), c.expected.toStdString());
        // The current column's header section must have a width, so the focus is never on a hidden
        // column.
        EXPECT_GT(list.Tree()->header()->sectionSize(list.Tree()->currentIndex().column()), 0);
    }
}

}  // namespace
