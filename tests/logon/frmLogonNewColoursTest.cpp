// What the logon window shows besides itself reads on a dark desktop and on a
// light one: its message boxes, a dialog it owns and its tips are drawn with the
// text and background of one palette, never with the window's own ink. The
// window itself keeps its light skin and dark labels on every desktop.
#include "logon/frmLogonNew.h"

#include "DrawnColours.h"
#include "logon/frmLogonNewTestSupport.h"
#include "platform/forms/DatabaseBusyWait.h"
#include "platform/help/HelpWindow.h"
#include "shell/WindowHelp.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <memory>

using namespace logontest;

namespace {

// Fixture for the colour checks: Open shows the logon window the support code makes active, Fill
// picks the stored Acme profile with user jdoe, and ReadTheBoxOf lets one real message box come up
// so its drawn text and background can be measured.
class LogonColoursTest : public ::testing::Test {
public:
    // The window is unloaded only when a test left it loaded; the first test unloads and resets it
    // after each case, so w may already be null here.
    void TearDown() override
    {
        SetMessageBoxAnswerer(nullptr);
        if (w && IsFormLoaded(w.get()))
            Unload(w.get());
        w.reset();
    }
    frmLogonNew& Open()
    {
        return OpenActiveLogonWindow(w);
    }
    void Fill(const QString& password)
    {
        w->cbxProfiles->SetListIndex(w->cbxProfiles->findText(QStringLiteral("Acme")));
        w->txtUserName->setText(QStringLiteral("jdoe"));
        w->txtPassword->setText(password);
    }
    // Runs f with real message boxes: the first one that comes up is read and answered.
    std::vector<LabelReading> ReadTheBoxOf(const std::function<void()>& f)
    {
        std::vector<LabelReading> readings;
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                // Only the first visible box is read and answered; seen makes every later tick
                // skip.
                if (seen || !box || !box->isVisible())
                    continue;
                seen = true;
                // Clicking the default button closes the modal box, so f can return.
                EXPECT_EQ(box->parentWidget(), w.get());
                readings = ReadLabels(box);
                box->defaultButton()->click();
            }
        });
        // With no answerer installed, message boxes are shown for real instead of being answered
        // in code.
        SetMessageBoxAnswerer(nullptr);
        poll.start();
        f();
        poll.stop();
        // Afterwards, an answerer is installed that records each request in fixture.boxes and
        // answers OK, rather than whatever answerer was set before.
        SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
            fixture.boxes.push_back(r);
            return int(vbOK);
        });
        EXPECT_TRUE(seen) << "no box came up";
        return readings;
    }

    LogonFixture fixture;
    std::unique_ptr<frmLogonNew> w;
};

