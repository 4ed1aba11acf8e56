/*
 * Feeds prepared audio and MIDI blocks through the application's processBlock and checks what
 * comes out, along with the meters, tempos, metadata and messages left behind. The fixture
 * prepares a layout and runs blocks under the callback lock; a test then calls
 * handlePendingMidiEvents or handleDeferredWork itself where the effect it looks for comes after
 * the block. Results are read from the buffer, which is processed in place, from the application's
 * members, or from a MessageRecorder. Time stamps and host tempo come from replaceable sources, so
 * the tap and tempo tests do not depend on real time or on a host.
 */
#include "ApplicationFixture.h"

#include "app/declarations/PraxelHostParameters.h"
#include "framework/midi/MidiSpecialFunction.h"

#include <cmath>
#include <limits>
#include <random>

using namespace AppTest;
using Corvane::Variant;

namespace
{
constexpr float aNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A plucked string: a noise burst circulating through a damped delay line.
std::vector<float> pluckedString(double rate, double frequency, int samples, unsigned seed)
{
    // The engine's sequence is fixed by the seed, but the standard leaves the distribution's
    // algorithm to the library. Samples may therefore differ between platforms, so tests should
    // compare two runs or use thresholds, not stored values.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    // One period of the string in samples, truncated: 44100 / 110 = 400.9 gives 400. The floor of
    // 2 keeps the two neighbours averaged below distinct at very high frequencies.
    std::vector<float> line(static_cast<size_t>(std::max(2.0, rate / frequency)));
    for (float& x : line)
        x = noise(random);
    std::vector<float> out(static_cast<size_t>(samples));
    size_t at = 0;
    for (int i = 0; i < samples; ++i)
    {
        const size_t next = (at + 1) % line.size();
        out[static_cast<size_t>(i)] = line[at];
        // Averaging two neighbours damps high partials faster than low ones, and 0.996 takes a
        // little more on each trip. The value at next is still that of the previous trip, because
        // it is overwritten one step later.
        line[at] = 0.996f * 0.5f * (line[at] + line[next]);
        at = next;
    }
    return out;
}

// The product with a clock the test may set, for the taps' time stamps;
// the real one until it does.
class ClockedApplication : public PraxelAudioApplication
{
public:
    // Milliseconds. A negative value means that no time has been set and lets the real clock
    // through; zero and above replace it.
    Corvane::int64 now = -1;

protected:
    Corvane::int64 midiClockMilliseconds() const noexcept override
    {
        return now >= 0 ? now : PraxelAudioApplication::midiClockMilliseconds();
    }
};

class AudioRoadTest : public testing::Test
{
protected:
    // Must stay declared before the application: JUCE's message manager has to exist while the
    // application is built and has to outlive its destruction.
    juce::ScopedJuceInitialiser_GUI gui;
    ClockedApplication app;

    // May be called again within a test to change the layout. The channel counts are set before
    // prepareToPlay, so that the preparation already sees them.
    void prepare(int inputs, int outputs, double rate, int block)
    {
        app.setPlayConfigDetails(inputs, outputs, rate, block);
        app.prepareToPlay(rate, block);
    }

    void run(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        // processBlock is called here with the callback lock held, as JUCE's own wrappers do, so
        // code that takes this lock to change state cannot cut into a block.
        const juce::ScopedLock hold(app.getCallbackLock());
        app.processBlock(buffer, midi);
    }

    void run(juce::AudioBuffer<float>& buffer)
    {
        // For tests without MIDI input. The buffer is local, so events the application might add
        // to it are dropped.
        juce::MidiBuffer midi;
        run(buffer, midi);
    }
};

// The play head a host gives: a tempo, or none, or a position without one.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    // Gives three distinct answers: no position at all, a position without a tempo, and a position
    // with one. TempoFromThePlayHead needs the first two kept apart, since the application reacts
    // to them differently.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        if (bpm.hasValue())
            info.setBpm(*bpm);
        return info;
    }
    bool hasPosition = true;
    juce::Optional<double> bpm;
};
} // namespace

