/*
 * Gives a tool button a drop-down menu whose items are actions carrying a key and a reported
 * caption as dynamic properties. The button owns the menu, and clicking it opens the menu at once.
 * Opening the menu raises DropDown. Choosing a non-separator item raises ItemClick with that
 * item's key. Position lookups go through actionAt over the menu's current action list. Key
 * lookups scan that list in order and use the first match.
 */
#include "platform/controls/MenuButton.h"

#include <QAction>
#include <QMenu>

namespace FILTERLib {

namespace {
// Property names stored on every action: the key given to AddItem, and the caption as Caption
// reports it.
const char* const kKeyProperty = "menuButtonKey";
const char* const kCaptionProperty = "menuButtonCaption";
}

MenuButton::MenuButton(QWidget* parent) : QToolButton(parent)
{
    m_menu = new QMenu(this);
    setMenu(m_menu);
    // InstantPopup makes a click on the button open the menu instead of acting as a plain button
    // press.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_menu, &QMenu::aboutToShow, this, [this] { emit DropDown(); });
    connect(m_menu, &QMenu::triggered, this, [this](QAction* action) {
        // Separators never reach ItemClick, so handlers only ever see keys of real items.
        if (!action->isSeparator())
            emit ItemClick(action->property(kKeyProperty).toString());
    });
}

void MenuButton::Clear() { m_menu->clear(); }

void MenuButton::AddItem(int index, const QString& key, const QString& caption, bool mnemonic)
{
    // A separator carries no text: some styles would draw it as a section title.
    const bool separator = caption == QLatin1String("-");
    // Otherwise the caption is shown as given: a "&" in a search's name is a
    // character, not a mnemonic.
    const QString shown = mnemonic ? caption : QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* action = new QAction(separator ? QString() : shown, m_menu);
    action->setProperty(kKeyProperty, key);
    // With mnemonic set, the reported caption has every "&" removed, so "Save &As" is reported as
    // "Save As".
    action->setProperty(kCaptionProperty, mnemonic ? QString(caption).remove(QLatin1Char('&')) : caption);
    action->setSeparator(separator);
    // A negative index, or one at or past Count, yields no action to insert before, so the item is
    // appended; with 3 items, index 5 appends as the fourth.
    QAction* before = index >= 0 ? actionAt(index) : nullptr;
    m_menu->insertAction(before, action);
}

int MenuButton::Count() const { return static_cast<int>(m_menu->actions().size()); }

QAction* MenuButton::actionAt(int position) const
{
    const QList<QAction*> actions = m_menu->actions();
    return position >= 0 && position < actions.size() ? actions[position] : nullptr;
}

QString MenuButton::Caption(int position, const QString& key) const
{
    // When a key is given but no item has it, the result is empty; this method does not fall back
    // to the position.
    if (!key.isEmpty()) {
        for (QAction* a : m_menu->actions())
            if (a->property(kKeyProperty).toString() == key)
                return a->isSeparator() ? QStringLiteral("-") : a->property(kCaptionProperty).toString();
        return QString();
    }
    QAction* a = actionAt(position);
    if (!a)
        return QString();
    return a->isSeparator() ? QStringLiteral("-") : a->property(kCaptionProperty).toString();
}

void MenuButton::EnableItem(int index, const QString& key, bool enabled)
{
    QAction* target = nullptr;
    if (!key.isEmpty()) {
        for (QAction* a : m_menu->actions()) {
            if (a->property(kKeyProperty).toString() == key) {
                target = a;
                break;
            }
        }
    }
    // The key wins; the position is used only when the key is empty or matches nothing.
    if (!target)
        target = actionAt(index);
    if (target && !target->isSeparator())
        target->setEnabled(enabled);
}

void MenuButton::SetItemChecked(const QString& key, bool checked)
{
    for (QAction* a : m_menu->actions()) {
        // Every action with the key is changed, not only the first; unchecking also makes the item
        // non-checkable.
        if (a->property(kKeyProperty).toString() == key && !a->isSeparator()) {
            a->setCheckable(checked);
            a->setChecked(checked);
        }
    }
}

bool MenuButton::IsItemChecked(int position) const
{
    QAction* a = actionAt(position);
    return a && a->isChecked();
}

bool MenuButton::IsItemEnabled(int position) const
{
    QAction* a = actionAt(position);
    return a && a->isEnabled();
}

QString MenuButton::Key(int position) const
{
    QAction* a = actionAt(position);
    return a ? a->property(kKeyProperty).toString() : QString();
}

void MenuButton::ChooseItem(int position)
{
    QAction* a = actionAt(position);
    // Triggering the action makes the menu emit triggered, so ItemClick follows just as after a
    // real click.
    if (a && a->isEnabled() && !a->isSeparator())
        a->trigger();
}

}  // namespace FILTERLib
