/*
 * Checks a reverb that offers three models, Studio, Chamber and Digital, behind one set of knobs.
 * Studio and Chamber run on room cores and Digital on a plate core, so one knob may reach the
 * cores on different scales. The model is chosen through metadata, not through a parameter. Most
 * tests turn knobs on the outer reverb and read the result back from a core, while the tail tests
 * send in an impulse and then measure what still sounds under silent input.
 */
#include "effects/reverb/BrelanzaReverb.h"

#include "tests/effects/reverb/ReverbTestSupport.h"

#include "framework/processors/ProcessingMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Corvane
{
namespace
{
using R = BrelanzaReverb;
using Room = FDNRoomReverbV1;

// The block size is set to 256 because the helpers below process blocks of 256 frames.
std::unique_ptr<R> makeReverb()
{
    auto r = std::make_unique<R>("Reverb", 44100.0f);
    r->setBlockSize(256);
    return r;
}

// Runs silence and reports the largest output: the tail still ringing.
double tailLevel(R& r, int frames = 2048)
{
    std::vector<double> in(256, 0.0), l(256), rr(256);
    double level = 0.0;
    for (int done = 0; done < frames; done += 256)
    {
        r.processStereo(in.data(), in.data(), l.data(), rr.data(), 256);
        for (std::size_t i = 0; i < 256; ++i)
            level = std::max({level, std::abs(l[i]), std::abs(rr[i])});
    }
    return level;
}

// Leaves a tail ringing in the reverb. The output of this first block is dropped.
void excite(R& r)
{
    std::vector<double> in(256, 0.0), l(256), rr(256);
    in[0] = 1.0;
    r.processStereo(in.data(), in.data(), l.data(), rr.data(), 256);
}

TEST(BrelanzaReverb, DefaultsReachTheStudioCore)
{
    auto r = makeReverb();
    EXPECT_EQ(r->getCurrentModel(), R::studioModel);
    Room& studio = r->getStudioCore();
    EXPECT_NEAR(r->getParameterRealValue(R::timeParameter), 0.91f, 1e-5);
    // The Time knob reads 0.91 while the room gets 0.69: the value is capped on its way to the
    // core.
    EXPECT_NEAR(studio.getParameterRealValue(Room::regenerationParameter), 0.69f, 1e-6);
    EXPECT_NEAR(studio.getParameterRealValue(Room::preDelayParameter), 5.0f, 1e-4);
    EXPECT_NEAR(studio.getParameterRealValue(Room::wetLevelParameter), 1.0f, 1e-6);
    EXPECT_NEAR(studio.getParameterRealValue(Room::dryLevelParameter), 1.0f, 1e-6);
    EXPECT_NEAR(studio.getParameterRealValue(Room::spreadParameter), 1.0f, 1e-6);
    // These counts also appear in the room's own length table, for a time of 0.295 with base 1500
    // and step 1, and for 0.193 with base 3509 and step 5.
    EXPECT_EQ(studio.getNetwork().lines[0]->getDelayInSamples(), 887);
    EXPECT_EQ(r->getChamberCore().getNetwork().lines[7]->getDelayInSamples(), 1607);
}

TEST(BrelanzaReverb, TimeMapsToRegenerationAndToThePlateTime)
{
    // Curve 2 reaches the room's 0.69 ceiling at v = 0.1746; above it the rooms stop changing.
    struct Case
    {
        float v;
        float regeneration;
        float plateTime;
    };
    // For v = 0.1 the curve gives 0.9 / 1.8 = 0.5, hence 0.1 + 0.9 * 0.5 = 0.55 for the rooms. The
    // plate time is linear, 0.45 + 0.3 * v, so it keeps moving after the rooms have reached 0.69.
    const Case cases[] = {{0.0f, 0.1f, 0.45f}, {0.1f, 0.1f + 0.9f * 0.9f / 1.8f, 0.48f}, {0.5f, 0.69f, 0.6f},
                          {1.0f, 0.69f, 0.75f}};
    for (const auto& c : cases)
    {
        auto r = makeReverb();
        r->setParameterValue(R::timeParameter, c.v);
        EXPECT_NEAR(r->getStudioCore().getParameterRealValue(Room::regenerationParameter), c.regeneration, 1e-5);
        // The plate is selected after the knob was turned, so it has to hold the new time although
        // it was idle at that moment.
        r->setMetadataValue(R::modelKey(), Variant(String("Digital")));
        EXPECT_NEAR(r->getDigitalCore().getParameterRealValue(PlateReverb::timeParameter), c.plateTime, 1e-5);
    }
}

TEST(BrelanzaReverb, ModelIsValidatedExactly)
{
    auto r = makeReverb();
    struct Case
    {
        const char* key;
        Variant value;
        bool ok;
    };
    // The match is case-sensitive and depends on the type: "studio" and the number 3 are refused,
    // and so is a valid model name under another key.
    const Case cases[] = {{"Model", Variant(String("Chamber")), true}, {"Model", Variant(String("Digital")), true},
                          {"Model", Variant(String("Studio")), true},  {"Model", Variant(String("studio")), false},
                          {"Model", Variant(String("Hall")), false},    {"Model", Variant(3), false},
                          {"Type", Variant(String("Studio")), false}};
    for (const auto& c : cases)
    {
        const Result result = r->validateMetadata(String(c.key), c.value);
        EXPECT_EQ(result.ok, c.ok) << c.key;
        EXPECT_TRUE(result.message == String(c.ok ? "OK" : "KO"));
    }
    // Setting an invalid value must leave the model alone. Studio is still current, which also
    // shows that validating Chamber and Digital in the loop did not select them.
    r->setMetadataValue(R::modelKey(), Variant(String("studio")));
    EXPECT_EQ(r->getCurrentModel(), R::studioModel);
}

TEST(BrelanzaReverb, SwitchingTypesClearsTheIncomingCoreOnly)
{
    auto r = makeReverb();
    r->setParameterValue(R::dryLevelParameter, 0.0f);
    excite(*r);
    // Setting the current type again changes nothing: the tail rings on.
    r->setMetadataValue(R::modelKey(), Variant(String("Studio")));
    EXPECT_GT(tailLevel(*r), 1e-4);
    r->setMetadataValue(R::modelKey(), Variant(String("Chamber")));
    EXPECT_EQ(r->getCurrentModel(), R::chamberModel);
    EXPECT_EQ(tailLevel(*r), 0.0);
    r->setMetadataValue(R::modelKey(), Variant(String("Studio")));
    // Going back to Studio clears it on entry, so its old tail does not come back after the detour
    // through Chamber.
    EXPECT_EQ(tailLevel(*r), 0.0);
}

TEST(BrelanzaReverb, SpreadBecomesThePlateDamping)
{
    auto r = makeReverb();
    r->setMetadataValue(R::modelKey(), Variant(String("Digital")));
    for (float v : {0.0f, 0.3f, 1.0f})
    {
        r->setParameterValue(R::spreadParameter, v);
        // Damping is the complement of spread: 0.3 on the knob becomes 0.7 in the plate.
        EXPECT_NEAR(r->getDigitalCore().getParameterValue(PlateReverb::dampingParameter), 1.0f - v, 1e-6);
    }
}

TEST(BrelanzaReverb, TailSpilloverKeepsTheTailUntilTurnedOff)
{
    auto r = makeReverb();
    // The tail has to exist before the reverb is turned off, since TailOut lets an old tail ring
    // on.
    excite(*r);
    r->setParameterValue(R::tailSpilloverParameter, 1.0f);
    r->setParameterValue(R::statusParameter, 0.0f);
    EXPECT_EQ(r->getProcessingMode(), ProcessingMode::TailOut);
    EXPECT_GT(tailLevel(*r), 1e-4);
    // Dropping spillover while the status is off moves straight from TailOut to Bypass. When the
    // reverb is turned on again the old tail must be gone.
    r->setParameterValue(R::tailSpilloverParameter, 0.0f);
    EXPECT_EQ(r->getProcessingMode(), ProcessingMode::Bypass);
    r->setParameterValue(R::statusParameter, 1.0f);
    r->setParameterValue(R::dryLevelParameter, 0.0f);
    EXPECT_EQ(tailLevel(*r), 0.0);
}

TEST(BrelanzaReverb, EveryTypeDecaysAndStaysFinite)
{
    for (const char* model : {"Studio", "Chamber", "Digital"})
    {
        auto r = makeReverb();
        r->setMetadataValue(R::modelKey(), Variant(String(model)));
        r->setParameterValue(R::dryLevelParameter, 0.0f);
        r->setParameterValue(R::timeParameter, 1.0f);
        // Twenty seconds, so that the first and the last whole second can be compared. A factor of
        // 1e-6 in energy is a decay of 60 dB, asked for here at the longest time setting.
        const auto h = test::stereoImpulseResponse(*r, 20 * 44100);
        const double first = test::energy(h.left, 0, 44100);
        const double last = test::energy(h.left, 19 * 44100, 20 * 44100);
        EXPECT_GT(first, 0.0) << model;
        EXPECT_LT(last, 1e-6 * first) << model;
    }
}

TEST(BrelanzaReverb, RateChangesReachIdleCores)
{
    auto r = makeReverb();
    // Studio is selected, so the plate and the chamber are idle here. They must follow the rate at
    // once, or they would run at the old one when selected.
    r->setSampleRate(48000.0f);
    EXPECT_EQ(r->getDigitalCore().getSampleRate(), 48000.0f);
    EXPECT_EQ(r->getChamberCore().getSampleRate(), 48000.0f);
    // 887 samples scaled by 48000 / 44100 are 965.4, and the expected length is the next whole
    // sample.
    EXPECT_EQ(r->getStudioCore().getNetwork().lines[0]->getDelayInSamples(), 966);
}
} // namespace
} // namespace Corvane
