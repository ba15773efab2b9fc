// A window's first size and place on a screen's available area: whole on it, title
// bar and status bar in reach, on a laptop's screen too; a window the user moved
// keeps its place.
#include "platform/forms/FormsRuntime.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(WindowPlacement, AWindowFitsTheAvailableAreaWithItsFrame)
{
    const QMargins frame(4, 34, 4, 4);
    struct Case {
        const char* what;
        QRect wanted, available;
        QMargins frame;
        bool centre;
        QRect expected;
    } cases[] = {
        // 1920 x 1080 at 150 %: the main window's 720 pixels less its title bar and borders.
        {"the main window on 1280 x 720", {0, 0, 1024, 720}, {0, 0, 1280, 720}, frame, true, {128, 34, 1024, 682}},
        // Centred with its frame, not at y = 295 with its status bar below the edge.
        {"the main window on 1600 x 1000", {0, 0, 1024, 720}, {0, 0, 1600, 1000}, frame, true, {288, 155, 1024, 720}},
        {"the help window on 1600 x 1000", {95, 20, 1410, 960}, {0, 0, 1600, 1000}, frame, false, {95, 34, 1410, 960}},
        {"a panel above the area", {1500, 900, 400, 300}, {0, 32, 1600, 968}, frame, false, {1196, 696, 400, 300}},
        {"a frameless window larger than the screen", {-50, -50, 2000, 1200}, {0, 0, 1600, 1000}, QMargins(), false,
         {0, 0, 1600, 1000}},
        {"a window that fits stays where it is", {300, 200, 400, 300}, {0, 0, 1600, 1000}, frame, false,
         {300, 200, 400, 300}},
        {"a second screen to the left", {-1000, 100, 800, 600}, {-1280, 0, 1280, 720}, frame, true,
         {-1040, 75, 800, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitWindowToArea(c.wanted, c.available, c.frame, c.centre), c.expected) << c.what;
}

class PlacedForm : public Form {
public:
    PlacedForm() : Form(QStringLiteral("frmPlaced")) {}
};

// True when the window with the frame it is given lies within the area.
bool WholeOn(const QWidget& w, const QRect& area)
{
    return area.contains(w.geometry().marginsAdded(WindowFrameAllowance(&w)));
}

TEST(WindowPlacement, AFormLargerThanTheScreenOpensWholeOnItAndKeepsWhereTheUserPutsIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto form = std::make_unique<PlacedForm>();
    KeepAfterUnload(form.get());
    form->resize(area.width() + 300, area.height() + 200);
    Show(form.get());
    EXPECT_TRUE(WholeOn(*form, area)) << form->geometry().x() << "," << form->geometry().y() << " "
                                      << form->width() << "x" << form->height();
    EXPECT_LE(form->height(), area.height());

    // Moved and shown again: where the user put it.
    form->hide();
    form->setGeometry(area.left() + 20, area.top() + 40, 300, 200);
    Show(form.get());
    EXPECT_EQ(form->geometry(), QRect(area.left() + 20, area.top() + 40, 300, 200));
    Unload(form.get());
}

TEST(WindowPlacement, AModalFormLargerThanTheScreenOpensWholeOnIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto form = std::make_unique<PlacedForm>();
    KeepAfterUnload(form.get());
    form->resize(area.width() + 100, area.height() + 100);
    QRect seen;
    QTimer::singleShot(20, form.get(), [&] {
        seen = form->geometry();
        Hide(form.get());
    });
    ShowModal(form.get());
    EXPECT_TRUE(area.contains(seen.marginsAdded(WindowFrameAllowance(form.get()))))
        << seen.x() << "," << seen.y() << " " << seen.width() << "x" << seen.height();
    Unload(form.get());
}

}  // namespace
