#include "app/application/PraxelAudioApplication.h"
#include "app/presets/PraxelPresetManager.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/programs/ProgramBank.h"
#include "framework/programs/ProgramBankPersistenceManager.h"

#include <benchmark/benchmark.h>

// Saving a preset on the message thread: the bank's file is read back, the
// preset applied and the file written whole, so the cost grows with the bank.

namespace
{
// Each request is counted and its Answer left uncalled, so no window opens and the benchmark
// cannot block waiting for a user.
class NoDialogs : public PraxelPresetDialogs
{
public:
    void showMessage(juce::MessageBoxIconType, const juce::String&, const juce::String&, const juce::String&,
                     Answer) override
    {
        ++shown;
    }
    void showOkCancel(juce::MessageBoxIconType, const juce::String&, const juce::String&, const juce::String&,
                      const juce::String&, Answer) override
    {
        ++shown;
    }
    void showYesNoCancel(juce::MessageBoxIconType, const juce::String&, const juce::String&, const juce::String&,
                         const juce::String&, const juce::String&, Answer) override
    {
        ++shown;
    }
    void showForm(juce::MessageBoxIconType, const juce::String&, const juce::String&, const juce::String&,
                  const juce::String&, std::unique_ptr<AlertHelper::CustomComponentsContainer>, Answer) override
    {
        ++shown;
    }
    int shown = 0;
};

// A program with every slot holding a module, as a full preset does.
Corvane::Program fullPreset(PraxelAudioApplication& app, const Corvane::String& name)
{
    using Model = Praxel::Model;
    // Starts from the application's current program, so values not set below are carried over from
    // it.
    Corvane::Program program =
        Corvane::Program::createCopyNamed(name, app.getProgramBankAggregator().getCurrentBank().getCurrentProgram());
    const Model::Value pedals[] = {Model::fromName("Comp"), Model::fromName("Zuza"), Model::fromName("Scream"),
                                   Model::fromName("Rattus")};
    const Model::Value effects[] = {Model::fromName("Dual Delay"), Model::fromName("Chorus"), Model::fromName("Reverb")};
    // Creates a module just to write the program of its processor 0 into a JSON object, then
    // destroys it. The result of findModule is used unchecked, so each name must belong to a known
    // model.
    auto moduleValue = [&app](Model::Value model) {
        std::unique_ptr<PraxelModule::Instance> instance(app.controller.findModule(model)->createInstance());
        Corvane::Variant value(Corvane::Variant::Type::Object);
        instance->getProcessor(0)->getProgram().toJSON(value);
        return value;
    };
    // The four pedals repeat over slots 0 to 7, so slot 5 gets pedals[1], Zuza.
    for (int s = 0; s < 8; ++s)
        program.setMetadataValue(Praxel::Slot::getName(s), moduleValue(pedals[s % 4]));
    program.setMetadataValue("Amplifier", moduleValue(Model::fromName("Brelanza Tollan Overdrive")));
    // Slots 10 to 17 cycle through three effects; slot 14 has s = 4 and gets effects[1], Chorus.
    for (int s = 0; s < 8; ++s)
        program.setMetadataValue(Praxel::Slot::getName(10 + s), moduleValue(effects[s % 3]));
    program.markAsSaved();
    return program;
}

void BM_SavePresetIntoItsBankFile(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PraxelAudioApplication app;
    Corvane::ProgramBankAggregator& banks = app.getProgramBankAggregator();
    const int count = static_cast<int>(state.range(0));
    // The constructor takes preset 0 and the loop adds the rest, so a count of 10 gives Preset 0
    // to Preset 9.
    Corvane::ProgramBank bank("Bench", fullPreset(app, "Preset 0"), banks.getApplicationDescriptor());
    for (int p = 1; p < count; ++p)
        bank.addProgram(fullPreset(app, Corvane::String("Preset ") + Corvane::String(p, "%d")), false);
    banks.addBank(bank, false);
    const int index = banks.indexOfBank("Bench");
    const Corvane::File file = PluginProperties::getPresetsFolder().getChildFile("Bench.bank");
    file.getParentDirectory().createDirectory();
    // Saving reads the bank's file back, so the file has to exist before the first pass.
    app.getProgramBankPersistenceManager()->save(file, banks.getBank(index));

    PraxelPresetManager manager(app, app.getProgramBankPersistenceManager(), app.getBackwardCompatibilityHandler());
    auto dialogs = std::make_unique<NoDialogs>();
    // Ownership moves to the manager on the next line; this pointer keeps the counter readable and
    // is valid while the manager holds the dialogs.
    NoDialogs* shown = dialogs.get();
    manager.setDialogs(std::move(dialogs));
    float value = 0.0f;
    for (auto _ : state)
    {
        // Steps through 0.01, 0.02 and so on, and back to 0 once above 0.9, so each save has a new
        // value to write.
        value = value > 0.9f ? 0.0f : value + 0.01f;
        banks.getBank(index).getProgram(0).setParameterValue(0, value);
        manager.savePreset(index, 0);
    }
    // A dialog request or a program still marked as modified means the save did not go through.
    if (shown->shown != 0 || banks.getBank(index).getProgram(0).isModified())
        state.SkipWithError("the preset was not saved");
    state.counters["file_kB"] = static_cast<double>(file.getSize()) / 1024.0;
    // The file lies in the presets folder given by PluginProperties, so it is removed after its
    // size has been read.
    file.deleteFile();
}
BENCHMARK(BM_SavePresetIntoItsBankFile)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
