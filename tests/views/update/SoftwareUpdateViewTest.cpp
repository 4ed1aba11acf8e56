/*
 * Drives the software update view against a local server and checks what it shows, where it sits
 * and how often it asks. A test sets the server's reply, makes the view, shows it, pumps the
 * message loop until the answer is laid out, and then reads the child components. Making the first
 * view already starts a query, so the reply has to be set before makeView. A finished query counts
 * as two requests on the server, which is how the tests tell a fresh check from a reused answer.
 */
#include "UpdateFixture.h"

#include "app/application/PraxelAudioApplication.h"
#include "support/UiPainting.h"
#include "ui/platform/ExternalLauncher.h"
#include "views/update/SoftwareUpdateViewComponent.h"

#include <memory>
#include <vector>

namespace update_test
{
namespace
{
using Status = PluginVersionChecker::UpdateStatus;
using Reply = UpdateTestServer::Reply;

// The result is in the coordinates of the component's parent, because getBounds is relative to it.
juce::Point<int> centreOf(const juce::Component& c)
{
    return c.getBounds().getCentre();
}

// The product with an update view in a plain parent, the shared checker
// asking the test server.
class SoftwareUpdateViewTest : public testing::Test
{
protected:
    // Both variables are set before a view or application exists. The initialiser of service calls
    // server.url(), which works because server is declared, and so constructed, before it.
    SoftwareUpdateViewTest()
        : service("BRELANZA_UPDATE_SERVICE_URL", server.url()),
          download("BRELANZA_DOWNLOAD_URL", "https://downloads.test/Brelanza Tollan OD/get it")
    {
        parent.setSize(1000, 800);
    }
    ~SoftwareUpdateViewTest() override
    {
        view.reset();
        application.reset();
    }

    // The view starts hidden, since addChildComponent does not make it visible. When calling this
    // again, reset the view and then the application first: assigning the new application destroys
    // the old one, which the old view was built on.
    SoftwareUpdateViewComponent& makeView()
    {
        application = std::make_unique<PraxelAudioApplication>();
        view = std::make_unique<SoftwareUpdateViewComponent>(*application, "SoftwareUpdateViewComponent");
        parent.addChildComponent(*view);
        return *view;
    }

    // Shown, its check ended and its answer shown.
    bool showAndSettle()
    {
        view->setVisible(true);
        // Its click on "Check For Updates" comes through the message queue.
        pump(20);
        return settled();
    }

    // Waits until the checker is idle, the view has no update pending and the progress bar is
    // gone. It then pumps 50 ms more and looks at the bar again, so a bar that comes back in that
    // time makes the result false. It also returns false if the 10 second limit of pumpUntil
    // passes.
    bool settled()
    {
        PluginVersionChecker& checker = view->getVersionChecker();
        return pumpUntil([&] {
            return ! checker.isRefreshing() && ! view->isUpdatePending() && ! view->getProgressBar().isVisible();
        }) && (pump(50), ! view->getProgressBar().isVisible());
    }

    // Names come out in the order of this table, so expected lists must follow the same order. The
    // progress bar and the two version labels are not in it; an empty result says nothing about
    // them.
    std::vector<juce::String> shownChildren()
    {
        std::vector<juce::String> names;
        const std::pair<juce::Component*, const char*> children[] = {
            { &view->getCloseButton(), "close" },       { &view->getBackButton(), "back" },
            { &view->getTitleLabel(), "title" },        { &view->getMessageLabel(), "message" },
            { &view->getWhatsNewLabel(), "what's new" }, { &view->getSummaryEditor(), "summary" },
            { &view->getUpdateButton(), "update" },     { &view->getCheckButton(), "check" },
            { &view->getChangelogLink(), "link" },      { &view->getChangelogEditor(), "changelog" },
        };
        for (const auto& [child, name] : children)
            if (child->isVisible())
                names.push_back(name);
        return names;
    }

