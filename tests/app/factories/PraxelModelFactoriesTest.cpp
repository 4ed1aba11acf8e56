/*
 * Builds every amplifier and effect model through its factory and checks the parts that come back:
 * an editor bound to two components, and two separate processors at 44100 Hz. One test walks all
 * model indices and another pins the exact editor type of each. The rest look at single models:
 * ranges and defaults, parameters fixed on the first processor but free on the second, the
 * crossfaders wrapped around two of the models, and the memory the amplifier is built in. The
 * tests share no state beyond the fixture, which keeps JUCE running and makes the instances.
 */
#include "app/factories/PraxelModelFactories.h"
#include "app/factories/PraxelModelProcessors.h"
#include "amp/model/BrelanzaTollanOverdrive.h"
#include "effects/delay/DualDelay.h"
#include "effects/modulation/MultiChorus.h"
#include "effects/pedals/comp/SimpleCompressor.h"
#include "effects/pedals/scream/RU7.h"
#include "framework/processors/SpecializedAudioProcessorCrossfader.h"
#include "ui/editors/BasicCompressorComponent.h"
#include "ui/editors/BrelanzaReverbComponent.h"
#include "ui/editors/BrelanzaTollanOverdriveComponent.h"
#include "ui/editors/DualDelayComponent.h"
#include "ui/editors/MultiChorusComponent.h"
#include "ui/editors/PraxelModuleEditor.h"
#include "ui/editors/RattusDistortionComponent.h"
#include "ui/editors/ScreamComponent.h"
#include "ui/editors/ZuzaOverdriveComponent.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <typeindex>
#include <vector>

using Corvane::String;
using Processor = PraxelModuleProcessors::Processor;
using Crossfader = Corvane::SpecializedAudioProcessorCrossfader<double>;

namespace
{
// The fixture has the same name as the scope that holds getFactory, so calls to the latter need
// the leading :: to get past this class.
class PraxelModelFactories : public testing::Test
{
protected:
    // Looks up the factory by model and passes it that model's own name. The raw pointer goes
    // straight into a unique_ptr, so an instance is freed even when an ASSERT leaves the test
    // early.
    std::unique_ptr<PraxelModule::Instance> make(Praxel::Model::Value model)
    {
        const PraxelModule::Factory factory = ::PraxelModelFactories::getFactory(model);
        return std::unique_ptr<PraxelModule::Instance>(factory(PraxelModelProcessors::getModelName(model)));
    }

    // Built with the fixture and destroyed after the test body, so the editors an instance holds
    // are created and deleted while JUCE is up.
    juce::ScopedJuceInitialiser_GUI juce;
};

// The parameter names a processor's saved program lists.
std::vector<std::string> savedParameters(const Processor& p)
{
    Corvane::Variant json(Corvane::Variant::Type::Object);
    p.getProgram().toJSON(json);
    std::vector<std::string> names;
    // Each array element is an object whose first member's name is the parameter name, so only
    // that key is read and the values are ignored.
    for (const auto& element : Corvane::getMember(json.getObjectMembers(), "Parameters")->getArrayElements())
        names.push_back(element.getObjectMembers().get(0).name.toStdString());
    return names;
}

// Matches the whole name, case included, against the saved program and not against the processor's
// live parameters.
bool saves(const Processor& p, const char* name)
{
    for (const std::string& n : savedParameters(p))
        if (n == name)
            return true;
    return false;
}

Crossfader& crossfader(Processor* p)
{
    auto* x = dynamic_cast<Crossfader*>(p);
    EXPECT_NE(x, nullptr);
    return *x;
}

TEST_F(PraxelModelFactories, EveryModelMakesABoundInstanceOfItsOwnProcessors)
{
    // Adding a model to the enumeration brings it into this test without an edit here; the scoped
    // trace tells which one failed.
    for (int m = 0; m < Praxel::Model::numModels; ++m)
    {
        const auto model = Praxel::Model::fromIndex(m);
        const std::string name = PraxelModelProcessors::getModelName(model).toStdString();
        SCOPED_TRACE(name);
        auto instance = make(model);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->getModel(), model);
        EXPECT_EQ(instance->getSlot(), -1);
        PraxelModuleEditor* editor = instance->getEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getModuleInstance(), instance.get());
        EXPECT_EQ(editor->getBindingMode(), Corvane::juce_ext::AudioProcessorEditor::BindingMode::Components);
        EXPECT_EQ(editor->getNumBoundComponents(), 2);
        EXPECT_EQ(editor->getApplicationEditor(), nullptr);
        for (int i = 0; i < 2; ++i)
        {
            Processor* p = instance->getProcessor(i);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->getName().toStdString(), name);
            EXPECT_EQ(p->getProgram().getModel().toStdString(), name);
            // The fade lengths expected further down are worked out from this rate, so a different
            // default would break those tests as well.
            EXPECT_EQ(p->getSampleRate(), 44100.0f);
        }
        // The two must be separate objects, because later tests fix a parameter on one and change
        // it on the other.
        EXPECT_NE(instance->getProcessor(0), instance->getProcessor(1));
    }
    // There are eight models, at indices 0 to 7, so 8 is the first index past the end and must
    // give an empty factory.
    EXPECT_FALSE(::PraxelModelFactories::getFactory(Praxel::Model::fromIndex(8)));
}

