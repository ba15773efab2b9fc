// The help viewer on the program's own help file, offscreen: window types,
// context ids, contents, index, keyword and link lookups, search, popups.
#include "shell/HelpTestSupport.h"

#include "DarkPalette.h"
#include "WaitFor.h"
#include "platform/forms/Colours.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/help/HelpPopup.h"
#include "platform/help/HelpWindow.h"

#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpSearchEngine>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTextDocument>
#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <memory>

using helptest::HelpTest;

namespace {

class HelpViewerTest : public HelpTest {
protected:
    void SetUp() override
    {
        HelpTest::SetUp();
        passToViewer = true;
        // Every test needs the shipped help file, so a missing file fails at setup rather than in
        // each assertion.
        ASSERT_TRUE(QFileInfo::exists(ShippedHelp()));
    }
    void TearDown() override
    {
        // Sending the posted DeferredDelete events destroys any windows scheduled for deletion, so
        // the next test starts with none left over.
        HelpWindow::CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HelpTest::TearDown();
    }
    // A window type is named by appending '>' and its name to the file path; an empty name uses
    // the default window. Returns null when HtmlHelp returns nothing, or something other than a
    // HelpWindow.
    HelpWindow* Call(uint32_t command, const HtmlHelpData& data, const QString& window = QString(), QWidget* owner = nullptr)
    {
        const QString target = window.isEmpty() ? ShippedHelp() : ShippedHelp() + QLatin1Char('>') + window;
        return qobject_cast<HelpWindow*>(HtmlHelp(owner, target, command, data));
    }
    // The search pane, with a search to run.
    HelpWindow* CallSearch(const QString& text)
    {
        HH_FTS_QUERY query;
        query.pszSearchQuery = text;
        query.fExecute = true;
        return Call(HH_DISPLAY_SEARCH, query);
    }
    // Accepts null, so Page(Call(...)) yields an empty string when a lookup opened no window.
    static QString Page(HelpWindow* w) { return w ? w->CurrentTopic().fileName() : QString(); }
    // Only pszKeywords is set; tests fill in the message and fallback fields themselves.
    HH_AKLINK Link(const QString& keywords)
    {
        HH_AKLINK link;
        link.pszKeywords = keywords;
        return link;
    }
    QWidget owner;
};

}  // namespace

TEST_F(HelpViewerTest, TheProgramsWindowTypeOpensOnTheContextIdAndIsRaisedOnASecondCall)
{
    owner.show();
    HelpWindow* w = Call(HH_HELP_CONTEXT, uintptr_t(17130), QStringLiteral("quillon"), &owner);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Quillon Help"));
    EXPECT_EQ(w->parentWidget(), &owner);
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(Page(w), QStringLiteral("main-window.html"));
    EXPECT_TRUE(w->TopicView()->toPlainText().contains(QStringLiteral("The main window")));

    // Every topic has its id; a second call reuses the window.
    struct Case {
        uintptr_t id;
        const char* page;
    } cases[] = {{17131, "logon.html"}, {17135, "saved-searches.html"}, {17140, "imported-columns.html"}};
    for (const auto& c : cases) {
        // Each later call must return the same window and switch its page; the count of 1 below
        // confirms that no second window was made.
        EXPECT_EQ(Call(HH_HELP_CONTEXT, c.id, QStringLiteral("quillon"), &owner), w);
        EXPECT_EQ(Page(w), QString::fromLatin1(c.page));
    }
    EXPECT_EQ(HelpWindow::Windows().size(), 1);

    // An id the file lacks says so in the topic view; the default window is another window.
    Call(HH_HELP_CONTEXT, uintptr_t(4711), QStringLiteral("quillon"), &owner);
    // An unknown id leaves the window open and shows a notice naming the id instead of a page.
    EXPECT_TRUE(w->TopicView()->toPlainText().contains(QStringLiteral("context id 4711")));
    // With no window name, the default window is used: a separate top-level window with no parent.
    HelpWindow* plain = Call(HH_DISPLAY_TOPIC, QStringLiteral("export.html"));
    ASSERT_TRUE(plain);
    EXPECT_NE(plain, w);
    EXPECT_EQ(plain->parentWidget(), nullptr);
    EXPECT_EQ(Page(plain), QStringLiteral("export.html"));

    HtmlHelp(nullptr, ShippedHelp(), HH_CLOSE_ALL);
    // Closing may finish after HtmlHelp returns, so the window list is polled until it is empty.
    EXPECT_TRUE(WaitFor([] { return HelpWindow::Windows().isEmpty(); }));
}

