/*
 * Shows a section's slots through a scrolling viewport and keeps two selectors, a backdrop, the
 * Load and Save buttons and the scroll arrows in step with it. Showing or hiding a selector
 * reaches componentVisibilityChanged, which updates the buttons and then places the selectors and
 * the backdrop again. Layouts and changes of the parent lead to the same placeSelectors, so the
 * bounds are worked out in one place. The arrows depend on the scroll bar instead and are
 * refreshed by layout and by each idle tick. The model selector lies inside the scrolling content
 * but the program selector directly in the view, so their bounds need different coordinates.
 */
#include "views/slots/SlotContainerComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/controls/StockButtons.h"
#include "ui/lookandfeel/Theme.h"
#include "views/footer/FooterComponent.h"
#include "views/pedalboard/PedalboardProgramSaveDialog.h"
#include "views/slots/BasePedalboardContentComponent.h"
#include "views/slots/BaseRackmountContentComponent.h"

namespace
{
ModelSelectorLayout programSelectorLayout()
{
    ModelSelectorLayout layout;
    layout.columns = 4;
    return layout;
}

// The editor's bottom band, whose artwork runs across the whole window under
// the footer's labels, starts 840 down.
constexpr int bottomBandTop = FooterComponent::designHeight - 60;
} // namespace

void SelectorBackdrop::setOpening(juce::Rectangle<int> area)
{
    // placeSelectors passes an opening at every layout and parent change, so an unchanged one
    // returns here without a repaint.
    if (area == opening)
        return;
    opening = area;
    repaint();
}

void SelectorBackdrop::paint(juce::Graphics& g)
{
    // A list of rectangles rather than one, since cutting a hole from the middle leaves several
    // pieces. An empty opening cuts nothing and the whole backdrop is filled.
    juce::RectangleList<int> covered(getLocalBounds());
    covered.subtract(opening);
    g.setColour(Theme::getBlackColour());
    g.fillRectList(covered);
}

