#pragma once

#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "ui/catalogue/PraxelSlot.h"
#include "views/pedalboard/PedalboardProgramSelectorComponent.h"
#include "views/selector/ModelSelectorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// Lies over a slot view behind an open selector, in the selectors' own black,
// so nothing beneath a shrunk selector looks usable. A click on it closes the
// selector, as any click outside a modal one does, and goes no further: it
// would otherwise reach the control beneath once the selector had gone. It
// leaves an opening where the model selector, which lies inside the viewport
// beneath it, shows and takes its clicks.
class SelectorBackdrop : public juce::Component
{
public:
    void setOpening(juce::Rectangle<int> area);
    juce::Rectangle<int> getOpening() const noexcept { return opening; }

    void paint(juce::Graphics& g) override;
    bool hitTest(int x, int y) override;

private:
    juce::Rectangle<int> opening;
};

// A view of the main editor that shows a section's slots through a viewport:
// the content with the module editors, two arrows that scroll it a step at a
// time (held, they repeat), Load and Save buttons and the pedalboard-program
// selector. The pedalboard scrolls horizontally, the rack vertically.
template <typename Content, typename BackwardArrow, typename ForwardArrow>
class SlotContainerComponent : public Corvane::juce_ext::AudioApplicationEditor, private juce::ComponentListener
{
public:
    static constexpr bool isRack = Content::family == Content::Family::rack;

    SlotContainerComponent(PraxelAudioApplication& application, Praxel::Slot::Type::Value slotType, int slotCount,
                           const ModelSelectorLayout& layout, const juce::String& name);
    ~SlotContainerComponent() override;

    // The content's design size, which sets the slot spacing.
    void setContentBaseSize(int w, int h) { content.setBaseSize(w, h); }
    // Sizes the viewport (the scroll bar's thickness more across the
    // scrolling direction), then takes w by h as the design size once.
    void setBaseSize(int w, int h) override;
    // Locked, the swap, remove, Load and Save buttons hide and dragging does
    // nothing; the settings areas and the arrows stay as they are.
    void setSlotEditingLocked(bool locked);
    void refreshModuleEditors() { content.refreshModuleEditors(); }

    void onIdle() override;
    void layout() override;
    // The part clear of the footer depends on where the editor shows the
    // view, which can change without the view's own size changing.
    void parentHierarchyChanged() override { placeSelectors(); }
    void parentSizeChanged() override { placeSelectors(); }

    Content& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    PedalboardProgramSelectorComponent& getProgramSelector() noexcept { return programSelector; }
    const SelectorBackdrop& getSelectorBackdrop() const noexcept { return selectorBackdrop; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    BackwardArrow& getBackwardArrow() noexcept { return backwardArrow; }
    ForwardArrow& getForwardArrow() noexcept { return forwardArrow; }
    juce::ScrollBar& getScrollingBar() noexcept
    {
        return isRack ? viewport.getVerticalScrollBar() : viewport.getHorizontalScrollBar();
    }

protected:
    // Load opens the pedalboard-program selector, unless it is open already;
    // Save asks for a name over the main editor and saves the section's slots.
    virtual void loadButtonClicked();
    virtual void saveButtonClicked();
    // Each arrow shows when there is more to see its way and no selector is open.
    void refreshArrows();
    // The part of the view that neither the footer's level meters nor the
    // editor's bottom band lie over, by where the editor shows the view; the
    // whole view outside the main editor. A selector under the meters would
    // have its edges covered and the clicks meant for it taken.
    juce::Rectangle<int> getAreaClearOfTheFooter() const;
    // Either selector, shrunk as a whole to fit clear, the view's part clear
    // of the footer: its bounds in the view, at the top, centred.
    juce::Rectangle<int> fitSelector(const Corvane::juce_ext::AudioApplicationEditor& selector,
                                     juce::Rectangle<int> clear) const;
    // Both selectors at their fitted bounds and the backdrop over the view
    // while either is open; again at every layout, so a zoom change while
    // one is open fits it to the new size. Before the editor has a size, the
    // selectors keep theirs.
    void placeSelectors();
    // Load and Save show while slot editing is unlocked and both selectors are
    // closed: they would show over the model selector or under either one.
    void refreshLoadAndSaveButtons();
    void componentVisibilityChanged(juce::Component& component) override;

    PraxelAudioApplication& praxelApplication;
    const Praxel::Slot::Type::Value slotType;
    const int slotCount;
    juce::Viewport viewport;
    // After the viewport, so it goes first; it stops hearing the viewport then.
    Content content;
    SelectorBackdrop selectorBackdrop;
    PedalboardProgramSelectorComponent programSelector;
    juce::TextButton loadButton;
    juce::TextButton saveButton;
    BackwardArrow backwardArrow;
    ForwardArrow forwardArrow;
};
