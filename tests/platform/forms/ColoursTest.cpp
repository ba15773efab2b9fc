// A message box and the busy dialog read on a dark desktop and on a light one,
// whatever ink the window that owns them gives its own labels.

#include "DrawnColours.h"
#include "platform/forms/DatabaseBusyWait.h"
#include "platform/forms/FormsRuntime.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// MsgBox runs a modal loop, so the reading is queued on a zero-delay timer that fires inside that
// loop. The timer finds the visible message box among the top-level windows, reads its labels, and
// clicks Ok so that MsgBox returns.
std::vector<LabelReading> ReadMessageBox()
{
    std::vector<LabelReading> readings;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                readings = ReadLabels(box);
                box->button(QMessageBox::Ok)->click();
            }
    });
    MsgBox(QStringLiteral("Unable to Log In:  Unknown user or password."), vbExclamation | vbOKOnly,
           QStringLiteral("Attention Required"));
    return readings;
}

std::vector<LabelReading> ReadBusyDialog()
{
    // With a dialog delay of 0, Waiting shows the busy dialog at once. The delay is set to 3000
    // again once the dialog has been read and ended.
    busywait::SetDialogDelay(0);
    busywait::Waiting(0);
    std::vector<LabelReading> readings;
    if (QDialog* dialog = busywait::Dialog())
        readings = ReadLabels(dialog);
    busywait::Ended();
    busywait::SetDialogDelay(3000);
    return readings;
}

TEST(PaletteColours, BoxesAndDialogsReadWhateverInkTheirOwnerGivesItsLabels)
{
    SetMessageBoxAnswerer(nullptr);
    struct Case {
        const char* what;
        std::vector<LabelReading> (*show)();
    };
    const Case windows[] = {{"a message box", &ReadMessageBox}, {"the busy dialog", &ReadBusyDialog}};
    // Owners that paint a skin of their own and ink their labels for it.
    const char* const inks[] = {"#1f3a5f", "#f4f6f8"};
    // Every combination is tried: two desktop palettes, two owner inks and both windows, eight
    // cases in all, each with a fresh styled owner.
    for (const bool dark : {true, false}) {
        for (const char* ink : inks) {
            for (const Case& c : windows) {
                SCOPED_TRACE(std::string(c.what) + ", owner's ink " + ink +
                             (dark ? ", dark desktop" : ", light desktop"));
                DesktopPaletteScope palette(dark);
                auto owner = std::make_unique<Form>(QStringLiteral("frmOwner"));
                KeepAfterUnload(owner.get());
                owner->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(ink));
                owner->resize(400, 300);
                Show(owner.get());
                owner->activateWindow();
                // The styled owner is active and its events are processed before the window under
                // test opens.
                QApplication::setActiveWindow(owner.get());
                QCoreApplication::processEvents();

                const std::vector<LabelReading> readings = c.show();
                // An empty reading would pass the contrast loop without checking anything, so it
                // is failed on its own.
                EXPECT_FALSE(readings.empty());
                // Each label's text must reach a contrast ratio of at least 4.5 against its
                // background; a failure prints the text and both colours.
                for (const LabelReading& r : readings)
                    EXPECT_GE(r.colours.contrast(), 4.5)
                        << r.text.toStdString() << ": " << r.colours.text.name().toStdString() << " on "
                        << r.colours.background.name().toStdString();
                Unload(owner.get());
            }
        }
    }
}

}  // namespace
