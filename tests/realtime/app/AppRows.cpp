/*
 * Supplies the realtime tests with rows that run the top processor as mono, mono to stereo and
 * stereo, the two layouts with stereo output both with and without the cabinets' pan mode. Each
 * row is a factory, so a processor is built only when its row is called. A factory makes a rig,
 * puts five real modules into slots, sets the cabinet mode, and hands processor and rig over to
 * makeProcessorSubject.
 */
#include "../ProcessorSubject.h"
#include "../RealtimeSubject.h"

#include "app/support/TopFixture.h"

namespace RealtimeTest
{
namespace
{
using Model = Praxel::Model;

// The modules and the cabinet manager that the top processor borrows; the
// subject keeps them alive beyond the processor.
struct Rig
{
    Rig() : manager(Corvane::File(Corvane::String("/nonexistent-cabinet-folder")), Corvane::String("vrwc")) {}
    PraxelCabinetManager manager;
    std::vector<std::unique_ptr<PraxelModule::Instance>> modules;
};

std::unique_ptr<RealtimeSubject> topProcessor(int layout, bool pan)
{
    // Static, so JUCE starts with the first row built and stays up for later ones instead of
    // stopping with a subject.
    static juce::ScopedJuceInitialiser_GUI juce;
    auto rig = std::make_shared<Rig>();
    auto top = std::make_unique<PraxelAudioProcessor>(rig->manager, 44100.0f);
    const std::pair<int, Model::Value> placed[] = { { 1, Model::Comp },       { 8, Model::BrelanzaTollanOverdrive },
                                                    { 10, Model::DualDelay }, { 11, Model::Chorus },
                                                    { 12, Model::Reverb } };
    for (const auto& p : placed)
    {
        rig->modules.push_back(AppTest::makeRealModule(p.second));
        // The slot gets a raw pointer while the rig keeps ownership. Growth of the vector moves
        // the unique_ptrs but not the modules, so pointers handed out earlier stay valid.
        top->setSlotModule(p.first, rig->modules.back().get());
    }
    top->setParameterValue(PraxelAudioProcessor::Parameter::cabsProcessingMode, pan ? 1.0f : 0.0f);
    ProcessorSubject::Options o;
    o.layout = layout;
    // The cabinets take their settings on the setting thread, as the application gives them.
    o.settingsOnAudioThread = false;
    o.concurrentSettings = true;
    o.fixedParameters = { PraxelAudioProcessor::Parameter::cabsProcessingMode };
    o.keepAlive = rig;
    return makeProcessorSubject(std::move(top), o);
}
} // namespace

std::vector<SubjectRow> appRows()
{
    using Corvane::ChannelLayout;
    return {
        { "TopProcessorMono", [] { return topProcessor(ChannelLayout::Mono, false); } },
        { "TopProcessorMonoToStereo", [] { return topProcessor(ChannelLayout::MonoToStereo, false); } },
        { "TopProcessorMonoToStereoPan", [] { return topProcessor(ChannelLayout::MonoToStereo, true); } },
        { "TopProcessorStereo", [] { return topProcessor(ChannelLayout::Stereo, false); } },
        { "TopProcessorStereoPan", [] { return topProcessor(ChannelLayout::Stereo, true); } },
    };
}
} // namespace RealtimeTest
