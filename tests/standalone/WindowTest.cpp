#include "SettingsDialogLookup.h"
#include "TestDevice.h"
#include "TestProcessor.h"
#include "standalone/StandalonePluginEditor.h"
#include "standalone/StandalonePluginWrapper.h"
#include "support/MessageLoop.h"
#include "support/UiPainting.h"

#include <gtest/gtest.h>

// Last: Xlib's macros would break the headers above.
#include "support/TestDisplay.h"
#undef KeyPress

using namespace standalonetest;
using InOuts = StandalonePluginHolder::PluginInOuts;

namespace
{
void pump(int ms = 30)
{
    Corvane::test::runMessageLoop(ms);
}

bool pumpUntil(const std::function<bool()>& condition)
{
    return Corvane::test::runMessageLoopUntil(condition);
}

juce::Array<InOuts> programConfigurations()
{
    const InOuts configurations[] = { { 2, 2 }, { 1, 2 }, { 1, 1 } };
    return juce::Array<InOuts>(configurations, 3);
}

std::unique_ptr<StandalonePluginEditor> makeWindow(juce::PropertySet* settings)
{
    return std::make_unique<StandalonePluginEditor>("Brelanza Tollan OD", juce::Colours::darkgrey, settings, false,
                                                    juce::String(), nullptr, programConfigurations(), false,
                                                    [] { return new RecordingProcessor(); },
                                                    std::make_unique<TestDeviceType>());
}

using StandaloneTest::findSettingsDialog;

class StandaloneWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! Corvane::test::displayReadyForWindows)
            GTEST_SKIP() << "the window needs a display";
    }
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

TEST_F(StandaloneWindow, MutedContentIsTheEditorWithTheBarAboveIt)
{
    auto window = makeWindow(nullptr);
    auto* content = window->getMainContent();
    ASSERT_NE(content, nullptr);
    juce::AudioProcessorEditor& editor = *content->getEditor();

    EXPECT_TRUE(content->isNotificationShown());
    EXPECT_EQ(content->getWidth(), editor.getWidth());
    EXPECT_EQ(content->getHeight(), editor.getHeight() + 30);
    EXPECT_EQ(content->getNotificationArea().getBounds(), juce::Rectangle<int>(0, 0, editor.getWidth(), 30));
    EXPECT_EQ(editor.getY(), 30);
    // The window takes the content's size.
    EXPECT_EQ(window->getContentComponent()->getBounds().getWidth(), content->getWidth());
    Corvane::test::saveSnapshots(*content, "standalone", "content-muted");

    window->getPluginHolder()->shouldMuteInput = false;
    pump();
    EXPECT_FALSE(content->isNotificationShown());
    EXPECT_FALSE(content->getNotificationArea().isVisible());
    EXPECT_EQ(content->getHeight(), editor.getHeight());
    EXPECT_EQ(editor.getY(), 0);
    Corvane::test::saveSnapshots(*content, "standalone", "content-unmuted");

    window->getPluginHolder()->shouldMuteInput = true;
    pump();
    // A zoom of the editor resizes the content, and the bar stays.
    editor.setSize(1000, 560);
    EXPECT_EQ(content->getWidth(), 1000);
    EXPECT_EQ(content->getHeight(), 590);
    EXPECT_TRUE(content->getNotificationArea().isVisible());
    EXPECT_EQ(window->getContentComponent()->getHeight(), 590);
}

TEST_F(StandaloneWindow, GoesWhereItWasLeftOrToTheCentre)
{
    juce::PropertySet settings;
    settings.setValue("windowX", 100);
    settings.setValue("windowY", 120);
    {
        auto window = makeWindow(&settings);
        EXPECT_EQ(window->getPosition(), juce::Point<int>(100, 120));
        window->setTopLeftPosition(140, 160);
    }
    EXPECT_EQ(settings.getIntValue("windowX"), 140);
    EXPECT_EQ(settings.getIntValue("windowY"), 160);

    const juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    for (auto [x, y] : { std::pair { -100, 120 }, std::pair { 100, -100 } })
    {
        settings.setValue("windowX", x);
        settings.setValue("windowY", y);
        auto window = makeWindow(&settings);
        EXPECT_NEAR(window->getBounds().getCentreX(), screen.getCentreX(), 1) << x << "," << y;
    }

    settings.clear();
    settings.setValue("windowX", 100000);
    settings.setValue("windowY", 100000);
    auto window = makeWindow(&settings);
    // A position off every screen still leaves the window reachable.
    EXPECT_TRUE(screen.intersects(window->getBounds()));
}

