/*
 * Lays out one editor, a settings area with its menu, and swap, remove and name buttons for each
 * slot position, and runs the model selector and the copy and paste of settings. The controller
 * holds the truth about the slots: actions change it and then call refreshModuleEditors, while
 * onModuleEditorsChanged drops the hosted editors and collects them again from the slot instances.
 * The editors belong to those instances and are only borrowed here. Opening the selector stops
 * scrolling, and the selector's change message brings it back. Colours, names and enabled states
 * are not set by the actions' own code but on the next idle tick.
 */
#include "views/slots/SlotContentComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "core/containers/HashMap.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/editors/PraxelModuleEditor.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/PraxelLookAndFeel.h"
#include "ui/lookandfeel/Theme.h"
#include "ui/popups/AlertHelper.h"

#include <cmath>

namespace
{
using Clipboard = Corvane::HashMap<Corvane::String, Corvane::Program>;

// One per family, shared by every editor window and plug-in instance of the
// process, keyed by the view's name: a copy survives closing the window.
Clipboard& pedalboardClipboard()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // source files are set up.
    static Clipboard clipboard;
    return clipboard;
}

Clipboard& rackClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}

Clipboard& clipboardOf(SlotContentComponent::Family family)
{
    return family == SlotContentComponent::Family::rack ? rackClipboard() : pedalboardClipboard();
}

Praxel::Slot::Value firstSlotOf(Praxel::Slot::Type::Value type)
{
    // Gives the model selector a valid slot to start with; openModelSelector replaces it with the
    // slot that was clicked. A value outside the listed types ends at Stompbox1 too.
    switch (type)
    {
        case Praxel::Slot::Type::Amplifier: return Praxel::Slot::Amplifier;
        case Praxel::Slot::Type::Cabinet: return Praxel::Slot::Cabinet;
        case Praxel::Slot::Type::Effect: return Praxel::Slot::Effect1;
        case Praxel::Slot::Type::Stompbox: break;
    }
    return Praxel::Slot::Stompbox1;
}

int truncated(double value)
{
    // Cuts toward zero: 12.9 gives 12 and -12.9 gives -12.
    return static_cast<int>(std::trunc(value));
}
} // namespace

SlotContentComponent::SlotContentComponent(Family family, PraxelAudioApplication& application,
                                           Praxel::Slot::Type::Value slotType, int slotCount,
                                           const ModelSelectorLayout& layout, const juce::String& name)
    : AudioApplicationEditor(application, Corvane::juce_ext::fromJuce(name)),
      ModuleEditorContainer(&application.controller),
      family(family),
      praxelApplication(application),
      slotType(slotType),
      slotCount(slotCount),
      modelSelector(application, firstSlotOf(slotType), layout),
      dragSnapshot(0)
{
    // Sized up front with empty entries, because the editors are later set by position and an
    // empty entry means that no editor is hosted there.
    moduleEditors.setSize(slotCount);
    for (int i = 0; i < slotCount; ++i)
    {
        slotBounds.emplace_back();
        // The trigger area below is handed this very menu object, so refreshAllSettingsPopups
        // clears and refills it instead of making a new one.
        auto* menu = settingsMenus.add(new juce::PopupMenu());

        auto* nameButton = slotNameButtons.add(new juce::TextButton());
        nameButton->setSize(216, 36);
        auto* swap = swapButtons.add(new IconButton(ImageHelper::getImage("IconSwap.png"), 0.75f, {}));
        swap->setSize(36, 36);
        auto* remove = removeButtons.add(new IconButton(ImageHelper::getImage("IconClose.png"), 0.75f, {}));
        remove->setSize(36, 36);
        auto* area = settingsAreas.add(new PopupMenuTriggerArea(nullptr, {}));
        area->setMenu(menu);
        area->setSize(480, 480);

        addAndMakeVisible(area);
        addAndMakeVisible(swap);
        addAndMakeVisible(remove);

        // The position is captured by value, since the loop variable is gone when the click comes.
        swap->onClick = [this, i] { swapButtonClicked(i); };
        remove->onClick = [this, i] { removeButtonClicked(i); };
        nameButton->onClick = [this, i] { openModelSelector(i); };
        modelSelector.addChangeListener(this);

        // Titles count from 1 while positions count from 0, so position 0 reads "Slot 1".
        const juce::String number(i + 1);
        remove->setTitle("Remove Slot " + number + " Model");
        swap->setTitle("Swap Slot " + number + " Model");
        area->setTitle("Settings Slot " + number + " Model, right-click for options");
    }
    addChildComponent(modelSelector);
    refreshAllSettingsPopups();
}

