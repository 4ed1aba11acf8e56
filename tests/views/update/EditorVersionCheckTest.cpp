/*
 * Checks who owns the version checker that editors use, when it is made and how fast it stops. The
 * fixture opens an editor under one service address and runs its first idle tick under another, so
 * the path of a request tells which checker sent it. The tests then compare checker pointers and
 * count requests per path on the local server. An editor has to be closed before the application
 * that made it is destroyed, and the message loop has to be pumped for answers to arrive.
 */
#include "UpdateFixture.h"

#include "app/application/PraxelAudioApplication.h"
#include "editor/PraxelAudioApplicationEditor.h"
#include "editor/PraxelEditorFactory.h"

#include <memory>

namespace update_test
{
namespace
{
using Editor = PraxelAudioApplicationEditor;
using Reply = UpdateTestServer::Reply;

// Products and their editors as a host makes them; the update views ask one
// path of the test server and the editors' checker another.
class EditorVersionCheckTest : public testing::Test
{
protected:
    EditorVersionCheckTest() { installPraxelEditorFactory(); }
    ~EditorVersionCheckTest() override
    {
        editor.reset();
        application.reset();
    }

    // The two environment scopes nest: the second overrides the first for the tick, and on return
    // they unwind in reverse, restoring what was set before the call. An empty checkerPath sets an
    // empty address rather than the server's root.
    Editor& openEditor(PraxelAudioApplication& app, const juce::String& checkerPath)
    {
        ScopedEnvironment forViews("BRELANZA_UPDATE_SERVICE_URL", server.url("/view"));
        std::unique_ptr<Editor> made(dynamic_cast<Editor*>(app.createEditorIfNeeded()));
        EXPECT_NE(made, nullptr);
        editor = std::move(made);
        // The views' checker was made with the editor; the first tick makes the editors'.
        ScopedEnvironment forEditors("BRELANZA_UPDATE_SERVICE_URL",
                                     checkerPath.isEmpty() ? juce::String() : server.url(checkerPath));
        editor->handleIdleTick(true);
        return *editor;
    }

    void closeEditor()
    {
        editor.reset();
        pump(20);
    }

    // Members are destroyed in reverse, so JUCE's message system and the server outlive the
    // application and editor that use them.
    juce::ScopedJuceInitialiser_GUI gui;
    UpdateTestServer server;
    std::unique_ptr<PraxelAudioApplication> application;
    std::unique_ptr<Editor> editor;
};
} // namespace

TEST_F(EditorVersionCheckTest, TheFirstTickMakesTheCheckerThatLaterEditorsReuse)
{
    server.setDefaultReply(ok(answer("1.0.1")));
    application = std::make_unique<PraxelAudioApplication>();
    EXPECT_FALSE(application->getSharedEditorObjects().hasVersionChecker());

    Editor& first = openEditor(*application, "/editor");
    PluginVersionChecker* checker = first.getVersionChecker();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->getServiceUrl(), server.url("/editor"));
    ASSERT_TRUE(settle(*checker));
    EXPECT_EQ(checker->getUpdateStatus(), PluginVersionChecker::updateAvailable);
    // One finished query reaches the server as two requests, so a count still at 2 later means no
    // further query ran.
    EXPECT_EQ(server.countRequests("/editor"), 2);
    first.handleIdleTick(true);
    EXPECT_EQ(first.getVersionChecker(), checker);
    closeEditor();

    // The application is still alive, so the checker survived the closed editor. A newly made one
    // would ask "/elsewhere", which must stay at 0 requests.
    Editor& second = openEditor(*application, "/elsewhere");
    EXPECT_EQ(second.getVersionChecker(), checker);
    closeEditor();

    auto other = std::make_unique<PraxelAudioApplication>();
    Editor& third = openEditor(*other, "/elsewhere");
    EXPECT_EQ(third.getVersionChecker(), checker) << "every instance of the process shares it";
    closeEditor();
    other.reset();

    pump(100);
    EXPECT_EQ(server.countRequests("/editor"), 2);
    EXPECT_EQ(server.countRequests("/elsewhere"), 0);
}

TEST_F(EditorVersionCheckTest, WithNoAddressTheEditorsCheckerAsksNothing)
{
    server.setDefaultReply(ok(answer("1.0.1")));
    application = std::make_unique<PraxelAudioApplication>();
    Editor& e = openEditor(*application, {});
    ASSERT_NE(e.getVersionChecker(), nullptr);
    ASSERT_TRUE(settle(*e.getVersionChecker()));
    EXPECT_EQ(e.getVersionChecker()->getUpdateStatus(), PluginVersionChecker::noLatestVersion);
    // Requests to "/view" come from the views' own checker and are subtracted; what remains would
    // be the editors'.
    EXPECT_EQ(server.countRequests() - server.countRequests("/view"), 0);
}

TEST_F(EditorVersionCheckTest, TheLastInstanceStopsTheCheckerMidQuery)
{
    Reply stalled;
    stalled.stall = true;
    server.setReply("/editor", stalled);
    server.setDefaultReply(ok(answer("1.0.0")));
    application = std::make_unique<PraxelAudioApplication>();
    openEditor(*application, "/editor");
    ASSERT_TRUE(pumpUntil([&] { return server.countRequests("/editor") == 1; }));
    closeEditor();

    // The clock starts after the editor is closed, so only the application's teardown is timed.
    // The server would hold the stalled request for 20 seconds, so ending within 2 shows that the
    // query was cut short.
    const juce::int64 start = juce::Time::getHighResolutionTicks();
    application.reset();
    EXPECT_LT(millisecondsSince(start), 2000.0);
}

TEST_F(EditorVersionCheckTest, ClosingTheEditorStopsTheViewsCheckerMidQuery)
{
    Reply stalled;
    stalled.stall = true;
    server.setReply("/view", stalled);
    application = std::make_unique<PraxelAudioApplication>();
    openEditor(*application, {});
    ASSERT_TRUE(pumpUntil([&] { return server.countRequests("/view") == 1; }));

    // This time includes the 20 ms that closeEditor pumps.
    const juce::int64 start = juce::Time::getHighResolutionTicks();
    closeEditor();
    EXPECT_LT(millisecondsSince(start), 2000.0);
}
} // namespace update_test
