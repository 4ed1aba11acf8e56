#pragma once

#include "app/application/PraxelAudioApplication.h"
#include "app/controller/PraxelEditorPeers.h"
#include "support/StandaloneScope.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace AppTest
{
/** Runs what is waiting on the message thread's queue (posted calls, action
    messages); the test thread is the message thread. */
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

/** The product's folders under one temporary root for the whole executable,
    set before the first folder is resolved. */
class ProductFolders : public testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<Corvane::test::TempFolder>();
        setenv("CORVANE_FOLDER_ROOT", root->path.c_str(), 1);
    }
    void TearDown() override { root.reset(); }

    static std::string path() { return root->path; }

private:
    static inline std::unique_ptr<Corvane::test::TempFolder> root;
};

using Corvane::test::StandaloneScope;

/** Records the application's messages in order. */
class MessageRecorder : public Corvane::MessageListener
{
public:
    explicit MessageRecorder(PraxelAudioApplication& app) : application(app) { application.getBroadcaster().addListener(this); }
    ~MessageRecorder() override { application.getBroadcaster().removeListener(this); }

    void onMessage(Corvane::MessageBroadcaster*, const Corvane::Message& message) override
    {
        types.push_back(message.type);
        if (message.type == PraxelAudioApplication::parameterMessage)
            parameters.push_back(*static_cast<const PraxelAudioApplication::ParameterMessage*>(message.payload));
    }
    int count(int type) const { return static_cast<int>(std::count(types.begin(), types.end(), type)); }

    PraxelAudioApplication& application;
    std::vector<int> types;
    std::vector<PraxelAudioApplication::ParameterMessage> parameters;
};

/** The main editor and its preset manager as the controller sees them. */
class FakePresetManager : public PraxelPresetManagerPeer
{
};

class FakeEditor : public PraxelMainEditorPeer
{
public:
    void refreshViews() override { ++viewRefreshes; }
    void toggleTunerVisibility() override { ++tunerToggles; }
    void refreshPresetSelector(bool) override { ++selectorRefreshes; }
    PraxelPresetManagerPeer* getPresetManager() override { return &presetManager; }
    Corvane::juce_ext::AudioApplicationEditor* getApplicationEditor() override { return nullptr; }
    void startRefreshTimer(int interval) override { timerInterval = interval; }

    // What the real editor does first when it goes.
    void announceEnd()
    {
        presetManager.sendMessage({PraxelPresetManagerPeer::destroyingMessage, PraxelPresetManagerPeer::senderName, nullptr});
        sendMessage({PraxelMainEditorPeer::destroyingMessage, PraxelMainEditorPeer::senderName, nullptr});
    }

    FakePresetManager presetManager;
    int viewRefreshes = 0;
    int tunerToggles = 0;
    int selectorRefreshes = 0;
    int timerInterval = 0;
};

inline juce::AudioProcessorParameter& hostParameter(PraxelAudioApplication& app, int index)
{
    return *app.getParameters().getUnchecked(index);
}

inline const Corvane::Program& currentProgram(PraxelAudioApplication& app)
{
    return app.getProgramBankAggregator().getCurrentBank().getCurrentProgram();
}
} // namespace AppTest
