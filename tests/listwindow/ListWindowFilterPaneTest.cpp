// The list window's filter pane on the demo company's Orders, as a user fills it:
// values typed into its boxes and Enter pressed in them, dates with two-digit
// years, the one box marked that holds a refused value, and a saved search's
// numbers shown again as the list shows them, under the user's locale.

#include "SearchTestSupport.h"

#include "UserLocale.h"
#include "listwindow/frmListSearchName.h"
#include "platform/controls/ColumnFormat.h"
#include "platform/controls/FilterControl.h"
#include "platform/controls/MenuButton.h"
#include "platform/controls/FilterPaneTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace listtest;
using panetest::IsMarked;
using panetest::PaneRow;
using panetest::PaneRows;

namespace {

class ListWindowFilterPaneTest : public SearchTest {
protected:
    // Fills the pane's empty row as the user does: the field, the operator, then the values typed.
    static PaneRow Fill(frmList* w, const QString& field, const QString& op, const QString& v1,
                        const QString& v2 = QString())
    {
        // The last row is the pane's empty one, so each call fills a new condition after those
        // already filled.
        PaneRow row = PaneRows(w->pmFilter()).back();
        row.field->setCurrentIndex(row.field->findText(field));
        row.op->setCurrentIndex(row.op->findText(op));
        Type(row.value1, v1);
        // The second box is typed into only when the chosen operator shows it, so v2 is ignored
        // for one-value operators.
        if (row.value2->isVisible())
            Type(row.value2, v2);
        return row;
    }
    static void Type(QLineEdit* box, const QString& text)
    {
        box->clear();
        // A key of its own for a character beyond ASCII (a locale's group separator).
        for (const QChar c : text) {
            // ASCII characters go through keyClick as Latin-1 keys; any other character, such as a
            // non-ASCII group separator, is sent as a key event with Key_unknown and the character
            // as its text.
            if (c.unicode() < 0x80)
                QTest::keyClick(box, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Saves the pane's rows as a new search of that name.
    static void SaveAs(frmList* w, const QString& name)
    {
        // The driver is set up before the menu item is clicked, so the name dialog that the click
        // opens is answered with the name and OK.
        DialogDriver driver(QStringLiteral("frmListSearchName"), [name](Form* f) {
            auto* d = static_cast<frmListSearchName*>(f);
            d->txtName()->setText(name);
            d->cmdOK()->click();
        });
        // The spy is attached before the click so a LoadComplete emitted during the save is still
        // counted.
        QSignalSpy loaded(w->ListView(), &eListView::LoadComplete);
        emit w->mbSearches()->ItemClick(QStringLiteral("SAVE_AS"));
        ASSERT_TRUE(driver.Ran());
        // Waits until the load has signalled, the list is no longer loading and the statistics are
        // not pending, so the next step sees the finished state.
        ASSERT_TRUE(WaitFor([&] { return loaded.count() > 0 && !w->ListView()->IsLoading() && !w->StatisticsPending(); }));
    }
    static void Choose(frmList* w, const QString& caption)
    {
        // Only captions from index 5 on are compared; an earlier item with the same caption is
        // never chosen.
        for (int i = 5; i < w->mbSearches()->Count(); ++i) {
            if (w->mbSearches()->Caption(i) == caption) {
                ASSERT_TRUE(Loads(w, [w, i] { w->mbSearches()->ChooseItem(i); })) << qPrintable(caption);
                return;
            }
        }
        // Reached only when no caption matched; FAIL and the ASSERT above return from this helper,
        // not from the test.
        FAIL() << "no search " << qPrintable(caption);
    }
    QString StoredFilter(const QString& name)
    {
        // Reads the filter text saved for this name, to compare with what the pane writes.
        return Value(QStringLiteral("SELECT FilterString FROM LdViewFilters WHERE ViewID = 4 AND FilterName = '%1'")
                         .arg(name));
    }
};

TEST_F(ListWindowFilterPaneTest, DatesTypedWithTwoDigitYearsSearchAndComeBackAsTheUsersSettingsWriteThem)
{
    frmList* w = OpenView(QStringLiteral("ORDERS_1"));
    // Without this, the restored search would add its rows in front of the row filled here.
    w->cmdClear_Click();  // the user's last search comes back with the window
    FILTERLib::Filter* pane = w->pmFilter();
    const PaneRow row = Fill(w, QStringLiteral("Order Date"), QStringLiteral("between"), QStringLiteral("24-01-01"),
                             QStringLiteral("24-1-31"));
    EXPECT_EQ(row.value1->placeholderText(), QStringLiteral("yyyy-mm-dd or yy-mm-dd"));
    // Enter in the second box runs the search for the whole row.
    ASSERT_TRUE(Loads(w, [&] { QTest::keyClick(row.value2, Qt::Key_Return); }));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    EXPECT_FALSE(IsMarked(row.value1));
    EXPECT_FALSE(IsMarked(row.value2));
    const QString from = SQLDate(QDate(2024, 1, 1), pane->DateForm());
    // The search's upper end is expected as the day after the typed last day: between 24-01-01 and
    // 24-1-31 gives 2024-01-01 and 2024-02-01, the same bounds as the count query's >= and <.
    const QString to = SQLDate(QDate(2024, 2, 1), pane->DateForm());
    EXPECT_NE(ListStatement(w).indexOf(from), -1) << qPrintable(ListStatement(w));
    EXPECT_NE(ListStatement(w).indexOf(to), -1) << qPrintable(ListStatement(w));
    EXPECT_EQ(w->RecordCount(),
              Value(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE OrderDate >= '2024-01-01' AND "
                                   "OrderDate < '2024-02-01'"))
                  .toInt());

    // Saved (with the four-digit years), and chosen again after another search: the
    // rows show the dates as the user's regional settings write them.
    SaveAs(w, QStringLiteral("January 24"));
    const QString stored = StoredFilter(QStringLiteral("January 24"));
    EXPECT_TRUE(stored.contains(from) && stored.contains(to)) << qPrintable(stored);
    // Another search is chosen first, so choosing January 24 rebuilds the rows from its stored
    // text.
    Choose(w, QStringLiteral("Open Orders (admin)"));
    Choose(w, QStringLiteral("January 24"));
    const PaneRow back = PaneRows(pane).at(0);
    const QString shortForm = QLocale().dateFormat(QLocale::ShortFormat);
    EXPECT_EQ(back.value1->text(), QLocale().toString(QDate(2024, 1, 1), shortForm));
    EXPECT_EQ(back.value2->text(), QLocale().toString(QDate(2024, 1, 31), shortForm));
    // The shown dates, read back, write the same text as was stored.
    EXPECT_EQ(pane->WhereText(), stored);
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(ListWindowFilterPaneTest, EnterMarksOnlyTheValueBoxThatHoldsTheRefusedValue)
{
    frmList* w = OpenView(QStringLiteral("ORDERS_1"));
    struct Case {
        QString field, v1, v2;
        // wrong picks both which box must be marked and, at the Enter below, the other box to
        // press it in.
        int wrong;  // 1 or 2: the box that holds the refused value
        QString problem;  // %1: the operator's caption
    };
    const Case cases[] = {
        {QStringLiteral("Order Date"), QStringLiteral("24-13-45"), QStringLiteral("2024-12-31"), 1,
         QStringLiteral("The value of 'Order Date' is not a date: 24-13-45")},
        {QStringLiteral("Order Date"), QStringLiteral("24-01-01"), QStringLiteral("soon"), 2,
         QStringLiteral("The value of 'Order Date' is not a date: soon")},
        {QStringLiteral("Order Date"), QStringLiteral("2024-01-01"), QStringLiteral("9999-12-31"), 2,
         QStringLiteral("The value of 'Order Date' is the last day of the calendar, which '%1' cannot take: 9999-12-31")},
        {QStringLiteral("Order Total"), QStringLiteral("lots"), QStringLiteral("100"), 1,
         QStringLiteral("The value of 'Order Total' is not a number: lots")},
        {QStringLiteral("Order Total"), QStringLiteral("1"), QStringLiteral("1,5x"), 2,
         QStringLiteral("The value of 'Order Total' is not a number: 1,5x")},
        {QStringLiteral("Order ID"), QStringLiteral("x1"), QStringLiteral("1028"), 1,
         QStringLiteral("The value of 'Order ID' is not a number: x1")},
    };
    // Counts the field and operator pairs tried; checked at the end so the loop cannot pass by
    // trying nothing.
    int twoValueOperators = 0;
    for (const Case& c : cases) {
        w->cmdClear_Click();
        PaneRow row = PaneRows(w->pmFilter()).back();
        row.field->setCurrentIndex(row.field->findText(c.field));
        ASSERT_EQ(row.field->currentText(), c.field);
        // Every operator of the field that takes two values.
        for (int op = 0; op < row.op->count(); ++op) {
            row.op->setCurrentIndex(op);
            // One-value operators are skipped, since each case needs both boxes.
            if (!row.value2->isVisible())
                continue;
            ++twoValueOperators;
            const QString caption = row.op->currentText();
            SCOPED_TRACE(qPrintable(c.field + QLatin1Char(' ') + caption + QLatin1Char(' ') + c.v1 +
                                    QLatin1Char(' ') + c.v2));
            Type(row.value1, c.v1);
            Type(row.value2, c.v2);
            // Only the last-day case names the operator, so its caption is filled in for %1.
            const QString problem = c.problem.contains(QLatin1String("%1")) ? c.problem.arg(caption) : c.problem;
            const QString before = ListStatement(w);
            // Cleared so the size check counts only the message from this Enter.
            boxes.clear();
            // Enter goes to the box with the valid value, so marking is shown to follow the
            // refused value and not the box that had the focus.
            QTest::keyClick(c.wrong == 1 ? row.value2 : row.value1, Qt::Key_Return);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].prompt, problem);
            EXPECT_EQ(boxes[0].title, QStringLiteral("Attention Required"));
            // An unchanged statement shows the refused value stopped the search from running.
            EXPECT_EQ(ListStatement(w), before);  // nothing ran
            QLineEdit* wrong = c.wrong == 1 ? row.value1 : row.value2;
            QLineEdit* valid = c.wrong == 1 ? row.value2 : row.value1;
            EXPECT_TRUE(IsMarked(wrong));
            EXPECT_EQ(wrong->toolTip(), problem);
            EXPECT_FALSE(IsMarked(valid));
            EXPECT_NE(valid->toolTip(), problem);
            // The focus goes to the refused value, selected for the user to mend.
            EXPECT_EQ(QApplication::focusWidget(), wrong);
            EXPECT_EQ(wrong->selectedText(), c.wrong == 1 ? c.v1 : c.v2);
        }
    }
    // Fails if none of the fields offered an operator taking two values.
    EXPECT_GT(twoValueOperators, 0);

    // Mended, Enter runs the search and no box is marked.
    w->cmdClear_Click();
    // lots in the first box is refused; 2,000 in the second is a valid number.
    const PaneRow row = Fill(w, QStringLiteral("Order Total"), QStringLiteral("between"), QStringLiteral("lots"),
                             QStringLiteral("2,000"));
    boxes.clear();
    QTest::keyClick(row.value2, Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(IsMarked(row.value1));
    // Retyping the box takes its mark away before Enter is pressed.
    Type(row.value1, QStringLiteral("1,000"));
    EXPECT_FALSE(IsMarked(row.value1));
    boxes.clear();
    ASSERT_TRUE(Loads(w, [&] { QTest::keyClick(row.value1, Qt::Key_Return); }));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    EXPECT_FALSE(IsMarked(row.value2));
    // The typed 1,000 and 2,000 reach the statement without their separators, as BETWEEN 1000 AND
    // 2000.
    EXPECT_NE(ListStatement(w).indexOf(QStringLiteral("BETWEEN 1000 AND 2000")), -1) << qPrintable(ListStatement(w));
}

TEST_F(ListWindowFilterPaneTest, ASavedSearchShowsItsNumbersAsTheListShowsThemAndRunsTheSameText)
{
    // en_US plus every decimal-comma locale, so both separator conventions are typed.
    std::vector<const char*> locales = {"en_US.UTF-8"};
    locales.insert(locales.end(), std::begin(kDecimalCommaLocales), std::end(kDecimalCommaLocales));
    // The stored text names columns in braces and writes plain numbers, whatever the locale.
    const QString stored =
        QStringLiteral("WHERE ( {OrderTotal} >= 5000 AND {OrderID} <> 1028 AND {LineCount} >= 5000 )");
    int n = 0;
    for (const char* name : locales) {
        SCOPED_TRACE(name);
        UserLocale locale(name);
        // A locale the system cannot set is skipped, and n is not advanced for it.
        if (!locale.IsSet())
            continue;
        QLocale grouped;
        // Group separators are forced on, so 5000.00 is typed as the user would write it, for
        // example 5,000.00 under en_US.
        grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
        const QString search = QStringLiteral("Round %1").arg(++n);
        frmList* w = OpenView(QStringLiteral("ORDERS_1"));
        w->cmdClear_Click();
        // 5,000.00 as this user types it.
        Fill(w, QStringLiteral("Order Total"), QStringLiteral(">="), grouped.toString(5000.0, 'f', 2));
        Fill(w, QStringLiteral("Order ID"), QStringLiteral("does not equal"), QStringLiteral("1028"));
        // A count, which the list shows with its separators.
        Fill(w, QStringLiteral("Lines"), QStringLiteral(">="), grouped.toString(5000));
        // Every locale must write the same text from its own typed forms.
        ASSERT_EQ(w->pmFilter()->WhereText(), stored);
        SaveAs(w, search);
        EXPECT_EQ(StoredFilter(search), stored);

        // Chosen again, and as the last used search of a window opened anew.
        const QString amount = FormatColumnValue(Variant(5000.0), ColumnKind::Money);
        // The dollar form is checked only on the first round that set a locale.
        if (n == 1)
            EXPECT_EQ(amount, QStringLiteral("$5,000.00"));
        // ASSERTs in this lambda end only the lambda, not the round.
        const auto shows = [&](frmList* window) {
            ASSERT_EQ(window->pmFilter()->Text(), search);
            const std::vector<PaneRow> rows = PaneRows(window->pmFilter());
            // Three filled conditions and the empty row after them.
            ASSERT_EQ(rows.size(), 4u);
            EXPECT_EQ(rows[0].value1->text(), amount);
            EXPECT_EQ(rows[1].value1->text(), QStringLiteral("1028"));
            EXPECT_EQ(rows[2].value1->text(), grouped.toString(5000));
            EXPECT_FALSE(IsMarked(rows[0].value1));
            // Enter runs the rows as they write the stored text again.
            ASSERT_TRUE(Loads(window, [&] { QTest::keyClick(rows[0].value1, Qt::Key_Return); }));
            EXPECT_EQ(window->pmFilter()->WhereText(), stored);
            // The braced columns come out in the list statement as o.OrderTotal and o.OrderID.
            EXPECT_NE(ListStatement(window).indexOf(QStringLiteral("o.OrderTotal >= 5000 AND o.OrderID <> 1028 AND")), -1)
                << qPrintable(ListStatement(window));
        };
        Choose(w, QStringLiteral("Open Orders (admin)"));
        Choose(w, search);
        shows(w);
        Unload(w);
        // The closed form is collected before reopening, so the new window starts from the last
        // used search, which must be this one.
        CollectUnloadedForms();
        frmList* again = OpenView(QStringLiteral("ORDERS_1"));
        shows(again);
        Unload(again);
        CollectUnloadedForms();
        EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    }
}

}  // namespace
