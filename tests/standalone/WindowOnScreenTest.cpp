/*
 * Runs the standalone program's windows on a real display. The first test gives JUCE a made-up
 * screen layout, resizes the product's editor by its zoom button and its corner, and checks that
 * the window stays inside the usable area. The second starts the application object, quits it with
 * the close button while a modal dialog is open, and reads the settings file back from disk.
 * Clicks and resizes may take effect only later, so the tests run the message loop until the
 * result shows. Both use the test device in place of a sound card.
 */
#include "SettingsDialogLookup.h"
#include "TestDevice.h"
#include "TestProcessor.h"
#include "app/application/PraxelAudioApplication.h"
#include "editor/PraxelAudioApplicationEditor.h"
#include "editor/PraxelEditorFactory.h"
#include "standalone/StandalonePluginEditor.h"
#include "standalone/StandalonePluginWrapper.h"
#include "support/MessageLoop.h"
#include "support/PeerInput.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Last: Xlib's macros would break the headers above.
#include "support/TestDisplay.h"
#undef KeyPress

using namespace standalonetest;
using InOuts = StandalonePluginHolder::PluginInOuts;

namespace
{
// Runs the message loop until the condition holds, for at most a few seconds.
bool waitFor(const std::function<bool()>& condition)
{
    return Corvane::test::runMessageLoopUntil(condition);
}

juce::Array<InOuts> programConfigurations()
{
    const InOuts configurations[] = { { 2, 2 }, { 1, 2 }, { 1, 1 } };
    return juce::Array<InOuts>(configurations, 3);
}

// The desktop as the program would see a screen of another size, with panels
// taking part of it, for as long as it lives.
class ScreenLayout
{
public:
    // Each pair is a screen's whole area and the part left over by panels. JUCE hands out its
    // display list as const, hence the cast. The old list is copied before it is replaced, so the
    // destructor can put it back.
    explicit ScreenLayout(std::initializer_list<std::pair<juce::Rectangle<int>, juce::Rectangle<int>>> screens)
        : displays(const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays())),
          previous(displays.displays)
    {
        juce::Array<juce::Displays::Display> list;
        for (const auto& [total, user] : screens)
        {
            juce::Displays::Display display;
            display.totalArea = total;
            display.userArea = user;
            display.topLeftPhysical = total.getTopLeft();
            // The list is still empty for the first screen only, so that one becomes the main
            // screen.
            display.isMain = list.isEmpty();
            // At scale 1, logical and physical coordinates agree, and the corner set above fits
            // both.
            display.scale = 1.0;
            display.dpi = 96.0;
            list.add(display);
        }
        displays.displays = list;
    }
    ~ScreenLayout() { displays.displays = previous; }
    // A copy would put the old list back a second time, possibly in the middle of another layout's
    // life.
    ScreenLayout(const ScreenLayout&) = delete;
    ScreenLayout& operator=(const ScreenLayout&) = delete;

private:
    // Has to stay above `previous`, which is initialised from it.
    juce::Displays& displays;
    juce::Array<juce::Displays::Display> previous;
};

// The product in the program's window, its folders under a temporary root.
class StandaloneWindowOnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here also keeps the test body from running, so no window is created without a
        // display.
        if (! Corvane::test::displayReadyForWindows)
            GTEST_SKIP() << "the window needs a display";
        // Has to happen before a window is made, as the zoom test expects the product's own editor
        // class inside it.
        installPraxelEditorFactory();
    }

    std::unique_ptr<StandalonePluginEditor> makeProductWindow()
    {
        auto window = std::make_unique<StandalonePluginEditor>(
            "Brelanza Tollan OD", juce::Colours::darkgrey, nullptr, false, juce::String(), nullptr,
            programConfigurations(), false, [] { return new PraxelAudioApplication(); },
            std::make_unique<TestDeviceType>());
        window->setVisible(true);
        return window;
    }

    // The order of these three matters. The variable takes its path from the folder, and
    // destruction runs backwards: JUCE ends first, then the variable is restored, and the folder
    // goes last.
    Corvane::test::TempFolder folder;
    Corvane::test::ScopedEnvironment root { "CORVANE_FOLDER_ROOT", folder.path };
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

