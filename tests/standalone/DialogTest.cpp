/*
 * Checks the audio settings dialog of the standalone program and the notification bar of its
 * editor, by comparing channel ranges, visibility, texts, bounds and pixels with fixed values. The
 * dialog tests build a holder around a small processor and a test device type and, where layout
 * matters, a settings component over that holder's device manager. The component is given
 * references to both, so the holder is declared first and destroyed after it. Clicks and device
 * changes travel through JUCE's message queue, so the tests let messages run before they check the
 * result.
 */
#include "TestDevice.h"
#include "TestProcessor.h"
#include "standalone/StandaloneSettingsComponent.h"
#include "standalone/StandalonePluginEditor.h"
#include "support/MessageLoop.h"
#include "support/UiPainting.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace standalonetest;
using InOuts = StandalonePluginHolder::PluginInOuts;
using NotificationArea = StandalonePluginEditor::MainContentComponent::NotificationArea;

namespace
{
// Has no input bus at all, for the case in which the holder can take only outputs from the
// processor.
class OutputOnlyProcessor : public RecordingProcessor
{
public:
    OutputOnlyProcessor()
    {
        // Takes the input bus away, as an instrument would have none.
        while (getBusCount(true) > 0)
            removeBus(true);
    }
    // JUCE's removeBus asks this first and gives up on false, the AudioProcessor default; the loop
    // in the constructor would then never end. The call from that constructor already reaches this
    // override.
    bool canRemoveBus(bool) const override { return true; }
};

// Keeps the order and any duplicates of the list, so sorting is left entirely to the holder.
juce::Array<InOuts> configs(std::initializer_list<InOuts> list)
{
    juce::Array<InOuts> result;
    for (const InOuts& c : list)
        result.add(c);
    return result;
}

// Builds a holder without stored settings, so mute state and channel counts start from the
// holder's own defaults.
std::unique_ptr<StandalonePluginHolder> makeHolder(juce::Array<InOuts> configurations,
                                                   std::function<juce::AudioProcessor*()> factory = nullptr)
{
    // An empty std::function compares equal to nullptr, so a caller may pass one to ask for the
    // recording processor.
    if (factory == nullptr)
        factory = [] { return new RecordingProcessor(); };
    return std::make_unique<StandalonePluginHolder>(nullptr, false, juce::String(), nullptr, configurations, false,
                                                    std::move(factory), std::make_unique<TestDeviceType>());
}

// Every label below a component, by its text.
juce::Label* findLabel(juce::Component& root, const juce::String& text)
{
    // Depth first: a child is tested before its own descendants, and the root itself is not
    // tested. The first exact match ends the search; null means that no label below the root has
    // this text.
    for (auto* child : root.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->getText() == text)
            return label;
        if (auto* found = findLabel(*child, text))
            return found;
    }
    return nullptr;
}
} // namespace

TEST(StandaloneSettingsDialog, OffersTheChannelRangesOfTheDefaultConfigurationAndTheBuses)
{
    juce::ScopedJuceInitialiser_GUI juce;
    struct Case
    {
        const char* name;
        juce::Array<InOuts> configurations;
        bool withInput;
        StandalonePluginHolder::ChannelRanges expected;
    };
    // The expected values are least and most inputs, then least and most outputs. They fit one
    // rule: the range spans the default configuration and the bus width. The default is the first
    // after sorting, so { 1, 1 } on stereo buses gives 1 to 2 both ways, and { 4, 6 } gives inputs
    // 2 to 4 and outputs 2 to 6. Without configurations the bus width is both ends.
    const Case cases[] = {
        { "the product's", configs({ { 2, 2 }, { 1, 2 }, { 1, 1 } }), true, { 1, 2, 1, 2 } },
        { "none: the buses alone", {}, true, { 2, 2, 2, 2 } },
        { "stereo only", configs({ { 2, 2 } }), true, { 2, 2, 2, 2 } },
        { "no input by default", configs({ { 0, 1 } }), true, { 0, 2, 1, 2 } },
        { "wider than the buses", configs({ { 4, 6 } }), true, { 2, 4, 2, 6 } },
        { "none, and no input bus", {}, false, { 0, 0, 2, 2 } },
    };
    for (const Case& c : cases)
    {
        // The empty function makes makeHolder fall back to its default factory. Spelling out its
        // type also gives the two branches a common one, to which the lambda converts.
        auto holder = makeHolder(c.configurations, c.withInput ? std::function<juce::AudioProcessor*()>()
                                                               : [] { return new OutputOnlyProcessor(); });
        const auto r = holder->getChannelRanges();
        EXPECT_EQ(r.minNumInputs, c.expected.minNumInputs) << c.name;
        EXPECT_EQ(r.maxNumInputs, c.expected.maxNumInputs) << c.name;
        EXPECT_EQ(r.minNumOutputs, c.expected.minNumOutputs) << c.name;
        EXPECT_EQ(r.maxNumOutputs, c.expected.maxNumOutputs) << c.name;
    }
}

