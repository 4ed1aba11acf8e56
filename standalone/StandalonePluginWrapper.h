#pragma once

#include "standalone/StandalonePluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

// The standalone program's application object: one main window, one settings
// file, one instance per machine.
class StandalonePluginWrapper : public juce::JUCEApplication, private juce::Timer
{
public:
    explicit StandalonePluginWrapper(StandalonePluginHolder::ProcessorFactory processorFactory);
    ~StandalonePluginWrapper() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return false; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String&) override {}
    void systemRequestedQuit() override;
    void suspended() override {}
    void resumed() override {}
    void unhandledException(const std::exception*, const juce::String&, int) override {}
    bool backButtonPressed() override { return false; }

    virtual StandalonePluginEditor* createWindow();

    StandalonePluginEditor* getMainWindow() const { return mainWindow.get(); }
    juce::ApplicationProperties& getApplicationProperties() { return appProperties; }

    // Where the settings file lives: a folder named after the product in the
    // user's application-data folder.
    static juce::File getSettingsFolder();

protected:
    // Ends the message loop; the program's quit.
    virtual void endMessageLoop() { quit(); }

private:
    void timerCallback() override;
    void quitAfterSavingState();
    static void installQuitSignalHandlers();

    StandalonePluginHolder::ProcessorFactory processorFactory;
    juce::ApplicationProperties appProperties;
    std::unique_ptr<StandalonePluginEditor> mainWindow;
    bool quitConfirmed = false;
    bool askingToQuit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandalonePluginWrapper)
};
