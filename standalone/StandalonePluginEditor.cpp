/*
 * Builds the standalone program's window round a plug-in holder, which has the processor, the
 * audio player and the settings. The window's content holds the processor's editor and, above it,
 * a notification bar shown while the input is muted against feedback. Sizes travel outwards, from
 * the editor to the content and on to the window, while positions come from the settings and are
 * kept on the screen. The holder has to be made before the content and destroyed after it, because
 * the content uses the holder's processor at both ends of its life.
 */
#include "standalone/StandalonePluginEditor.h"

#include <algorithm>

namespace
{
const char* const windowXKey = "windowX";
const char* const windowYKey = "windowY";
// Serves as the default when a key is missing, so a real coordinate of exactly -100 counts as
// missing too.
constexpr int notStored = -100;
} // namespace

StandalonePluginEditor::StandalonePluginEditor(const juce::String& title,
                                               juce::Colour backgroundColour,
                                               juce::PropertySet* settingsToUse,
                                               bool takeOwnershipOfSettings,
                                               const juce::String& preferredDefaultDeviceName,
                                               const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                               const juce::Array<StandalonePluginHolder::PluginInOuts>& channelConfigurations,
                                               bool autoOpenMidiDevices,
                                               StandalonePluginHolder::ProcessorFactory processorFactory,
                                               std::unique_ptr<juce::AudioIODeviceType> extraDeviceType)
    : juce::DocumentWindow(title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    // The false places the buttons at the right end of the title bar.
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    setUsingNativeTitleBar(false);

    // Built but not shown: the bar and the editor's settings menu reach the dialog.
    optionsButton.setTriggeredOnMouseDown(true);
    optionsButton.setAlwaysOnTop(true);
    optionsButton.addListener(this);

    // Must come before the content, whose constructor asks the holder for its processor. The
    // factory and the device type are moved from here and are not usable afterwards.
    pluginHolder = std::make_unique<StandalonePluginHolder>(settingsToUse, takeOwnershipOfSettings,
                                                            preferredDefaultDeviceName, preferredSetupOptions,
                                                            channelConfigurations, autoOpenMidiDevices,
                                                            std::move(processorFactory), std::move(extraDeviceType));

    // The true makes the window fit its content now and follow its size later. The width and
    // height used below are valid only after this call.
    setContentOwned(new MainContentComponent(*this), true);

    const int x = settingsToUse != nullptr ? settingsToUse->getIntValue(windowXKey, notStored) : notStored;
    const int y = settingsToUse != nullptr ? settingsToUse->getIntValue(windowYKey, notStored) : notStored;
    // Only the position is stored; the size comes from the editor each time. If either coordinate
    // is missing, the window is centred.
    if (x != notStored && y != notStored)
        setBoundsConstrained({ x, y, getWidth(), getHeight() });
    else
        centreWithSize(getWidth(), getHeight());
}

StandalonePluginEditor::~StandalonePluginEditor()
{
    if (auto* settings = pluginHolder->getSettings())
    {
        settings->setValue(windowXKey, getX());
        settings->setValue(windowYKey, getY());
    }

    // The order matters: the player lets go of the processor first, then the content deletes its
    // editor, which still needs the holder's processor, and the holder goes last.
    pluginHolder->getPlayer().setProcessor(nullptr);
    clearContentComponent();
    pluginHolder.reset();
}

void StandalonePluginEditor::resized()
{
    juce::DocumentWindow::resized();

    // The button's place is given for a window 1600 wide and scales with the width: at 800 its x
    // is 33 and its size 46 by 12. The title bar does not scale, so its height is added unscaled.
    const float s = static_cast<float>(getWidth()) / 1600.0f;
    optionsButton.setBounds(static_cast<int>(66.0f * s),
                            static_cast<int>(20.0f * s) + getTitleBarHeight(),
                            static_cast<int>(92.0f * s),
                            static_cast<int>(24.0f * s));

    // This may move the window but never changes its size, so it does not lead back into
    // resized().
    keepInsideUserArea();
}

void StandalonePluginEditor::keepInsideUserArea()
{
    // A zoom step or a drag of the editor's corner grows the window from its
    // top-left corner; moved back, its close button and its right-hand
    // controls stay on the screen. One larger than the area keeps its title
    // bar's left end there.
    if (! isOnDesktop())
        return;
    const juce::Rectangle<int> bounds = getBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(bounds);
    if (display == nullptr)
        return;
    const juce::Rectangle<int> area = display->userArea;
    // Works on one axis at a time. In an area from 0 to 1920, a window 1600 wide at 500 is limited
    // to the range 0 to 320 and lands at 320; one 2000 wide goes to 0. The size test also keeps
    // the upper limit from falling below the lower one.
    const auto inside = [](int position, int size, int start, int length)
    { return size >= length ? start : juce::jlimit(start, start + length - size, position); };
    const juce::Point<int> position { inside(bounds.getX(), bounds.getWidth(), area.getX(), area.getWidth()),
                                      inside(bounds.getY(), bounds.getHeight(), area.getY(), area.getHeight()) };
    if (position != bounds.getPosition())
        setTopLeftPosition(position);
}

