#pragma once

#include "framework/descriptors/AudioApplicationDescriptor.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "framework/processors/InputLevelSource.h"
#include "support/MessageLoop.h"
#include "support/UiPainting.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace popups_test
{
struct DescriptorHolder
{
    DescriptorHolder();
    Corvane::AudioApplicationDescriptor popupDescriptor;
};

// The application side the popups see: session metadata with the product's
// keys and defaults, a log of every accepted change, and the input levels the
// calibration reads.
class PopupApplication : private DescriptorHolder,
                         public Corvane::juce_ext::AudioApplication,
                         public Corvane::InputLevelSource
{
public:
    PopupApplication();

    const Corvane::AudioApplicationDescriptor& getApplicationDescriptor() const override { return popupDescriptor; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    Corvane::PeakHolder<float>& getInputPeakHolder() noexcept override { return inputPeak; }
    const Corvane::PeakDetector<float>& getInputMeter() const noexcept override { return inputMeter; }

    // The text of a stored session value, or "?" when it is no text.
    std::string text(const char* key) const;
    double number(const char* key) const;
    bool flag(const char* key) const;

    Corvane::PeakHolder<float> inputPeak;
    Corvane::PeakDetector<float> inputMeter;
    std::vector<std::string> changes;

protected:
    void sessionMetadataChanged(const Corvane::String& key, const Corvane::Variant& value) override;
    void process(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

// A stand-in for the product's editor: an application editor of the given
// size, which popups and views can sit in.
class StandInEditor : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    StandInEditor(Corvane::juce_ext::AudioApplication& application, int width, int height);
    void paint(juce::Graphics& g) override;
};

// JUCE up, with the product's look-and-feel as the default.
class PopupsTest : public testing::Test
{
protected:
    PopupApplication application;
};

// True when an X display is there for real windows.
bool displayReady();

// Puts the editor in a window of its own and, when given, the popup into it,
// hidden and centred.
void putOnScreen(juce::Component& editor, juce::Component* popup = nullptr);

// A stand-in editor of 800 x 600 in a window of its own, for what needs a
// display: modal states, focus, clicks through the window.
class OnScreenTest : public PopupsTest
{
protected:
    void SetUp() override;

    StandInEditor editor { application, 800, 600 };
};

// Runs the message loop for a while; posted clicks, focus and modal endings
// arrive whatever the load.
inline void pumpMessages(int milliseconds = 40)
{
    Corvane::test::runMessageLoop(milliseconds);
}

// Pumps until the test holds, or the deadline passes; the test's last answer.
inline bool pumpUntil(const std::function<bool()>& test, int milliseconds = 10000)
{
    return Corvane::test::runMessageLoopUntil(test, milliseconds);
}

// A left click through the component's window, as the user makes it.
void clickThroughPeer(juce::Component& component, juce::Point<int> localPosition);

// A key pressed in the window of the component, as the user types it.
bool pressKey(juce::Component& component, const juce::KeyPress& key);

// Escape pressed and released through the display server, so that what reads
// the keyboard's state (button shortcuts) sees it too.
void strikeEscapeThroughDisplay(juce::Component& component);
} // namespace popups_test