// guardNonFinite reports whether the channel failed and works in place. The two results are
// checked apart, because a channel can fail without containing a single bad sample.
TEST(NonFiniteGuard, ZeroesOnlyTheBadSamplesOfAFailingChannel)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<int, float>> samples; // index, value
        bool fails;
    };
    // Each value is finite, but two of them add up to 1.5 times the largest float, which is Inf in
    // float arithmetic. The guard must then return true and still leave both samples unchanged.
    const float big = std::numeric_limits<float>::max() * 0.75f;
    const Case cases[] = {
        {"NaN at sample 17", {{17, aNaN}}, true},
        {"+Inf", {{40, inf}}, true},
        {"-Inf and NaN", {{3, aNaN}, {5, -inf}}, true},
        {"finite samples whose float sum overflows", {{10, big}, {11, big}}, true},
        {"finite", {{0, 1.0f}}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<float> channel(64);
        for (int i = 0; i < 64; ++i)
            channel[static_cast<size_t>(i)] = 0.001f * static_cast<float>(i);
        for (const auto& [index, value] : c.samples)
            channel[static_cast<size_t>(index)] = value;
        // The guard overwrites the channel, so the copy is what tells which samples were bad and
        // must now be zero, and which must be bit for bit the same.
        const std::vector<float> before = channel;
        EXPECT_EQ(PraxelAudioApplication::guardNonFinite(channel.data(), 64), c.fails);
        for (int i = 0; i < 64; ++i)
        {
            const float was = before[static_cast<size_t>(i)];
            if (std::isfinite(was))
                EXPECT_EQ(channel[static_cast<size_t>(i)], was) << i;
            else
                EXPECT_EQ(channel[static_cast<size_t>(i)], 0.0f) << i;
        }
    }
}

// Runs one bad block per case, then a long stretch of clean ones, on one application throughout. A
// unit poisoned by an earlier case would therefore also spoil the later ones.
TEST_F(AudioRoadTest, NonFiniteInputResetsOnceAndTheRigPlaysOn)
{
    prepare(2, 2, 44100.0, 64);
    // Long enough for the 400 recovery blocks of 64 samples that each case plays below.
    const std::vector<float> string = pluckedString(44100.0, 110.0, 64 * 400, 5);
    struct Case
    {
        const char* label;
        std::vector<std::tuple<int, int, float>> samples; // channel, index, value
    };
    const Case cases[] = {
        {"NaN at sample 17 of channel 0", {{0, 17, aNaN}}},
        {"+Inf only in channel 1", {{1, 40, inf}}},
        {"NaN in both", {{0, 3, aNaN}, {1, 5, -inf}}},
    };
    // The looper plays, so its position moves with every block.
    app.looper.setTransportState(VorloAudioProcessor::play);
    for (const char* route : {"STEREO", "MONO/STEREO"})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(route) + ": " + c.label);
            ASSERT_TRUE(app.setProgramMetadata("Routing", Variant(route)).ok);
            juce::AudioBuffer<float> block(2, 64);
            block.clear();
            for (const auto& [channel, index, value] : c.samples)
                block.setSample(channel, index, value);
            // Made anew for each case, so the counts below belong to this case's blocks alone.
            MessageRecorder recorder(app);
            const int position = app.looper.getPlayHeadPosition();
            run(block);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 64; ++i)
                    EXPECT_TRUE(std::isfinite(block.getSample(channel, i))) << channel << " " << i;
            // The mono routes do not read input channel 1.
            bool read = std::string(route) == "STEREO";
            // A bad sample counts if the route reads its channel. With "+Inf only in channel 1",
            // STEREO expects one reset and MONO/STEREO expects none, though the output must be
            // finite in both.
            for (const auto& sample : c.samples)
                read = read || std::get<0>(sample) == 0;
            const int resets = read ? 1 : 0;
            EXPECT_EQ(recorder.count(PraxelAudioApplication::resetMessage), resets);
            // The looper moves on by exactly one block even when a reset took place: the reset
            // neither rewinds it nor makes it run twice.
            EXPECT_EQ(app.looper.getPlayHeadPosition(), position + 64);

            // The units are not left poisoned: a string played afterwards comes out.
            double energy = 0.0;
            // 25600 samples, about 0.58 seconds at 44100 Hz. The energy sums the output of channel
            // 0, so units that stay silent after the reset would fail the threshold.
            for (int k = 0; k < 400; ++k)
            {
                block.clear();
                block.copyFrom(0, 0, string.data() + 64 * k, 64);
                block.copyFrom(1, 0, string.data() + 64 * k, 64);
                run(block);
                for (int i = 0; i < 64; ++i)
                    energy += static_cast<double>(block.getSample(0, i)) * block.getSample(0, i);
            }
            EXPECT_GT(energy, 1e-6);
            // The count has not grown over 400 clean blocks, so one bad block leads to one reset
            // and not to a series of them.
            EXPECT_EQ(recorder.count(PraxelAudioApplication::resetMessage), resets);
        }
}