TEST_F(HelpViewerTest, ContentsAndIndexListTheShippedTopicsAndKeywords)
{
    HelpWindow* w = Call(HH_DISPLAY_TOC, uintptr_t(0));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->CurrentPane(), HelpWindow::ContentsPane);
    QHelpContentModel* contents = w->Engine()->contentModel();
    // The contents model is built asynchronously; WaitFor polls until building has stopped and
    // rows exist.
    ASSERT_TRUE(WaitFor([&] { return !contents->isCreatingContents() && contents->rowCount() > 0; }));
    QStringList titles;
    const QModelIndex root = contents->index(0, 0);
    for (int i = 0; i < contents->rowCount(); ++i)
        titles << contents->data(contents->index(i, 0), Qt::DisplayRole).toString();
    // Eleven top-level entries: the first is checked by position and the other ten only by
    // presence, since their order is not asserted.
    EXPECT_EQ(titles.size(), 11) << qPrintable(titles.join(QLatin1Char('|')));
    EXPECT_EQ(titles.value(0), QStringLiteral("The main window"));
    for (const char* t : {"Logging on and logon profiles", "All Views and My Views", "The list window", "The filter pane",
                          "Saved searches", "The statistics strip", "Linked views", "Export", "The view editor",
                          "Imported columns"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(t))) << t;
    Q_UNUSED(root);

    // A pane chosen by its tab is ready for typing.
    w->Panes()->setCurrentIndex(HelpWindow::IndexPane);
    // Switching to the index tab must move focus into its filter field.
    EXPECT_EQ(w->focusWidget(), w->IndexFilter());
    w->Panes()->setCurrentIndex(HelpWindow::ContentsPane);
    // The index request reuses the open default window and switches its pane.
    EXPECT_EQ(Call(HH_DISPLAY_INDEX, uintptr_t(0)), w);
    EXPECT_EQ(w->CurrentPane(), HelpWindow::IndexPane);
    QHelpIndexModel* index = w->Engine()->indexModel();
    ASSERT_TRUE(WaitFor([&] { return !index->isCreatingIndex() && index->rowCount() > 0; }));
    // Typing narrows the index; the first remaining entry must start with the typed text, ignoring
    // case, and Return opens its topic.
    w->IndexFilter()->setText(QStringLiteral("saved"));
    ASSERT_TRUE(WaitFor([&] { return index->rowCount() > 0; }));
    EXPECT_TRUE(index->data(index->index(0, 0), Qt::DisplayRole).toString().startsWith(QStringLiteral("saved"),
                                                                                         Qt::CaseInsensitive));
    QTest::keyClick(w->IndexFilter(), Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return Page(w) == QLatin1String("saved-searches.html"); }));
}

