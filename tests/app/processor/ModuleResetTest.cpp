#include "app/factories/PraxelModelProcessors.h"
#include "support/TestSignals.h"
#include "ui/catalogue/PraxelModelTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace AppTest
{
namespace
{
using Processor = PraxelModuleProcessors::Processor;
using Model = Praxel::Model;

constexpr int block = 256;

// What a restarted module did before it was reset or prepared again.
enum class Before
{
    guitar,
    fullScaleNoise,
    noiseAtAnotherRate,
    knobTurnedWhilePlaying
};

struct ModuleRow
{
    Model::Value model;
    Before before;
    double rate;
};

bool isEffect(Model::Value model)
{
    for (const auto& row : Praxel::ModelTable::rows)
        if (row.value == model)
            return row.slotType == Praxel::Slot::Type::Effect;
    return false;
}

std::unique_ptr<Processor> make(Model::Value model)
{
    PraxelModuleProcessors pair = PraxelModelProcessors::create(model, PraxelModelProcessors::getModelName(model));
    std::unique_ptr<Processor> p = std::move(pair.first);
    // Switched on, as a guitarist plays it.
    for (int i = 0; i < p->getNumParameters(); ++i)
        if (p->getParameterName(i) == Corvane::String("Status"))
            p->setParameterValue(i, 1.0f);
    return p;
}

// The control a guitarist turns: one the module crossfades where it has any.
void turnKnob(Processor& p, Model::Value model)
{
    const char* name = model == Model::DualDelay ? "Delay Time A" : model == Model::Chorus ? "Depth" : nullptr;
    int index = 1;
    for (int i = 0; name != nullptr && i < p.getNumParameters(); ++i)
        if (p.getParameterName(i) == Corvane::String(name))
            index = i;
    p.setParameterValue(index, p.getParameterValue(index) > 0.5f ? 0.2f : 0.8f);
}

// As the application prepares a unit: rate, block size, then a reset.
void prepare(Processor& p, double rate)
{
    p.setSampleRate(static_cast<float>(rate));
    p.setBlockSize(block);
    p.reset();
}

// Both outputs, one after the other; effects take the signal on both inputs.
std::vector<double> play(Processor& p, Model::Value model, const std::vector<double>& input)
{
    const int frames = static_cast<int>(input.size());
    std::vector<double> out(2 * input.size(), 0.0);
    for (int start = 0; start < frames; start += block)
    {
        const int n = std::min(block, frames - start);
        const double* in = input.data() + start;
        double* out0 = out.data() + start;
        double* out1 = out.data() + frames + start;
        if (isEffect(model))
            p.processStereo(in, in, out0, out1, n);
        else
            p.processMono(in, out0, n);
    }
    return out;
}

class ModuleRestart : public testing::TestWithParam<ModuleRow>
{
};

// A module reset after playing, or prepared again at another rate, must give
// what a fresh one gives from its first sample: no smoother left short of its
// target, no fade running, no filter or tube stage off its resting point.
TEST_P(ModuleRestart, SoundsAsAFreshInstanceFromTheFirstSample)
{
    const ModuleRow row = GetParam();
    const int frames = static_cast<int>(2.5 * row.rate);
    std::vector<double> pluck = Corvane::test::pluckedString(82.41, row.rate, frames);
    for (double& v : pluck)
        v *= 0.5;

    std::unique_ptr<Processor> fresh = make(row.model);
    if (row.before == Before::knobTurnedWhilePlaying)
        turnKnob(*fresh, row.model);
    prepare(*fresh, row.rate);
    const std::vector<double> expected = play(*fresh, row.model, pluck);

    std::unique_ptr<Processor> restarted = make(row.model);
    const double firstRate = row.before == Before::noiseAtAnotherRate ? (row.rate == 44100.0 ? 48000.0 : 44100.0)
                                                                      : row.rate;
    prepare(*restarted, firstRate);
    if (row.before == Before::guitar)
        play(*restarted, row.model, Corvane::test::pluckedString(110.0, firstRate, static_cast<int>(3 * firstRate)));
    else if (row.before == Before::knobTurnedWhilePlaying)
    {
        // Stopped within the fade the turn started.
        play(*restarted, row.model, Corvane::test::pluckedString(110.0, firstRate, static_cast<int>(firstRate)));
        turnKnob(*restarted, row.model);
        play(*restarted, row.model, Corvane::test::pluckedString(110.0, firstRate, static_cast<int>(firstRate / 20)));
    }
    else
        play(*restarted, row.model, Corvane::test::whiteNoise(static_cast<int>(3 * firstRate), 1.0));
    if (row.before == Before::noiseAtAnotherRate)
        prepare(*restarted, row.rate);
    else
        restarted->reset();
    const std::vector<double> heard = play(*restarted, row.model, pluck);

    // Bit for bit: the same arithmetic on the same state.
    const auto length = static_cast<std::size_t>(frames);
    std::size_t first = heard.size();
    double worst = 0.0;
    for (std::size_t i = 0; i < heard.size(); ++i)
        if (heard[i] != expected[i])
        {
            first = std::min(first, i);
            worst = std::max(worst, std::abs(heard[i] - expected[i]));
        }
    EXPECT_EQ(first, heard.size()) << "from frame " << first % length << (first >= length ? " of the right output" : "")
                                   << ", by up to " << worst;
}

std::vector<ModuleRow> moduleRows()
{
    std::vector<ModuleRow> rows;
    for (const auto& model : Praxel::ModelTable::rows)
        for (Before before :
             {Before::guitar, Before::fullScaleNoise, Before::noiseAtAnotherRate, Before::knobTurnedWhilePlaying})
            for (double rate : {44100.0, 48000.0, 96000.0})
                rows.push_back({model.value, before, rate});
    return rows;
}

std::string moduleRowName(const testing::TestParamInfo<ModuleRow>& info)
{
    static const char* const befores[] = {"AfterGuitar", "AfterFullScaleNoise", "AfterNoiseAtAnotherRate",
                                          "AfterAKnobTurnedWhilePlaying"};
    std::string name = PraxelModelProcessors::getModelName(info.param.model).toStdString();
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
               name.end());
    return name + "_" + befores[static_cast<int>(info.param.before)] + "_" +
           std::to_string(static_cast<int>(info.param.rate));
}

INSTANTIATE_TEST_SUITE_P(Models, ModuleRestart, testing::ValuesIn(moduleRows()), moduleRowName);
} // namespace
} // namespace AppTest