// Goes through three layouts on one application: one in and one out, two in and two out, then one
// in and two out. Each prepare call replaces the previous layout, while metadata set earlier stays
// in force until it is set again.
TEST_F(AudioRoadTest, RoutingPerOutputCountAndMode)
{
    // One output: mono whatever "Routing" says; the right input meter reads nothing, the right output meter the left one.
    prepare(1, 1, 44100.0, 128);
    ASSERT_TRUE(app.setProgramMetadata("Routing", Variant("STEREO")).ok);
    juce::AudioBuffer<float> mono(1, 128);
    for (int i = 0; i < 128; ++i)
        mono.setSample(0, i, 0.2f * std::sin(0.1f * i));
    run(mono);
    EXPECT_FLOAT_EQ(app.inputMeterRight.getValue(), 0.0f);
    EXPECT_FLOAT_EQ(app.outputMeterRight.getValue(), app.outputMeterLeft.getValue());

    // MONO with two outputs: input channel 1 is ignored and channel 1 copies channel 0.
    prepare(2, 2, 44100.0, 128);
    ASSERT_TRUE(app.setProgramMetadata("Routing", Variant("MONO")).ok);
    juce::AudioBuffer<float> block(2, 128);
    for (int i = 0; i < 128; ++i)
    {
        block.setSample(0, i, 0.2f * std::sin(0.1f * i));
        // Far above the sine of 0.2 on channel 0, so a leak from the ignored channel would show in
        // the right meter and lift the peak reading.
        block.setSample(1, i, 0.9f);
    }
    const float rawPeak = 0.2f;
    // Clears what the one-output block left, so that the reading comes from the next block alone.
    app.inputPeakHolder.clear();
    run(block);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(block.getSample(1, i), block.getSample(0, i)) << i;
    EXPECT_FLOAT_EQ(app.inputMeterRight.getValue(), 0.0f);
    EXPECT_FLOAT_EQ(app.outputMeterRight.getValue(), app.outputMeterLeft.getValue());
    // The peak holder sees the raw input, whatever the input level.
    EXPECT_NEAR(app.inputPeakHolder.getValue(), rawPeak, 1e-3f);
    ASSERT_TRUE(app.setSessionMetadata("InputLevel", Variant(1.0)).ok);
    app.inputPeakHolder.clear();
    // The previous run wrote its output over the buffer, so the sine has to be put back before it
    // can serve as raw input again. Its sampled peak is close enough to 0.2 for the tolerance: at
    // i = 16 it is 0.2 * sin(1.6) = 0.1999.
    for (int i = 0; i < 128; ++i)
        block.setSample(0, i, 0.2f * std::sin(0.1f * i));
    run(block);
    EXPECT_NEAR(app.inputPeakHolder.getValue(), rawPeak, 1e-3f);

    // 1-in/2-out in STEREO: the right chain runs on the silence of channel 1.
    prepare(1, 2, 44100.0, 128);
    ASSERT_TRUE(app.setProgramMetadata("Routing", Variant("STEREO")).ok);
    for (int i = 0; i < 128; ++i)
    {
        block.setSample(0, i, 0.2f * std::sin(0.1f * i));
        // With one input, channel 1 of the buffer is there for output only and may hold leftovers.
        // The 0.5 stands for such leftovers, which must reach neither the right chain nor its
        // meter.
        block.setSample(1, i, 0.5f);
    }
    app.inputMeterRight.setValue(0.0f);
    run(block);
    EXPECT_FLOAT_EQ(app.inputMeterRight.getValue(), 0.0f);
    for (int i = 0; i < 128; ++i)
        EXPECT_TRUE(std::isfinite(block.getSample(1, i)));
}

