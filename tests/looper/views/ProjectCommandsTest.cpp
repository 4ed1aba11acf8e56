/*
 * Runs the project commands of the main view (load, save, render) against a real engine, with the
 * file choosers answered from a plan and the alerts recorded. A test queues files in the chooser,
 * calls a command on the view or through a menu item, and waits until engine and view are both
 * idle before it checks results. Some tests skip the engine and hand started and ended events
 * straight to the view. The chooser function and the last project folder are shared beyond a
 * single view, so the helpers put both back when a test ends.
 */
#include "LooperViewFixture.h"

#include "core/files/File.h"
#include "framework/juce_ext/JuceConversions.h"
#include "support/TempFolder.h"
#include "ui/platform/FileChooserService.h"

#include <thread>

using V = VorloMainComponentTestAccess;

namespace
{
juce::File documentsFolder()
{
    return Corvane::juce_ext::toJuce(Corvane::File::getSpecialLocation(Corvane::File::userDocumentsDirectory));
}

// Answers every chooser with the next planned file (none: cancelled) and keeps what it was asked.
struct PlannedChooser
{
    std::vector<FileChooserService::Request> asked;
    std::vector<juce::File> answers;

    // The installed lambda captures this, so the object must stay where it was built for as long
    // as the function is in place. The function it replaces is kept for the destructor to restore.
    PlannedChooser()
    {
        previous = FileChooserService::setFunction([this](const FileChooserService::Request& r,
                                                          FileChooserService::Completion done) {
            asked.push_back(r);
            // A default-constructed file stands for a cancelled chooser, so running out of answers
            // cancels instead of failing.
            juce::File answer;
            if (!answers.empty())
            {
                answer = answers.front();
                answers.erase(answers.begin());
            }
            // Completes inside the request itself, so a test needs no message loop to get its
            // answer. The request is recorded and the answer removed first, so a chooser opened
            // from within the completion would take the next answer.
            done(answer);
        });
    }
    ~PlannedChooser() { FileChooserService::setFunction(std::move(previous)); }

    FileChooserService::Function previous;
};

class ProjectCommandsTest : public LooperViewTest::ViewFixture
{
protected:
    ProjectCommandsTest() { engine->setAlerts(&alerts); }

    // The engine belongs to the base fixture and outlives the alerts declared here, so it must let
    // go of them before they are destroyed. Waiting comes first because an operation still running
    // could report a failure to them. The folder is static state and would otherwise leak into the
    // next test, which may expect the documents folder. The engine must exist at this point; the
    // view may be null.
    ~ProjectCommandsTest() override
    {
        waitUntilIdle();
        engine->setAlerts(nullptr);
        VorloMainComponent::setLastProjectFolder(documentsFolder());
    }

    // Until no project operation runs and its events have reached the view.
    void waitUntilIdle()
    {
        // The engine can be finished while the view still waits for its ended event, so both are
        // asked. A destroyed view counts as idle.
        LooperTest::pumpUntil(
            [&] { return ! engine->isProjectOperationRunning() && (view == nullptr || ! view->isProjectBusy()); });
        LooperTest::pumpMessages();
    }

    // Builds the menu anew on each call, so the enabled flags reflect the state at that moment.
    // The items are copied because the menu is local.
    std::vector<juce::PopupMenu::Item> menuItems()
    {
        std::vector<juce::PopupMenu::Item> items;
        auto menu = view->createProjectMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items.push_back(it.getItem());
        return items;
    }

    // Calls the action without looking at isEnabled, and does nothing when no item has this text,
    // so callers must check the effect.
    void runMenuItem(const juce::String& text)
    {
        for (auto& item : menuItems())
            if (item.text == text && item.action)
                item.action();
    }

    Corvane::test::TempFolder folder;
    LooperTest::RecordingAlerts alerts;
    PlannedChooser chooser;
};
} // namespace

TEST_F(ProjectCommandsTest, TheMenuHoldsLoadSaveAndRender)
{
    const auto items = menuItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Load...");
    EXPECT_EQ(items[1].text, "Save...");
    EXPECT_TRUE(items[2].isSeparator);
    EXPECT_EQ(items[3].text, "Render...");
    for (int i : { 0, 1, 3 })
        EXPECT_TRUE(items[static_cast<size_t>(i)].isEnabled);

    const auto options = view->getProjectMenuOptions();
    EXPECT_GE(options.getMinimumWidth(), 128);
    EXPECT_EQ(options.getTargetScreenArea().getPosition(), juce::Desktop::getMousePosition());
    EXPECT_TRUE(options.getTargetScreenArea().isEmpty());
    EXPECT_EQ(options.getItemThatMustBeVisible(), 0);
    EXPECT_EQ(options.getMaximumNumColumns(), 28);

    // Render... toggles the dialog.
    runMenuItem("Render...");
    EXPECT_TRUE(V::render(*view).isVisible());
    runMenuItem("Render...");
    EXPECT_FALSE(V::render(*view).isVisible());
}

