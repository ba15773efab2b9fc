// The logon window as a screen reader reads it: its picture buttons are buttons a
// user can press, each box has its name and a description of its own, and only the
// box with the focus reports it.
#include "logon/frmLogonNew.h"

#include "logon/frmLogonNewTestSupport.h"
#include "shell/clsImageSwapper.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QAbstractButton>
#include <QToolButton>
#include <QSignalSpy>
#include <memory>

using namespace logontest;

namespace {

QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Every interface under root that reports the focus, by name.
void FocusedUnder(QAccessibleInterface* root, QStringList& out)
{
    if (!root)
        return;
    if (root->state().focused)
        out << QStringLiteral("%1 (%2)").arg(root->text(QAccessible::Name)).arg(int(root->role()));
    for (int i = 0; i < root->childCount(); ++i)
        FocusedUnder(root->child(i), out);
}

class LogonAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenActiveLogonWindow(w);
    }
    void TearDown() override
    {
        if (IsFormLoaded(w.get()))
            Unload(w.get());
        w.reset();
    }
    LogonFixture fixture;
    std::unique_ptr<frmLogonNew> w;
};

TEST_F(LogonAccessibilityTest, OkAndCloseAreButtonsThatAScreenReaderCanPress)
{
    struct Case {
        PictureBox* box;
        const char* name;
    } cases[] = {{w->picOk, "OK"}, {w->picCancel, "Close"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* button = Accessible(c.box);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), QString::fromLatin1(c.name));
        EXPECT_TRUE(button->state().focusable);
        ASSERT_TRUE(button->actionInterface());
        EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Pressing it is a click (the window's own handler taken off: the spy counts it).
        QObject::disconnect(c.box, &PictureBox::Click, w.get(), nullptr);
        QSignalSpy clicks(c.box, &PictureBox::Click);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicks.count(), 1);
    }
}

TEST_F(LogonAccessibilityTest, TheProfileBoxIsNamedAndDescribedAsAProfileAndOnlyTheFocusedBoxSaysSo)
{
    for (QWidget* profile : {static_cast<QWidget*>(w->cbxProfiles), static_cast<QWidget*>(w->txtProfile)}) {
        QAccessibleInterface* box = Accessible(profile);
        ASSERT_TRUE(box);
        // The drop-down is read by its choice, the box the user tabs to by its label.
        if (profile == w->txtProfile)
            EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Profile"));
        const QString description = box->text(QAccessible::Description);
        EXPECT_FALSE(description.contains(QStringLiteral("server name"))) << qPrintable(description);
        EXPECT_TRUE(description.contains(QStringLiteral("profile"))) << qPrintable(description);
    }
    // The tip stays as it is.
    EXPECT_EQ(w->cbxProfiles->toolTip(), QStringLiteral("Enter the database server name that you wish to connect to."));

    EXPECT_EQ(Accessible(w.get())->role(), QAccessible::Window);
    for (QWidget* focus : {static_cast<QWidget*>(w->txtUserName), static_cast<QWidget*>(w->picOk)}) {
        focus->setFocus();
        QCoreApplication::processEvents();
        QStringList focused;
        FocusedUnder(Accessible(w.get()), focused);
        EXPECT_EQ(focused.size(), 1) << qPrintable(focused.join(QStringLiteral(", ")));
    }
}

TEST_F(LogonAccessibilityTest, EveryControlAUserOperatesHasAName)
{
    QStringList unnamed;
    for (QWidget* control : w->findChildren<QWidget*>()) {
        const bool operated = control->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(control) ||
                              qobject_cast<PictureBox*>(control);
        if (!control->isVisible() || !operated)
            continue;
        QAccessibleInterface* iface = Accessible(control);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << control->objectName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.join(QStringLiteral(", ")));
    // The edit button says what its tip says.
    EXPECT_EQ(Accessible(w->cmdEditProfiles)->text(QAccessible::Name).toStdString(), "Edit Logon Profiles");
}

}  // namespace