// A host may send more samples than it announced. One block of 4096 on an application prepared for
// 512 is compared with eight blocks of 512 on a twin prepared in the same way.
TEST_F(AudioRoadTest, LongHostBlocksGiveTheOutputOfPreparedPieces)
{
    PraxelAudioApplication twin;
    // The cast gives both list elements one pointer type; the range-for could not deduce the list
    // from two different ones.
    for (PraxelAudioApplication* a : {static_cast<PraxelAudioApplication*>(&app), &twin})
    {
        a->setPlayConfigDetails(1, 2, 44100.0, 512);
        a->prepareToPlay(44100.0, 512);
    }
    const std::vector<float> string = pluckedString(44100.0, 110.0, 4096, 7);
    juce::AudioBuffer<float> whole(2, 4096);
    whole.clear();
    whole.copyFrom(0, 0, string.data(), 4096);
    run(whole);

    juce::AudioBuffer<float> piece(2, 512);
    for (int k = 0; k < 8; ++k)
    {
        piece.clear();
        piece.copyFrom(0, 0, string.data() + 512 * k, 512);
        juce::MidiBuffer midi;
        const juce::ScopedLock hold(twin.getCallbackLock());
        twin.processBlock(piece, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
            {
                // The same within rounding: two instances need not agree to the last bit.
                const float expected = piece.getSample(channel, i);
                // The relative part allows for rounding in loud samples and the absolute part
                // covers those near zero. For an expected 0.5 the limit is about 0.000051.
                ASSERT_NEAR(whole.getSample(channel, 512 * k + i), expected, 1e-6f + 1e-4f * std::abs(expected))
                    << "block " << k << " channel " << channel << " sample " << i;
            }
    }
}

// A tempo is posted when it differs from the one in force. A position with no usable tempo counts
// as 120, while no position at all leaves things as they are.
TEST_F(AudioRoadTest, TempoFromThePlayHead)
{
    prepare(2, 2, 48000.0, 64);
    TestPlayHead head;
    app.setPlayHead(&head);
    MessageRecorder recorder(app);
    juce::AudioBuffer<float> block(2, 64);

    struct Step
    {
        bool hasPosition;
        juce::Optional<double> bpm;
        bool posts;
        float expected;
    };
    // The order matters, since each step starts from the tempo the previous one left. NaN after 90
    // falls back to 120 and posts; zero, a negative tempo and infinity then give 120 again, so
    // nothing is posted.
    const Step steps[] = {
        {false, {}, false, 0.0f},
        {true, {}, true, 120.0f},
        {true, {}, false, 0.0f},
        {true, 120.0, false, 0.0f},
        {true, 90.0, true, 90.0f},
        {true, 90.0, false, 0.0f},
        {true, std::nan(""), true, 120.0f},
        {true, 0.0, false, 0.0f},
        {true, -5.0, false, 0.0f},
        {true, std::numeric_limits<double>::infinity(), false, 0.0f},
    };
    for (const Step& step : steps)
    {
        head.hasPosition = step.hasPosition;
        head.bpm = step.bpm;
        block.clear();
        run(block);
        // Drops what the block itself may have sent, so the count covers just the messages that
        // handleDeferredWork sends.
        recorder.types.clear();
        app.handleDeferredWork();
        EXPECT_EQ(recorder.count(PraxelAudioApplication::tempoMessage), step.posts ? 1 : 0)
            << (step.bpm.hasValue() ? *step.bpm : -1.0);
        if (step.posts)
        {
            EXPECT_FLOAT_EQ(app.topProcessor.getTempo(), step.expected);
            EXPECT_FLOAT_EQ(app.metronome.getTempo(), step.expected);
            EXPECT_FLOAT_EQ(app.looper.getTempo(), step.expected);
        }
    }
    // The play head is local to this test and is destroyed before the fixture's application, which
    // must not keep a pointer to it.
    app.setPlayHead(nullptr);
}

TEST_F(AudioRoadTest, SpecialFunctionsAndTapsByDeliverable)
{
    prepare(2, 2, 48000.0, 64);
    Corvane::MidiLearnHandler* handler = app.getMidiLearnHandler();
    ASSERT_NE(handler, nullptr);
    // CC 20 toggles the tuner, CC 21 the metronome, CC 22 taps.
    struct Binding
    {
        int number;
        int target;
    };
    // The first argument of startMidiLearn is 1 for these special functions, while the host
    // parameter tests pass 0. Each round has to finish its learn before the next begins, hence the
    // assertion at the end of the loop.
    for (const Binding& b : {Binding {20, Corvane::MidiSpecialFunction::TunerShowHide},
                             Binding {21, Corvane::MidiSpecialFunction::MetronomeOnOff},
                             Binding {22, Corvane::MidiSpecialFunction::TapTempo}})
    {
        app.startMidiLearn(1, b.target, 0.0f, 1.0f, Variant(), false, nullptr);
        juce::MidiBuffer learn;
        learn.addEvent(juce::MidiMessage::controllerEvent(1, b.number, 127), 0);
        juce::AudioBuffer<float> block(2, 64);
        block.clear();
        run(block, learn);
        app.handlePendingMidiEvents();
        ASSERT_FALSE(app.isMidiLearning());
    }

    // Carries one controller message all the way: the block receives it, then the pending MIDI
    // events and the deferred work are handled. The messages counted below may come from any of
    // these steps, so all three run before a check.
    auto send = [this](int number) {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, number, 127), 0);
        juce::AudioBuffer<float> block(2, 64);
        block.clear();
        run(block, midi);
        app.handlePendingMidiEvents();
        app.handleDeferredWork();
    };

    // Both rounds use the same application and bindings, so the difference in the tempo result
    // comes from the standalone setting.
    for (bool standalone : {false, true})
    {
        SCOPED_TRACE(standalone ? "standalone" : "plug-in");
        StandaloneScope scope(standalone);
        MessageRecorder recorder(app);
        send(20);
        send(21);
        EXPECT_EQ(recorder.count(PraxelAudioApplication::tunerToggleMessage), 1);
        EXPECT_EQ(recorder.count(PraxelAudioApplication::metronomeToggleMessage), 1);

        ASSERT_TRUE(app.setProgramMetadata("Preset BPM", Variant(100.0)).ok);
        // Taps a quarter of a second apart whatever the load, long after
        // the last round's.
        app.now = app.now < 0 ? 1000000 : app.now + 10000;
        // In the second round the first tap comes 10250 ms after the last one of the first round.
        // That is beyond the 3000 ms up to which MidiTapTempo expects two taps to make a tempo, so
        // the rounds do not mix.
        for (int tap = 0; tap < 4; ++tap)
        {
            send(22);
            app.now += 250;
        }
        // Four taps 250 ms apart give 60000 / 250 = 240 beats per minute in the standalone. The
        // plug-in must keep the 100 set above.
        const double bpm = app.getProgramMetadata("Preset BPM").toDouble();
        if (standalone)
            EXPECT_NEAR(bpm, 240.0, 25.0);
        else
            EXPECT_DOUBLE_EQ(bpm, 100.0);
    }
}

