#pragma once

#include "core/text/String.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"
#include "ui/catalogue/PraxelModel.h"

#include <functional>
#include <memory>

// The two processor instances of one module, as its factory makes them: with the
// model's ranges, fixed values, locks and crossfaders, but no editor. The preset
// generator and model tests build modules this way; the instance factories add
// the editor.
struct PraxelModuleProcessors
{
    using Processor = Corvane::ProgrammableSpecializedAudioProcessor<double>;

    std::unique_ptr<Processor> first;
    std::unique_ptr<Processor> second;
};

namespace PraxelModelProcessors
{
// Every processor is made at this rate; the preparation hooks set the real one.
inline constexpr float constructionSampleRate = 44100.0f;

// Called before each object a factory makes (its editor, every processor and
// crossfader), so that a test can make any one of them fail. None by default.
using ConstructionHook = std::function<void()>;
void setConstructionHook(ConstructionHook hook);
void callConstructionHook();

// Processor 0, then processor 1, each of the model's own class and nothing set:
// the steps of every model that needs no settings of its own.
template <typename ModelProcessor>
PraxelModuleProcessors createPair(const Corvane::String& name)
{
    PraxelModuleProcessors p;
    callConstructionHook();
    p.first = std::make_unique<ModelProcessor>(name, constructionSampleRate);
    callConstructionHook();
    p.second = std::make_unique<ModelProcessor>(name, constructionSampleRate);
    return p;
}

// The models whose factories set ranges, locks or crossfaders.
PraxelModuleProcessors createComp(const Corvane::String& name);
PraxelModuleProcessors createScream(const Corvane::String& name);
PraxelModuleProcessors createDualDelay(const Corvane::String& name);
PraxelModuleProcessors createChorus(const Corvane::String& name);

// The steps of that model's factory, as its binding names them
// (PraxelModelFactories.cpp); empty for a value that names no model.
PraxelModuleProcessors create(Praxel::Model::Value model, const Corvane::String& name);

// The model's catalogue name as the framework's text.
Corvane::String getModelName(Praxel::Model::Value model);
} // namespace PraxelModelProcessors
