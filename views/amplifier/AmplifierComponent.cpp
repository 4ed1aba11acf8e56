/*
 * Hosts the editor of the module in the amplifier slot and offers copy, paste, save-default and
 * reset commands for it. The slot's instance comes from the controller and owns the editor; the
 * view borrows it through a plain pointer. A paste, a reset or a change message from the model
 * selector ends in onModuleEditorsChanged, which lets go of the old editor, takes the slot's
 * current one, rebuilds the menu and lays out again. Idle ticks pass from the view to the hosted
 * editor and the selector. The copied Program sits in one static holder, outside the views.
 */
#include "views/amplifier/AmplifierComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/editors/PraxelModuleEditor.h"
#include "ui/popups/AlertHelper.h"

#include <memory>

namespace
{
constexpr Praxel::Slot::Value amplifierSlot = Praxel::Slot::Amplifier;

// Shared by every amplifier view of the process: two editor windows, or two
// plug-in instances in one host, copy and paste through it.
std::unique_ptr<Corvane::Program>& amplifierClipboard()
{
    // Created on first use and kept until the process ends, so a copied Program survives the view
    // it came from.
    static std::unique_ptr<Corvane::Program> program;
    return program;
}

ModelSelectorLayout amplifierSelectorLayout()
{
    return ModelSelectorLayout::make(3, ModelSelectorLayout::amplifierCategories);
}
} // namespace

AmplifierComponent::AmplifierComponent(PraxelAudioApplication& application, const juce::String& name)
    : AudioApplicationEditor(application, Corvane::juce_ext::fromJuce(name)),
      ModuleEditorContainer(&application.controller),
      praxelApplication(application),
      menuTriggerArea(nullptr, {}),
      modelSelector(application, amplifierSlot, amplifierSelectorLayout())
{
    // The menu is handed over by address once; refreshAllSettingsPopups empties and refills that
    // same object, so the address stays right.
    menuTriggerArea.setMenu(&moduleMenu);
    menuTriggerArea.setSize(menuAreaWidth, menuAreaHeight);
    modelButton.setSize(260, 36);

    modelButton.addListener(this);
    modelButton.onClick = [this] {
        modelSelector.setAlwaysOnTop(true);
        modelSelector.setVisible(true);
        // Modal with keyboard focus, without a callback, and not deleted on dismissal: the
        // selector is a member, so a self-deleting modal state would destroy it twice.
        modelSelector.enterModalState(true, nullptr, false);
    };

    addAndMakeVisible(menuTriggerArea);
    addChildComponent(modelSelector);
    modelSelector.addChangeListener(this);

    // The menu is built before an editor is hosted; the constructor hosts none, so that waits for
    // onModuleEditorsChanged.
    refreshAllSettingsPopups();
    setBaseSize(designWidth, designHeight);
}

AmplifierComponent::~AmplifierComponent()
{
    modelSelector.removeChangeListener(this);
    modelButton.removeListener(this);
    // The editor stays with its module instance.
    detachModuleEditor();
}

const Corvane::Program* AmplifierComponent::getClipboard()
{
    return amplifierClipboard().get();
}

void AmplifierComponent::replaceClipboard(const Corvane::Program& program)
{
    amplifierClipboard() = std::make_unique<Corvane::Program>(program);
}

void AmplifierComponent::clearClipboard()
{
    amplifierClipboard().reset();
}

// Drops the view's hold on the editor without deleting it. The parent is checked because a
// component has one parent at a time: once another view has added the same editor, it is no longer
// this view's to remove. With no editor hosted it does nothing, so it can be called repeatedly.
void AmplifierComponent::detachModuleEditor()
{
    if (moduleEditor == nullptr)
        return;
    stopListeningToModuleEditorMouse(*moduleEditor);
    if (moduleEditor->getParentComponent() == this)
        removeChildComponent(moduleEditor);
    moduleEditor = nullptr;
}

void AmplifierComponent::onModuleEditorsChanged()
{
    ++moduleEditorRefreshes;
    // Before the slot is asked again: the old editor must lose its mouse listener and its parent
    // while the pointer to it is still held.
    detachModuleEditor();
    if (auto* instance = praxelApplication.controller.getSlotInstance(amplifierSlot))
    {
        moduleEditor = instance->getEditor();
        if (moduleEditor != nullptr)
        {
            moduleEditor->restoreBaseSize();
            addAndMakeVisible(moduleEditor);
            // Whatever the view hears of the editor is undone when it leaves.
            listenToModuleEditorMouse(*this, *moduleEditor, false);
        }
    }
    // The selector stays above the editor it would replace.
    modelSelector.toFront(false);
    modelButton.toFront(false);
    refreshAllSettingsPopups();
    layout();
}