TEST_F(LogonColoursTest, WhatTheWindowShowsReadsOnADarkAndOnALightDesktop)
{
    const QString acme = Record(QStringLiteral("Acme"), QStringLiteral("ACME"));
    struct Case {
        const char* what;
        const char* expected;  // a part of the text read
        std::function<std::vector<LabelReading>(LogonColoursTest&)> show;
    };
    const Case cases[] = {
        {"a wrong password", "Unknown user or password",
         [](LogonColoursTest& t) {
             t.Fill(QStringLiteral("wrong"));
             return t.ReadTheBoxOf([&t] { t.w->picOk_Click(); });
         }},
        {"the notice that another Quillon changed the logon profiles", "Another program changed",
         [acme](LogonColoursTest& t) {
             // Another Quillon stores its own Acme after this window read it; this one edits Acme too.
             QString theirs = acme;
             // Another program now holds an Acme record whose port field differs from what this
             // window read. Changing the port here to 1333 means both sides changed Acme, which is
             // the case that brings up the notice.
             theirs.replace(QStringLiteral("[~]1331[~]"), QStringLiteral("[~]1332[~]"));
             LogonFixture::Store({{"PRF_NAME_RCT_LIST", Variant(theirs)}, {"Profile", Variant("Acme")}});
             std::dynamic_pointer_cast<clsLogonProfile>(t.w->Settings().Profiles()->ItemByKey(QStringLiteral("Acme")))
                 ->HBServerPort = 1333;
             t.Fill(QStringLiteral("secret"));
             return t.ReadTheBoxOf([&t] { t.w->picOk_Click(); });
         }},
        {"the busy dialog of a logon that waits for the database", "database is busy",
         [](LogonColoursTest& t) {
             busywait::SetDialogDelay(0);
             busywait::Waiting(0);
             QDialog* dialog = busywait::Dialog();
             std::vector<LabelReading> readings;
             // If no dialog came up, readings stays empty, and the found check below fails the
             // case.
             if (dialog) {
                 EXPECT_EQ(dialog->parentWidget(), t.w.get());
                 readings = ReadLabels(dialog);
             }
             busywait::Ended();
             busywait::SetDialogDelay(3000);
             return readings;
         }},
        {"the help window that F1 opens over it", "keyword to find",
         [](LogonColoursTest& t) {
             InstallWindowHelp();
             // F1 goes to the window's handle, where the help that InstallWindowHelp sets up opens
             // its window over the logon window.
             QTest::keyClick(t.w->windowHandle(), Qt::Key_F1);
             std::vector<LabelReading> readings;
             for (HelpWindow* help : HelpWindow::Windows()) {
                 EXPECT_EQ(help->parentWidget(), t.w.get());
                 help->ShowPane(HelpWindow::IndexPane);
                 // The index pane is laid out before its labels are read.
                 QCoreApplication::processEvents();
                 readings = ReadLabels(help);
             }
             HelpWindow::CloseAll();
             // No event loop runs between cases, so pending deferred deletions are carried out
             // here.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             return readings;
         }},
        {"the tip of the edit-profiles button", "Edit Logon Profiles",
         [](LogonColoursTest& t) {
             QToolButton* button = t.w->cmdEditProfiles;
             QToolTip::showText(button->mapToGlobal(button->rect().center()), button->toolTip(), button);
             std::vector<LabelReading> readings;
             // The tip is found among the top-level widgets as a visible QLabel of window type
             // ToolTip.
             for (QWidget* top : QApplication::topLevelWidgets()) {
                 auto* tip = qobject_cast<QLabel*>(top);
                 if (tip && tip->isVisible() && tip->windowType() == Qt::ToolTip)
                     readings.push_back({tip->text(), DrawnColoursOf(tip)});
             }
             QToolTip::hideText();
             return readings;
         }},
    };
    // Every case runs once on a dark desktop palette and once on a light one, giving ten runs in
    // all.
    for (const bool dark : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (dark ? ", dark desktop" : ", light desktop"));
            DesktopPaletteScope palette(dark);
            // The Acme record is stored again before each Open, because the notice case overwrites
            // it with another program's copy.
            LogonFixture::Store({{"PRF_NAME_RCT_LIST", Variant(acme)}, {"Profile", Variant("Acme")}});
            Open();
            const std::vector<LabelReading> readings = c.show(*this);
            bool found = false;
            for (const LabelReading& r : readings) {
                found = found || r.text.contains(QString::fromLatin1(c.expected));
                // Every reading must reach 4.5, the WCAG minimum contrast for normal text, not
                // only the one that holds the expected words.
                EXPECT_GE(r.colours.contrast(), 4.5)
                    << r.text.toStdString() << ": " << r.colours.text.name().toStdString() << " on "
                    << r.colours.background.name().toStdString();
            }
            EXPECT_TRUE(found) << c.expected;
            if (IsFormLoaded(w.get()))
                Unload(w.get());
            w.reset();
            // Each case starts from a fresh window and a fresh session.
            LogonFixture::ResetSession();
        }
    }
}

TEST_F(LogonColoursTest, TheWindowsOwnLabelsReadOnItsLightSkinOnEveryDesktop)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark desktop" : "light desktop");
        DesktopPaletteScope palette(dark);
        Open();
        // These are the three field labels drawn on the window's own skin.
        for (QLabel* label : {w->LbUserName, w->LblPassword, w->LblProfile}) {
            const DrawnColours drawn = DrawnColoursOf(label);
            EXPECT_GE(drawn.contrast(), 4.5) << label->objectName().toStdString() << ": "
                                             << drawn.text.name().toStdString() << " on "
                                             << drawn.background.name().toStdString();
        }
        // Open always loads the window, so it is unloaded here without a check before the next
        // palette.
        Unload(w.get());
        w.reset();
    }
}

}  // namespace
