// The filter pane as every user reads it: a refused value's mark on a dark desktop,
// and the names a screen reader gives its boxes.
#include "platform/controls/FilterControl.h"

#include "DarkPalette.h"
#include "FilterPaneTestSupport.h"
#include "platform/forms/Colours.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using FILTERLib::Filter;
using Op = FILTERLib::Filter::Op;
using namespace panetest;

namespace {

// Gives the filter a number column (index 0) and a date column (index 1); the second argument of
// SetRow picks one of these by index.
void AddFields(Filter& f)
{
    f.AddField(QStringLiteral("Quantity"), QStringLiteral("t.Qty"), Variant(QStringLiteral("number")), Variant(0));
    f.AddField(QStringLiteral("Day"), QStringLiteral("t.Day"), Variant(QStringLiteral("date")), Variant(0));
}

// The accessible name a screen reader speaks for the object; a widget without an interface yields
// a marker string, so the comparison fails visibly instead of crashing.
QString NameOf(QObject* o)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(QAccessible::Name) : QStringLiteral("<no interface>");
}
// A drop-down with a choice is read by it; its description says what it chooses.
QString DescriptionOf(QObject* o)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(QAccessible::Description) : QStringLiteral("<no interface>");
}

TEST(FilterPaneReading, ARefusedValueReadsOnItsMarkOnLightAndDarkDesktops)
{
    // The light pass uses the default palette; the dark one lives in a scope held by the pointer,
    // so the dark palette is undone at the end of that pass.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::unique_ptr<DarkPaletteScope> scope;
        if (dark)
            scope = std::make_unique<DarkPaletteScope>();
        Filter f;
        AddFields(f);
        f.RefreshLayout();
        f.show();
        // "lots" is not a number, so the Quantity row is refused, which InvalidValue and the mark
        // on the box then confirm.
        ASSERT_TRUE(f.SetRow(0, 0, Op::Greater, QStringLiteral("lots")));
        ASSERT_FALSE(f.InvalidValue().isEmpty());
        QLineEdit* box = PaneRows(&f).at(0).value1;
        ASSERT_TRUE(IsMarked(box));
        // Polishing applies the style first, so the palette read is the one the marked box is
        // painted with.
        box->ensurePolished();
        const QPalette p = box->palette();
        // Normal text must reach a contrast of 4.5 to 1 against its base; the message prints both
        // colours for a failing pass.
        EXPECT_GE(ContrastRatio(p.color(QPalette::Text), p.color(QPalette::Base)), 4.5)
            << qPrintable(p.color(QPalette::Text).name()) << " on " << qPrintable(p.color(QPalette::Base).name());
    }
}

TEST(FilterPaneReading, ADateBoxsHintReadsOnADarkDesktopWhoseThemeKeptALightHintColour)
{
    DarkPaletteScope dark;
    QPalette p = QApplication::palette();
    // Half-transparent black suits a light base only, so the boxes must not simply take this hint
    // colour on the dark base.
    p.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));  // a light palette's hint colour
    QApplication::setPalette(p);
    Filter f;
    AddFields(f);
    f.RefreshLayout();
    f.show();
    // Between on the date column with no values gives two empty boxes, each showing its hint.
    ASSERT_TRUE(f.SetRow(0, 1, Op::Between, QString(), QString()));
    for (QLineEdit* box : {PaneRows(&f).at(0).value1, PaneRows(&f).at(0).value2}) {
        ASSERT_FALSE(box->placeholderText().isEmpty());
        const QPalette shown = box->palette();
        const QColor hint = shown.color(QPalette::PlaceholderText);
        // Hints are held to a lower floor of 3 to 1 than typed text.
        EXPECT_GE(ContrastRatio(hint, shown.color(QPalette::Base)), 3.0) << qPrintable(hint.name());
    }
}

TEST(FilterPaneReading, EveryBoxOfARowIsNamedByItsColumnAndItsPart)
{
    Filter f;
    AddFields(f);
    f.RefreshLayout();
    f.show();
    // The empty row alone: its column box.
    EXPECT_EQ(NameOf(PaneRows(&f).at(0).field), QStringLiteral("Column of a new condition"));

    // Between gives a row two value boxes and Equals one; a third, empty row stays for a new
    // condition, so three rows are expected.
    ASSERT_TRUE(f.SetRow(0, 0, Op::Between, QStringLiteral("1"), QStringLiteral("5")));
    ASSERT_TRUE(f.SetRow(1, 1, Op::Equals, QStringLiteral("2024-01-01")));
    const std::vector<PaneRow> rows = PaneRows(&f);
    ASSERT_EQ(rows.size(), 3u);
    struct Case {
        QWidget* box;
        const char* name;
        const char* description;  // nullptr: not checked
    } cases[] = {
        {rows[0].field, "Quantity", "Column"},
        {rows[0].op, "between", "Condition on Quantity"},
        {rows[0].value1, "First value of Quantity", nullptr},
        {rows[0].value2, "Second value of Quantity", nullptr},
        {rows[1].op, "equals", "Condition on Day"},
        {rows[1].value1, "Value of Day", nullptr},
        {rows[2].field, "Column of a new condition", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameOf(c.box), QString::fromLatin1(c.name));
        if (c.description)
            EXPECT_EQ(DescriptionOf(c.box), QString::fromLatin1(c.description));
    }
    // Only the start of each remove button's name is fixed, so the rest may differ per row.
    for (QToolButton* remove : f.findChildren<QToolButton*>())
        EXPECT_TRUE(NameOf(remove).startsWith(QStringLiteral("Remove condition"))) << qPrintable(NameOf(remove));
}

}  // namespace
