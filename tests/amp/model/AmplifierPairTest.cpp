#include "PluckedString.h"

#include "amp/model/BrelanzaTollanOverdrive.h"
#include "dsp/oversampling/PolyphaseIIROversamplerWrapper.h"
#include "framework/processors/SpecializedAudioProcessorStereoWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace Corvane;

namespace
{
using Amp = BrelanzaTollanOverdrive;

std::vector<double> pluck(double hz, double amplitude, double fs, int n)
{
    return AmpTest::pluck(hz, amplitude, fs, n, 777u);
}

/** An exponential sine sweep from 80 Hz to 5 kHz. */
std::vector<double> sweep(double amplitude, double fs, int n)
{
    std::vector<double> x(n);
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        phase += 2.0 * M_PI * 80.0 * std::pow(5000.0 / 80.0, double(i) / n) / fs;
        x[i] = amplitude * std::sin(phase);
    }
    return x;
}

struct Setting
{
    const char* name;
    float channel, drive, boost, brite, extraBoost, overdrive, volume2, circuit;
};

// Clean, crunch and high drive on both preamplifier channels, in each circuit mode.
const Setting settings[] = {
    { "clean", 0.0f, 0.1f, 0.0f, 1.0f, 0.0f, 0.5f, 0.2f, 0.0f },
    { "crunch", 0.0f, 0.8f, 1.0f, 1.0f, 0.0f, 0.5f, 0.2f, 0.0f },
    { "extra boost", 0.0f, 0.6f, 1.0f, 0.0f, 1.0f, 0.5f, 0.2f, 0.0f },
    { "high drive", 1.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f },
    { "channel one, middle", 1.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.4f, 0.5f, 0.0f },
    { "preamplifier alone", 1.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.5f },
    { "clean preamplifier alone", 0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.5f, 0.2f, 0.5f },
    { "power amplifier alone", 1.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f },
};

template <typename Component>
void apply(Component& c, const Setting& s)
{
    c.setParameterValue(Amp::circuitParameter, s.circuit);
    c.setParameterValue(Amp::channelParameter, s.channel);
    c.setParameterValue(Amp::driveParameter, s.drive);
    c.setParameterValue(Amp::boostParameter, s.boost);
    c.setParameterValue(Amp::briteParameter, s.brite);
    c.setParameterValue(Amp::extraBoostParameter, s.extraBoost);
    c.setParameterValue(Amp::overdriveParameter, s.overdrive);
    c.setParameterValue(Amp::volume2Parameter, s.volume2);
}

std::unique_ptr<Amp> makeAmp(float rate, const Setting& s)
{
    auto amp = std::make_unique<Amp>("Amp", rate);
    amp->setBlockSize(512);
    apply(*amp, s);
    return amp;
}

LoadRecord brightSpeaker()
{
    LoadRecord r = LoadRecord::defaultRecord();
    r.values[LoadRecord::R2] = 60.0;
    r.values[LoadRecord::L1] = 0.0004;
    return r;
}

/** A pair of instances run through the two-channel path and their twins run one by one;
    between blocks, what the case does to either side happens to its twin too. */
struct PairRun
{
    std::unique_ptr<Amp> left, right, leftTwin, rightTwin;
    std::vector<double> outLeft, outRight, twinLeft, twinRight;

    PairRun(float rate, const Setting& l, const Setting& r)
        : left(makeAmp(rate, l)), right(makeAmp(rate, r)), leftTwin(makeAmp(rate, l)), rightTwin(makeAmp(rate, r))
    {
    }

