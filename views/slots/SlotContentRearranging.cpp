#include "views/slots/SlotContentComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/modules/PraxelModule.h"
#include "ui/editors/PraxelModuleEditor.h"
#include "ui/lookandfeel/Theme.h"

// Rearranging a section's modules: the swap buttons pick a slot and then the
// slot it moves to, the remove buttons empty a slot, and a hosted editor can
// be dragged onto another slot with a live preview of the new order. The
// controller moves the modules; the content then shows its slots again.

namespace
{
juce::String modelNameOf(const PraxelModuleEditor* editor)
{
    if (editor == nullptr || editor->getModuleInstance() == nullptr)
        return "Select...";
    const Praxel::Model::Descriptor* descriptor =
        Praxel::Model::getDescriptor(editor->getModuleInstance()->getModel());
    return descriptor != nullptr ? descriptor->getName() : juce::String("Select...");
}
} // namespace

void SlotContentComponent::swapButtonClicked(int position)
{
    if (swapSourceSlot == -1)
    {
        swapSourceSlot = position;
        return;
    }
    if (position != swapSourceSlot)
    {
        praxelApplication.controller.moveSlotModule(getSlotOfPosition(swapSourceSlot), getSlotOfPosition(position));
        refreshModuleEditors();
    }
    swapSourceSlot = -1;
}

void SlotContentComponent::removeButtonClicked(int position)
{
    praxelApplication.controller.removeSlotModule(getSlotOfPosition(position));
    refreshModuleEditors();
}

void SlotContentComponent::componentVisibilityChanged(juce::Component& component)
{
    // Only the viewport's own showing or hiding: hiding the whole view keeps
    // a pending swap.
    if (&component == viewport.getComponent())
        swapSourceSlot = -1;
}

int SlotContentComponent::findSlotAt(juce::Point<int> position) const
{
    for (int i = 0; i < slotCount; ++i)
        if (slotBounds[static_cast<size_t>(i)].contains(position))
            return i;
    return -1;
}

void SlotContentComponent::mouseDown(const juce::MouseEvent& e)
{
    if (slotCount == 0 || slotEditingLocked)
        return;
    const juce::Point<int> p = e.getEventRelativeTo(this).getPosition();
    for (int i = 0; i < slotCount; ++i)
    {
        PraxelModuleEditor* editor = moduleEditors[i];
        if (editor == nullptr || ! settingsAreas[i]->getBounds().contains(p))
            continue;
        editor->toFront(true);
        if (auto* v = viewport.getComponent())
            v->setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::never);
        dragSnapshot = moduleEditors;
        dragSlot = i;
        return;
    }
}

void SlotContentComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (slotEditingLocked || ! e.mods.isLeftButtonDown() || dragSlot < 0)
        return;
    const juce::Point<int> p = e.getEventRelativeTo(this).getPosition();
    auto* v = viewport.getComponent();
    const juce::Point<int> q = v != nullptr ? e.getEventRelativeTo(v).getPosition() : p;
    PraxelModuleEditor* dragged = moduleEditors[dragSlot];
    if (dragged == nullptr)
        return;

    // The editor follows the mouse along the family's direction, never
    // leaving the content.
    const bool rack = family == Family::rack;
    const juce::Rectangle<int> bounds = dragged->getBounds();
    if (rack)
    {
        const int half = bounds.getHeight() / 2;
        const int y = std::max(half, std::min(p.y, getHeight() - half));
        dragged->setCentrePosition(bounds.getCentreX(), y);
    }
    else
    {
        const int half = bounds.getWidth() / 2;
        const int x = std::max(half, std::min(p.x, getWidth() - half));
        dragged->setCentrePosition(x, bounds.getCentreY());
    }
    if (v != nullptr)
        v->autoScroll(q.x, q.y, rack ? bounds.getHeight() / 2 : bounds.getWidth() / 2, 5);
    beginDragAutoRepeat(10);

    const int under = findSlotAt(p);
    if (under >= 0)
        dropSlot = under;
    if (dropSlot < 0)
        return;

    Corvane::PointersArray<PraxelModuleEditor> preview(dragSnapshot);
    preview.move(dragSlot, dropSlot, true);
    const juce::Colour plain = findColour(juce::TextButton::buttonColourId);
    for (int i = 0; i < slotCount; ++i)
    {
        PraxelModuleEditor* shown = i < preview.size() ? preview[i] : nullptr;
        const juce::Rectangle<int> target = slotBounds[static_cast<size_t>(i)];
        if (i != dropSlot && shown != nullptr)
        {
            if (rack)
                shown->setCentrePosition(shown->getBounds().getCentreX(), target.getCentreY());
            else
                shown->setCentrePosition(target.getCentreX(), shown->getBounds().getCentreY());
        }
        slotNameButtons[i]->setButtonText(modelNameOf(shown));
        slotNameButtons[i]->setColour(juce::TextButton::buttonColourId,
                                      i == dropSlot ? Theme::getAccentColour().withAlpha(0.25f) : plain);
    }
}

void SlotContentComponent::mouseUp(const juce::MouseEvent& e)
{
    if (slotEditingLocked || dragSlot < 0)
        return;
    const int target = findSlotAt(e.getEventRelativeTo(this).getPosition());
    if (target >= 0)
        praxelApplication.controller.moveSlotModule(getSlotOfPosition(dragSlot), getSlotOfPosition(target));
    // Always, even when a refresh emptied the dragged slot meanwhile: a drag
    // state left set would take over every later press.
    dragSlot = -1;
    dropSlot = -1;
    if (auto* v = viewport.getComponent())
        v->setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::all);
    refreshModuleEditors();
}