    // Declared first so that it is destroyed last: components and timers need JUCE's message
    // system for as long as they live.
    juce::ScopedJuceInitialiser_GUI gui;
    UpdateTestServer server;
    ScopedEnvironment service;
    ScopedEnvironment download;
    juce::Component parent;
    std::unique_ptr<PraxelAudioApplication> application;
    std::unique_ptr<SoftwareUpdateViewComponent> view;
};

// Turns literals into the vector type that shownChildren and the launcher test compare with.
std::vector<juce::String> list(std::initializer_list<const char*> names)
{
    return { names.begin(), names.end() };
}
} // namespace

TEST_F(SoftwareUpdateViewTest, EachStatusHasItsPage)
{
    // The body still offers 1.0.1, so ending at noLatestVersion shows that the 404 status decides
    // and not the body.
    Reply notFound = ok(answer("1.0.1"));
    notFound.status = 404;
    const struct
    {
        const char* name;
        Reply reply;
        Status status;
        int height; // 0: the one-line summary's
        const char* title;
        const char* message; // null: hidden
        std::vector<juce::String> shown;
        // Expected button centres within the view. A negative y counts up from the bottom edge,
        // for the page whose height depends on the font: with a height of 276, -136 means 276 -
        // 136 = 140. An empty point belongs to a button that the page hides, and it is not
        // compared.
        juce::Point<int> update, check;
        const char* updateText;
        const char* latest;
    } cases[] = {
        { "up-to-date", ok(answer("1.0.0")), PluginVersionChecker::upToDate, 252, "No new updates available",
          "You already have the latest version of Brelanza Tollan OD installed.",
          list({ "close", "title", "message", "check", "link" }), {}, { 265, 116 }, nullptr, "1.0.0" },
        { "update-available", ok(answer("1.0.1", "Faster amp models.")), PluginVersionChecker::updateAvailable, 0,
          "A new Brelanza Tollan OD is available", nullptr,
          list({ "close", "title", "what's new", "summary", "update", "link" }), { 265, -136 }, {},
          "Update for free", "1.0.1" },
        { "beta", ok(answer("0.9.9")), PluginVersionChecker::newerThanLatest, 270, "Beta Version",
          "You have a beta version of Brelanza Tollan OD installed.\n"
          "Click on \"Downgrade\" to get the latest release version.",
          list({ "close", "title", "message", "update", "check", "link" }), { 159, 134 }, { 371, 134 }, "Downgrade",
          "0.9.9" },
        { "connection-error", notFound, PluginVersionChecker::noLatestVersion, 234, "Connection Error",
          "There is an error connecting to the update server.\nPlease check your internet connection and try again.",
          list({ "close", "title", "message", "check" }), {}, { 265, 134 }, nullptr, "-" },
    };
    for (const auto& c : cases)
    {
        server.setDefaultReply(c.reply);
        makeView();
        ASSERT_TRUE(showAndSettle()) << c.name;
        SoftwareUpdateViewComponent& v = *view;
        EXPECT_EQ(v.getUpdateStatus(), c.status) << c.name;
        EXPECT_EQ(v.getPage(), SoftwareUpdateViewComponent::Page::summary) << c.name;
        EXPECT_EQ(v.getWidth(), 530) << c.name;
        if (c.height > 0)
        {
            EXPECT_EQ(v.getHeight(), c.height) << c.name;
        }
        else
        {
            // One line of 13-point text at a line spacing of 1.5, whatever the face.
            const int line = v.getHeight() - 256;
            EXPECT_GE(line, 13) << c.name;
            EXPECT_LE(line, 13 * 2) << c.name;
        }
        const int h = v.getHeight();
        EXPECT_EQ(v.getTitleLabel().getText(), c.title) << c.name;
        if (c.message != nullptr)
        {
            EXPECT_EQ(v.getMessageLabel().getText(), c.message) << c.name;
        }
        EXPECT_EQ(shownChildren(), c.shown) << c.name;
        if (c.updateText != nullptr)
        {
            EXPECT_EQ(v.getUpdateButton().getButtonText(), c.updateText) << c.name;
            // Resolves a y measured from the bottom against the actual height; other values are
            // used as they are.
            const juce::Point<int> expected(c.update.x, c.update.y < 0 ? h + c.update.y : c.update.y);
            EXPECT_EQ(centreOf(v.getUpdateButton()), expected) << c.name;
            EXPECT_EQ(v.getUpdateButton().getBounds().getWidth(), 180) << c.name;
        }
        if (v.getCheckButton().isVisible())
        {
            EXPECT_EQ(v.getCheckButton().getButtonText(), "Check For Updates") << c.name;
            EXPECT_EQ(centreOf(v.getCheckButton()), c.check) << c.name;
        }
        EXPECT_EQ(v.getInstalledVersionLabel().getText(), "1.0.0") << c.name;
        EXPECT_EQ(v.getLatestVersionLabel().getText(), c.latest) << c.name;
        EXPECT_TRUE(v.getLatestVersionLabel().isVisible()) << c.name;
        // The parent is 1000 x 800, so its centre is (500, 400). The close button below is
        // measured inside the view instead: 530 - 20 = 510 puts its centre 20 pixels from the
        // right and top edges.
        EXPECT_EQ(centreOf(v), juce::Point<int>(500, 400)) << c.name << ": centred in its parent";
        EXPECT_EQ(centreOf(v.getCloseButton()), juce::Point<int>(510, 20)) << c.name;

        const auto shots = Corvane::test::saveSnapshots(v, "views", std::string("software-update-") + c.name);
        EXPECT_TRUE(shots.saved) << c.name;
        // A snapshot of a single colour would mean that the view painted nothing visible.
        EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX)) << c.name;
        // The view goes before the application it refers to, and the next case starts with a fresh
        // pair.
        view.reset();
        application.reset();
    }
}

