/*
 * Keeps a table from class names to functions that make Qt accessibility interfaces, and hands Qt
 * one factory that looks names up in it. That factory is installed with Qt the first time any
 * class registers. Forms get an interface whose role depends on whether they are a window and
 * whether they were shown modally, named by their caption. Focus wrappers get an interface that
 * never reports focus while a focus proxy exists, named by ShownNameOf. That same name, found from
 * the accessible name or a buddy label, is what NameInnerControl copies onto inner controls;
 * NameTabsForScreenReaders likewise names each tab by its mnemonic-free caption.
 */
#include "platform/forms/Accessibility.h"

#include "platform/forms/FormsRuntime.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

namespace {

QHash<QString, AccessibleMaker>& makers()
{
    // A function-local static, built on first use, so a registration made from any point, even
    // another static's initializer, finds the table.
    static QHash<QString, AccessibleMaker> m;
    return m;
}

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    const auto it = makers().constFind(className);
    // A class with no maker gives nullptr, so Qt goes on to its other factories and built-in
    // interfaces.
    return it == makers().constEnd() ? nullptr : (*it)(object);
}

QString StripMnemonic(QString text)
{
    // "&&" is a shown ampersand; a lone "&" marks the mnemonic.
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // The "&" itself is skipped and the next character is kept: "&&Save" gives "&Save",
        // "&File" gives "File"; a lone "&" at the end stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// A window of the program: a dialog when it was shown modally, else a window; a
// form inside the main window is the pane of its child window. Named by its caption.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}
    QAccessible::Role role() const override
    {
        const QWidget* w = widget();
        if (!w->isWindow())
            return QAccessible::Pane;
        // The property outlives the modal show, so a form once shown modally stays a dialog for
        // the reader.
        if (w->property(kShownModalProperty).toBool() || w->windowType() == Qt::Dialog)
            return QAccessible::Dialog;
        return QAccessible::Window;
    }
    QString text(QAccessible::Text t) const override
    {
        // The caption is the fallback only; a set accessible name wins.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->windowTitle().trimmed();
        return QAccessibleWidget::text(t);
    }
};

class FocusWrapperAccessible : public QAccessibleWidget {
public:
    explicit FocusWrapperAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // With a proxy the inner control reports the focus, so the reader does not announce
        // wrapper and control both.
        if (widget()->focusProxy())
            s.focused = false;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return ShownNameOf(widget());
        return QAccessibleWidget::text(t);
    }
};

}  // namespace

void RegisterAccessibleClass(const char* className, AccessibleMaker maker)
{
    // Runs once, on the first registration; later ones only add to the table.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
    // A second maker for the same class name replaces the first.
    makers().insert(QString::fromLatin1(className), maker);
}

QAccessibleInterface* MakeFocusWrapperAccessible(QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    return w ? new FocusWrapperAccessible(w) : nullptr;
}

QAccessibleInterface* MakeFormAccessible(QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    return w ? new FormAccessible(w) : nullptr;
}

QString ShownNameOf(const QWidget* control)
{
    if (!control)
        return {};
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    if (const QWidget* parent = control->parentWidget()) {
        // Only labels that are direct children of the parent are searched, and the first whose
        // buddy is the control gives the name.
        for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() != control)
                continue;
            // "&Name: " becomes "Name:", then "Name".
            QString name = StripMnemonic(label->text()).trimmed();
            if (name.endsWith(QLatin1Char(':')))
                name.chop(1);
            return name.trimmed();
        }
    }
    return {};
}

void NameInnerControl(QWidget* inner, const QWidget* wrapper)
{
    if (!inner || !wrapper)
        return;
    const QString name = ShownNameOf(wrapper);
    // An empty shown name leaves the inner control's name alone; any other name replaces a
    // differing one.
    if (!name.isEmpty() && inner->accessibleName() != name)
        inner->setAccessibleName(name);
}

void NameTabsForScreenReaders(QTabWidget* tabs)
{
    if (!tabs)
        return;
    for (int i = 0; i < tabs->count(); ++i)
        tabs->tabBar()->setAccessibleTabName(i, StripMnemonic(tabs->tabText(i)).trimmed());
}