TEST_F(PraxelModelFactories, EveryModelGetsItsOwnEditor)
{
    // Exact types: the bare base, or another model's editor, is a fault too.
    const struct
    {
        Praxel::Model::Value model;
        // A type_index can be stored and compared by value, which a type_info cannot, as it is not
        // copyable.
        std::type_index editor;
    } cases[] = {
        { Praxel::Model::Zuza, typeid(ZuzaOverdriveComponent) },
        { Praxel::Model::Comp, typeid(BasicCompressorComponent) },
        { Praxel::Model::Scream, typeid(ScreamComponent) },
        { Praxel::Model::Rattus, typeid(RattusDistortionComponent) },
        { Praxel::Model::BrelanzaTollanOverdrive, typeid(BrelanzaTollanOverdriveComponent) },
        { Praxel::Model::DualDelay, typeid(DualDelayComponent) },
        { Praxel::Model::Reverb, typeid(BrelanzaReverbComponent) },
        { Praxel::Model::Chorus, typeid(MultiChorusComponent) },
    };
    // Ties the table to the enumeration: a ninth model stops the build here until it has a row.
    static_assert(std::size(cases) == Praxel::Model::numModels, "a model without a row");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(PraxelModelProcessors::getModelName(c.model).toStdString());
        auto instance = make(c.model);
        ASSERT_NE(instance, nullptr);
        const auto* editor = instance->getEditor();
        ASSERT_NE(editor, nullptr);
        // Dereferencing the pointer makes typeid report the dynamic type. A dynamic_cast would
        // also accept a class derived from the expected one.
        EXPECT_EQ(std::type_index(typeid(*editor)), c.editor);
    }
}

TEST_F(PraxelModelFactories, CompHasALowerThresholdAndFixedTimes)
{
    using Comp = Corvane::SimpleCompressor;
    auto instance = make(Praxel::Model::Comp);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        Processor& p = *instance->getProcessor(i);
        // Both processors get the narrowed range; only the fixing of the times below differs
        // between them.
        const Corvane::ParameterRange range = p.getParameterRange(Comp::thresholdParameter);
        EXPECT_EQ(range.min, -36.0f);
        EXPECT_EQ(range.max, 6.0f);
        EXPECT_EQ(range.curve, 0);
        const struct
        {
            int index;
            float real;
        } defaults[] = {{Comp::thresholdParameter, -6.0f}, {Comp::attackParameter, 5.0f}, {Comp::releaseParameter, 175.0f}};
        for (const auto& d : defaults)
        {
            const Corvane::ParameterRange r = p.getParameterRange(d.index);
            // Maps the real value linearly onto 0 to 1. For the threshold, (-6 + 36) / (6 + 36)
            // gives about 0.714. The default is checked in this form and the current value in real
            // units, so a fresh processor must also be sitting at its default.
            const float normalised = (d.real - r.min) / (r.max - r.min);
            EXPECT_NEAR(p.getParameterDefaultValue(d.index), normalised, 1e-6f) << d.index;
            EXPECT_NEAR(p.getParameterRealValue(d.index), d.real, 1e-4f) << d.index;
        }
    }
    Processor& first = *instance->getProcessor(0);
    Processor& second = *instance->getProcessor(1);
    EXPECT_TRUE(first.setParameterValue(Comp::thresholdParameter, 0.0f));
    // Normalised 0 is the bottom of the range, so the new minimum of -36 must show up in the real
    // value too.
    EXPECT_NEAR(first.getParameterRealValue(Comp::thresholdParameter), -36.0f, 1e-4f);
    for (int index : {Comp::attackParameter, Comp::releaseParameter})
    {
        const float before = first.getParameterValue(index);
        // A fixed parameter answers false and keeps its value. The second processor takes the same
        // call, which shows that the restriction belongs to one processor and not to the class.
        EXPECT_FALSE(first.setParameterValue(index, 0.9f)) << index;
        EXPECT_EQ(first.getParameterValue(index), before);
        EXPECT_TRUE(second.setParameterValue(index, 0.9f)) << index;
        EXPECT_EQ(second.getParameterValue(index), 0.9f);
    }
    // Compares the full list, order included: the two fixed times have no entry in the first
    // processor's saved program.
    EXPECT_EQ(savedParameters(first), (std::vector<std::string> {"Status", "Threshold", "Ratio", "Makeup Gain"}));
}

