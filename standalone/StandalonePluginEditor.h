/*
 * Declares the standalone program's window and the two nested components that fill it. The window
 * owns the device holder, its content owns the editor and the mute bar, and the bar owns its label
 * and settings button. Notifications run the other way: the bar's button reports to the listener
 * given to the bar's constructor, and the content listens to a mute value, to buttons and to
 * component moves and resizes. The content keeps a plain reference to its window, so it must not
 * outlive it.
 */
#pragma once

#include "editor/StandaloneWindowAccess.h"
#include "standalone/StandalonePluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The standalone program's one window: it owns the device holder and shows
// the product's editor under the bar that says the input is muted.
class StandalonePluginEditor : public juce::DocumentWindow,
                               public juce::Button::Listener,
                               public StandaloneWindowAccess
{
public:
    class MainContentComponent;

    StandalonePluginEditor(const juce::String& title,
                           juce::Colour backgroundColour,
                           juce::PropertySet* settingsToUse,
                           bool takeOwnershipOfSettings,
                           const juce::String& preferredDefaultDeviceName,
                           const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                           const juce::Array<StandalonePluginHolder::PluginInOuts>& channelConfigurations,
                           bool autoOpenMidiDevices,
                           StandalonePluginHolder::ProcessorFactory processorFactory,
                           std::unique_ptr<juce::AudioIODeviceType> extraDeviceType = nullptr);
    ~StandalonePluginEditor() override;

    void resized() override;
    void closeButtonPressed() override;
    void buttonClicked(juce::Button* button) override;

    virtual StandalonePluginHolder* getPluginHolder() { return pluginHolder.get(); }

    // StandaloneWindowAccess: what the product's editor asks of its window.
    bool isInputMuted() const override;
    void showAudioSettingsDialog() override;

    MainContentComponent* getMainContent() const;
    juce::TextButton& getOptionsButton() { return optionsButton; }

private:
    void keepInsideUserArea();

    juce::TextButton optionsButton { "I/O SETUP" };
    // C++ destroys members before base classes, so content still held by the DocumentWindow base
    // would outlive this holder. An editor has to be deleted before its processor, which the
    // holder owns, so the content must go first.
    std::unique_ptr<StandalonePluginHolder> pluginHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandalonePluginEditor)
};

// The window's content: the editor, and the notification bar above it while
// the input is muted.
class StandalonePluginEditor::MainContentComponent : public juce::Component,
                                                     private juce::Value::Listener,
                                                     private juce::Button::Listener,
                                                     private juce::ComponentListener
{
public:
    class NotificationArea;

    explicit MainContentComponent(StandalonePluginEditor& owner);
    // Needs a definition outside the class: notification is a unique_ptr to a type that is still
    // incomplete here, and deleting it takes the full NotificationArea.
    ~MainContentComponent() override;

    void resized() override;

    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }
    NotificationArea& getNotificationArea();
    bool isNotificationShown() const { return shouldShowNotification; }

    static constexpr int notificationHeight = 30;

private:
    void valueChanged(juce::Value& value) override;
    void buttonClicked(juce::Button* button) override;
    // A ComponentListener hears of a change after it has happened. If the component it watches is
    // one that resized() lays out, setting those bounds calls back in here, so the two must settle
    // rather than chase each other.
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;

    void updateSize();

    StandalonePluginEditor& owner;
    std::unique_ptr<NotificationArea> notification;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool shouldShowNotification = false;
    // juce::Value calls the listeners registered on that very Value object, so the one listened to
    // has to be a member and not a temporary copy.
    juce::Value inputMutedValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainContentComponent)
};

// The pale yellow bar over the editor: why the input is silent, and the way
// to the settings dialog.
class StandalonePluginEditor::MainContentComponent::NotificationArea : public juce::Component
{
public:
    // A juce::Button keeps a bare pointer to its listener, so the listener must outlive this bar
    // or be removed from the button first.
    explicit NotificationArea(juce::Button::Listener* settingsButtonListener);
    ~NotificationArea() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::Label& getLabel() { return notification; }
    juce::TextButton& getSettingsButton() { return settingsButton; }

private:
    juce::Label notification { "notification", "Audio input is muted to avoid feedback loop" };
    juce::TextButton settingsButton { "Audio/MIDI Settings" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NotificationArea)
};