void StandalonePluginEditor::closeButtonPressed()
{
    // The window does not delete itself but asks the application to quit. Without an application
    // object the button does nothing.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void StandalonePluginEditor::buttonClicked(juce::Button* button)
{
    if (button == &optionsButton)
        pluginHolder->showAudioSettingsDialog();
}

bool StandalonePluginEditor::isInputMuted() const
{
    // Reads the same shared value that the notification bar follows, so both agree.
    return static_cast<bool>(pluginHolder->shouldMuteInput.getValue());
}

void StandalonePluginEditor::showAudioSettingsDialog()
{
    pluginHolder->showAudioSettingsDialog();
}

StandalonePluginEditor::MainContentComponent* StandalonePluginEditor::getMainContent() const
{
    // The cast yields null when there is no content, as after clearContentComponent() in the
    // destructor, so callers have to check.
    return dynamic_cast<MainContentComponent*>(getContentComponent());
}

//==============================================================================
StandalonePluginEditor::MainContentComponent::MainContentComponent(StandalonePluginEditor& ownerWindow)
    : owner(ownerWindow), notification(std::make_unique<NotificationArea>(static_cast<juce::Button::Listener*>(this)))
{
    StandalonePluginHolder& holder = *owner.getPluginHolder();
    juce::AudioProcessor* processor = holder.getProcessor();
    jassert(processor != nullptr);

    // The editor is owned here from now on, yet the processor also remembers it as its active one;
    // the destructor has to undo both. A processor that makes no editor gets JUCE's generic one.
    editor.reset(processor->createEditorIfNeeded());
    if (editor == nullptr)
        editor = std::make_unique<juce::GenericAudioProcessorEditor>(*processor);

    // Set before the first updateSize(), which reads it; the real value follows once the holder
    // has been asked.
    shouldShowNotification = false;

    editor->addComponentListener(this);
    updateSize();
    addAndMakeVisible(*editor);

    addChildComponent(*notification);

    // Without a possible feedback loop the value is never linked, and the bar stays hidden even if
    // the input is muted.
    if (holder.processorHasPotentialFeedbackLoop)
    {
        inputMutedValue.referTo(holder.shouldMuteInput);
        inputMutedValue.addListener(this);
        // The listener hears of later changes only, so the present state is read once by hand.
        shouldShowNotification = static_cast<bool>(inputMutedValue.getValue());
    }

    notification->setVisible(shouldShowNotification);
    updateSize();
}

StandalonePluginEditor::MainContentComponent::~MainContentComponent()
{
    // Does nothing if the listener was never added.
    inputMutedValue.removeListener(this);

    if (editor != nullptr)
    {
        // The listener goes first, so nothing during the teardown calls back into this component.
        // The processor must then hear of the deletion while the editor still exists, so that it
        // drops its own pointer.
        editor->removeComponentListener(this);
        if (auto* processor = owner.getPluginHolder()->getProcessor())
            processor->editorBeingDeleted(editor.get());
        editor.reset();
    }

    notification.reset();
}

StandalonePluginEditor::MainContentComponent::NotificationArea& StandalonePluginEditor::MainContentComponent::getNotificationArea()
{
    return *notification;
}

void StandalonePluginEditor::MainContentComponent::resized()
{
    juce::Rectangle<int> r = getLocalBounds();

    // The bar takes its strip off the top and the editor gets the rest. The minimum keeps the bar
    // inside a component lower than the bar itself.
    if (shouldShowNotification)
        notification->setBounds(r.removeFromTop(std::min(notificationHeight, r.getHeight())));

    editor->setBounds(r);
}

void StandalonePluginEditor::MainContentComponent::valueChanged(juce::Value& value)
{
    // The flag has to change before updateSize(), which adds the bar's height according to it.
    shouldShowNotification = static_cast<bool>(value.getValue());
    notification->setVisible(shouldShowNotification);
    updateSize();
}

void StandalonePluginEditor::MainContentComponent::buttonClicked(juce::Button*)
{
    owner.getPluginHolder()->showAudioSettingsDialog();
}

void StandalonePluginEditor::MainContentComponent::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    // Moves are ignored: showing the bar pushes the editor down without resizing it, and the size
    // here is already right then.
    if (wasResized)
        updateSize();
}

void StandalonePluginEditor::MainContentComponent::updateSize()
{
    // setSize() leads to resized(), which takes the same extra height off again. An editor 600
    // high therefore gets 600 back, reports no new size, and the round trip ends.
    const int extraHeight = shouldShowNotification ? notificationHeight : 0;
    setSize(editor->getWidth(), editor->getHeight() + extraHeight);
}

//==============================================================================
StandalonePluginEditor::MainContentComponent::NotificationArea::NotificationArea(juce::Button::Listener* settingsButtonListener)
{
    // Being opaque obliges paint() to cover the whole bounds, which the bottom line and the fill
    // above it do together.
    setOpaque(true);
    setAlwaysOnTop(true);

    notification.setColour(juce::Label::textColourId, juce::Colour(0xff000000));
    notification.setJustificationType(juce::Justification(juce::Justification::right));
    // The listener is the content component, whose buttonClicked() opens the audio settings.
    settingsButton.addListener(settingsButtonListener);

    addAndMakeVisible(notification);
    addAndMakeVisible(settingsButton);
}

StandalonePluginEditor::MainContentComponent::NotificationArea::~NotificationArea() = default;

void StandalonePluginEditor::MainContentComponent::NotificationArea::paint(juce::Graphics& g)
{
    juce::Rectangle<int> r = getLocalBounds();
    g.setColour(juce::Colour(0xffb8860b));
    // removeFromBottom() also shortens r, so the second fill leaves the line alone.
    g.fillRect(r.removeFromBottom(std::min(1, r.getHeight())));
    g.setColour(juce::Colour(0xfffafad2));
    g.fillRect(r);
}

void StandalonePluginEditor::MainContentComponent::NotificationArea::resized()
{
    juce::Rectangle<int> r = getLocalBounds().reduced(3);
    // At a width of 800 the margin leaves 794: 120 for the button and 674 for the label. Below 120
    // the button takes everything and the label gets no width.
    settingsButton.setBounds(r.removeFromRight(std::min(120, r.getWidth())));
    notification.setBounds(r);
}
