#pragma once

#include "app/application/PraxelAudioApplication.h"
#include "views/selector/ModelSelectorComponent.h"
#include "views/selector/ModelSelectorLayout.h"
#include "views/selector/ModelSelectorTableListBox.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace selector_test
{
// Runs what waits on the message queue: action and change messages.
inline void dispatchPending()
{
    Corvane::test::dispatchPendingMessages();
}

// Runs the message loop for a while; what was posted arrives whatever the load.
inline void pump(int milliseconds = 40)
{
    Corvane::test::runMessageLoop(milliseconds);
}

// Pumps until the test holds, or the deadline passes; the test's last answer.
inline bool pumpUntil(const std::function<bool()>& test, int milliseconds = 10000)
{
    return Corvane::test::runMessageLoopUntil(test, milliseconds);
}
bool displayReady();
// A left click through the component's window, as the user makes it.
void clickThroughPeer(juce::Component& component, juce::Point<int> localPosition);
// Escape pressed and released through the display server, so that button
// shortcuts, which read the keyboard's state, see it too.
void strikeEscapeThroughDisplay(juce::Component& component);

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

inline juce::StringArray names(std::initializer_list<const char*> list)
{
    juce::StringArray result;
    for (const char* name : list)
        result.add(name);
    return result;
}

inline ModelSelectorLayout amplifierLayout()
{
    return ModelSelectorLayout::make(3, ModelSelectorLayout::amplifierCategories);
}
inline ModelSelectorLayout stompboxLayout()
{
    return ModelSelectorLayout::make(4, ModelSelectorLayout::stompboxCategories);
}
inline ModelSelectorLayout effectLayout()
{
    return ModelSelectorLayout::make(4, ModelSelectorLayout::effectCategories);
}

// The product, made once per test.
class SelectorTest : public testing::Test
{
protected:
    SelectorTest();
    ~SelectorTest() override;

    PraxelAudioApplication& app() { return *application; }
    PraxelController& controller() { return application->controller; }
    juce::String modelIn(Praxel::Slot::Value slot);

    std::unique_ptr<PraxelAudioApplication> application;
};

// The stand-in for the view that owns the popup: an editor of the product's
// design size in a window of its own, the popup a hidden child at (0, 80).
class HostView : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    HostView(PraxelAudioApplication& application, Praxel::Slot::Value slot, const ModelSelectorLayout& layout);
    ~HostView() override;
    void paint(juce::Graphics& g) override;
    void layout() override;
    // As the owners open it: on top, shown, modal with the focus.
    void open();

    ModelSelectorComponent selector;
    ChangeCounter closes;
};

class OnScreenSelectorTest : public SelectorTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    HostView& host(Praxel::Slot::Value slot, const ModelSelectorLayout& layout);

    std::unique_ptr<HostView> view;
};
} // namespace selector_test