SlotContentComponent::~SlotContentComponent()
{
    // The viewport is the container's and goes after the content: it must not
    // call back into a content that is gone.
    setViewport(nullptr);
    modelSelector.removeChangeListener(this);
    // The editors stay with their module instances.
    detachModuleEditors();
}

Praxel::Slot::Value SlotContentComponent::getSlotOfPosition(int position) const noexcept
{
    // An amplifier or cabinet section has one slot, so the position is ignored. An effect position
    // is an offset, position 2 giving Effect1 + 2; a stompbox position is the slot value itself.
    switch (slotType)
    {
        case Praxel::Slot::Type::Amplifier: return Praxel::Slot::Amplifier;
        case Praxel::Slot::Type::Effect: return static_cast<Praxel::Slot::Value>(position + Praxel::Slot::Effect1);
        case Praxel::Slot::Type::Cabinet: return Praxel::Slot::Cabinet;
        case Praxel::Slot::Type::Stompbox: break;
    }
    return static_cast<Praxel::Slot::Value>(position);
}

void SlotContentComponent::setViewport(juce::Viewport* newViewport)
{
    // The pointer empties itself when the viewport is deleted, so the old one is asked only if it
    // still exists. Passing null just detaches the content.
    if (auto* old = viewport.getComponent())
        old->removeComponentListener(this);
    viewport = newViewport;
    if (newViewport != nullptr)
        newViewport->addComponentListener(this);
}

void SlotContentComponent::restoreScrolling()
{
    auto* v = viewport.getComponent();
    if (v == nullptr)
        return;
    // A rack may scroll vertically only and a pedalboard horizontally only, with or without a
    // visible bar. This also undoes the locked state that openModelSelector sets.
    const bool rack = family == Family::rack;
    v->setScrollBarsShown(rack, ! rack, rack, ! rack);
    v->setScrollBarPosition(true, rack);
    v->setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::all);
}

void SlotContentComponent::detachModuleEditors()
{
    for (int i = 0; i < moduleEditors.size(); ++i)
    {
        PraxelModuleEditor* editor = moduleEditors[i];
        if (editor == nullptr)
            continue;
        // The counterpart of listenToModuleEditorMouse: an editor lives on with its instance and
        // would otherwise go on reporting to this content.
        stopListeningToModuleEditorMouse(*editor);
        // Another view may have taken the editor over in the meantime. It is then no child of this
        // one and must stay where it is. Removing a child does not delete it.
        if (editor->getParentComponent() == this)
            removeChildComponent(editor);
        moduleEditors.set(i, nullptr);
    }
}

void SlotContentComponent::onModuleEditorsChanged()
{
    ++moduleEditorRefreshes;
    // Everything is let go first, so an editor that moved to another position is not listed twice
    // and one whose slot has emptied does not linger.
    detachModuleEditors();
    for (auto* nameButton : slotNameButtons)
    {
        // Only a start value: for an occupied slot, onIdle puts the model's name here on a tick
        // without a drag.
        nameButton->setButtonText("Select...");
        // Clears a drop-target highlight.
        nameButton->setColour(juce::TextButton::buttonColourId, findColour(juce::TextButton::buttonColourId));
    }
    for (int j = 0; j < slotCount; ++j)
    {
        // Positions without an instance or an editor are skipped and keep their empty entry, which
        // marks them as free for layout and onIdle.
        auto* instance = praxelApplication.controller.getSlotInstance(getSlotOfPosition(j));
        if (instance == nullptr || instance->getEditor() == nullptr)
            continue;
        PraxelModuleEditor* editor = instance->getEditor();
        moduleEditors.set(j, editor);
        // layout only centres the editor and never sizes it, so the design size has to be back
        // before that.
        editor->restoreBaseSize();
        addAndMakeVisible(editor);
        // Undone when the editor leaves its slot or the content goes.
        listenToModuleEditorMouse(*this, *editor, false);
        settingsAreas[j]->addMouseListener(this, false);
        if (family == Family::rack)
        {
            // The editor was added last and would lie over the rack's buttons, so they are raised
            // again.
            swapButtons[j]->toFront(false);
            slotNameButtons[j]->toFront(false);
            removeButtons[j]->toFront(false);
        }
    }
    // The menus depend on which slots are filled, and the editors just added have no position
    // until layout has run.
    refreshAllSettingsPopups();
    layout();
}

