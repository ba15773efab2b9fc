/*
 * Moves a tab widget's current tab on Ctrl+Tab and Ctrl+Shift+Tab, skipping disabled tabs. KeyDown
 * records the modifier mask of each Tab key-down, and KeyUp reads and clears it to pick the
 * direction. Init must bind the widget before KeyUp acts.
 */
#include "shell/CTabExcluded.h"

#include "base/AppError.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/VbKeys.h"

#include <QTabBar>

namespace {
const QString kObject = QStringLiteral("CTabExcluded");
}

CTabExcluded::CTabExcluded()
{
    TraceProc(kObject, QStringLiteral("Class_Initialize"));
}

CTabExcluded::~CTabExcluded()
{
    // Dispose's errors are shown here, not thrown, so no exception leaves the destructor.
    try {
        Dispose();
    } catch (const AppError& e) {
        SetCurrentError(e);
        TraceProc(kObject, QStringLiteral("Class_Terminate"));
        ShowErrorMessage();
    }
}

void CTabExcluded::Init(QTabWidget* tabs)
{
    Traced("CTabExcluded", "Init", [&] {
        if (!tabs)
            RaiseError(vberr::ObjectNotSet);
        m_tabs = tabs;
    });
}

void CTabExcluded::KeyDown(int& keyCode, int shift)
{
    Traced("CTabExcluded", "KeyDown", [&] {
        if (keyCode != vbkey::Tab)
            return;
        // Stored for every Tab key-down, swallowed or not; KeyUp prefers it to its own shift.
        m_tabDownShift = shift;
        if (shift == 2 || shift == 3)
            keyCode = 0;
    });
}

bool CTabExcluded::available(int tab) const
{
    return tab >= 0 && tab < m_tabs->count() && m_tabs->isTabEnabled(tab);
}

void CTabExcluded::KeyUp(QWidget* activeControl, int& keyCode, int shift)
{
    // Failures are skipped here: a key must never end in an error box.
    if (keyCode != vbkey::Tab)
        return;
    if (m_tabDownShift >= 0)
        shift = m_tabDownShift;
    // Cleared so that a later key-up with no recorded key-down uses its own shift.
    m_tabDownShift = -1;
    if (!m_tabs || (shift != 2 && shift != 3))
        return;
    if (activeControl && (activeControl == m_tabs || activeControl == m_tabs->tabBar()))
        return;
    const int n = m_tabs->count();
    const int c = m_tabs->currentIndex();
    if (n <= 0 || c < 0)
        return;
    if (shift == 2) {
        // The first available tab after the current one, else tab 0.
        for (int i = 1; c + i <= n; ++i) {
            // With n = 4 and c = 2 this tries tab 3, then tab 0, and stops; tab 1 is not tried.
            const int candidate = c + i == n ? 0 : c + i;
            if (candidate == c)
                break;
            if (available(candidate)) {
                m_tabs->setCurrentIndex(candidate);
                return;
            }
            if (c + i == n)
                break;
        }
        return;  // nothing available: stay
    }
    // From tab 0 the last available tab; from another, the first available before it.
    for (int i = 1; i <= n; ++i) {
        // From tab 0 this tries n-1 down to 1; from tab 2 it tries 1 then 0, with no wrap.
        const int candidate = c == 0 ? n - i : c - i;
        if (candidate < 0 || candidate == c)
            break;
        if (available(candidate)) {
            m_tabs->setCurrentIndex(candidate);
            return;
        }
    }
}

void CTabExcluded::Dispose()
{
    Traced("CTabExcluded", "Dispose", [&] { m_tabs = nullptr; });
}
