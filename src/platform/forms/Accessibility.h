#pragma once
// What a screen reader reads of the program's own widget classes: their role, their
// name and their state, through Qt's accessibility interface. A class registers how
// its interface is made; the forms' windows are registered here (a window, or a
// dialog once shown modally).

#include <QString>

class QAccessibleInterface;
class QObject;
class QTabWidget;
class QWidget;

// Set on a form once it was shown modally: a screen reader calls it a dialog.
inline constexpr const char* kShownModalProperty = "quillonShownModal";

// The interface of the program's windows (the class Form).
QAccessibleInterface* MakeFormAccessible(QObject* object);

using AccessibleMaker = QAccessibleInterface* (*)(QObject* object);
// The interface of every object of the class (by its class name, subclasses
// excepted: each names its own, or reaches the interface of its base).
void RegisterAccessibleClass(const char* className, AccessibleMaker maker);

// Interfaces for a wrapper whose focus goes to an inner control (its focus proxy):
// the inner control is the one that reports the focus, the wrapper never does.
QAccessibleInterface* MakeFocusWrapperAccessible(QObject* object);

// The name a control shows the user: its accessible name, else the text of the
// label that is its buddy, without its mnemonic marker and a closing colon.
QString ShownNameOf(const QWidget* control);
// The inner control of a wrapper takes the wrapper's name (its accessible name or
// its label's), unless it has one of its own: the inner control is what the user
// operates and what a screen reader reads.
void NameInnerControl(QWidget* inner, const QWidget* wrapper);
// Each tab named by its caption as the user sees it: without the mnemonic marker
// and the blanks that pad it.
void NameTabsForScreenReaders(QTabWidget* tabs);