TEST_F(PraxelModelFactories, ScreamsHotIsFixedOnTheFirstProcessorOnly)
{
    auto instance = make(Praxel::Model::Scream);
    Processor& first = *instance->getProcessor(0);
    Processor& second = *instance->getProcessor(1);
    const float before = first.getParameterValue(Corvane::RU7::hotParameter);
    EXPECT_FALSE(first.setParameterValue(Corvane::RU7::hotParameter, 1.0f));
    EXPECT_EQ(first.getParameterValue(Corvane::RU7::hotParameter), before);
    EXPECT_FALSE(saves(first, "Hot"));
    // Shows that the list is filled, so the missing "Hot" above is not merely the result of an
    // empty program.
    EXPECT_TRUE(saves(first, "Drive"));
    EXPECT_TRUE(second.setParameterValue(Corvane::RU7::hotParameter, 1.0f));
    EXPECT_EQ(second.getParameterValue(Corvane::RU7::hotParameter), 1.0f);
}

TEST_F(PraxelModelFactories, CrossfadedModels)
{
    using Delay = Corvane::DualDelay;
    using Chorus = Corvane::MultiChorus;
    // One row for each crossfaded model. The parameters stand in the order in which the crossfader
    // must list them, since they are compared position by position.
    const struct
    {
        Praxel::Model::Value model;
        float fadeMs;
        int curve;
        std::vector<int> parameters;
        bool handOver;
    } cases[] = {
        {Praxel::Model::DualDelay, 400.0f, 0,
         {Delay::delayTimeAParameter, Delay::delayTempoAParameter, Delay::delayTimeBParameter, Delay::delayTempoBParameter},
         true},
        {Praxel::Model::Chorus, 100.0f, 1, {Chorus::depthParameter}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        auto instance = make(c.model);
        for (int i = 0; i < 2; ++i)
        {
            Crossfader& x = crossfader(instance->getProcessor(i));
            // Turns milliseconds into samples, rounded up: 400 ms at 44100 Hz is 17640 samples and
            // 100 ms is 4410.
            EXPECT_EQ(x.getFadeLength(), static_cast<int>(std::ceil(c.fadeMs * 44100.0f / 1000.0f)));
            EXPECT_EQ(x.getCurveType(), c.curve);
            // Stops the test on a wrong count, so the loop below never asks for an index the
            // crossfader does not have.
            ASSERT_EQ(x.getNumCrossfadedParameters(), static_cast<int>(c.parameters.size()));
            for (std::size_t k = 0; k < c.parameters.size(); ++k)
                EXPECT_EQ(x.getCrossfadedParameterIndex(static_cast<int>(k)), c.parameters[k]);
            EXPECT_EQ(x.copyStateOnFade, c.handOver);
        }
    }
}

// A delay-time change fades over to the other engine within the fade's length,
// with no jump in a sine; a mix change reaches both engines at once.
TEST_F(PraxelModelFactories, DualDelayTimeChangeCrossfadesAndMixDoesNot)
{
    using Delay = Corvane::DualDelay;
    auto instance = make(Praxel::Model::DualDelay);
    constexpr int block = 64;
    constexpr double frequency = 220.0;
    // A full-scale sine at this frequency moves at most this much per sample.
    const double sineStep = 2.0 * std::sin(std::numbers::pi * frequency / 44100.0);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        Crossfader& x = crossfader(instance->getProcessor(i));
        x.setBlockSize(block);
        std::vector<double> in(block), outL(block), outR(block);
        double phase = 0.0, last = 0.0, maxStep = 0.0;
        // Plays blocks of a half-scale sine into both inputs and records the largest step between
        // neighbouring left output samples. Phase and last sample live outside the lambda, so the
        // sine runs on and steps across block borders count too.
        auto run = [&](int blocks) {
            for (int b = 0; b < blocks; ++b)
            {
                for (double& s : in)
                {
                    s = 0.5 * std::sin(phase);
                    phase += 2.0 * std::numbers::pi * frequency / 44100.0;
                }
                x.processStereo(in.data(), in.data(), outL.data(), outR.data(), block);
                for (double y : outL)
                {
                    ASSERT_TRUE(std::isfinite(y));
                    maxStep = std::max(maxStep, std::abs(y - last));
                    last = y;
                }
            }
        };
        run(400); // echoes running
        // Drops the steps seen while the delays filled up. The last sample is kept, so the first
        // step after the change is measured against real output.
        maxStep = 0.0;

        x.setParameterValue(Delay::mixAParameter, 0.3f);
        run(1);
        EXPECT_FALSE(x.isCrossfading());

        x.setParameterValue(Delay::delayTimeAParameter, 0.2f);
        run(1);
        EXPECT_TRUE(x.isCrossfading());
        // Starts at 1 because the block just played was already part of the fade. The limit of
        // 1000 ends the loop if the fade never does.
        int fadedBlocks = 1;
        while (x.isCrossfading() && fadedBlocks < 1000)
        {
            run(1);
            ++fadedBlocks;
        }
        const int fadeLength = static_cast<int>(std::ceil(400.0 * 44100.0 / 1000.0));
        // Division rounded up: 17640 samples are 275 full blocks of 64 and 40 samples more, so the
        // fade ends in block 276.
        EXPECT_EQ(fadedBlocks, (fadeLength + block - 1) / block);
        EXPECT_EQ(x.getActiveProcessor().getParameterValue(Delay::delayTimeAParameter), 0.2f);
        // Then the new engine's echoes of what was played before the change.
        run(1400);
        // Dry, wet and echoes together stay below a few sine steps.
        EXPECT_LE(maxStep, 4.0 * 0.5 * sineStep);
    }
}