TEST_F(ProjectCommandsTest, ChoosersStartInTheDocumentsFolderThenInTheLastProjectsFolder)
{
    EXPECT_EQ(VorloMainComponent::getLastProjectFolder(), documentsFolder());

    // Cancelled: nothing starts, nothing shows, the folder stays.
    runMenuItem("Save...");
    runMenuItem("Load...");
    // Stops the test here if a request is missing, since the entries are indexed below.
    ASSERT_EQ(chooser.asked.size(), 2u);
    EXPECT_EQ(chooser.asked[0].title, "Save project file...");
    EXPECT_EQ(chooser.asked[0].mode, FileChooserService::Mode::save);
    EXPECT_EQ(chooser.asked[1].title, "Load project file...");
    EXPECT_EQ(chooser.asked[1].mode, FileChooserService::Mode::open);
    for (const auto& r : chooser.asked)
    {
        EXPECT_EQ(r.startLocation, documentsFolder());
        EXPECT_EQ(r.filePatterns, "*.vrp");
    }
    LooperTest::pumpMessages();
    EXPECT_FALSE(engine->isProjectOperationRunning());
    EXPECT_FALSE(V::progressShown(*view));
    EXPECT_EQ(engine->getProjectFile(), juce::File());

    // A chosen project: both choosers, in every view, open in its folder.
    const juce::File project = juce::File(folder.path).getChildFile("songs").getChildFile("Jam.vrp");
    ASSERT_TRUE(project.getParentDirectory().createDirectory());
    engine->getTrack(0).addTake(LooperTest::constantTake(0, 1000, 0.5f, 0.5f), false);
    // One answer only: the save takes it, and the two choosers opened later are cancelled, so they
    // start nothing.
    chooser.answers = { project };
    view->openFileBrowserForProjectSave();
    waitUntilIdle();
    EXPECT_TRUE(project.existsAsFile());
    EXPECT_TRUE(engine->getLastProjectResult().wasOk());
    VorloMainComponent other(*engine);
    other.openFileBrowserForProjectLoad();
    view->openFileBrowserForProjectSave();
    // Two cancelled requests, the real save, then one from each view: 2 + 1 + 2 = 5. Entries 3 and
    // 4 are the ones opened after the save.
    ASSERT_EQ(chooser.asked.size(), 5u);
    EXPECT_EQ(chooser.asked[3].startLocation, project.getParentDirectory());
    EXPECT_EQ(chooser.asked[4].startLocation, project.getParentDirectory());
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ProjectCommandsTest, TheProgressWindowShowsFromStartedToEnded)
{
    struct Case
    {
        const char* started;
        const char* ended;
        const char* message;
    };
    const Case cases[] = {
        { VorloAudioProcessor::projectLoadStartedEvent, VorloAudioProcessor::projectLoadEndedEvent, "Loading project..." },
        { VorloAudioProcessor::projectSaveStartedEvent, VorloAudioProcessor::projectSaveEndedEvent, "Saving project..." },
        { VorloAudioProcessor::projectRenderStartedEvent, VorloAudioProcessor::projectRenderEndedEvent,
          "Rendering project..." },
    };
    for (const auto& c : cases)
    {
        // Shown beforehand so that finding it hidden after the ended event proves something.
        V::render(*view).setVisible(true);
        view->actionListenerCallback(c.started);
        EXPECT_TRUE(V::progressShown(*view)) << c.message;
        EXPECT_EQ(V::progressMessage(*view), c.message);
        EXPECT_TRUE(view->isProjectBusy());
        // One operation at a time: the commands are greyed out and refuse.
        for (const auto& item : menuItems())
            EXPECT_FALSE(item.isEnabled && !item.isSeparator) << item.text;
        view->openFileBrowserForProjectLoad();
        view->openFileBrowserForProjectSave();
        // The list is not cleared between cases, so a chooser opened in an earlier case would show
        // here too.
        EXPECT_TRUE(chooser.asked.empty());

        view->actionListenerCallback(c.ended);
        EXPECT_FALSE(V::progressShown(*view));
        EXPECT_FALSE(V::render(*view).isVisible());
        EXPECT_FALSE(view->isProjectBusy());
    }
    // An ended event without its start (a view made meanwhile) leaves the view usable.
    view->actionListenerCallback(VorloAudioProcessor::projectSaveEndedEvent);
    EXPECT_FALSE(view->isProjectBusy());
    EXPECT_EQ(menuItems()[0].isEnabled, true);
}

