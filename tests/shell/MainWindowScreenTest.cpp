// The main window on the user's screen: its first place on a small screen, its
// client area and logo on a dark desktop, and what a screen reader reads of it and
// of the About box.

#include "shell/ShellTestSupport.h"

#include "DarkPalette.h"
#include "platform/forms/Colours.h"
#include "shell/clsImageSwapper.h"
#include "shell/frmAbout.h"
#include "shell/frmQuillonLogo.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>

using namespace shelltest;

namespace {

class MainWindowScreenTest : public ShellTest {};

TEST_F(MainWindowScreenTest, TheMainWindowFirstOpensWholeOnTheScreen)
{
    // The offscreen screen (800 x 600) is smaller than the window's 1024 x 720.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    frmMDIFrame* main = ShowMain();
    const QRect framed = main->geometry().marginsAdded(WindowFrameAllowance(main));
    EXPECT_TRUE(area.contains(framed)) << framed.x() << "," << framed.y() << " " << framed.width() << "x"
                                       << framed.height();
    // Its status bar is in reach, on the screen.
    const QPoint statusBottom = main->SBMDIFrame()->mapToGlobal(QPoint(0, main->SBMDIFrame()->height()));
    EXPECT_LE(statusBottom.y(), area.bottom() + 1);

    // A new logon shows the same window where the user left it.
    main->move(area.left() + 30, area.top() + 40);
    const QPoint left = main->pos();
    ShowMainWindow();
    EXPECT_EQ(main->pos(), left);
}

TEST_F(MainWindowScreenTest, OnADarkDesktopTheClientAreaAndTheLogoShareTheDarkBackground)
{
    struct Case {
        const char* what;
        bool dark;
    } cases[] = {{"a light desktop", false}, {"a dark desktop", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DarkPaletteScope> dark;
        if (c.dark)
            dark = std::make_unique<DarkPaletteScope>();
        frmMDIFrame* main = ShowMain();
        QCoreApplication::processEvents();
        const QColor area = main->MDIClient()->background().color();
        EXPECT_EQ(area, c.dark ? QApplication::palette().color(QPalette::Base) : QColor(Qt::white));
        frmQuillonLogo* logo = main->Logo();
        ASSERT_NE(logo, nullptr);
        const QImage shot = logo->grab().toImage();
        // The band around the picture and the picture's own white ground are the area's colour.
        for (const QPoint at : {QPoint(shot.width() - 2, shot.height() - 2), QPoint(2, 2), QPoint(300, 110)})
            EXPECT_EQ(QColor(shot.pixel(at)), area) << at.x() << "," << at.y();
        // Its ink reads on it: the darkest point of the picture is dark on white, light on dark.
        const QImage picture = logo->Picture().toImage();
        QPoint inkAt;
        int darkest = 256;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const int l = QColor(picture.pixel(x, y)).lightness(); l < darkest)
                    darkest = l, inkAt = QPoint(x, y);
        const QColor ink(shot.pixel(inkAt));
        EXPECT_GE(ContrastRatio(ink, area), 4.5) << qPrintable(ink.name());
        sessiontest::UnloadAllForms();
        sessiontest::ResetSession();
    }
}

// The interface a screen reader reads for a widget.
QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

TEST_F(MainWindowScreenTest, AScreenReaderReadsTheWindowsAsWindowsAndDialogsAndTheOkPictureAsAButton)
{
    frmMDIFrame* main = ShowMain();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Accessible(main));
    EXPECT_EQ(Accessible(main)->role(), QAccessible::Window);
    EXPECT_EQ(Accessible(main)->text(QAccessible::Name), main->Caption());

    // The logo's frame is named after what it shows, not its caption "Form1".
    QMdiSubWindow* logoFrame = main->ChildFrameOf(main->Logo());
    ASSERT_NE(logoFrame, nullptr);
    EXPECT_EQ(Accessible(logoFrame)->text(QAccessible::Name), QStringLiteral("Quillon logo"));
    EXPECT_EQ(Accessible(main->Logo())->text(QAccessible::Name), QStringLiteral("Quillon logo"));
    EXPECT_EQ(main->Logo()->Caption(), QStringLiteral("Form1"));

    QPointer<frmAbout> seen;
    QAccessible::Role role = QAccessible::NoRole;
    QString okName;
    QStringList okActions;
    QTimer::singleShot(0, [&] {
        for (Form* f : LoadedForms())
            if (auto* about = qobject_cast<frmAbout*>(f))
                seen = about;
        if (!seen)
            return;
        role = Accessible(seen)->role();
        QAccessibleInterface* ok = Accessible(seen->picOk());
        EXPECT_EQ(ok->role(), QAccessible::Button);
        okName = ok->text(QAccessible::Name);
        okActions = ok->actionInterface() ? ok->actionInterface()->actionNames() : QStringList();
        // Pressed through the interface, it closes the box as a click does.
        if (ok->actionInterface())
            ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        else
            QTest::mouseClick(seen->picOk(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    });
    main->MenuItem(QStringLiteral("mnuHelpAbout"))->trigger();
    ASSERT_FALSE(seen.isNull());
    EXPECT_EQ(role, QAccessible::Dialog);
    EXPECT_EQ(okName, QStringLiteral("OK"));
    EXPECT_TRUE(okActions.contains(QAccessibleActionInterface::pressAction()));
    EXPECT_FALSE(IsFormLoaded(seen));
}

}  // namespace