    void run(const std::vector<double>& inLeft, const std::vector<double>& inRight, int block,
             const std::function<void(int, Amp&, Amp&)>& between = {})
    {
        const size_t n = inLeft.size();
        outLeft.assign(n, 0.0), outRight.assign(n, 0.0), twinLeft.assign(n, 0.0), twinRight.assign(n, 0.0);
        int index = 0;
        for (size_t at = 0; at < n; at += static_cast<size_t>(block), ++index)
        {
            if (between)
            {
                between(index, *left, *right);
                between(index, *leftTwin, *rightTwin);
            }
            const int count = static_cast<int>(std::min(n - at, static_cast<size_t>(block)));
            ASSERT_TRUE(left->processPairedMono(*right, inLeft.data() + at, inRight.data() + at, outLeft.data() + at,
                                                outRight.data() + at, count));
            leftTwin->processMono(inLeft.data() + at, twinLeft.data() + at, count);
            rightTwin->processMono(inRight.data() + at, twinRight.data() + at, count);
        }
    }

    void expectTwins() const
    {
        for (size_t i = 0; i < outLeft.size(); ++i)
        {
            ASSERT_EQ(outLeft[i], twinLeft[i]) << "left, sample " << i;
            ASSERT_EQ(outRight[i], twinRight[i]) << "right, sample " << i;
        }
    }
};

bool allFinite(const std::vector<double>& y)
{
    return std::all_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); });
}
} // namespace

// The two-channel path keeps each channel's arithmetic as it is alone, so each output is
// its twin's bit for bit: same and different signals, settings and loudspeakers, at the
// internal rates the product runs, and for blocks of any length.
TEST(AmplifierPair, EachChannelEqualsItsSingleInstanceTwin)
{
    const float rates[] = { 44100.0f, 48000.0f, 96000.0f, 192000.0f };
    for (float rate : rates)
    {
        const int n = static_cast<int>(rate / 8);
        const std::vector<double> plucked = pluck(110.0, 0.5, rate, n);
        const std::vector<double> swept = sweep(0.3, rate, n);
        for (const Setting& s : settings)
        {
            SCOPED_TRACE(testing::Message() << s.name << " at " << rate);
            PairRun same(rate, s, s);
            same.run(plucked, plucked, 512);
            same.expectTwins();
            EXPECT_TRUE(allFinite(same.outLeft));

            PairRun different(rate, s, s);
            different.right->setLoadRecord(brightSpeaker());
            different.rightTwin->setLoadRecord(brightSpeaker());
            different.run(plucked, swept, 37);
            different.expectTwins();
        }
    }
}

TEST(AmplifierPair, DifferentSettingsOnTheTwoChannelsStayApart)
{
    const float rate = 192000.0f;
    const int n = 24000;
    const std::vector<double> x = pluck(82.0, 0.5, rate, n);
    struct Case
    {
        const Setting& left;
        const Setting& right;
    };
    // One drive apart, one channel apart, one circuit mode apart.
    Setting moreDrive = settings[1];
    moreDrive.drive = 1.0f;
    Setting lessOverdrive = settings[3];
    lessOverdrive.overdrive = 0.2f;
    const Case cases[] = { { settings[1], moreDrive }, { settings[3], lessOverdrive }, { settings[0], settings[3] },
                           { settings[3], settings[5] }, { settings[7], settings[3] } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left.name << " | " << c.right.name);
        PairRun pair(rate, c.left, c.right);
        pair.run(x, x, 256);
        pair.expectTwins();
    }
}

// A knob turned and a reset on one channel between blocks: the other channel goes on
// exactly as its twin, and the changed one exactly as its changed twin.
TEST(AmplifierPair, ParameterChangeAndResetOnOneChannelLeaveTheOtherAlone)
{
    const float rate = 192000.0f;
    const std::vector<double> x = pluck(110.0, 0.5, rate, 30000);
    for (const Setting& s : { settings[1], settings[3] })
    {
        SCOPED_TRACE(s.name);
        PairRun pair(rate, s, s);
        pair.run(x, x, 300, [](int block, Amp&, Amp& right) {
            if (block == 20)
            {
                right.setParameterValue(Amp::driveParameter, 1.0f);
                right.setParameterValue(Amp::overdriveParameter, 0.1f);
                right.setParameterValue(Amp::bassParameter, 0.9f);
            }
            if (block == 60)
                right.reset();
        });
        pair.expectTwins();
        // The change took: the right channel no longer follows the left.
        double apart = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
            apart = std::max(apart, std::abs(pair.outLeft[i] - pair.outRight[i]));
        EXPECT_GT(apart, 1e-3);
    }
}

