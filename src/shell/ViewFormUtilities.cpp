/*
 * Helpers that set the state and colours of view-form controls from the application palette. Tab
 * frames are enabled only for the selected tab and painted in button-face colours for every colour
 * group. A report list view is enabled, made a tab stop and coloured according to whether it has
 * rows and is editable. Each helper raises ObjectNotSet for a null control.
 */
#include "shell/ViewFormUtilities.h"

#include "base/AppError.h"
#include "platform/controls/ReportListView.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The system colours button face and window background.
QColor ButtonFace() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }
QColor WindowBackground() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }

}  // namespace

void EnableSelectedTabFrame(const QTabBar* tabs, const std::vector<QWidget*>& frames)
{
    if (!tabs)
        RaiseError(vberr::ObjectNotSet);
    const int n = tabs->count();
    for (int i = 0; i < n; ++i) {
        // frames must hold a non-null widget for every tab index. For example, 3 tabs with 2
        // frames raises ObjectNotSet at i = 2, after frames 0 and 1 have already been updated.
        if (static_cast<size_t>(i) >= frames.size() || !frames[static_cast<size_t>(i)])
            RaiseError(vberr::ObjectNotSet);
        QWidget* frame = frames[static_cast<size_t>(i)];
        frame->setEnabled(i == tabs->currentIndex());
        QPalette p = frame->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Window, ButtonFace());
            p.setColor(group, QPalette::WindowText, QApplication::palette().color(group, QPalette::ButtonText));
        }
        frame->setPalette(p);
        frame->setAutoFillBackground(true);
    }
}

void EnableSelectedTabFrame(const QTabWidget* tabs, const std::vector<QWidget*>& frames)
{
    if (!tabs)
        RaiseError(vberr::ObjectNotSet);
    EnableSelectedTabFrame(tabs->tabBar(), frames);
}

void SetListViewState(ReportListView* list, bool readOnly)
{
    if (!list)
        RaiseError(vberr::ObjectNotSet);
    const int count = list->ItemCount();
    // An empty list is disabled. A read-only list with rows stays enabled but is skipped by Tab
    // and drawn in button face: with readOnly set and 5 rows, it is enabled, has no tab stop and
    // uses the button-face colour.
    const bool usable = !readOnly && count > 0;
    list->setEnabled(count > 0);
    list->SetTabStop(usable);
    list->SetBackColor(usable ? WindowBackground() : ButtonFace());
}
