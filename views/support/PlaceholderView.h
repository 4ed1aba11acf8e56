#pragma once

#include "framework/juce_ext/editors/AudioApplicationEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What a view shows until it is built: its outline and its class name with
// its design size, on a transparent ground, so the window can be laid out and
// looked at before every view exists. It counts the calls its owner makes.
class PlaceholderView : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    // Where the caption sits, in design units of the view.
    struct Caption
    {
        float x = -1.0f; // -1: the middle
        float y = -1.0f;
        float height = 22.0f;
    };

    PlaceholderView(Corvane::juce_ext::AudioApplication& application, const juce::String& componentName,
                    const juce::String& className, int designWidth, int designHeight, bool panel);

    void paint(juce::Graphics& g) override;
    void onIdle() override { ++idleTicks; }

    const juce::String& getClassName() const noexcept { return className; }
    int getIdleTicks() const noexcept { return idleTicks; }

protected:
    void setCaption(Caption where) { caption = where; }

private:
    juce::String className;
    juce::String sizeText;
    // A panel fills its bounds, a layer only outlines them.
    bool panel;
    Caption caption;
    int idleTicks = 0;
};
