/*
 * Drives one wait at a time through a single shared State, by a caller that calls WaitingFor on
 * each turn of its wait and Ended once it finishes. The first turn saves the mouse pointer and
 * shows the hourglass. Later turns run the event queue at most every kPumpInterval milliseconds,
 * and build the dialog once waitedMs reaches the delay. Cancel or closing the dialog sets a flag
 * that every later turn returns. A turn made from inside that event processing returns at once,
 * and Ended then does nothing.
 */
#include "platform/forms/DatabaseBusyWait.h"

#include "platform/forms/Colours.h"
#include "platform/forms/FormsRuntime.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace busywait {

namespace {

struct State {
    bool active = false;
    bool cancelled = false;
    // Above zero while a turn is inside processEvents.
    int depth = 0;
    int pointerBefore = 0;
    // Invalid until the first pump, so a wait's first turn pumps at once.
    QElapsedTimer sincePump;
    QPointer<QDialog> dialog;
};

State& state()
{
    static State s;
    return s;
}

int g_delay = 3000;
// Often enough to keep painting smooth, seldom enough to leave the wait its time.
constexpr int kPumpInterval = 15;

QDialog* MakeDialog(State& s, const QString& message)
{
    auto* dialog = new QDialog(QApplication::activeWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setObjectName(QStringLiteral("frmDatabaseBusy"));
    dialog->setWindowTitle(QApplication::applicationName().isEmpty() ? QStringLiteral("Database Busy")
                                                                      : QApplication::applicationName());
    // Closing only hides it; Ended deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    DrawWithPaletteColours(dialog);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(message, dialog);
    label->setObjectName(QStringLiteral("lblMessage"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);
    // s is the static State, so it outlives the dialog and its connections.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [&s] { s.cancelled = true; });
    // Its close box cancels too.
    QObject::connect(dialog, &QDialog::rejected, dialog, [&s] { s.cancelled = true; });
    dialog->setMinimumWidth(360);
    // Only the dialog takes input while it shows.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setCursor(Qt::ArrowCursor);
    dialog->show();
    dialog->raise();
    return dialog;
}

}  // namespace

bool Waiting(int64_t waitedMs) { return WaitingFor(waitedMs, QString::fromLatin1(kMessage)); }

bool WaitingFor(int64_t waitedMs, const QString& message)
{
    State& s = state();
    // A wait inside the events of another wait just waits.
    if (s.depth > 0 || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return !s.cancelled;
    // A new wait clears the cancel of the one before.
    if (!s.active) {
        s.active = true;
        s.cancelled = false;
        s.pointerBefore = ScreenMousePointer();
        SetScreenMousePointer(vbHourglass);
        s.sincePump.invalidate();
    }
    if (s.cancelled)
        return false;
    if (s.sincePump.isValid() && s.sincePump.elapsed() < kPumpInterval)
        return true;
    ++s.depth;
    try {
        // With the 3000 ms delay, waitedMs 2999 shows nothing and 3000 builds the dialog; it is
        // built once per wait.
        if (!s.dialog && waitedMs >= g_delay)
            s.dialog = MakeDialog(s, message);
        // Before the dialog shows, input waits in the queue; with it, the modal
        // dialog keeps input from the other windows.
        QCoreApplication::processEvents(s.dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    } catch (...) {
        // Without this, depth stays above zero after a throw and every later wait would return
        // without pumping.
        --s.depth;
        throw;
    }
    --s.depth;
    s.sincePump.start();
    return !s.cancelled;
}

void Ended()
{
    State& s = state();
    // Only the outermost caller ends the wait.
    if (!s.active || s.depth > 0)
        return;
    s.active = false;
    if (s.dialog) {
        s.dialog->hide();
        // The QPointer goes null, so the next wait builds a fresh dialog.
        delete s.dialog.data();
    }
    SetScreenMousePointer(s.pointerBefore);
}

bool RunningEvents() { return state().depth > 0; }

void SetDialogDelay(int milliseconds) { g_delay = milliseconds; }
int DialogDelay() { return g_delay; }
QDialog* Dialog() { return state().dialog.data(); }

}  // namespace busywait