// While a learn is armed, a controller goes to the learn and does not also move the parameter it
// is already bound to.
TEST_F(AudioRoadTest, LearnTakesControllersAndBoundParametersStay)
{
    prepare(2, 2, 48000.0, 64);
    // Bind CC 30 to "Output Level", then arm a learn for another target.
    app.startMidiLearn(0, PraxelHostParameters::outputLevelParameter, 0.0f, 1.0f, Variant(), false, nullptr);
    juce::MidiBuffer learn;
    learn.addEvent(juce::MidiMessage::controllerEvent(1, 30, 10), 0);
    juce::AudioBuffer<float> block(2, 64);
    block.clear();
    run(block, learn);
    app.handlePendingMidiEvents();
    ASSERT_FALSE(app.isMidiLearning());

    juce::MidiBuffer move;
    // 127 is the top of the controller range and maps to 1.0. The parameter is read right after
    // the block, with no call to handlePendingMidiEvents in between.
    move.addEvent(juce::MidiMessage::controllerEvent(1, 30, 127), 0);
    run(block, move);
    EXPECT_FLOAT_EQ(hostParameter(app, PraxelHostParameters::outputLevelParameter).getValue(), 1.0f);

    app.startMidiLearn(0, PraxelHostParameters::noiseGateThresholdParameter, 0.0f, 1.0f, Variant(), false, nullptr);
    juce::MidiBuffer armed;
    // A value of 0 would pull the output level down to 0 if the old binding still acted, so the
    // level staying at 1.0 shows that the learn took the message.
    armed.addEvent(juce::MidiMessage::controllerEvent(1, 30, 0), 0);
    run(block, armed);
    EXPECT_FLOAT_EQ(hostParameter(app, PraxelHostParameters::outputLevelParameter).getValue(), 1.0f);
    app.handlePendingMidiEvents();
}