TEST_F(HelpViewerTest, KeywordAndLinkLookupsAndWhatHappensWhenNothingIsFound)
{
    EXPECT_EQ(Page(Call(HH_KEYWORD_LOOKUP, Link(QStringLiteral("nothing;Excel")))), QStringLiteral("export.html"));
    EXPECT_EQ(Page(Call(HH_ALINK_LOOKUP, Link(QStringLiteral("ListWindow")))), QStringLiteral("list-window.html"));

    HH_AKLINK missing = Link(QStringLiteral("no such keyword"));
    missing.pszMsgText = QStringLiteral("No topic found.");
    missing.pszMsgTitle = QStringLiteral("Help");
    // A failed lookup that carries a message returns null and shows exactly one box with the given
    // text and title.
    EXPECT_EQ(Call(HH_KEYWORD_LOOKUP, missing), nullptr);
    ASSERT_EQ(seams.boxes.size(), 1u);
    EXPECT_EQ(seams.boxes[0].prompt, QStringLiteral("No topic found."));
    EXPECT_EQ(seams.boxes[0].title, QStringLiteral("Help"));

    // With pszUrl set, the failed ALINK lookup opens that page; with fIndexOnFail, the keyword
    // lookup opens the index pane with the keyword in its filter. The box count staying at 1 shows
    // that neither fallback adds a box.
    missing.pszUrl = QStringLiteral("statistics.html");
    EXPECT_EQ(Page(Call(HH_ALINK_LOOKUP, missing)), QStringLiteral("statistics.html"));
    missing.fIndexOnFail = true;
    HelpWindow* w = Call(HH_KEYWORD_LOOKUP, missing);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->CurrentPane(), HelpWindow::IndexPane);
    EXPECT_EQ(w->IndexFilter()->text(), QStringLiteral("no such keyword"));
    EXPECT_EQ(seams.boxes.size(), 1u);
}

TEST_F(HelpViewerTest, TheFullTextSearchFindsTopicsByTheirWords)
{
    HelpWindow* w = CallSearch(QStringLiteral("workbook"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->CurrentPane(), HelpWindow::SearchPane);
    QHelpSearchEngine* search = w->Engine()->searchEngine();
    // Indexing runs in the background and may take long, hence the 30-second limit.
    ASSERT_TRUE(WaitFor([&] { return !w->IsIndexing() && search->searchResultCount() > 0; }, 30000));
    QStringList pages;
    for (const auto& r : search->searchResults(0, search->searchResultCount()))
        pages << r.url().fileName();
    EXPECT_TRUE(pages.contains(QStringLiteral("export.html"))) << qPrintable(pages.join(QLatin1Char(',')));
}

TEST_F(HelpViewerTest, PopupsShowAtThePointAndCloseOnAKey)
{
    owner.show();
    HH_POPUP popup;
    popup.pszText = QStringLiteral("Go runs the search.");
    popup.pt = QPoint(200, 150);
    popup.clrForeground = 0;
    popup.clrBackground = 0;  // black on black is unreadable: the tip colours are used
    popup.pszFont = QStringLiteral("Arial, 10, ascii, Bold ");
    HtmlHelp(&owner, std::nullopt, HH_DISPLAY_TEXT_POPUP, popup);
    HelpPopup* shown = HelpPopup::Current();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->pos(), QPoint(200, 150));
    EXPECT_EQ(shown->Label()->text(), QStringLiteral("Go runs the search."));
    EXPECT_TRUE(shown->Label()->font().bold());
    EXPECT_EQ(shown->Label()->font().pointSizeF(), 10.0);
    // Zero for both colours would draw black on black, so the shown colours are only required to
    // differ.
    EXPECT_NE(shown->palette().color(QPalette::WindowText), shown->palette().color(QPalette::Window));
    QTest::keyClick(shown, Qt::Key_A);
    EXPECT_TRUE(WaitFor([] { return HelpPopup::Current() == nullptr; }));

    // From the help file's text popups, in the colours asked for (red in the low byte).
    HH_POPUP fromFile;
    fromFile.idString = 2;
    fromFile.clrForeground = 0x0000FF;
    fromFile.clrBackground = 0xFFFFFF;
    // The popup text is taken from popups.txt within the help file rather than from pszText, which
    // is left unset here.
    HtmlHelp(&owner, ShippedHelp() + QStringLiteral("::/popups.txt"), HH_DISPLAY_TEXT_POPUP, fromFile);
    shown = HelpPopup::Current();
    // On failure, the recorded prompts are printed to show why no popup appeared.
    ASSERT_TRUE(shown) << qPrintable(Prompts().join(QLatin1Char('|')));
    EXPECT_TRUE(shown->Label()->text().startsWith(QStringLiteral("Searches saves the current search")));
    EXPECT_EQ(shown->palette().color(QPalette::WindowText), QColor(Qt::red));
    // A key press closes the first popup and a mouse click this one.
    QTest::mouseClick(shown, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([] { return HelpPopup::Current() == nullptr; }));
}