// One window serves all cases. Each case sets the screen, the size and the position anew, so none
// depends on where the one before left the window.
TEST_F(StandaloneWindowOnScreen, StaysInsideTheUserAreaAfterEveryZoomStepAndCornerDrag)
{
    using R = juce::Rectangle<int>;
    struct Screen
    {
        R total, user;
    };
    const Screen fullHd { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 } };
    // A panel takes the top 32 rows, so the usable area runs from row 32 to 768. A window placed
    // at row 0 would be on the screen and still outside the area.
    const Screen laptop { { 0, 0, 1366, 768 }, { 0, 32, 1366, 736 } };
    // The dock takes the bottom 140 of the 1080 rows.
    const Screen docked { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 940 } };
    // The origin is not zero, so code that takes a screen to start at (0, 0) fails here.
    const Screen second { { 1920, 0, 2560, 1440 }, { 1920, 0, 2560, 1440 } };
    struct Case
    {
        const char* name;
        Screen screen;
        double scale;
        // Where the window starts, as a share of the room the user area
        // leaves around it: (0.5, 0.5) centred, (1, 1) at the bottom-right.
        juce::Point<float> start;
        // A zoom step when empty, else a drag of the editor's corner by this far.
        std::optional<juce::Point<int>> drag;
        // The editor's scale after a zoom step.
        double zoomedScale;
    };
    const juce::Point<float> centred { 0.5f, 0.5f }, bottomRight { 1.0f, 1.0f }, topLeft { 0.0f, 0.0f };
    // The same step can end differently by screen. From 0.75 the full-HD screen allows 1.0, but
    // the docked one has 940 rows, too few for that window, so 0.55 is expected. From 1.0 the
    // full-HD screen also goes to 0.55, while the larger second one has room for 1.5. Drag cases
    // leave the last field at 0.0, as it is not read for them.
    const Case cases[] = {
        { "from the centre of a full-HD screen", fullHd, 0.75, centred, {}, 1.0 },
        { "from the bottom-right corner", fullHd, 0.75, bottomRight, {}, 1.0 },
        { "past the screen's size: the next step that fits", fullHd, 1.0, centred, {}, 0.55 },
        { "below a laptop's top panel", laptop, 0.55, { 0.9f, 0.2f }, {}, 0.75 },
        { "a step whose window would not fit above a dock", docked, 0.75, bottomRight, {}, 0.55 },
        { "on a second, larger screen", second, 1.0, bottomRight, {}, 1.5 },
        { "a corner drag from the centre", fullHd, 0.75, centred, juce::Point<int>(300, 300), 0.0 },
        { "a corner drag at the bottom-right", fullHd, 0.55, bottomRight, juce::Point<int>(40, 40), 0.0 },
        { "a corner drag far past the screen", laptop, 0.55, topLeft, juce::Point<int>(3000, 3000), 0.0 },
        { "a corner drag on the second screen", second, 1.0, { 0.8f, 0.3f }, juce::Point<int>(600, 100), 0.0 },
    };

    auto window = makeProductWindow();
    auto* editor = dynamic_cast<PraxelAudioApplicationEditor*>(window->getMainContent()->getEditor());
    ASSERT_NE(editor, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // In place before the editor is resized and until the end of the round, so every size and
        // position of this case is worked out against this screen.
        ScreenLayout screen({ { c.screen.total, c.screen.user } });
        editor->setSize(static_cast<int>(PraxelAudioApplicationEditor::designWidth * c.scale),
                        static_cast<int>(PraxelAudioApplicationEditor::designHeight * c.scale));
        // Measured after the resize and from the window, not the editor, so the frame around the
        // editor is counted too.
        const float roomX = static_cast<float>(c.screen.user.getWidth() - window->getWidth());
        const float roomY = static_cast<float>(c.screen.user.getHeight() - window->getHeight());
        // With 400 pixels of room, a share of 0.5 puts the window 200 pixels from the area's left
        // edge, and 1 makes it touch the right edge.
        window->setTopLeftPosition(c.screen.user.getTopLeft()
                                   + juce::Point<int>(juce::roundToInt(c.start.x * roomX),
                                                      juce::roundToInt(c.start.y * roomY)));
        // If the window started outside, the check at the end of the round would say nothing about
        // the step itself.
        ASSERT_TRUE(c.screen.user.contains(window->getBounds())) << "starts inside: " << window->getBounds().toString();
        const R before = window->getBounds();

        if (! c.drag)
        {
            // JUCE delivers this click through the message queue, so the new width is waited for.
            // It is cut to a whole number in the same way as the starting size.
            editor->getResizeButton().triggerClick();
            const int width = static_cast<int>(PraxelAudioApplicationEditor::designWidth * c.zoomedScale);
            EXPECT_TRUE(waitFor([&] { return editor->getWidth() == width; })) << editor->getWidth();
        }
        else
        {
            juce::Component& corner = editor->getResizeCorner();
            auto* peer = window->getPeer();
            ASSERT_NE(peer, nullptr);
            // The peer expects positions relative to the window, so the centre of the corner is
            // converted from the corner's own coordinates.
            const auto from = window->getLocalPoint(&corner, corner.getLocalBounds().getCentre()).toFloat();
            const auto to = from + c.drag->toFloat();
            const auto time = juce::Time::currentTimeMillis();
            // Sends the event in at the peer, where the system's own would arrive, so JUCE finds
            // the component under the mouse by itself.
            const auto event = [&](juce::Point<float> at, bool held, juce::int64 t)
            {
                peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                                       held ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                                            : juce::ModifierKeys(),
                                       juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, t);
            };
            // Press, move and release, with rising times. The release carries no button, which is
            // what ends the drag.
            event(from, true, time);
            event(to, true, time + 20);
            event(to, false, time + 40);
            EXPECT_TRUE(waitFor([&] { return window->getWidth() > before.getWidth(); })) << "the drag grows it";
            // Being one pixel off in height changes the right side by 16, so the tolerance allows
            // for rounding. At a width of 1000, a height of 563 gives 9000 against 9008.
            EXPECT_NEAR(editor->getWidth() * 9.0, editor->getHeight() * 16.0, 16.0) << "16:9";
        }
        // Holds for both branches and is the point of the test: the window may grow, but only
        // inside the usable area.
        EXPECT_TRUE(c.screen.user.contains(window->getBounds()))
            << window->getBounds().toString() << " outside " << c.screen.user.toString();
    }
}

