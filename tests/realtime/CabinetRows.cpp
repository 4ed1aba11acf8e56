#include "ProcessorSubject.h"
#include "RealtimeSubject.h"

#include "cabinet/archive/PraxelCabinet.h"
#include "cabinet/grid/RadialIR4DCabinetProcessor.h"
#include "cabinet/ir/Zenit.h"
#include "cabinet/model/Azimut4.h"
#include "cabinet/support/CabinetFixtures.h"
#include "core/Result.h"
#include "core/values/Variant.h"
#include "support/AudioFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace RealtimeTest
{
namespace
{
using Corvane::ChannelLayout;

std::shared_ptr<PraxelCabinet> fixtureCabinet()
{
    auto zip = CabinetTest::openInMemory(CabinetTest::fixtureEntries());
    return std::make_shared<PraxelCabinet>(*zip);
}

// A 4000-sample response at 48 kHz, so loading resamples it and the
// convolution runs several partitions.
std::vector<float> response()
{
    std::vector<float> h(4000);
    for (std::size_t i = 0; i < h.size(); ++i)
        h[i] = std::exp(-static_cast<float>(i) / 600.0f) * std::cos(0.05f * static_cast<float>(i));
    return h;
}

std::unique_ptr<RealtimeSubject> zenit(int layout)
{
    using Cabinet = Corvane::Zenit<float, 1, 1>;
    auto z = std::make_unique<Cabinet>("Convolver1L", 44100.0f);
    {
        // Read whole on load: the folder may go at once.
        const Corvane::test::TempFolder folder;
        const std::string path = folder / "cabinet.wav";
        std::ofstream(path, std::ios::binary) << AudioFixtures::floatWav(response(), 1, 48000);
        const Corvane::Result loaded =
            z->setMetadataValue(Cabinet::metadataKey(0), Corvane::Variant(Corvane::String(path.c_str())));
        EXPECT_TRUE(loaded.ok) << loaded.message.toStdString();
    }
    ProcessorSubject::Options o;
    o.layout = layout;
    // Every setting is made and rendered on the setting thread.
    o.settingsOnAudioThread = false;
    o.concurrentSettings = true;
    // Consolidation renders the whole chain: a setting-thread job left to its own tests.
    o.fixedParameters = { Cabinet::Parameter::consolidate };
    return makeProcessorSubject(std::move(z), o);
}

std::unique_ptr<RealtimeSubject> azimut()
{
    auto cabinet = fixtureCabinet();
    auto model = std::make_unique<Corvane::Azimut4>(cabinet->getGrid(), 44100.0f);
    ProcessorSubject::Options o;
    o.layout = ChannelLayout::MonoToStereo;
    o.concurrentSettings = true;
    o.keepAlive = cabinet;
    return makeProcessorSubject(std::move(model), o);
}

std::unique_ptr<RealtimeSubject> radialGrid()
{
    auto cabinet = fixtureCabinet();
    auto p = std::make_unique<Corvane::RadialIR4DCabinetProcessor>(cabinet->getGrid(), 44100.0f, 400.0f, 0.0f, 0.0f);
    p->updatePosition();
    ProcessorSubject::Options o;
    o.keepAlive = cabinet;
    auto* raw = p.get();
    // Microphone moves, polarity and delay from the audio thread, as the cabinet model makes them.
    o.extraSettings = [raw](std::uint32_t step) {
        raw->micX = 400.0f * sweptValue(0, step);
        raw->micY = 400.0f * sweptValue(1, step);
        raw->z = sweptValue(2, step);
        raw->w = sweptValue(3, step);
        raw->requestPosition();
        raw->setPolarityInverted(step % 2 == 1);
        raw->setManualDelay(5.0f * sweptValue(4, step));
    };
    return std::make_unique<ProcessorSubject>(std::move(p), nullptr, o);
}
} // namespace

std::vector<SubjectRow> cabinetRows()
{
    return {
        { "ZenitStereo", [] { return zenit(ChannelLayout::Stereo); } },
        { "ZenitMonoToStereo", [] { return zenit(ChannelLayout::MonoToStereo); } },
        { "Azimut4", azimut },
        { "RadialGridCabinet", radialGrid },
    };
}
} // namespace RealtimeTest
