#pragma once

#include "core/containers/PointersArray.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/PopupMenuTriggerArea.h"
#include "ui/editors/ModuleEditorContainer.h"
#include "ui/editors/PraxelModuleEditor.h"

#include <vector>

namespace teardown_test
{
// A module editor with one knob bound to its first parameter, so that there
// is a child under the mouse as in the model editors.
class KnobModuleEditor : public PraxelModuleEditor
{
public:
    explicit KnobModuleEditor(const juce::Image& strip) : knob(strip, 16, false, "Drive")
    {
        setSize(160, 180);
        knob.setBounds(40, 50, 80, 80);
        addMakeVisibleAndBindSlider(&knob, 0, true, false);
    }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff3a2f28));
        g.setColour(juce::Colours::antiquewhite);
        g.drawText(getName(), getLocalBounds().removeFromTop(40), juce::Justification::centred);
    }

    FilmStripKnob knob;
};

// A pedalboard's content as the views build it: an application editor and a
// module-editor container with a row of slots, each with a menu trigger area
// it owns and, when filled, a module editor it only shows. It listens to the
// mouse of every editor it shows through the container.
class SlotsContent : public Corvane::juce_ext::AudioApplicationEditor, public ModuleEditorContainer
{
public:
    static constexpr int slotWidth = 170;

    SlotsContent(Corvane::juce_ext::AudioApplication& app, int numSlots)
        : AudioApplicationEditor(app, "slots"), ModuleEditorContainer(nullptr)
    {
        setSize(numSlots * slotWidth, 220);
        for (int slot = 0; slot < numSlots; ++slot)
        {
            auto* area = triggerAreas.add(new PopupMenuTriggerArea(&slotMenu, "slot menu"));
            area->setBounds(slot * slotWidth, 190, slotWidth, 30);
            addAndMakeVisible(area);
            area->addMouseListener(this, false);
        }
        slotMenu.addItem("Remove", [] {});
    }

    // Detaches what it showed, then shows and listens to these, one a slot;
    // null leaves a slot empty.
    void showEditors(const std::vector<PraxelModuleEditor*>& editors)
    {
        for (auto* editor : shown)
            if (editor != nullptr && editor->getParentComponent() == this)
                removeChildComponent(editor);
        stopListeningToAllModuleEditorMice();
        shown.clear();
        for (size_t slot = 0; slot < editors.size(); ++slot)
        {
            PraxelModuleEditor* editor = editors[slot];
            shown.add(editor);
            if (editor == nullptr)
                continue;
            addAndMakeVisible(editor);
            editor->setTopLeftPosition(static_cast<int>(slot) * slotWidth + 5, 5);
            listenToModuleEditorMouse(*this, *editor, true);
        }
    }

    void onModuleEditorsChanged() override { showEditors(nextEditors); }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff202020)); }

    // Presses heard from the editors shown, by editor.
    void mouseDown(const juce::MouseEvent& e) override
    {
        for (auto* editor : shown)
            if (editor != nullptr && (e.originalComponent == editor || editor->isParentOf(e.originalComponent)))
                ++pressesFrom[editor];
    }

    std::vector<PraxelModuleEditor*> nextEditors;
    std::map<PraxelModuleEditor*, int> pressesFrom;

private:
    juce::PopupMenu slotMenu;
    juce::OwnedArray<PopupMenuTriggerArea> triggerAreas;
    Corvane::PointersArray<PraxelModuleEditor> shown;
};
} // namespace teardown_test