void SlotContentComponent::refreshAllSettingsPopups()
{
    // Looked up once for all positions, as the copy belongs to the view's name and not to a slot.
    const bool canPaste = clipboardOf(family).containsKey(Corvane::juce_ext::fromJuce(getName()));
    // A menu shows a copy of itself asynchronously and may outlive the
    // content: an item chosen after the content went does nothing.
    const auto action = [safe = juce::Component::SafePointer<SlotContentComponent>(this)](
                            void (SlotContentComponent::*what)(int), int position) {
        return [safe, what, position] {
            if (auto* content = safe.getComponent())
                (content->*what)(position);
        };
    };
    for (int i = 0; i < slotCount; ++i)
    {
        const bool hasInstance = praxelApplication.controller.getSlotInstance(getSlotOfPosition(i)) != nullptr;
        juce::PopupMenu& menu = *settingsMenus[i];
        menu.clear();
        // Copy, save and reset need a model in the slot, but paste needs only a stored copy, so it
        // is offered on an empty slot as well.
        menu.addItem(copyItemText, hasInstance, false, action(&SlotContentComponent::copyModelAndSettings, i));
        menu.addItem(pasteItemText, canPaste, false, action(&SlotContentComponent::pasteModelAndSettings, i));
        menu.addSeparator();
        menu.addItem(saveDefaultItemText, hasInstance, false, action(&SlotContentComponent::saveSettingsAsDefault, i));
        menu.addItem(resetDefaultItemText, hasInstance, false,
                     action(&SlotContentComponent::resetSettingsToDefault, i));
    }
}

const Corvane::Program* SlotContentComponent::findClipboardEntry(Family family, const juce::String& viewName)
{
    const Clipboard& clipboard = clipboardOf(family);
    const Corvane::String key = Corvane::juce_ext::fromJuce(viewName);
    // Points into the shared map rather than to a copy, so hold it no longer than until the next
    // store or clear. Null means nothing was copied under that name.
    return clipboard.containsKey(key) ? &clipboard.get(key) : nullptr;
}

void SlotContentComponent::storeClipboardEntry(Family family, const juce::String& viewName,
                                               const Corvane::Program& program)
{
    clipboardOf(family).set(Corvane::juce_ext::fromJuce(viewName), program);
}

void SlotContentComponent::clearClipboards()
{
    // Empties the copies of all views in the process, not just those of one window.
    pedalboardClipboard().clear();
    rackClipboard().clear();
}

void SlotContentComponent::copyModelAndSettings(int position)
{
    // The slot may have emptied since the menu was built: nothing to store.
    if (auto* instance = praxelApplication.controller.getSlotInstance(getSlotOfPosition(position)))
        storeClipboardEntry(family, getName(), instance->getProcessor(0)->getProgram());
    // After the first copy, this turns on the paste item in the menus of all positions, not only
    // the copied one.
    refreshAllSettingsPopups();
}

void SlotContentComponent::pasteModelAndSettings(int position)
{
    // Looked up again on the click, because the clipboard may have been cleared since the menu was
    // built.
    const Corvane::Program* stored = findClipboardEntry(family, getName());
    if (stored == nullptr)
        return;
    // A copy: the controller's work may reach the clipboard through another view.
    const Corvane::Program program(*stored);
    // A Program that names no registered model changes nothing.
    praxelApplication.controller.setSlotModuleFromProgram(program, getSlotOfPosition(position));
    refreshModuleEditors();
}