TEST_F(HelpViewerTest, AFileThatIsNoHelpFileIsReportedByTheViewer)
{
    // A file with the .chm name but plain text inside: the viewer reports it in a prompt and opens
    // no window.
    const QString bogus = MakeFile(QStringLiteral("bogus.chm"), "not a help file");
    EXPECT_EQ(HtmlHelp(nullptr, bogus, HH_DISPLAY_TOC), nullptr);
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("Cannot open the file: ") + bogus + QLatin1Char('.')});
    EXPECT_TRUE(HelpWindow::Windows().isEmpty());
}

TEST_F(HelpViewerTest, OnlyPagesOfItsOwnFileAreShown)
{
    HelpWindow* w = Call(HH_DISPLAY_TOPIC, QStringLiteral("export.html"));
    ASSERT_TRUE(w);
    ASSERT_EQ(Page(w), QStringLiteral("export.html"));
    // A path out of the file's folder, another help namespace, a local file, a page
    // the file lacks: a notice, never that page or that file.
    struct Case {
        const char* topic;
        const char* notice;
    } cases[] = {
        {"../quillon.qhp", "Topic not found"},
        {"/quillon/../quillon/export.html", "Topic not found"},
        {"qthelp://org.qt-project.qtcore/qdoc/index.html", "Topic not found"},
        {"file:///etc/passwd", "Topic not found"},
        {"no-such-page.html", "Topic not found"},
    };
    // Each rejected topic must show the notice, contain no "root:" text, and leave the current
    // page unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        Call(HH_DISPLAY_TOPIC, QString::fromLatin1(c.topic));
        const QString shown = w->TopicView()->toPlainText();
        EXPECT_TRUE(shown.startsWith(QLatin1String(c.notice))) << qPrintable(shown.left(200));
        EXPECT_FALSE(shown.contains(QLatin1String("root:")));
        EXPECT_EQ(Page(w), QStringLiteral("export.html"));  // the page shown before stays current
    }
    // A link in a page is held to the same rule, and nothing reads a local file.
    w->ShowTopic(w->File()->Topic(QStringLiteral("export.html")));
    emit w->TopicView()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(w->TopicView()->toPlainText().startsWith(QLatin1String("Topic not found")));
    // loadResource, which the view uses to fetch images and other resources, must return an
    // invalid QVariant for a local file URL.
    EXPECT_FALSE(w->TopicView()->loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("file:///etc/passwd")))
                     .isValid());
    // A relative link to a page of the file is still followed.
    emit w->TopicView()->anchorClicked(QUrl(QStringLiteral("linked-views.html")));
    EXPECT_EQ(Page(w), QStringLiteral("linked-views.html"));
    // None of the rejections shows a message box; each only shows the in-view notice.
    EXPECT_TRUE(seams.boxes.empty());
}

TEST_F(HelpViewerTest, ADamagedHelpFileSaysSoInsteadOfShowingBlankPanes)
{
    QFile shipped(ShippedHelp());
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray bytes = shipped.readAll();
    ASSERT_GT(bytes.size(), 16 * 1024);
    // One page of the database in the middle overwritten.
    const qsizetype middle = (bytes.size() / 2) / 4096 * 4096;
    for (qsizetype i = middle; i < middle + 4096; ++i)
        bytes[i] = char(0x5A);
    const QString damaged = MakeFile(QStringLiteral("damaged.chm"), bytes);
    // The damage is reported in a single box titled "HTML Help" that names the file, and no window
    // is left open.
    EXPECT_EQ(HtmlHelp(nullptr, damaged, HH_DISPLAY_TOC), nullptr);
    ASSERT_EQ(seams.boxes.size(), 1u);
    EXPECT_TRUE(seams.boxes[0].prompt.startsWith(QStringLiteral("The help file ") + damaged +
                                                 QStringLiteral(" is damaged and cannot be read")))
        << qPrintable(seams.boxes[0].prompt);
    EXPECT_EQ(seams.boxes[0].title, QStringLiteral("HTML Help"));
    EXPECT_TRUE(HelpWindow::Windows().isEmpty());
}