TEST(StandaloneSettingsDialog, PlacesTheMuteToggleBesideTheDeviceSelector)
{
    juce::ScopedJuceInitialiser_GUI juce;
    struct Case
    {
        bool feedback;
        int itemHeight, width;
    };
    // The odd sizes pin down the rounding. Height 25 and width 333 put the toggle at x 116 (from
    // 116.55) and y 12, 199 wide (from 199.8), and the selector at y 25 + 12 = 37.
    const Case cases[] = { { true, 24, 500 }, { true, 25, 333 }, { true, 17, 501 }, { false, 24, 500 } };
    for (const Case& c : cases)
    {
        auto holder = makeHolder(configs({ { 1, 1 } }));
        // Set before the component is built, so the row is decided alike whether the flag is read
        // on construction or during layout.
        holder->processorHasPotentialFeedbackLoop = c.feedback;
        StandalonePluginHolder::SettingsComponent settings(*holder, holder->getDeviceManager(), 1, 2, 1, 2);
        settings.getDeviceSelector().setItemHeight(c.itemHeight);
        settings.setSize(c.width, 550);
        // JUCE's setSize lays out only if the size really changes; the explicit call applies the
        // new item height in either case.
        settings.resized();

        const int h = c.itemHeight;
        if (c.feedback)
        {
            EXPECT_TRUE(settings.getMuteToggle().isVisible());
            EXPECT_EQ(settings.getMuteToggle().getBounds(),
                      juce::Rectangle<int>(static_cast<int>(0.35f * static_cast<float>(c.width)), h / 2,
                                           static_cast<int>(0.60f * static_cast<float>(c.width)), h))
                << c.width;
            // The selector then sets its own height to what its rows need.
            EXPECT_EQ(settings.getDeviceSelector().getPosition(), juce::Point<int>(0, h + h / 2));
            EXPECT_EQ(settings.getDeviceSelector().getWidth(), c.width);
            EXPECT_EQ(settings.getMuteLabel().getText(), "Feedback Loop:");
            // An attached JUCE label takes its position and visibility from its component, so the
            // label needs no bounds check of its own.
            EXPECT_EQ(settings.getMuteLabel().getAttachedComponent(), &settings.getMuteToggle());
        }
        else
        {
            EXPECT_FALSE(settings.getMuteToggle().isVisible());
            EXPECT_EQ(settings.getDeviceSelector().getPosition(), juce::Point<int>(0, 0));
            EXPECT_EQ(settings.getDeviceSelector().getWidth(), c.width);
        }
    }
}

TEST(StandaloneSettingsDialog, ShowsMidiInputsButNoMidiOutputAndItsToggleIsTheMuteFlag)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto holder = makeHolder(configs({ { 1, 1 } }));
    StandalonePluginHolder::SettingsComponent settings(*holder, holder->getDeviceManager(), 1, 2, 1, 2);
    settings.setSize(500, 550);
    // Both texts are those of JUCE's device selector. The second check looks for an absence, so
    // its text has to follow JUCE's wording to keep its meaning.
    EXPECT_NE(findLabel(settings.getDeviceSelector(), "Active MIDI inputs:"), nullptr);
    EXPECT_EQ(findLabel(settings.getDeviceSelector(), "MIDI Output:"), nullptr);

    EXPECT_TRUE(settings.getMuteToggle().getToggleState());
    // triggerClick only posts a message; the click takes effect while the message loop runs on the
    // next line.
    settings.getMuteToggle().triggerClick();
    Corvane::test::runMessageLoop(20);
    EXPECT_FALSE(static_cast<bool>(holder->shouldMuteInput.getValue()));
    holder->shouldMuteInput = true;
    // No message loop is needed here: a JUCE button reads its state from its Value, which is
    // expected to share its source with the holder's flag.
    EXPECT_TRUE(settings.getMuteToggle().getToggleState());

    Corvane::test::saveSnapshots(settings, "standalone", "settings-dialog");
}