TEST_F(StandaloneWindow, TheSettingsDialogOpensAtItsSizeAndEscapeClosesIt)
{
    auto window = makeWindow(nullptr);
    window->setVisible(true);
    window->showAudioSettingsDialog();
    EXPECT_TRUE(pumpUntil([] { return findSettingsDialog() != nullptr; }));
    juce::DialogWindow* dialog = findSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getContentComponent()->getWidth(), 500);
    EXPECT_EQ(dialog->getContentComponent()->getHeight(), 550);
    EXPECT_TRUE(dialog->isCurrentlyModal());
    Corvane::test::saveSnapshots(*dialog->getContentComponent(), "standalone", "settings-dialog-window");

    static_cast<juce::Component*>(dialog)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(pumpUntil([] { return findSettingsDialog() == nullptr; }));
}

TEST_F(StandaloneWindow, TheProductsEditorFindsTheWindowOnlyInTheStandaloneProgram)
{
    auto window = makeWindow(nullptr);
    window->setVisible(true);
    EXPECT_EQ(StandaloneWindowAccess::find(), nullptr) << "not a JUCE application";

    // As the program's entry point and application object mark the process.
    auto* const previousCreate = juce::JUCEApplicationBase::createInstance;
    const auto previousType = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); };
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    EXPECT_EQ(StandaloneWindowAccess::find(), window.get());
    EXPECT_TRUE(isStandaloneInputMuted());
    window->getPluginHolder()->shouldMuteInput = false;
    EXPECT_FALSE(isStandaloneInputMuted());

    juce::JUCEApplicationBase::createInstance = previousCreate;
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = previousType;
}

TEST_F(StandaloneWindow, TheBarsButtonOpensTheSettingsDialog)
{
    auto window = makeWindow(nullptr);
    window->setVisible(true);
    window->getMainContent()->getNotificationArea().getSettingsButton().triggerClick();
    ASSERT_TRUE(pumpUntil([] { return findSettingsDialog() != nullptr; }));
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    EXPECT_TRUE(pumpUntil([] { return findSettingsDialog() == nullptr; }));
}

namespace
{
// The program's application object, on a test device, whose message loop
// end is only counted.
class TestWrapper : public StandalonePluginWrapper
{
public:
    TestWrapper() : StandalonePluginWrapper([] { return new RecordingProcessor(); }) {}

    StandalonePluginEditor* createWindow() override
    {
        return new StandalonePluginEditor(getApplicationName(), juce::Colours::darkgrey, &settings, false, {}, nullptr,
                                          programConfigurations(), false, [] { return new RecordingProcessor(); },
                                          std::make_unique<TestDeviceType>());
    }

    juce::PropertySet settings;
    int loopEnds = 0;

protected:
    void endMessageLoop() override { ++loopEnds; }
};
} // namespace

TEST_F(StandaloneWindow, AQuitDismissesTheSettingsDialogAndFollowsAMomentLater)
{
    TestWrapper app;
    app.initialise({});
    StandalonePluginEditor* window = app.getMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getName(), "Brelanza Tollan OD");

    window->showAudioSettingsDialog();
    ASSERT_TRUE(pumpUntil([] { return findSettingsDialog() != nullptr; }));

    app.systemRequestedQuit();
    EXPECT_TRUE(app.settings.containsKey("filterState"));
    EXPECT_EQ(app.loopEnds, 0);
    app.settings.removeValue("filterState");
    EXPECT_TRUE(pumpUntil([&] { return app.loopEnds > 0; }));
    // The retry stored the state again and then ended the loop.
    EXPECT_EQ(findSettingsDialog(), nullptr);
    EXPECT_TRUE(app.settings.containsKey("filterState"));
    EXPECT_EQ(app.loopEnds, 1);

    app.shutdown();
    EXPECT_EQ(app.getMainWindow(), nullptr);
    EXPECT_TRUE(app.settings.containsKey("windowX"));
    EXPECT_TRUE(app.settings.containsKey("shouldMuteInput"));
}