namespace
{
// The program's application object with its own settings file, on a test
// device, whose message loop end is only counted.
class FileWrapper : public StandalonePluginWrapper
{
public:
    // The window made below gets a factory of its own instead of this one, so that the processor
    // can be remembered.
    FileWrapper() : StandalonePluginWrapper([] { return new RecordingProcessor(); }) {}

    StandalonePluginEditor* createWindow() override
    {
        // The window works on the application's user settings, so what it stores ends up in the
        // file the test reads later.
        return new StandalonePluginEditor(getApplicationName(), juce::Colours::darkgrey,
                                          getApplicationProperties().getUserSettings(), false, {}, nullptr,
                                          programConfigurations(), false,
                                          [this]
                                          {
                                              auto* processor = new RecordingProcessor();
                                              made = processor;
                                              return processor;
                                          },
                                          std::make_unique<TestDeviceType>());
    }

    // The processor in the window. Do not use it after shutdown().
    RecordingProcessor* made = nullptr;
    int loopEnds = 0;

protected:
    // Ending the real loop would also stop the one the test waits with. Counting shows that
    // quitting was asked for, and how often.
    void endMessageLoop() override { ++loopEnds; }
};

using StandaloneTest::findSettingsDialog;
} // namespace

TEST_F(StandaloneWindowOnScreen, TheCloseButtonQuitsWithTheSettingsDialogOpenAndTheFileHoldsTheState)
{
    // Declared outside the block, because the path is needed after the application is gone.
    juce::File file;
    {
        FileWrapper app;
        app.initialise({});
        StandalonePluginEditor* window = app.getMainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(app.made, nullptr);
        // Differs from the default state, and nothing here saves it by hand. If it turns up in the
        // file, quitting put it there.
        app.made->state = "tone: warm";
        file = app.getApplicationProperties().getUserSettings()->getFile();

        window->showAudioSettingsDialog();
        // Being on the desktop is not enough: the dialog has to be showing before a click can meet
        // it.
        ASSERT_TRUE(waitFor([] { return findSettingsDialog() != nullptr && findSettingsDialog()->isShowing(); }));
        // A modal dialog blocks input to the main window. This makes sure that the click below
        // really runs into that situation.
        ASSERT_TRUE(findSettingsDialog()->isCurrentlyModal());

        // The user's click, which the open dialog sees first.
        juce::Button* close = window->getCloseButton();
        ASSERT_NE(close, nullptr);
        // Goes through the window's peer like real input. Triggering the button directly would
        // bypass the modal dialog.
        Corvane::test::clickThroughPeer(*close, close->getLocalBounds().getCentre());
        EXPECT_TRUE(waitFor([&] { return app.loopEnds == 1; })) << "the program quits";
        // By the time the program asks to quit, no dialog may be left on the desktop.
        EXPECT_EQ(findSettingsDialog(), nullptr) << "the dialog closed first";

        // Comes after the checks above, as it ends what initialise() started.
        app.shutdown();
    }

    ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
    juce::PropertiesFile::Options options;
    // A new object reads the file from disk, so values held only in the application's memory would
    // be missing.
    juce::PropertiesFile stored(file, options);
    juce::MemoryBlock state;
    ASSERT_TRUE(state.fromBase64Encoding(stored.getValue("filterState")));
    // Compares up to the terminating zero, which the processor stores with its state: ten
    // characters and one more byte.
    EXPECT_STREQ(static_cast<const char*>(state.getData()), "tone: warm");
    // The window position and the mute setting have to be stored along with the processor's state.
    EXPECT_TRUE(stored.containsKey("windowX"));
    EXPECT_TRUE(stored.containsKey("shouldMuteInput"));
}