TEST(StandaloneNotificationBar, GivesTheButtonTheRightOfTheBarAndTheLabelTheRest)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TextButton::Listener* none = nullptr;
    NotificationArea bar(none);
    struct Case
    {
        int width;
        juce::Rectangle<int> button, label;
    };
    // The button keeps 3 pixels from the edges and is at most 120 wide. At width 400 it starts at
    // 400 - 3 - 120 = 277 and leaves the label 277 - 3 = 274. At 126 it takes all the room, and at
    // 100 it shrinks to 100 - 6 = 94, the label's width staying at 0 rather than going negative.
    const Case cases[] = {
        { 400, { 277, 3, 120, 24 }, { 3, 3, 274, 24 } },
        { 126, { 3, 3, 120, 24 }, { 3, 3, 0, 24 } },
        { 100, { 3, 3, 94, 24 }, { 3, 3, 0, 24 } },
    };
    for (const Case& c : cases)
    {
        bar.setSize(c.width, 30);
        EXPECT_EQ(bar.getSettingsButton().getBounds(), c.button) << c.width;
        EXPECT_EQ(bar.getLabel().getBounds(), c.label) << c.width;
    }
    EXPECT_EQ(bar.getLabel().getText(), "Audio input is muted to avoid feedback loop");
    EXPECT_EQ(bar.getSettingsButton().getButtonText(), "Audio/MIDI Settings");
    EXPECT_TRUE(bar.isAlwaysOnTop());
}

TEST(StandaloneNotificationBar, PaintsAPaleBarOverAGoldenLine)
{
    juce::ScopedJuceInitialiser_GUI juce;
    NotificationArea bar(nullptr);
    bar.setSize(400, 30);
    // Label and button are hidden so that the sampled pixels are the bar's own painting.
    bar.getLabel().setVisible(false);
    bar.getSettingsButton().setVisible(false);
    const juce::Image image = Corvane::test::paintComponent(bar);
    // In a bar 30 high, row 29 is the last. Finding the pale colour already in row 28 limits the
    // line to one pixel, and (399, 0) shows that the fill reaches the far corner.
    EXPECT_EQ(image.getPixelAt(10, 29).getARGB(), 0xffb8860bu);
    EXPECT_EQ(image.getPixelAt(200, 28).getARGB(), 0xfffafad2u);
    EXPECT_EQ(image.getPixelAt(399, 0).getARGB(), 0xfffafad2u);
}

// A machine where no device opens: the device manager still has a type (the
// first one), so the dialog's type box is not blank, and the dialog says
// that no device is open; opening one takes the note away.
TEST(StandaloneSettingsDialog, WithNoDeviceOpenItShowsTheFirstTypeAndSaysSo)
{
    juce::ScopedJuceInitialiser_GUI juce;
    DeviceShape noCard;
    noCard.present = false;
    auto holder = std::make_unique<StandalonePluginHolder>(nullptr, false, juce::String(), nullptr,
                                                           configs({ { 2, 2 } }), false,
                                                           [] { return new RecordingProcessor(); },
                                                           std::make_unique<TestDeviceType>(noCard));
    juce::AudioDeviceManager& devices = holder->getDeviceManager();
    // The device manager may also offer this machine's own device types, and one of those could
    // have opened; the state under test then does not exist.
    if (devices.getCurrentAudioDevice() != nullptr)
        GTEST_SKIP() << "a device of this machine opened";
    ASSERT_FALSE(devices.getAvailableDeviceTypes().isEmpty());
    EXPECT_EQ(devices.getCurrentAudioDeviceType(), devices.getAvailableDeviceTypes().getFirst()->getTypeName());

    StandalonePluginHolder::SettingsComponent settings(*holder, devices, 1, 2, 1, 2);
    settings.setSize(500, 550);
    EXPECT_TRUE(settings.getNoDeviceLabel().isVisible());
    EXPECT_EQ(settings.getNoDeviceLabel().getText(), "No audio device could be opened.");
    EXPECT_EQ(settings.getNoDeviceLabel().getY(), 0);
    EXPECT_GE(settings.getDeviceSelector().getY(), settings.getNoDeviceLabel().getBottom());

    auto withCard = std::make_unique<StandalonePluginHolder>(nullptr, false, juce::String(), nullptr,
                                                             configs({ { 2, 2 } }), false,
                                                             [] { return new RecordingProcessor(); },
                                                             std::make_unique<TestDeviceType>());
    // The test type is expected last in the manager's list, after any types of the platform. The
    // cast gives null for another type, which the assertion catches before the pointer is used.
    auto* type = dynamic_cast<TestDeviceType*>(withCard->getDeviceManager().getAvailableDeviceTypes().getLast());
    ASSERT_NE(type, nullptr);
    StandalonePluginHolder::SettingsComponent shown(*withCard, withCard->getDeviceManager(), 1, 2, 1, 2);
    shown.setSize(500, 550);
    // The device opens after the component has been built and laid out, so the note can go away
    // only through the manager's change message, delivered on the next line.
    ASSERT_NE(openTestDevice(withCard->getDeviceManager(), *type, 2, 2), nullptr);
    Corvane::test::dispatchPendingMessages();
    EXPECT_FALSE(shown.getNoDeviceLabel().isVisible());
    // The first component still shows its note and has the same size, so it serves as the measure
    // for the room given back.
    EXPECT_LT(shown.getDeviceSelector().getY(), settings.getDeviceSelector().getY()) << "the note's room is given back";
}