TEST_F(SoftwareUpdateViewTest, TheSummaryGrowsThePopupUpToItsBox)
{
    // Each pass compares with the height of the one before, so the summaries must stay ordered
    // from shortest to longest.
    int previous = 256;
    for (const char* summary : { "", "One line.", "One line.\nTwo lines.", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12" })
    {
        server.setDefaultReply(ok(answer("1.0.1", summary)));
        makeView();
        ASSERT_TRUE(showAndSettle()) << summary;
        const int height = view->getHeight();
        if (juce::String(summary).isEmpty())
        {
            EXPECT_EQ(height, 256);
        }
        else
        {
            EXPECT_GT(height, previous) << summary;
        }
        // The summary box adds at most 120 pixels, so the popup stops at 256 + 120 = 376.
        EXPECT_LE(height, 256 + 120) << summary;
        EXPECT_EQ(view->getSummaryEditor().getText(), summary);
        previous = height;
        view.reset();
        application.reset();
    }
    EXPECT_EQ(previous, 376) << "a long summary fills the box and scrolls";
}

TEST_F(SoftwareUpdateViewTest, TheLinkShowsTheChangelogAndBackReturnsWithoutANewQuery)
{
    server.setDefaultReply(ok(answer("1.0.1", "Faster amp models.", "1.0.1\n- Faster amp models.\n- New cabinets.")));
    makeView();
    ASSERT_TRUE(showAndSettle());
    // Taken once the first answer has settled; the last check compares with it to show that
    // switching pages sends nothing.
    const int requests = server.countRequests();
    const juce::Rectangle<int> summaryBounds = view->getBounds();

    view->getChangelogLink().triggerClick();
    // triggerClick only posts the click, so the page changes once the message loop has run.
    pump(50);
    EXPECT_EQ(view->getPage(), SoftwareUpdateViewComponent::Page::changelog);
    EXPECT_EQ(view->getTitleLabel().getText(), "Changelog");
    EXPECT_EQ(view->getChangelogEditor().getText(), "1.0.1\n- Faster amp models.\n- New cabinets.");
    EXPECT_EQ(shownChildren(), list({ "close", "back", "title", "changelog" }));
    EXPECT_EQ(view->getBounds(), summaryBounds) << "the size stays";
    // Margins are 32 at the left, right and bottom and 60 at the top, which gives a width of 530 -
    // 64 = 466 and a height reduced by 60 + 32 = 92.
    EXPECT_EQ(view->getChangelogEditor().getBounds(),
              juce::Rectangle<int>(32, 60, 530 - 64, summaryBounds.getHeight() - 92));
    EXPECT_EQ(centreOf(view->getBackButton()), juce::Point<int>(20, 20));
    EXPECT_TRUE(Corvane::test::saveSnapshots(*view, "views", "software-update-changelog").saved);

    EXPECT_TRUE(view->getBackButton().isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_TRUE(view->getCloseButton().isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::escapeKey)));
    view->getBackButton().triggerClick();
    pump(50);
    EXPECT_EQ(view->getPage(), SoftwareUpdateViewComponent::Page::summary);
    EXPECT_EQ(view->getTitleLabel().getText(), "A new Brelanza Tollan OD is available");
    EXPECT_EQ(shownChildren(), list({ "close", "title", "what's new", "summary", "update", "link" }));
    // Gives a query wrongly started by the back button time to reach the server before the count
    // is compared.
    pump(100);
    EXPECT_EQ(server.countRequests(), requests) << "the server sees nothing new";
}

TEST_F(SoftwareUpdateViewTest, ShownDuringAQueryItWaitsForThatQuery)
{
    Reply slow = ok(answer("1.0.1"));
    // The delay applies to each request, which keeps the query that makeView started running long
    // enough to show the view in the middle of it.
    slow.delayMs = 400;
    server.setDefaultReply(slow);
    makeView();
    ASSERT_TRUE(view->getVersionChecker().isRefreshing());
    EXPECT_FALSE(view->getProgressBar().isVisible()) << "hidden, it shows no progress";

    view->setVisible(true);
    EXPECT_TRUE(pumpUntil([&] { return view->getProgressBar().isVisible(); }));
    EXPECT_EQ(view->getProgressBar().getBounds().getWidth(), 64);
    EXPECT_EQ(centreOf(view->getProgressBar()), view->getLocalBounds().getCentre());
    // While the query runs, the listed buttons, labels and editors are all hidden, the close
    // button included.
    EXPECT_TRUE(shownChildren().empty());

    ASSERT_TRUE(settled());
    EXPECT_EQ(view->getUpdateStatus(), PluginVersionChecker::updateAvailable);
    EXPECT_EQ(shownChildren(), list({ "close", "title", "what's new", "summary", "update", "link" }));
    pump(100);
    EXPECT_EQ(server.countRequests(), 2) << "no second query";
}

TEST_F(SoftwareUpdateViewTest, EveryShowingChecksAgainAndAHiddenViewKeepsItsSize)
{
    server.setDefaultReply(ok(answer("1.0.0")));
    makeView();
    // Waits on the checker alone, because the view is still hidden and has nothing to show yet.
    ASSERT_TRUE(pumpUntil([&] { return ! view->getVersionChecker().isRefreshing(); }));
    pump(50);
    EXPECT_EQ(view->getBounds().getWidth(), 530);
    // 360 is the height the view has before its first layout; the up-to-date page would make it
    // 252.
    EXPECT_EQ(view->getHeight(), 360) << "an answer while hidden lays nothing out";
    EXPECT_EQ(server.countRequests(), 2);

    ASSERT_TRUE(showAndSettle());
    // Two requests came from making the view and two more from showing it.
    EXPECT_EQ(server.countRequests(), 4);
    EXPECT_EQ(view->getHeight(), 252);

    // Changing the reply between showings means that only a new query can lead to updateAvailable;
    // a reused answer would still say 1.0.0.
    server.setDefaultReply(ok(answer("1.0.1")));
    view->getCloseButton().triggerClick();
    pump(30);
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(view->isCurrentlyModal());
    ASSERT_TRUE(showAndSettle());
    EXPECT_EQ(server.countRequests(), 6);
    EXPECT_EQ(view->getUpdateStatus(), PluginVersionChecker::updateAvailable);
}

TEST_F(SoftwareUpdateViewTest, UpdateOpensTheDownloadPageThroughTheLauncher)
{
    std::vector<juce::String> launched;
    // Records each target instead of opening it, and reports success to the view. The former
    // function is kept so that it can be put back after the last click.
    const ExternalLauncher::Function previous = ExternalLauncher::setFunction([&](const juce::String& target) {
        launched.push_back(target);
        return true;
    });
    // The first version gives the update button and the second the downgrade button; both must
    // lead to the same page.
    for (const char* version : { "1.0.1", "0.9.9" })
    {
        server.setDefaultReply(ok(answer(version)));
        makeView();
        ASSERT_TRUE(showAndSettle()) << version;
        view->getUpdateButton().triggerClick();
        pump(30);
        view.reset();
        application.reset();
    }
    {
        // Overrides the fixture's download page for this block only; its destructor restores the
        // earlier value.
        ScopedEnvironment none("BRELANZA_DOWNLOAD_URL", "");
        server.setDefaultReply(ok(answer("1.0.1")));
        makeView();
        ASSERT_TRUE(showAndSettle());
        view->getUpdateButton().triggerClick();
        pump(30);
        view.reset();
        application.reset();
    }
    ExternalLauncher::setFunction(previous);
    // Two entries for three clicks: one from each version above and none from the block. Spaces in
    // the configured page arrive as underscores, so "get it" becomes "get_it".
    EXPECT_EQ(launched, list({ "https://downloads.test/Brelanza_Tollan_OD/get_it",
                               "https://downloads.test/Brelanza_Tollan_OD/get_it" }))
        << "with no page set nothing is launched";
}

TEST_F(SoftwareUpdateViewTest, EachAnswerCentresTheViewInItsParent)
{
    Reply notFound = ok(answer("1.0.1"));
    notFound.status = 404;
    server.setDefaultReply(ok(answer("1.0.0")));
    makeView();
    ASSERT_TRUE(showAndSettle());
    const struct
    {
        Reply reply;
        int parentWidth, parentHeight;
    } steps[] = { { ok(answer("1.0.0")), 1000, 800 },
                  { ok(answer("1.0.1")), 701, 503 },
                  { ok(answer("0.9.9")), 530, 270 },
                  { notFound, 1601, 901 } };
    for (const auto& step : steps)
    {
        server.setDefaultReply(step.reply);
        // The parent is resized before the check, so the view must centre itself by the new size
        // when the answer is laid out.
        parent.setSize(step.parentWidth, step.parentHeight);
        // In the third step the page left by 1.0.1 hides this button; triggerClick works without
        // it being visible.
        view->getCheckButton().triggerClick();
        pump(20);
        ASSERT_TRUE(settled());
        EXPECT_EQ(centreOf(*view), juce::Point<int>(step.parentWidth / 2, step.parentHeight / 2))
            << step.parentWidth << " x " << step.parentHeight;
    }
}

TEST_F(SoftwareUpdateViewTest, ViewsShareOneCheckerThatEndsWithTheLast)
{
    server.setDefaultReply(ok(answer("1.0.0")));
    makeView();
    // Made while the first view's query may still be running, and never added to the parent. As a
    // local it is destroyed before the fixture resets the application it refers to.
    SoftwareUpdateViewComponent second(*application, "second");
    EXPECT_EQ(&second.getVersionChecker(), &view->getVersionChecker());
    ASSERT_TRUE(settle(second.getVersionChecker()));
    // A separate query by the second view would have brought the count to 4.
    EXPECT_EQ(server.countRequests(), 2) << "one query for both";
}
} // namespace update_test
