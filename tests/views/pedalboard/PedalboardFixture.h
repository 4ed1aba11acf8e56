#pragma once

#include "../selector/SelectorFixture.h"

#include "views/pedalboard/BlockPresetCalls.h"
#include "views/pedalboard/PedalboardProgramSelectorComponent.h"
#include "views/pedalboard/PedalboardProgramSelectorTableItem.h"
#include "views/pedalboard/PedalboardProgramSelectorTableListBox.h"

#include <map>
#include <string>
#include <vector>

namespace pedalboard_test
{
using namespace selector_test;
using Slot = Praxel::Slot;
using SlotType = Praxel::Slot::Type;

// The layout the containers hand to the popup.
inline ModelSelectorLayout programLayout()
{
    ModelSelectorLayout layout;
    layout.columns = 4;
    return layout;
}

juce::File blocksFolder();
juce::File sectionFolder(SlotType::Value section);
// Every file and folder below the blocks folder's parent, relative, sorted.
juce::StringArray listingAround();
// A ".block" file whose slots name these models, in order, from Stompbox 1
// (or Effect 1) on.
void writeProgram(SlotType::Value section, const juce::String& name, const juce::StringArray& models);
void writeRaw(SlotType::Value section, const juce::String& fileName, const juce::String& text);

// Counts the controller calls made through the views, by operation.
class CallCounter
{
public:
    CallCounter();
    ~CallCounter();
    int total() const;
    int operator[](const std::string& operation) const;

private:
    std::map<std::string, int> calls;
};

// What a modal alert shows; empty when none is up.
struct AlertSeen
{
    juce::AlertWindow* window = nullptr;
    juce::String title, message;
    juce::StringArray buttons;
    juce::TextEditor* field = nullptr;
    bool shown() const { return window != nullptr; }
};

AlertSeen topAlert();
// Presses the alert's button of that text and lets the answer run.
void press(const AlertSeen& alert, const juce::String& button);
// Closes every alert still up, without answers.
void dismissAlerts();

class PedalboardTest : public SelectorTest
{
protected:
    PedalboardTest();
    ~PedalboardTest() override;
    // A stand-in for the main editor: the application's active editor, on screen.
    juce::AudioProcessorEditor& openEditor();
    void closeEditor();
    // Models of a section's slots, "(empty)" where none.
    juce::StringArray sectionModels(SlotType::Value section);
    void putModels(SlotType::Value section, const juce::StringArray& models);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class OnScreenPedalboardTest : public PedalboardTest
{
protected:
    void SetUp() override
    {
        if (! displayReady())
            GTEST_SKIP() << "needs a display";
    }
};
} // namespace pedalboard_test