// A burst of non-finite samples on one channel resets that channel's solver as it would
// alone; the other channel's output does not change at all.
TEST(AmplifierPair, NonFiniteBurstOnOneChannelResetsOnlyThatChannel)
{
    const float rate = 192000.0f;
    const std::vector<double> x = pluck(110.0, 0.5, rate, 20000);
    const double poison[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 1e-310 };
    for (double bad : poison)
    {
        for (const Setting& s : { settings[0], settings[3] })
        {
            SCOPED_TRACE(testing::Message() << s.name << " with " << bad);
            std::vector<double> spoiled = x;
            std::fill(spoiled.begin() + 5000, spoiled.begin() + 5040, bad);
            PairRun pair(rate, s, s);
            pair.run(x, spoiled, 512);
            pair.expectTwins();
            EXPECT_TRUE(allFinite(pair.outLeft));
            EXPECT_TRUE(allFinite(pair.outRight));
        }
    }
}

// The stereo wrapper and the oversampler hand both channels to the two-channel path; what
// comes out is what their inner instances give one after the other.
TEST(AmplifierPair, StereoWrapperAndOversamplerRunTheInstancesAsTheyWouldAlone)
{
    const float rate = 48000.0f;
    const int n = 6000;
    const std::vector<double> l = pluck(110.0, 0.5, rate, n), r = sweep(0.3, rate, n);
    const Setting& s = settings[3];

    // The wrapper sets its instances' parameters itself.
    SpecializedAudioProcessorStereoWrapper<double> wrapper(std::make_unique<Amp>("Amp", rate),
                                                           std::make_unique<Amp>("Amp", rate), true);
    wrapper.setBlockSize(512);
    apply(wrapper, s);
    auto leftTwin = makeAmp(rate, s), rightTwin = makeAmp(rate, s);

    PolyphaseIIROversamplerWrapper<double, 1> stereo(createOversamplerPrototypes(), rate);
    PolyphaseIIROversamplerWrapper<double, 1> monoLeft(createOversamplerPrototypes(), rate);
    PolyphaseIIROversamplerWrapper<double, 1> monoRight(createOversamplerPrototypes(), rate);
    stereo.getInnerProcessors().add(makeAmp(rate * 4, s).release());
    stereo.getInnerProcessors().add(makeAmp(rate * 4, s).release());
    monoLeft.getInnerProcessors().add(makeAmp(rate * 4, s).release());
    monoRight.getInnerProcessors().add(makeAmp(rate * 4, s).release());
    for (auto* o : { &stereo, &monoLeft, &monoRight })
    {
        o->setOversamplingFactor(4);
        o->setBlockSize(512);
    }

    std::vector<double> wl(n), wr(n), tl(n), tr(n), ol(n), orr(n), ml(n), mr(n);
    for (int at = 0; at < n; at += 512)
    {
        const int count = std::min(512, n - at);
        wrapper.processStereo(l.data() + at, r.data() + at, wl.data() + at, wr.data() + at, count);
        leftTwin->processMono(l.data() + at, tl.data() + at, count);
        rightTwin->processMono(r.data() + at, tr.data() + at, count);
        stereo.processStereo(l.data() + at, r.data() + at, ol.data() + at, orr.data() + at, count);
        monoLeft.processMono(l.data() + at, ml.data() + at, count);
        monoRight.processMono(r.data() + at, mr.data() + at, count);
    }
    double peak = 0.0;
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ(wl[i], tl[i]) << i;
        ASSERT_EQ(wr[i], tr[i]) << i;
        peak = std::max({ peak, std::abs(ml[i]), std::abs(mr[i]) });
    }
    ASSERT_GT(peak, 0.0);
    // The half-band stages may run their two channels in another order of operations.
    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR(ol[i], ml[i], 1e-12 * peak) << i;
        ASSERT_NEAR(orr[i], mr[i], 1e-12 * peak) << i;
    }
}