TEST_F(AudioRoadTest, OddMidiBytesAndLongSystemExclusiveChangeNothing)
{
    prepare(2, 2, 48000.0, 64);
    juce::MidiBuffer midi;
    std::vector<juce::uint8> sysex(4000, 0x11);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;
    midi.addEvent(sysex.data(), static_cast<int>(sysex.size()), 0);
    // JUCE's addEvent works out each length from the status byte, up to the count passed. The
    // program change 0xc0 is therefore stored with two bytes although three are offered.
    const juce::uint8 odd[][3] = {{0xb0, 0x7f, 0x7f}, {0xc0, 0x00, 0x00}, {0x90, 60, 100}, {0xe0, 0, 64}, {0xff, 0, 0}};
    for (const auto& bytes : odd)
        midi.addEvent(bytes, 3, 1);
    // A controller status byte without its two data bytes: code that reads a number and a value
    // without checking the length would run past the event.
    const juce::uint8 truncated[] = {0xb0};
    midi.addEvent(truncated, 1, 2);
    juce::AudioBuffer<float> block(2, 64);
    block.clear();
    run(block, midi);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            EXPECT_TRUE(std::isfinite(block.getSample(channel, i)));
}

TEST_F(AudioRoadTest, AMinuteOfRandomAutomationWithNaNBurstsStaysFinite)
{
    prepare(1, 2, 44100.0, 256);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // 2646000 samples in blocks of 256 make 10335 whole blocks.
    const int blocks = 44100 * 60 / 256;
    std::vector<float> string = pluckedString(44100.0, 82.4, 44100, 11);
    juce::AudioBuffer<float> block(2, 256);
    const char* routes[] = {"MONO", "MONO/STEREO", "STEREO"};
    for (int b = 0; b < blocks; ++b)
    {
        block.clear();
        for (int i = 0; i < 256; ++i)
            block.setSample(0, i, string[static_cast<size_t>((b * 256 + i) % 44100)]);
        // Blocks 5, 102, 199 and so on, roughly every 0.56 seconds. Steps of 13 reach at most 195,
        // so the sixteen positions within the block are distinct, alternating between NaN and Inf.
        if (b % 97 == 5)
            for (int i = 0; i < 16; ++i)
                block.setSample(0, (b + i * 13) % 256, (i % 2) == 0 ? aNaN : inf);
        for (int k = 0; k < 4; ++k)
        {
            // Multiplying by one less than the count keeps the index valid even if the float
            // distribution rounds up to 1.0.
            const int index = static_cast<int>(unit(random) * (PraxelHostParameters::numParameters - 1));
            hostParameter(app, index).setValueNotifyingHost(unit(random));
        }
        // The route changes about every 2.9 seconds while the audio runs on: MONO at block 0,
        // MONO/STEREO at 500, STEREO at 1000, then round again.
        if (b % 500 == 0)
            app.setProgramMetadata("Routing", Variant(routes[(b / 500) % 3]));
        run(block);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(block.getSample(channel, i))) << "block " << b;
    }
}