bool SelectorBackdrop::hitTest(int x, int y)
{
    // Returning false inside the opening lets the click fall through to the model selector
    // beneath. An empty opening contains no point, so the backdrop then takes each click within
    // its bounds.
    return ! opening.contains(x, y);
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::SlotContainerComponent(
    PraxelAudioApplication& application, Praxel::Slot::Type::Value slotType, int slotCount,
    const ModelSelectorLayout& layout, const juce::String& name)
    : AudioApplicationEditor(application, Corvane::juce_ext::fromJuce(name)),
      praxelApplication(application),
      slotType(slotType),
      slotCount(slotCount),
      content(application, slotType, slotCount, layout, name),
      programSelector(application, slotType, programSelectorLayout())
{
    // The viewport must not delete the content, which is a member here; hence false. The content
    // has to know its viewport before restoreScrolling, which returns at once without one.
    viewport.setViewedComponent(&content, false);
    content.setViewport(&viewport);
    content.restoreScrolling();

    for (juce::Button* arrow : { static_cast<juce::Button*>(&backwardArrow), static_cast<juce::Button*>(&forwardArrow) })
    {
        arrow->setSize(48, 48);
        arrow->setAlpha(0.6f);
        arrow->getProperties().set("l&f_buttons_fully_rounded", true);
        // Held, an arrow keeps scrolling.
        arrow->setRepeatSpeed(10, 10, -1);
    }

    loadButton.setSize(120, 28);
    saveButton.setSize(120, 28);
    loadButton.setButtonText(isRack ? "Load Rack" : "Load Pedalboard");
    saveButton.setButtonText(isRack ? "Save Rack" : "Save Pedalboard");
    loadButton.onClick = [this] { loadButtonClicked(); };
    saveButton.onClick = [this] { saveButtonClicked(); };

    // One click moves the bar one step; the asynchronous notification leaves the viewport to
    // follow after the click handler has returned.
    backwardArrow.onClick = [this] { getScrollingBar().moveScrollbarInSteps(-1, juce::sendNotificationAsync); };
    forwardArrow.onClick = [this] { getScrollingBar().moveScrollbarInSteps(1, juce::sendNotificationAsync); };

    addAndMakeVisible(viewport);
    addAndMakeVisible(loadButton);
    addAndMakeVisible(saveButton);
    addAndMakeVisible(backwardArrow);
    addAndMakeVisible(forwardArrow);
    // Both start hidden. Added after the buttons and arrows, they lie above them, and the program
    // selector lies above the backdrop.
    addChildComponent(selectorBackdrop);
    addChildComponent(programSelector);
    programSelector.addComponentListener(this);
    content.getModelSelector().addComponentListener(this);
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::~SlotContainerComponent()
{
    // Unregistered before the members go, so that neither selector can call into a view that is
    // half destroyed.
    content.getModelSelector().removeComponentListener(this);
    programSelector.removeComponentListener(this);
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
void SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::setBaseSize(int w, int h)
{
    // With w = 1000 and h = 800, a rack's viewport becomes 1016 by 800 and a pedalboard's 1000 by
    // 816, while the view itself stays 1000 by 800.
    if (isRack)
        viewport.setSize(w + 16, h);
    else
        viewport.setSize(w, h + 16);
    AudioApplicationEditor::setBaseSize(w, h);
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
void SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::setSlotEditingLocked(bool locked)
{
    content.setSlotEditingLocked(locked);
    for (int i = 0; i < content.getSlotCount(); ++i)
    {
        content.getSwapButton(i).setVisible(! locked);
        content.getRemoveButton(i).setVisible(! locked);
    }
    refreshLoadAndSaveButtons();
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
void SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::refreshLoadAndSaveButtons()
{
    // Computed afresh from all three conditions, so it does not matter whether the lock or a
    // selector changed last: closing a selector in a locked view leaves the buttons hidden.
    const bool shown = ! content.isSlotEditingLocked() && ! programSelector.isVisible()
                       && ! content.getModelSelector().isVisible();
    loadButton.setVisible(shown);
    saveButton.setVisible(shown);
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
void SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::componentVisibilityChanged(
    juce::Component& component)
{
    if (&component != &programSelector && &component != &content.getModelSelector())
        return;
    // Neither call changes a selector's visibility, so this callback does not set itself off
    // again.
    refreshLoadAndSaveButtons();
    placeSelectors();
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
void SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::layout()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int W = helper->getBaseWidth();
    const int H = helper->getBaseHeight();
    // The viewport and the content come before placeSelectors, which reads the viewport's position
    // and its scroll offset.
    helper->setTopLeftPosition(viewport, 0, 0);
    helper->setTopLeftPosition(content, 0, 0);
    placeSelectors();
    if (isRack)
    {
        // Centres 40 apart leave a gap of 12 between the two buttons, which are 28 high. The
        // arrows, 48 across and centred 32 from the edge, keep 8 clear of it.
        helper->setCentrePosition(loadButton, W - 80, H / 2 - 20);
        helper->setCentrePosition(saveButton, W - 80, H / 2 + 20);
        helper->setCentrePosition(backwardArrow, W / 2 - 32, 32);
        helper->setCentrePosition(forwardArrow, W / 2 - 32, H - 32);
    }
    else
    {
        // Here the buttons sit side by side: centres 144 apart and a width of 120 leave a gap of
        // 24.
        helper->setCentrePosition(loadButton, W / 2 - 72, H - 160);
        helper->setCentrePosition(saveButton, W / 2 + 72, H - 160);
        helper->setCentrePosition(backwardArrow, 32, H / 2 - 32);
        helper->setCentrePosition(forwardArrow, W - 32, H / 2 - 32);
    }
    // No arrow shows where nothing lies until the first tick.
    refreshArrows();
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
juce::Rectangle<int> SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::getAreaClearOfTheFooter() const
{
    const auto area = getLocalBounds();
    auto* editor = getParentComponent();
    auto* helper = getResizeHelper();
    // The editor that hosts the footer's views is the one the footer covers.
    if (dynamic_cast<const FooterViewHost*>(editor) == nullptr || helper == nullptr)
        return area;
    using Corvane::juce_ext::ComponentResizeHelper;
    // The limits are design sizes of the editor, so they are scaled first: at scale 0.5 the band
    // that starts at 840 starts at 420.
    const double scale = helper->getScale();
    const int side = ComponentResizeHelper::roundScaled(FooterComponent::meterBandWidth * scale);
    const auto clear = juce::Rectangle<int>::leftTopRightBottom(
        side, 0, editor->getWidth() - side, ComponentResizeHelper::roundScaled(bottomBandTop * scale));
    // The clear part is in the editor's coordinates. It is converted to the view's own and cut to
    // the view, so the result is empty when the two do not overlap.
    return area.getIntersection(getLocalArea(editor, clear));
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
juce::Rectangle<int> SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::fitSelector(
    const Corvane::juce_ext::AudioApplicationEditor& selector, juce::Rectangle<int> clear) const
{
    // The smallest of three scales wins. A selector of 800 by 600 at scale 1 in a clear area of
    // 1200 by 450 gets min(1, 1.5, 0.75) = 0.75, so it becomes 600 by 450 and starts 300 from the
    // area's left edge.
    const int selectorWidth = selector.getBaseWidth();
    const int selectorHeight = selector.getBaseHeight();
    jassert(getResizeHelper() != nullptr && selectorWidth > 0 && selectorHeight > 0);
    // Larger than the part of the view clear of the footer, it shrinks as a
    // whole, so its close button and every card's buttons stay in reach; it
    // lays itself out by its height, so its width follows.
    const double scale = juce::jmin(getResizeHelper()->getScale(), static_cast<double>(clear.getWidth()) / selectorWidth,
                                    static_cast<double>(clear.getHeight()) / selectorHeight);
    using Corvane::juce_ext::ComponentResizeHelper;
    // Rounding could make the size a pixel larger than the area, so each side is capped again.
    const int w = juce::jmin(clear.getWidth(), ComponentResizeHelper::roundScaled(selectorWidth * scale));
    const int h = juce::jmin(clear.getHeight(), ComponentResizeHelper::roundScaled(selectorHeight * scale));
    return { clear.getX() + (clear.getWidth() - w) / 2, clear.getY(), w, h };
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
void SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::placeSelectors()
{
    auto& models = content.getModelSelector();
    const auto clear = getAreaClearOfTheFooter();
    if (getResizeHelper() != nullptr && ! clear.isEmpty())
    {
        // Placed even while hidden, so its bounds are already right when it opens.
        programSelector.setBounds(fitSelector(programSelector, clear));
        juce::Rectangle<int> opening;
        // A fitted x of 300 with the content scrolled by 600 and the viewport at 0 becomes 900 in
        // the content. Without the offset the selector would open at the start of the content, out
        // of sight.
        if (models.isVisible())
        {
            // It lies in the content, which scrolls: over the part on show.
            models.setBounds(fitSelector(models, clear) + viewport.getViewPosition() - viewport.getPosition());
            opening = getLocalArea(&models, models.getLocalBounds());
        }
        // Under the meters too, as over the other views; not over the bottom band.
        selectorBackdrop.setBounds(getLocalBounds().withBottom(clear.getBottom()));
        // The opening is in the view's coordinates. They serve for the backdrop as well only
        // because its top left corner is the view's.
        selectorBackdrop.setOpening(opening);
    }
    // Outside the size check, so the backdrop also goes or comes when nothing could be placed.
    selectorBackdrop.setVisible(programSelector.isVisible() || models.isVisible());
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
void SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::onIdle()
{
    content.handleIdleTick(false);
    // Its no-results note follows the grid.
    programSelector.handleIdleTick(false);
    refreshArrows();
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
void SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::refreshArrows()
{
    // The model selector lies in the viewport beneath the arrows, which would show over it. The
    // program selector is not asked about: it and the backdrop lie above the arrows.
    const auto& selector = content.getModelSelector();
    const bool selectorOpen = selector.isVisible() && selector.isCurrentlyModal();
    juce::ScrollBar& bar = getScrollingBar();
    // With content of 2000 and 800 on show, the range 0 to 800 shows the forward arrow alone, 600
    // to 1400 both, and 1200 to 2000 the backward arrow alone.
    backwardArrow.setVisible(! selectorOpen && bar.getCurrentRangeStart() > 0.0);
    forwardArrow.setVisible(! selectorOpen && bar.getMaximumRangeLimit() > bar.getCurrentRange().getEnd());
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
void SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::loadButtonClicked()
{
    if (programSelector.isVisible())
        return;
    // Showing it calls componentVisibilityChanged at once, so the buttons are hidden and the
    // selector is fitted before it turns modal.
    programSelector.setVisible(true);
    // It takes the keyboard focus, has no callback, and is not deleted when dismissed, because it
    // is a member.
    if (! programSelector.isCurrentlyModal())
        programSelector.enterModalState(true, nullptr, false);
}

template <typename Content, typename BackwardArrow, typename ForwardArrow>
void SlotContainerComponent<Content, BackwardArrow, ForwardArrow>::saveButtonClicked()
{
    PedalboardProgramSaveDialog::show(praxelApplication, slotType, isRack, *this);
}

// The member functions are defined in this source file, so each combination of content and arrows
// in use has to be instantiated here or it will not link.
template class SlotContainerComponent<BasePedalboardContentComponent, ButtonPrev, ButtonNext>;
template class SlotContainerComponent<BaseRackmountContentComponent, ButtonUp, ButtonDown>;
