/*
 * Makes the two processors of a module and gives them the settings that belong to their model. The
 * compressor and the scream start from createPair; the delay and the chorus wrap two engines in a
 * crossfader for each processor, so one such module holds four engines. The construction hook runs
 * before each processor and crossfader is made, and what exists so far sits in a unique_ptr, so an
 * exception frees the earlier parts.
 */
#include "app/factories/PraxelModelProcessors.h"

#include "effects/delay/DualDelay.h"
#include "effects/modulation/MultiChorus.h"
#include "effects/pedals/comp/SimpleCompressor.h"
#include "effects/pedals/scream/RU7.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/processors/SpecializedAudioProcessorCrossfader.h"

using Corvane::String;

namespace
{
using Processor = PraxelModuleProcessors::Processor;
using Crossfader = Corvane::SpecializedAudioProcessorCrossfader<double>;
constexpr Corvane::uint64 lockedAndNotSaved = Corvane::ParametricComponent::Flag::NotSaved
                                              | Corvane::ParametricComponent::Flag::Locked;
constexpr float rate = PraxelModelProcessors::constructionSampleRate;

// The function-local static is built on first use, so the hook is ready even during static
// initialisation.
PraxelModelProcessors::ConstructionHook& constructionHook()
{
    static PraxelModelProcessors::ConstructionHook hook;
    return hook;
}

// Runs the hook three times, before each engine and before the crossfader that takes them over; a
// hook that throws at the third call destroys both engines. The listed parameters are registered
// on the crossfader, not on the engines.
template <typename Model>
std::unique_ptr<Crossfader> makeCrossfader(const String& name, float fadeMilliseconds, int curve,
                                           std::initializer_list<int> crossfaded)
{
    PraxelModelProcessors::callConstructionHook();
    auto a = std::make_unique<Model>(name, rate);
    PraxelModelProcessors::callConstructionHook();
    auto b = std::make_unique<Model>(name, rate);
    PraxelModelProcessors::callConstructionHook();
    auto crossfader = std::make_unique<Crossfader>(std::move(a), std::move(b), fadeMilliseconds, curve);
    for (int index : crossfaded)
        crossfader->addCrossfadedParameter(index);
    return crossfader;
}
} // namespace

namespace PraxelModelProcessors
{
PraxelModuleProcessors createComp(const String& name)
{
    using Comp = Corvane::SimpleCompressor;
    PraxelModuleProcessors p = createPair<Comp>(name);
    for (Processor* processor : {p.first.get(), p.second.get()})
    {
        // A lower threshold than the circuit's own, for pick-ups with little output.
        processor->setParameterRange(Comp::thresholdParameter, Corvane::ParameterRange(-36.0f, 6.0f, 0, 0.0f, 0.0f, true, true));
        // The range is replaced before this value is set, as -6 is a real value meant to lie
        // within -36 to 6.
        processor->setParameterRealValue(Comp::thresholdParameter, -6.0f);
        processor->setParameterRealValue(Comp::attackParameter, 5.0f);
        processor->setParameterRealValue(Comp::releaseParameter, 175.0f);
    }
    // Taken after the values are set, so the stored defaults are threshold -6, attack 5 and
    // release 175 in both processors.
    p.first->storeCurrentAsDefault();
    p.second->storeCurrentAsDefault();
    // The pedal has no attack and release knobs: the host and the presets leave them alone.
    p.first->addParameterFlags(Comp::attackParameter, lockedAndNotSaved);
    p.first->addParameterFlags(Comp::releaseParameter, lockedAndNotSaved);
    return p;
}

PraxelModuleProcessors createScream(const String& name)
{
    PraxelModuleProcessors p = createPair<Corvane::RU7>(name);
    p.first->addParameterFlags(Corvane::RU7::hotParameter, lockedAndNotSaved);
    return p;
}

PraxelModuleProcessors createDualDelay(const String& name)
{
    using Delay = Corvane::DualDelay;
    const std::initializer_list<int> times = {Delay::delayTimeAParameter, Delay::delayTempoAParameter,
                                              Delay::delayTimeBParameter, Delay::delayTempoBParameter};
    // Each processor gets its own crossfader over two engines, which makes six hook calls for the
    // module.
    std::unique_ptr<Crossfader> a = makeCrossfader<Delay>(name, 400.0f, 0, times);
    std::unique_ptr<Crossfader> b = makeCrossfader<Delay>(name, 400.0f, 0, times);
    // The idle engine starts from the running echoes, so a time change does not cut them off.
    a->copyStateOnFade = true;
    b->copyStateOnFade = true;
    PraxelModuleProcessors p;
    p.first = std::move(a);
    p.second = std::move(b);
    return p;
}

PraxelModuleProcessors createChorus(const String& name)
{
    using Chorus = Corvane::MultiChorus;
    std::unique_ptr<Crossfader> a = makeCrossfader<Chorus>(name, 100.0f, 1, {Chorus::depthParameter});
    std::unique_ptr<Crossfader> b = makeCrossfader<Chorus>(name, 100.0f, 1, {Chorus::depthParameter});
    // The flags go on both engines inside the first crossfader, so they hold whichever of the two
    // is active.
    for (Processor* inner : {&a->getActiveProcessor(), &a->getStandbyProcessor()})
    {
        inner->addParameterFlags(Chorus::waveformParameter, lockedAndNotSaved);
        inner->addParameterFlags(Chorus::tremoloParameter, lockedAndNotSaved);
    }
    PraxelModuleProcessors p;
    p.first = std::move(a);
    p.second = std::move(b);
    return p;
}

void setConstructionHook(ConstructionHook hook)
{
    // An empty function removes the hook.
    constructionHook() = std::move(hook);
}

void callConstructionHook()
{
    // Calling an empty std::function throws std::bad_function_call, so this test is what lets the
    // factories run without a hook.
    if (constructionHook())
        constructionHook()();
}

String getModelName(Praxel::Model::Value model)
{
    // A value without a descriptor gives an empty name.
    const Praxel::Model::Descriptor* descriptor = Praxel::Model::getDescriptor(model);
    return descriptor != nullptr ? Corvane::juce_ext::fromJuce(descriptor->getName()) : String();
}
} // namespace PraxelModelProcessors
