#pragma once
// What a screen reader hears of a view's focus: the item the view reports as its
// focused child, asked when the view says its focus moved.

#include <QAccessible>
#include <QString>
#include <QWidget>

// The name of the item the view (a list, a table) reports as its focused child.
inline QString FocusedItemName(QWidget* view)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface* focused = iface ? iface->focusChild() : nullptr;
    return focused ? focused->text(QAccessible::Name) : QStringLiteral("(none)");
}