// Every row of the dialog has a place of its own, with or without the
// feedback-loop row and with or without an open device: the note that no
// device opened pushes the rows below it down instead of lying over them.
TEST(StandaloneSettingsDialog, NoTwoRowsOverlap)
{
    juce::ScopedJuceInitialiser_GUI juce;
    for (const bool feedback : { true, false })
        for (const bool device : { false, true })
        {
            const std::string what = std::string(feedback ? "feedback-loop row" : "no feedback-loop row")
                                   + (device ? ", device open" : ", no device");
            DeviceShape shape;
            shape.present = device;
            auto holder = std::make_unique<StandalonePluginHolder>(nullptr, false, juce::String(), nullptr,
                                                                   configs({ { 1, 1 } }), false,
                                                                   [] { return new RecordingProcessor(); },
                                                                   std::make_unique<TestDeviceType>(shape));
            holder->processorHasPotentialFeedbackLoop = feedback;
            juce::AudioDeviceManager& devices = holder->getDeviceManager();
            if (device)
            {
                auto* type = dynamic_cast<TestDeviceType*>(devices.getAvailableDeviceTypes().getLast());
                ASSERT_NE(type, nullptr);
                ASSERT_NE(openTestDevice(devices, *type, 1, 1), nullptr) << what;
            }
            else
                devices.closeAudioDevice(); // whatever this machine could open
            // The device manager announces opening and closing by message. Delivering those now
            // lets the component start from a settled state.
            Corvane::test::dispatchPendingMessages();

            StandalonePluginHolder::SettingsComponent settings(*holder, devices, 1, 2, 1, 2);
            settings.setSize(500, 550);
            Corvane::test::dispatchPendingMessages();
            // These assertions make sure that the intended combination is on screen; with a row
            // missing, the overlap check below would pass without having compared it.
            ASSERT_EQ(settings.getNoDeviceLabel().isVisible(), ! device) << what;
            ASSERT_EQ(settings.getMuteToggle().isVisible(), feedback) << what;
            ASSERT_EQ(settings.getMuteLabel().isVisible(), feedback) << what;

            // Hidden children may keep bounds from an earlier layout, so only visible ones are
            // compared.
            std::vector<juce::Component*> shown;
            for (juce::Component* child : settings.getChildren())
                if (child->isVisible())
                    shown.push_back(child);
            for (size_t i = 0; i < shown.size(); ++i)
            {
                // Left, top and right edges must lie inside the dialog; the bottom edge is not
                // part of this check.
                const juce::Rectangle<int> b = shown[i]->getBounds();
                EXPECT_TRUE(b.getX() >= 0 && b.getY() >= 0 && b.getRight() <= settings.getWidth())
                    << what << ": " << shown[i]->getName() << " " << shown[i]->getBounds().toString();
                // Starting at i + 1 compares each pair once and no row with itself. Edges that
                // merely touch do not intersect in JUCE, so rows may follow each other without a
                // gap.
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(shown[i]->getBounds().intersects(shown[j]->getBounds()))
                        << what << ": " << shown[i]->getName() << " " << shown[i]->getBounds().toString() << " and "
                        << shown[j]->getName() << " " << shown[j]->getBounds().toString();
            }
            // Each combination gets its own name, such as settings-dialog-feedback-no-device, so
            // the four snapshots do not overwrite each other.
            const std::string name = std::string("settings-dialog-") + (feedback ? "feedback" : "no-feedback")
                                   + (device ? "-device" : "-no-device");
            EXPECT_TRUE(Corvane::test::saveSnapshots(settings, "standalone", name).saved) << what;
        }
}
