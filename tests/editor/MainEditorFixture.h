#pragma once

#include "app/application/PraxelAudioApplication.h"
#include "app/declarations/PraxelText.h"
#include "editor/PraxelAudioApplicationEditor.h"
#include "editor/PraxelEditorFactory.h"
#include "support/MessageLoop.h"
#include "support/StandaloneScope.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <string>

namespace EditorTest
{
namespace Text = Praxel::Text;
using Editor = PraxelAudioApplicationEditor;

// The product's folders under one temporary root for the whole executable,
// with the generated resources copied in where the product looks for them;
// set before anything resolves a folder.
class ProductFolders : public testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;
};

inline void dispatchPendingMessages()
{
    Corvane::test::dispatchPendingMessages();
}

// Runs the message loop until the condition holds or the deadline passes, and
// says whether it held: the display server may answer late on a busy machine.
inline bool pumpUntil(const std::function<bool()>& condition, int deadlineMs = 10000)
{
    return Corvane::test::runMessageLoopUntil(condition, deadlineMs);
}

using Corvane::test::StandaloneScope;

// One product and, on demand, its editor made the way a host asks for it.
class MainEditorTest : public testing::Test
{
protected:
    MainEditorTest() { installPraxelEditorFactory(); }
    ~MainEditorTest() override
    {
        closeEditor();
        application.reset();
    }

    PraxelAudioApplication& app()
    {
        if (application == nullptr)
            application = std::make_unique<PraxelAudioApplication>();
        return *application;
    }

    Editor& openEditor()
    {
        if (editor == nullptr)
        {
            juce::AudioProcessorEditor* made = app().createEditorIfNeeded();
            editor.reset(dynamic_cast<Editor*>(made));
            EXPECT_NE(editor, nullptr) << "the product's own editor opens";
        }
        return *editor;
    }

    void closeEditor()
    {
        if (editor == nullptr)
            return;
        editor.reset();
        dispatchPendingMessages();
    }

    void setSession(const char* key, const Corvane::Variant& value)
    {
        ASSERT_TRUE(app().setSessionMetadata(key, value).ok) << key;
    }

    const Corvane::Variant& session(const char* key) { return app().getSessionMetadata(key); }

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<PraxelAudioApplication> application;
    std::unique_ptr<Editor> editor;
};
} // namespace EditorTest
