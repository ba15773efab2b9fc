// The list window on a small screen or with large fonts: its own controls, the
// statistics strip's values and Auto Populate above the status bar, stay in sight
// when the window is small, maximized in a small main window, or its status bar is
// taller than the window's arithmetic allows for.

#include "ListWindowTestSupport.h"

#include "listwindow/frmListLayout.h"
#include "platform/controls/ReportListView.h"
#include "shell/frmMDIFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

using namespace listtest;

namespace {

class ListWindowSmallScreenTest : public ListWindowTest {
protected:
    frmMDIFrame* ShowMain()
    {
        frmMDIFrame* main = ShowLoggedOnMainWindow();
        return main;
    }
    // The strip whole above the status bar, Auto Populate whole inside the window.
    static void ExpectInSight(frmList* w, const char* what)
    {
        const QRect strip(w->lvwStats()->mapTo(w, QPoint(0, 0)), w->lvwStats()->size());
        EXPECT_GE(strip.top(), 0) << what;
        EXPECT_LE(strip.bottom(), w->statusBar()->y() - 1) << what << ": strip ends at " << strip.bottom()
                                                           << ", status bar starts at " << w->statusBar()->y();
        const QRect box = w->chkAutoPopulate()->geometry();
        EXPECT_TRUE(w->rect().contains(box)) << what << ": box " << box.x() << "," << box.y() << " " << box.width()
                                             << "x" << box.height() << " in " << w->width() << "x" << w->height();
    }
};

TEST_F(ListWindowSmallScreenTest, TheStripAndAutoPopulateStayInSight)
{
    frmMDIFrame* main = ShowMain();
    main->window()->resize(1000, 700);
    QApplication::processEvents();
    const int32_t orders = ViewId(QStringLiteral("ORDERS_1"));
    auto* w = new frmList;
    w->Init(orders, QString(), nullptr, true);
    main->ShowChild(w);
    ASSERT_TRUE(Loads(w, [] {}));
    QApplication::processEvents();
    ExpectInSight(w, "at its first size");

    // Large fonts (as QT_FONT_DPI=144 gives): every control taller than the window's
    // arithmetic in twips counts on.
    QFont large = w->font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    w->setFont(large);
    w->chkAutoPopulate()->adjustSize();
    w->Resize();
    QApplication::processEvents();
    ExpectInSight(w, "with large fonts");

    // Maximized in a main window smaller than the list window's minimum.
    QMdiSubWindow* frame = main->ChildFrameOf(w);
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();
    main->window()->resize(640, 330);
    QApplication::processEvents();
    w->Resize();
    QApplication::processEvents();
    ExpectInSight(w, "maximized in a small main window");
}

}  // namespace

namespace {

TEST_F(ListWindowSmallScreenTest, AViewOpenedFromAnotherEndsAtTheMainWindowsRightEdge)
{
    frmMDIFrame* main = ShowMain();
    QMdiArea* area = main->MDIClient();
    // A client area a few pixels wider than a list window's least width: one cascade
    // step does not fit beside it.
    const int minimum = (listlayout::kMinWindowWidth + TwipsPerPixelX() - 1) / TwipsPerPixelX();
    main->window()->resize(900, 700);
    QApplication::processEvents();
    main->window()->resize(main->window()->width() - (area->viewport()->width() - (minimum + 5)), 700);
    QApplication::processEvents();
    ASSERT_EQ(area->viewport()->width(), minimum + 5);

    main->MenuItem(QStringLiteral("mnuAllViews"))->trigger();
    ASSERT_EQ(main->ChildForms().size(), 1u);
    auto* all = qobject_cast<frmList*>(main->ChildForms()[0]);
    ASSERT_TRUE(all);
    ASSERT_TRUE(Go(all));
    ASSERT_TRUE(Select(all, 4));
    all->OpenSelectedView();
    ASSERT_EQ(main->ChildForms().size(), 2u);
    auto* orders = qobject_cast<frmList*>(main->ChildForms()[1]);
    ASSERT_TRUE(orders);
    ASSERT_TRUE(Loads(orders, [] {}));
    QApplication::processEvents();
    for (frmList* w : {all, orders}) {
        const QRect frame = main->ChildFrameOf(w)->geometry();
        EXPECT_LE(frame.x() + frame.width(), area->viewport()->width()) << qPrintable(w->Caption());
        EXPECT_GE(frame.x(), 0) << qPrintable(w->Caption());
        EXPECT_GE(frame.width(), minimum) << qPrintable(w->Caption());
    }
}

}  // namespace
