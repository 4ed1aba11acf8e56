#pragma once

#include "app/modules/PraxelModule.h"
#include "EditorsFixture.h"
#include "framework/programs/Program.h"
#include "support/UiPainting.h"
#include "ui/editors/PraxelModuleEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The effect editors' tests run against the real processors, bound through a
// module instance.
namespace EffectEditorTest
{
// An editor of type Probe (the editor with its controls opened up) bound to
// two processors of type Processor.
template <typename Probe, typename Processor>
struct BoundEditor
{
    explicit BoundEditor(Praxel::Model::Value model)
    {
        editor = new Probe();
        a = new Processor(Corvane::String("A"), 44100.0f);
        b = new Processor(Corvane::String("B"), 44100.0f);
        instance = std::make_unique<PraxelModule::Instance>(model, editor, a, b);
        recorder = std::make_unique<editors_test::MessageRecorder>(*editor);
        // As the rack shows it.
        editor->setVisible(true);
    }

    // One refresh tick: the push of the processors' values, then the refresh
    // hook, which the framework runs by itself only for an editor attached to
    // an application editor.
    void tick()
    {
        editor->handleIdleTick(false);
        editor->onIdle();
    }

    // Sets a parameter on both processors, as a preset or the host would.
    void setBoth(int index, float value)
    {
        a->setParameterValue(index, value);
        b->setParameterValue(index, value);
    }

    // Loads metadata into both processors without validation, as a preset may.
    void loadMetadata(const Corvane::String& key, const Corvane::Variant& value)
    {
        for (Processor* p : {a, b})
        {
            Corvane::Program program(p->getProgram());
            program.setMetadataValue(key, value);
            p->loadProgram(program, false);
        }
    }

    Probe* editor = nullptr;
    Processor* a = nullptr;
    Processor* b = nullptr;
    std::unique_ptr<PraxelModule::Instance> instance;
    std::unique_ptr<editors_test::MessageRecorder> recorder;
};

// The visible centre of a child in the editor's coordinates.
inline juce::Point<int> visibleCentre(const juce::Component& child)
{
    return child.getBoundsInParent().getCentre();
}

// test-artefacts/ui/editor-<name>-1x.png and -2x.png.
inline void saveScreenshots(juce::Component& editor, const std::string& name)
{
    const auto shots = Corvane::test::saveSnapshots(editor, "ui", "editor-" + name);
    EXPECT_TRUE(shots.saved) << name;
    EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX)) << name << " drew nothing";
}
} // namespace EffectEditorTest