void SlotContentComponent::saveSettingsAsDefault(int position)
{
    const Corvane::Result result = praxelApplication.controller.saveSlotSettingsAsDefault(getSlotOfPosition(position));
    if (result.ok)
        return;
    // A default that was not written is said, so the user does not count on it.
    AlertHelper::showMessageAlert(juce::MessageBoxIconType::WarningIcon, "Error",
                                  Corvane::juce_ext::toJuce(result.message), "Close",
                                  AlertHelper::findTopLevelEditor(this), nullptr, nullptr);
}

void SlotContentComponent::resetSettingsToDefault(int position)
{
    praxelApplication.controller.resetSlotToDefaultSettings(getSlotOfPosition(position));
    refreshModuleEditors();
}

void SlotContentComponent::openModelSelector(int position)
{
    // Without a resize helper the scale is not known, so 1 stands in and the placing below is
    // skipped.
    const double scale = getResizeHelper() != nullptr ? getResizeHelper()->getScale() : 1.0;
    auto* v = viewport.getComponent();
    if (v != nullptr && getResizeHelper() != nullptr && scale > 0.0)
    {
        // The view position is in pixels, while the helper takes design units. Scrolled by 500
        // pixels at scale 0.5, the selector goes to 1000, which the helper scales back to 500.
        const juce::Point<int> view = v->getViewPosition();
        getResizeHelper()->setTopLeftPosition(modelSelector, truncated(view.x / scale), truncated(view.y / scale));
        fitModelSelector(*v);
    }
    modelSelector.toFront(true);
    modelSelector.setVisible(true);
    // Needed at every opening, since one selector serves all positions and still holds the slot of
    // the last one.
    modelSelector.setSlot(getSlotOfPosition(position));
    if (! modelSelector.isCurrentlyModal())
        modelSelector.enterModalState(true, nullptr, false);
    if (v != nullptr)
    {
        // No bar and no scrolling without one, by drag either, or the selector would slide away
        // with the content. changeListenerCallback gives scrolling back.
        v->setScrollBarsShown(false, false, false, false);
        v->setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::never);
    }
}

void SlotContentComponent::fitModelSelector(const juce::Viewport& shownThrough)
{
    // The part of the content on show: the viewport, within the view that holds it.
    int visible = shownThrough.getWidth();
    // A rack's viewport is wider than the view around it by the room for its scroll bar, so the
    // narrower of the two counts.
    if (const auto* holder = shownThrough.getParentComponent())
        visible = juce::jmin(visible, holder->getWidth());
    const int width = modelSelector.getWidth();
    if (visible <= 0 || width <= visible)
        return;
    // Wider than that, it shrinks as a whole to its width, so its close button
    // and every card stay in reach; it lays itself out by its height.
    const double fit = static_cast<double>(visible) / width;
    // With 800 on show and a selector of 1000 by 600, fit is 0.8 and the result is 800 by 480.
    modelSelector.setBounds(modelSelector.getX(), modelSelector.getY(), visible,
                            Corvane::juce_ext::ComponentResizeHelper::roundScaled(modelSelector.getHeight() * fit));
}

void SlotContentComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != &modelSelector)
        return;
    // Hosts the editor of the model just chosen before scrolling is allowed again.
    refreshModuleEditors();
    restoreScrolling();
}

