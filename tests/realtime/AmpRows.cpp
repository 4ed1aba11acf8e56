#include "ProcessorSubject.h"
#include "RealtimeSubject.h"

#include "amp/model/BrelanzaTollanOverdrive.h"

namespace RealtimeTest
{
namespace
{
std::unique_ptr<RealtimeSubject> amplifier(int mode)
{
    auto amp = std::make_unique<Corvane::BrelanzaTollanOverdrive>("Brelanza Tollan OD", 44100.0f);
    amp->setMode(mode);
    ProcessorSubject::Options o;
    o.concurrentSettings = true;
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
    };
}
} // namespace RealtimeTest