TEST_F(HelpViewerTest, TheStylesheetAppliesAndTheIndexNamesEachEntryOnce)
{
    HelpWindow* w = Call(HH_DISPLAY_INDEX, uintptr_t(0));
    ASSERT_TRUE(w);
    // The headings take the stylesheet's colour.
    EXPECT_TRUE(w->TopicView()->document()->toHtml().contains(QLatin1String("color:#1e3b59")))
        << qPrintable(w->TopicView()->document()->toHtml().left(600));

    // Duplicates are found by lowercased text, so entries differing only in case count as the
    // same. The map keeps the first spelling, which is printed on failure.
    QHelpIndexModel* index = w->Engine()->indexModel();
    ASSERT_TRUE(WaitFor([&] { return !index->isCreatingIndex() && index->rowCount() > 0; }));
    QMap<QString, QString> seen;
    for (int i = 0; i < index->rowCount(); ++i) {
        const QString entry = index->data(index->index(i, 0), Qt::DisplayRole).toString();
        EXPECT_FALSE(seen.contains(entry.toLower())) << qPrintable(entry) << " beside " << qPrintable(seen[entry.toLower()]);
        seen.insert(entry.toLower(), entry);
    }
}

TEST_F(HelpViewerTest, TheSearchFindsHyphenatedKeywordsAndListsOnlyPages)
{
    HelpWindow* w = CallSearch(QStringLiteral("auto-populate"));
    ASSERT_TRUE(w);
    // Records each searchFinished signal, so the count carried by the last one can be compared
    // with the hits listed.
    QSignalSpy finished(w, &HelpWindow::searchFinished);
    auto pages = [&] {
        QStringList out;
        for (const QUrl& hit : w->Hits())
            out << hit.fileName();
        return out;
    };
    // The index is built when the window opens (the engine may build it twice):
    // a search made before it is complete is made again when it is.
    auto finds = [&](const QString& text, const QString& page) {
        // Cleared for each search, so finished.last() belongs to the latest search.
        finished.clear();
        w->Search(text);
        return WaitFor([&] { return !w->IsIndexing() && pages().contains(page); }, 30000);
    };
    EXPECT_TRUE(finds(QStringLiteral("auto-populate"), QStringLiteral("views-catalogue.html"))) << qPrintable(pages().join(','));
    EXPECT_TRUE(pages().contains(QStringLiteral("list-window.html"))) << qPrintable(pages().join(','));
    // The popups' text file holds "Go" too; it is no page and is not listed.
    EXPECT_TRUE(finds(QStringLiteral("Go"), QStringLiteral("filter-pane.html"))) << qPrintable(pages().join(','));
    // Every listed hit must be an .html page, and the popups' text file must not appear in the
    // rendered result list either.
    for (const QString& page : pages())
        EXPECT_TRUE(page.endsWith(QLatin1String(".html"))) << qPrintable(page);
    EXPECT_FALSE(w->SearchResults()->toPlainText().contains(QLatin1String("popups.txt")));
    ASSERT_FALSE(finished.isEmpty());
    // The count carried by the last searchFinished signal must equal the number of hits listed.
    EXPECT_EQ(finished.last().value(0).toInt(), pages().size());
    // A hit opens its page.
    ASSERT_FALSE(w->Hits().isEmpty());
    // Emitting anchorClicked imitates a click on the first hit in the results view.
    emit w->SearchResults()->anchorClicked(w->Hits().first());
    EXPECT_EQ(w->CurrentTopic().fileName(), w->Hits().first().fileName());
}

