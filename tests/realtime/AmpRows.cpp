#include "ProcessorSubject.h"
#include "RealtimeSubject.h"

#include "amp/model/BrelanzaTollanOverdrive.h"

namespace RealtimeTest
{
namespace
{
std::unique_ptr<RealtimeSubject> amplifier(int mode, bool switchesModes = false)
{
    auto amp = std::make_unique<Corvane::BrelanzaTollanOverdrive>("Brelanza Tollan OD", 44100.0f);
    amp->setMode(mode);
    ProcessorSubject::Options o;
    o.concurrentSettings = true;
    if (switchesModes)
    {
        auto* raw = amp.get();
        o.extraSettings = [raw](std::uint32_t step) { raw->setMode(static_cast<int>(step % 3)); };
    }
    return makeProcessorSubject(std::move(amp), o);
}
} // namespace

std::vector<SubjectRow> ampRows()
{
    using Mode = Corvane::BrelanzaTollanOverdrive::Mode;
    return {
        { "AmplifierFull", [] { return amplifier(Mode::fullAmp); } },
        { "AmplifierPreamp", [] { return amplifier(Mode::preamp); } },
        { "AmplifierPowerAmp", [] { return amplifier(Mode::powerAmp); } },
        { "AmplifierSwitchingModes", [] { return amplifier(Mode::fullAmp, true); } },
    };
}
} // namespace RealtimeTest
