/*
 * Builds the table rows that put the effects under the realtime test, each pairing a case name
 * with a lambda that makes a fresh subject. The lambdas go through effect() or dualDelay(), which
 * set the options and hand a new processor to makeProcessorSubject(). Listing the rows constructs
 * no processor; that happens when a test case calls make.
 */
#include "ProcessorSubject.h"
#include "RealtimeSubject.h"

#include "effects/delay/DualDelay.h"
#include "effects/eq/BrelanzaGEQ9.h"
#include "effects/modulation/MultiChorus.h"
#include "effects/pedals/comp/SimpleCompressor.h"
#include "effects/pedals/rattus/RattusDistortion.h"
#include "effects/pedals/scream/RU7.h"
#include "effects/pedals/zuza/ZuzaOverdriveDual.h"
#include "effects/reverb/FDNRoomReverbV1.h"

namespace RealtimeTest
{
namespace
{
using Corvane::ChannelLayout;

// P must convert to both an AudioProcessor and a ProgrammableComponent, because
// makeProcessorSubject() keeps one pointer of each kind to the same object.
template <typename P, typename... Args>
std::unique_ptr<RealtimeSubject> effect(int layout, bool concurrent, Args&&... args)
{
    ProcessorSubject::Options o;
    o.layout = layout;
    o.concurrentSettings = concurrent;
    return makeProcessorSubject(std::make_unique<P>(std::forward<Args>(args)...), o);
}

// The delay's dry path hands the input on as it came. Its settings come on
// the setting thread, as the application gives them: "Mode" gives the
// incoming engine its lines there.
std::unique_ptr<RealtimeSubject> dualDelay(int layout)
{
    ProcessorSubject::Options o;
    o.layout = layout;
    o.passesInputThrough = true;
    // With this off, SubjectRunner::settings() runs the sweep outside its guard, so what a setting
    // change allocates is not counted.
    o.settingsOnAudioThread = false;
    o.concurrentSettings = true;
    return makeProcessorSubject(std::make_unique<Corvane::DualDelay>("Dual Delay", 44100.0f), o);
}
} // namespace

std::vector<SubjectRow> effectsRows()
{
    using namespace Corvane;
    // The name becomes the first half of a GoogleTest case name, so it has to be unique among the
    // rows and hold only letters, digits and underscores.
    return {
        { "ZuzaOverdriveDual", [] { return effect<ZuzaOverdriveDual>(ChannelLayout::Mono, true, "Zuza", 44100.0f); } },
        { "RattusDistortion", [] { return effect<RattusDistortion>(ChannelLayout::Mono, true, "Rattus", 44100.0f); } },
        { "RU7", [] { return effect<RU7>(ChannelLayout::Mono, true, "RU7", 44100.0f); } },
        { "SimpleCompressor", [] { return effect<SimpleCompressor>(ChannelLayout::Mono, true, "Compressor", 44100.0f); } },
        { "GraphicEQ", [] { return effect<BrelanzaGEQ9>(ChannelLayout::Mono, true, "EQ", 44100.0f); } },
        { "DualDelay", [] { return dualDelay(ChannelLayout::Stereo); } },
        { "DualDelayMonoToStereo", [] { return dualDelay(ChannelLayout::MonoToStereo); } },
        { "Chorus", [] { return effect<MultiChorus>(ChannelLayout::Stereo, true, "Chorus", 44100.0f); } },
        { "RoomReverb", [] { return effect<FDNRoomReverbV1>(ChannelLayout::Stereo, true, 8, "Room", 44100.0f); } },
        { "RoomReverbMonoToStereo",
          [] { return effect<FDNRoomReverbV1>(ChannelLayout::MonoToStereo, true, 8, "Room", 44100.0f); } },
    };
}
} // namespace RealtimeTest