TEST_F(PraxelModelFactories, ChorusWaveformAndTremoloAreFixedInsideTheFirstCrossfader)
{
    using Chorus = Corvane::MultiChorus;
    auto instance = make(Praxel::Model::Chorus);
    Crossfader& first = crossfader(instance->getProcessor(0));
    Crossfader& second = crossfader(instance->getProcessor(1));
    for (int index : {Chorus::waveformParameter, Chorus::tremoloParameter})
    {
        SCOPED_TRACE(index);
        // Both engines must refuse the change, as either one can be the active one after a fade.
        for (Processor* inner : {&first.getActiveProcessor(), &first.getStandbyProcessor()})
        {
            const float before = inner->getParameterValue(index);
            EXPECT_FALSE(inner->setParameterValue(index, 0.7f));
            EXPECT_EQ(inner->getParameterValue(index), before);
        }
        first.setParameterValue(index, 0.7f);
        EXPECT_NE(first.getActiveProcessor().getParameterValue(index), 0.7f);
        // The crossfader itself carries no flags.
        EXPECT_EQ(first.getParameterFlags(index), 0u);

        second.setParameterValue(index, 0.7f);
        EXPECT_EQ(second.getActiveProcessor().getParameterValue(index), 0.7f);
        EXPECT_EQ(second.getStandbyProcessor().getParameterValue(index), 0.7f);
    }
    // Unlike Scream's "Hot", these fixed parameters stay in the saved program, which here is the
    // crossfader's own.
    EXPECT_TRUE(saves(first, "Waveform"));
    EXPECT_TRUE(saves(first, "Tremolo"));
}

TEST_F(PraxelModelFactories, AmplifierStorageIsAlignedAndZeroFilledBeforeConstruction)
{
    using Amp = Corvane::BrelanzaTollanOverdrive;
    constexpr std::size_t size = sizeof(Amp);
    // Dirty a block of the same size, give it back and take one again: whatever
    // comes, the constructor must find it zeroed.
    for (int round = 0; round < 3; ++round)
    {
        // Calls the class's own operator new directly, so the raw storage can be inspected without
        // a constructor having written to it.
        void* dirty = Amp::operator new(size, std::align_val_t(alignof(Amp)));
        // The pattern has no zero byte, so any part of a reused block that was not cleared shows
        // up in the count below.
        std::memset(dirty, 0xA5, size);
        Amp::operator delete(dirty, std::align_val_t(alignof(Amp)));
        auto* storage = static_cast<unsigned char*>(Amp::operator new(size, std::align_val_t(alignof(Amp))));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(storage) % 32, 0u);
        std::size_t nonZero = 0;
        for (std::size_t k = 0; k < size; ++k)
            nonZero += storage[k] != 0;
        EXPECT_EQ(nonZero, 0u);
        Amp::operator delete(storage, std::align_val_t(alignof(Amp)));
    }
    auto instance = make(Praxel::Model::BrelanzaTollanOverdrive);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NE(dynamic_cast<Amp*>(instance->getProcessor(i)), nullptr);
        // Repeats the alignment check on finished objects, to show that the factory's own
        // allocation keeps to 32 bytes too.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(instance->getProcessor(i)) % 32, 0u);
    }
}
} // namespace