void SlotContentComponent::layout()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int W = helper->getBaseWidth();
    const int H = helper->getBaseHeight();
    const double s = helper->getScale();
    // Keeps the divisions below from dividing by zero in a content without slots.
    const int n = std::max(1, slotCount);
    for (int i = 0; i < slotCount; ++i)
    {
        juce::Rectangle<int> bounds;
        juce::Point<int> centre;
        if (family == Family::pedalboard)
        {
            // With W = 1600 and 4 slots, c is 400 and m is 200. Slot 1 starts at 400 and has its
            // swap button at 468, its name at 600 and its remove button at 732.
            const int c = W / n, m = c / 2, x0 = i * c;
            helper->setCentrePosition(*swapButtons[i], x0 + m - 132, 40);
            helper->setCentrePosition(*slotNameButtons[i], x0 + m, 40);
            helper->setCentrePosition(*removeButtons[i], x0 + m + 132, 40);
            centre = { x0 + m, 360 };
            // Unlike the centres, these bounds are in pixels: at scale 0.5 that slot starts at 200
            // and is 200 wide and 410 high.
            bounds = { truncated(s * x0), 0, truncated(s * c), truncated(s * 820) };
        }
        else
        {
            // With H = 1200 and 4 slots, slot 2 starts at 600, and its three buttons stand in a
            // column at 710, 750 and 790.
            const int c = H / n, m = c / 2, X = W - 124, y0 = i * c;
            helper->setCentrePosition(*swapButtons[i], X, y0 + m - 40);
            helper->setCentrePosition(*slotNameButtons[i], X, y0 + m);
            helper->setCentrePosition(*removeButtons[i], X, y0 + m + 40);
            centre = { W / 2, y0 + m };
            bounds = { 0, truncated(s * y0), truncated(s * W), truncated(s * c) };
        }
        helper->setCentrePosition(*settingsAreas[i], centre.x, centre.y);
        // One pixel off each side, so the bounds of neighbouring slots do not touch.
        slotBounds[static_cast<size_t>(i)] = bounds.reduced(1);
        // At the editor's own design size, which it took back when it was hosted.
        if (auto* editor = moduleEditors[i])
            helper->setCentrePosition(*editor, centre.x, centre.y);
    }
    if (auto* v = viewport.getComponent())
        v->setScrollBarThickness(truncated(s * 12));
}

void SlotContentComponent::onIdle()
{
    // A value of -1 means that no swap has been started; otherwise it is the position the swap
    // starts from.
    const bool swapPending = swapSourceSlot != -1;
    // Taken from the look and feel rather than from the button, whose own colour may still be the
    // highlight set on an earlier tick.
    const juce::Colour defaultButtonColour =
        PraxelLookAndFeel::getInstance().findColour(juce::TextButton::buttonColourId);
    for (int i = 0; i < slotCount; ++i)
    {
        PraxelModuleEditor* editor = moduleEditors[i];
        IconButton& swap = *swapButtons[i];
        // While a swap is pending, an empty slot's button works too, so that a model can be moved
        // into it.
        const bool swapEnabled = editor != nullptr || swapPending;
        swap.setEnabled(swapEnabled);
        swap.setAlpha(swapEnabled ? 1.0f : 0.4f);
        // The source is checked first, so it gets the accent colour and not the grey of the
        // possible targets.
        if (i == swapSourceSlot)
            swap.setColour(juce::TextButton::buttonColourId, Theme::getAccentColour().withAlpha(0.4f));
        else if (swapEnabled && swapPending)
            swap.setColour(juce::TextButton::buttonColourId, Theme::getGreyColour().withAlpha(0.4f));
        else
            swap.setColour(juce::TextButton::buttonColourId, defaultButtonColour);

        IconButton& remove = *removeButtons[i];
        if (editor != nullptr)
        {
            auto* instance = praxelApplication.controller.getSlotInstance(getSlotOfPosition(i));
            // While a slot is being dragged, the name buttons are left alone, so a text set for
            // the drag is not overwritten on the next tick.
            if (instance != nullptr && dragSlot < 0)
                slotNameButtons[i]->setButtonText(Corvane::juce_ext::toJuce(instance->getProcessor(0)->getName()));
            // Hosted editors get their idle tick from here, so one that has been detached gets
            // none from this content.
            editor->handleIdleTick(false);
            remove.setAlpha(1.0f);
        }
        else
        {
            if (dragSlot < 0)
                slotNameButtons[i]->setButtonText("Select...");
            remove.setAlpha(0.4f);
        }
        remove.setEnabled(editor != nullptr);
    }
    modelSelector.handleIdleTick(false);
}