TEST_F(ProjectCommandsTest, ASecondCommandDuringALoadIsRefused)
{
    // A project big enough that its save and load take a while.
    for (int t = 0; t < 8; ++t)
        engine->getTrack(t).addTake(LooperTest::sineTake(0, 10 * 44100, 0.01, 0.5f), false);
    const juce::File project = juce::File(folder.path).getChildFile("Big.vrp");
    // Saves directly through the engine, without a chooser, which is why a single request is
    // expected further down.
    ASSERT_TRUE(engine->saveProject(project).wasOk());

    chooser.answers = { project };
    view->openFileBrowserForProjectLoad();
    // Claimed before the thread runs: the engine refuses another at once, and so does the view.
    EXPECT_TRUE(engine->isProjectOperationRunning());
    // No messages are pumped after the command, so this holds only if the view is busy by the time
    // the call returns.
    EXPECT_TRUE(view->isProjectBusy());
    EXPECT_FALSE(engine->startSavingProject(juce::File(folder.path).getChildFile("Other.vrp")));
    view->openFileBrowserForProjectSave();
    EXPECT_EQ(chooser.asked.size(), 1u);
    waitUntilIdle();
    // The refused save must not have been queued to run after the load either.
    EXPECT_FALSE(juce::File(folder.path).getChildFile("Other.vrp").exists());
    EXPECT_TRUE(engine->getLastProjectResult().wasOk());
    // The track already held this take before the load, so a count of one shows that loading
    // replaces takes and does not add to them.
    EXPECT_EQ(engine->getTrack(7).getTakes().size(), 1u);
    EXPECT_FALSE(V::progressShown(*view));
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ProjectCommandsTest, AFailedSaveEndsInTheErrorAlert)
{
    engine->getTrack(0).addTake(LooperTest::constantTake(0, 1000, 0.5f, 0.5f), false);
    // /proc refuses new files to everybody, root included.
    chooser.answers = { juce::File("/proc/self/Unwritable.vrp") };
    view->openFileBrowserForProjectSave();
    waitUntilIdle();
    EXPECT_TRUE(engine->getLastProjectResult().failed());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Error");
    EXPECT_EQ(alerts.shown[0].message, engine->getLastProjectResult().getErrorMessage());
    EXPECT_FALSE(V::progressShown(*view));
}

TEST_F(ProjectCommandsTest, DestroyingTheViewWhileASaveRunsTouchesNothingGone)
{
    for (int t = 0; t < 4; ++t)
        engine->getTrack(t).addTake(LooperTest::sineTake(0, 20 * 44100, 0.01, 0.5f), false);
    const juce::File project = juce::File(folder.path).getChildFile("Closing.vrp");
    chooser.answers = { project };
    view->openFileBrowserForProjectSave();
    // Nothing pumps messages between the command and this line, so the view goes away before any
    // queued event can be handled.
    view.reset();
    // The save goes on and reports through the engine; nobody listens for the view any more.
    waitUntilIdle();
    EXPECT_TRUE(engine->getLastProjectResult().wasOk());
    EXPECT_TRUE(project.existsAsFile());

    // And an engine closed while its save runs waits for it.
    view = std::make_unique<VorloMainComponent>(*engine);
    chooser.answers = { juce::File(folder.path).getChildFile("Again.vrp") };
    view->openFileBrowserForProjectSave();
    view.reset();
    // There is no wait before this, and the file is checked right after, so the engine's
    // destructor itself has to see the save through.
    engine.reset();
    EXPECT_TRUE(juce::File(folder.path).getChildFile("Again.vrp").existsAsFile());
    // Delivers whatever is still queued now that both view and engine are gone; a callback into
    // either would surface here.
    LooperTest::pumpMessages();
    // The fixture's destructor uses the engine, so the test must leave one behind. The view can
    // stay null.
    engine = LooperTest::makeEngine();
    engine->setAlerts(&alerts);
}