TEST(MidiTapTempo, TapsSetTheStandaloneTempoFromTheirIntervals)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case
    {
        int interval;
        double bpm; // 0: no tempo is set
    };
    // 60000 / 250 = 240 and 60000 / 3000 = 20. One millisecond more sets no tempo, and 50 ms,
    // which would be 1200, is expected to be held at 960.
    for (const Case& c : {Case {250, 240.0}, Case {3001, 0.0}, Case {3000, 20.0}, Case {50, 960.0}})
    {
        SCOPED_TRACE(c.interval);
        StandaloneScope standalone;
        // A new application for each case starts without bindings or remembered taps, so no
        // interval can reach across two cases.
        ClockedApplication app;
        app.now = 1000000;
        app.setPlayConfigDetails(2, 2, 48000.0, 64);
        app.prepareToPlay(48000.0, 64);
        ASSERT_TRUE(app.setProgramMetadata("Preset BPM", Variant(100.0)).ok);
        app.startMidiLearn(1, Corvane::MidiSpecialFunction::TapTempo, 0.0f, 1.0f, Variant(), false, nullptr);
        juce::AudioBuffer<float> block(2, 64);
        auto send = [&](int value) {
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 22, value), 0);
            block.clear();
            app.processBlock(block, midi);
            app.handlePendingMidiEvents();
        };
        send(1); // completes the learn
        for (int tap = 0; tap < 3; ++tap)
        {
            // The clock moves before each tap, so the first tap also lies one interval after the
            // learning message. With the test's clock the intervals are exact, which is why the
            // tolerance can be 1e-9.
            app.now += c.interval;
            send(127);
        }
        const double bpm = app.getProgramMetadata("Preset BPM").toDouble();
        EXPECT_NEAR(bpm, c.bpm == 0.0 ? 100.0 : c.bpm, 1e-9);

        // The next block carries the tempo to the units, then message 5.
        MessageRecorder recorder(app);
        block.clear();
        juce::MidiBuffer none;
        app.processBlock(block, none);
        app.handleDeferredWork();
        if (c.bpm != 0.0)
        {
            EXPECT_EQ(recorder.count(PraxelAudioApplication::tempoMessage), 1);
            EXPECT_FLOAT_EQ(app.topProcessor.getTempo(), static_cast<float>(c.bpm));
            EXPECT_FLOAT_EQ(app.metronome.getTempo(), static_cast<float>(c.bpm));
        }

        // Locked: taps leave the program's tempo alone.
        ASSERT_TRUE(app.setSessionMetadata("TempoLocked", Variant(77.0)).ok);
        // Taps 250 ms apart would otherwise give 240, which differs from the tempo held after the
        // cases of 3001, 3000 and 50 ms.
        for (int tap = 0; tap < 3; ++tap)
        {
            app.now += 250;
            send(127);
        }
        EXPECT_NEAR(app.getProgramMetadata("Preset BPM").toDouble(), c.bpm == 0.0 ? 100.0 : c.bpm, 1e-9);
    }
}