namespace {

// The colour a page's text is drawn in, and the colour behind it, for every piece of
// text of the topic shown: each must read on the other.
QStringList UnreadableTexts(QTextBrowser* view)
{
    // Finds the background by precedence: the root frame's background, else the palette's Base
    // colour. A table cell's background overrides that, and a block's own background overrides the
    // cell's.
    QTextDocument* doc = view->document();
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    const QColor page = root.background().style() != Qt::NoBrush ? root.background().color()
                                                                  : view->palette().color(QPalette::Base);
    QStringList out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QColor back = page;
        if (QTextTable* table = QTextCursor(block).currentTable()) {
            const QTextTableCellFormat cell = table->cellAt(block.position()).format().toTableCellFormat();
            if (cell.background().style() != Qt::NoBrush)
                back = cell.background().color();
        }
        if (block.blockFormat().background().style() != Qt::NoBrush)
            back = block.blockFormat().background().color();
        // Each fragment with visible text is checked. Its foreground is its own brush, else the
        // palette's Link colour for anchors or Text otherwise; a fragment's own background
        // overrides the block's.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            if (piece.text().trimmed().isEmpty())
                continue;
            const QTextCharFormat f = piece.charFormat();
            const QColor fore = f.foreground().style() != Qt::NoBrush
                                    ? f.foreground().color()
                                    : view->palette().color(f.isAnchor() ? QPalette::Link : QPalette::Text);
            const QColor behind = f.background().style() != Qt::NoBrush ? f.background().color() : back;
            // A piece below a 4.5 contrast ratio is reported with at most its first 30 characters
            // and both colour names.
            if (ContrastRatio(fore, behind) < 4.5)
                out << QStringLiteral("%1 (%2 on %3)").arg(piece.text().left(30), fore.name(), behind.name());
        }
    }
    return out;
}

}  // namespace

TEST_F(HelpViewerTest, ThePagesReadOnALightAndADarkDesktop)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The dark palette is held only while the scope object lives, which is the dark round
        // alone.
        std::unique_ptr<DarkPaletteScope> scope;
        if (dark)
            scope = std::make_unique<DarkPaletteScope>();
        for (const char* page : {"list-window.html", "filter-pane.html", "view-editor.html"}) {
            SCOPED_TRACE(page);
            HelpWindow* w = Call(HH_DISPLAY_TOPIC, QString::fromLatin1(page));
            ASSERT_TRUE(w);
            const QStringList unreadable = UnreadableTexts(w->TopicView());
            EXPECT_TRUE(unreadable.isEmpty()) << qPrintable(unreadable.mid(0, 5).join(QStringLiteral("; ")));
        }
        // Windows are closed and deleted between rounds, so the dark round opens new windows
        // rather than reusing the light round's.
        HelpWindow::CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(HelpViewerTest, TheHelpWindowFirstOpensWholeOnTheScreen)
{
    // The program's window type (940 x 640) is larger than the offscreen screen (800 x 600).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Runs once with no owner and once with an owner near the bottom-right corner of the available
    // area.
    for (QWidget* by : {static_cast<QWidget*>(nullptr), static_cast<QWidget*>(&owner)}) {
        SCOPED_TRACE(by ? "with an owner" : "without an owner");
        if (by) {
            owner.setGeometry(area.right() - 200, area.bottom() - 150, 150, 100);
            owner.show();
        }
        HelpWindow* w = Call(HH_HELP_CONTEXT, uintptr_t(17130), QStringLiteral("quillon"), by);
        ASSERT_TRUE(w);
        // The window must also report the Window role to accessibility.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->role(), QAccessible::Window);
        // The geometry, enlarged by the margins from WindowFrameAllowance, must fit inside the
        // available area.
        const QRect framed = w->geometry().marginsAdded(WindowFrameAllowance(w));
        EXPECT_TRUE(area.contains(framed)) << framed.x() << "," << framed.y() << " " << framed.width() << "x"
                                           << framed.height();
        HelpWindow::CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
