/*
 * Checks that a processor that has already played loud noise sounds like a newly built one after a
 * restart. Both are built by makeTopFor, brought to the row's rate and fed the same plucked string
 * through play, and their outputs are compared sample by sample. The restarted one has first
 * played a second of noise, either at the same rate, followed by a plain reset, or at another
 * rate, followed by a full new preparation. The rows combine the parts of the chain with these
 * histories and three sample rates.
 */
#include "app/factories/PraxelModelProcessors.h"
#include "app/support/TopFixture.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace AppTest
{
namespace
{
using Param = PraxelAudioProcessor::Parameter;

// Both the block size given to the processor and the step in which play feeds it, so no block
// exceeds what was announced.
constexpr int block = 256;

// What a row hears behind the oversampler, with empty slots.
enum class Part
{
    cabinets,
    cabinetsWithLateReflections,
    cabinetsAndEqualiser
};

enum class Before
{
    fullScaleNoise,
    noiseAtAnotherRate
};

struct TopRow
{
    Part part;
    Before before;
    double rate;
};

// Offline, as the application runs the top processor: rebuilds between blocks.
std::unique_ptr<PraxelAudioProcessor> makeTopFor(PraxelCabinetManager& manager, Part part)
{
    auto top = std::make_unique<PraxelAudioProcessor>(manager, PraxelModelProcessors::constructionSampleRate);
    // Lets play run the cabinet rebuilds itself between blocks, at the same points for both
    // processors, so that the two outputs can be compared.
    top->setCabinetRebuildsOnAudioThread(true);
    EXPECT_TRUE(top->setMetadataValue(PraxelAudioProcessor::modelKey(0), Corvane::Variant("Cabinet A")).ok);
    EXPECT_TRUE(top->setMetadataValue(PraxelAudioProcessor::modelKey(1), Corvane::Variant("Cabinet B")).ok);
    top->setParameterValue(Param::geqStatus, part == Part::cabinetsAndEqualiser ? 1.0f : 0.0f);
    if (part == Part::cabinetsWithLateReflections)
        for (int first : {Param::cabinet1First, Param::cabinet2First})
            top->setParameterValue(first + 5, 0.6f);
    return top;
}

// The rate and block size come first, so that the reset and the settling of the cabinets work with
// the final values.
void prepareTop(PraxelAudioProcessor& top, double rate)
{
    top.setSampleRate(static_cast<float>(rate));
    top.setBlockSize(block);
    top.reset();
    top.settleCabinets();
}

std::vector<double> play(PraxelAudioProcessor& top, const std::vector<double>& input)
{
    const int frames = static_cast<int>(input.size());
    // Holds the left channel in the first half and the right in the second. With 44100 frames, the
    // right channel starts at index 44100.
    std::vector<double> out(2 * input.size(), 0.0);
    for (int start = 0; start < frames; start += block)
    {
        // The last block may be shorter: 44100 frames make 172 blocks of 256 and one of 68.
        const int n = std::min(block, frames - start);
        top.processMonoToStereo(input.data() + start, out.data() + start, out.data() + frames + start, n);
        top.runCabinetRebuilds();
    }
    return out;
}

class TopRestart : public testing::TestWithParam<TopRow>
{
};

// Each part of the top processor, reset after playing or prepared again at
// another rate, gives what a fresh one gives from the first sample.
TEST_P(TopRestart, SoundsAsAFreshOneFromTheFirstSample)
{
    const TopRow row = GetParam();
    CabinetFolder folder;
    const int frames = static_cast<int>(row.rate);
    std::vector<double> pluck = Corvane::test::pluckedString(82.41, row.rate, frames);

    auto fresh = makeTopFor(*folder.manager, row.part);
    prepareTop(*fresh, row.rate);
    const std::vector<double> expected = play(*fresh, pluck);

    auto restarted = makeTopFor(*folder.manager, row.part);
    // Picks a rate that differs from the row's: 44100 is preceded by 96000, and 48000 and 96000 by
    // 44100.
    const double firstRate = row.before == Before::noiseAtAnotherRate ? (row.rate == 44100.0 ? 96000.0 : 44100.0)
                                                                      : row.rate;
    prepareTop(*restarted, firstRate);
    // One second of noise, whose output is dropped. It is there to fill the processor's state with
    // something loud that a poor reset would let through.
    play(*restarted, Corvane::test::whiteNoise(static_cast<int>(firstRate), 1.0));
    if (row.before == Before::noiseAtAnotherRate)
        prepareTop(*restarted, row.rate);
    else
    {
        restarted->reset();
        restarted->settleCabinets();
    }
    const std::vector<double> heard = play(*restarted, pluck);

    double worst = 0.0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < heard.size(); ++i)
        if (std::abs(heard[i] - expected[i]) > worst)
        {
            worst = std::abs(heard[i] - expected[i]);
            at = i;
        }
    // The index runs over both channels, so the remainder turns it back into a frame: 44200 at
    // 44100 frames is frame 100 of the right channel.
    EXPECT_LT(worst, 1e-6) << "at frame " << at % static_cast<std::size_t>(frames);
}

std::vector<TopRow> topRows()
{
    std::vector<TopRow> rows;
    for (Part part : {Part::cabinets, Part::cabinetsWithLateReflections, Part::cabinetsAndEqualiser})
        for (Before before : {Before::fullScaleNoise, Before::noiseAtAnotherRate})
            for (double rate : {44100.0, 48000.0, 96000.0})
                rows.push_back({part, before, rate});
    return rows;
}

// The strings are picked by enum value, so they must keep the order of Part and Before. GoogleTest
// wants unique names without spaces or dots, hence the rate as an integer, as in
// "Cabinets_AfterFullScaleNoise_44100".
std::string topRowName(const testing::TestParamInfo<TopRow>& info)
{
    static const char* const parts[] = {"Cabinets", "CabinetsWithLateReflections", "CabinetsAndEqualiser"};
    static const char* const befores[] = {"AfterFullScaleNoise", "AfterNoiseAtAnotherRate"};
    return std::string(parts[static_cast<int>(info.param.part)]) + "_" + befores[static_cast<int>(info.param.before)]
           + "_" + std::to_string(static_cast<int>(info.param.rate));
}

INSTANTIATE_TEST_SUITE_P(Parts, TopRestart, testing::ValuesIn(topRows()), topRowName);
} // namespace
} // namespace AppTest