void AmplifierComponent::refreshAllSettingsPopups()
{
    // Copy, save and reset need a module in the slot, paste needs a filled clipboard. These states
    // are fixed when the items are made, so copy, paste and reset all end by rebuilding the menu.
    const bool hasInstance = praxelApplication.controller.getSlotInstance(amplifierSlot) != nullptr;
    // The menu shows asynchronously and may outlive the view: an item chosen
    // after the view went does nothing.
    const auto action = [safe = juce::Component::SafePointer<AmplifierComponent>(this)](void (AmplifierComponent::*what)()) {
        return [safe, what] {
            if (auto* view = safe.getComponent())
                (view->*what)();
        };
    };
    moduleMenu.clear();
    moduleMenu.addItem(copyItemText, hasInstance, false, action(&AmplifierComponent::copyModelAndSettings));
    moduleMenu.addItem(pasteItemText, amplifierClipboard() != nullptr, false,
                       action(&AmplifierComponent::pasteModelAndSettings));
    moduleMenu.addSeparator();
    moduleMenu.addItem(saveDefaultItemText, hasInstance, false, action(&AmplifierComponent::saveSettingsAsDefault));
    moduleMenu.addItem(resetDefaultItemText, hasInstance, false, action(&AmplifierComponent::resetSettingsToDefault));
}

void AmplifierComponent::copyModelAndSettings()
{
    if (auto* instance = praxelApplication.controller.getSlotInstance(amplifierSlot))
        replaceClipboard(instance->getProcessor(0)->getProgram());
    refreshAllSettingsPopups();
}

void AmplifierComponent::pasteModelAndSettings()
{
    if (amplifierClipboard() == nullptr)
        return;
    // A Program that names no registered model changes nothing.
    praxelApplication.controller.setSlotModuleFromProgram(*amplifierClipboard(), amplifierSlot);
    refreshModuleEditors();
}

void AmplifierComponent::saveSettingsAsDefault()
{
    const Corvane::Result result = praxelApplication.controller.saveSlotSettingsAsDefault(amplifierSlot);
    if (result.ok)
        return;
    // A default that was not written is said, so the user does not count on it.
    AlertHelper::showMessageAlert(juce::MessageBoxIconType::WarningIcon, "Error",
                                  Corvane::juce_ext::toJuce(result.message), "Close",
                                  AlertHelper::findTopLevelEditor(this), nullptr, nullptr);
}

void AmplifierComponent::resetSettingsToDefault()
{
    praxelApplication.controller.resetSlotToDefaultSettings(amplifierSlot);
    refreshModuleEditors();
}

void AmplifierComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &modelSelector)
        refreshModuleEditors();
}

void AmplifierComponent::layout()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int cx = designWidth / 2;
    const ModelSelectorLayout& selectorLayout = modelSelector.getGrid().getLayout();
    helper->setCentrePosition(modelButton, cx, 200);
    // The selector's width less its remainder by the column count is what whole columns fill, and
    // that part is centred: a width of 1001 in 3 columns gives (1600 - 1001 + 2) / 2 = 300.
    helper->setTopLeftPosition(modelSelector,
                               (designWidth - selectorLayout.width + selectorLayout.width % selectorLayout.columns) / 2,
                               80);
    helper->setCentrePosition(menuTriggerArea, cx, 450);
    // At the editor's own design size, which it took back when it was hosted.
    if (moduleEditor != nullptr)
        helper->setCentrePosition(*moduleEditor, cx, designHeight / 2);
}

void AmplifierComponent::onIdle()
{
    if (moduleEditor != nullptr)
    {
        if (auto* instance = praxelApplication.controller.getSlotInstance(amplifierSlot))
            modelButton.setButtonText(Corvane::juce_ext::toJuce(instance->getProcessor(0)->getName()));
        moduleEditor->handleIdleTick(false);
    }
    else
        modelButton.setButtonText("Select...");
    modelSelector.handleIdleTick(false);
}

void AmplifierComponent::paintOverChildren(juce::Graphics& g)
{
    const float height = static_cast<float>(getHeight());
    // Clear down to a quarter of the height, then darkening to a quarter-opaque black at the
    // bottom edge: in a view 900 high the shade starts at y = 225.
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, 0.0f, 0.25f * height,
                                           juce::Colours::black.withAlpha(0.25f), 0.0f, height, false));
    g.fillAll();
}
