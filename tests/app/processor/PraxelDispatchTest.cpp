/*
 * Drives a whole PraxelAudioProcessor through its setters for parameters, metadata and slot
 * modules, and checks what arrives behind them in the cabinet section, the equalisers and the
 * modules. The base fixture puts a recording amplifier into the amplifier slot, so the load
 * records handed to it can be read back after a change of mode, model or type. Two derived
 * fixtures reuse that set-up for the section switches and for impulse files in a temporary folder.
 * Within a test the steps build on one another, because one processor carries its state from call
 * to call.
 */
#include "app/support/TopFixture.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace AppTest
{
namespace
{
using Param = PraxelAudioProcessor::Parameter;
using Model = Praxel::Model;
using Corvane::LoadRecord;
using Corvane::ProcessingMode;
using Corvane::String;
using Corvane::Variant;

class PraxelDispatchTest : public ::testing::Test
{
protected:
    PraxelDispatchTest()
    {
        // The body runs after the default member initialisers, so the holder and the processor
        // already exist here.
        ampInstance = hold(makeRecordingAmp());
        top->setSlotModule(Praxel::Slot::Amplifier, ampInstance);
    }

    // The tolerance is relative: an expected 8.0 may be off by 8e-9, while an expected 0 leaves no
    // room and must match exactly. A failure prints `what` and the index of the value.
    static void expectRecord(const LoadRecord& actual, const LoadRecord& expected, const char* what)
    {
        for (int i = 0; i < LoadRecord::numValues; ++i)
            EXPECT_NEAR(actual.values[i], expected.values[i], 1e-9 * std::abs(expected.values[i])) << what << " " << i;
    }

    // Takes the expected numbers from the cabinet folder's own table, not from the processor, so a
    // wrong record cannot confirm itself. Index 0 belongs to "Cabinet A" and 1 to "Cabinet B".
    static LoadRecord recordOf(int which)
    {
        LoadRecord r {};
        const auto values = CabinetFolder::loadOf(which);
        for (int i = 0; i < LoadRecord::numValues; ++i)
            r.values[i] = values[static_cast<std::size_t>(i)];
        return r;
    }

    // Members are destroyed in reverse order, so the processor goes first, then the cabinets and
    // modules it was given, and JUCE last. Keep this order when adding members.
    juce::ScopedJuceInitialiser_GUI juce;
    ModuleHolder modules;
    // The slots get the plain pointer while the module stays with the holder. That is why a test
    // can still read ampInstance after its slot has been cleared.
    PraxelModule::Instance* hold(std::unique_ptr<PraxelModule::Instance> instance) { return modules.hold(std::move(instance)); }
    CabinetFolder cabinets;
    std::unique_ptr<PraxelAudioProcessor> top = makeTop(*cabinets.manager);
    PraxelModule::Instance* ampInstance = nullptr;
};

// In mix mode both amplifier channels get the default record, whatever the cabinets are. In pan
// mode channel 0 gets the record of cabinet 0 and channel 1 that of cabinet 1.
TEST_F(PraxelDispatchTest, AmplifierLoadFollowsModeAndCabinets)
{
    // Mix mode: the default loudspeaker on both.
    for (int i = 0; i < 2; ++i)
        expectRecord(amp(*ampInstance, i).last, LoadRecord::defaultRecord(), "mix");

    // The models are loaded while still in mix mode. The section's own records change at once, but
    // the amplifier's last record must not, which keeps what is stored apart from what is handed
    // on.
    ASSERT_TRUE(top->setMetadataValue(PraxelAudioProcessor::modelKey(0), Variant("Cabinet A")).ok);
    ASSERT_TRUE(top->setMetadataValue(PraxelAudioProcessor::modelKey(1), Variant("Cabinet B")).ok);
    expectRecord(top->getCabinetSection().getLoadRecord(0), recordOf(0), "cabinet A");
    expectRecord(top->getCabinetSection().getLoadRecord(1), recordOf(1), "cabinet B");
    expectRecord(amp(*ampInstance, 0).last, LoadRecord::defaultRecord(), "still mix");

    // No block is processed in this test, so the new records must have reached the amplifier by
    // the time the setter returns.
    top->setParameterValue(Param::cabsProcessingMode, 1.0f);
    expectRecord(amp(*ampInstance, 0).last, recordOf(0), "pan left");
    expectRecord(amp(*ampInstance, 1).last, recordOf(1), "pan right");

    // The balance in pan mode: gains stay at half, the same records again.
    const int before = amp(*ampInstance, 0).records;
    top->setParameterValue(Param::cabsBalance, 0.9f);
    EXPECT_EQ(top->getCabinetSection().getMerger(0).getGain(0), 0.5f);
    EXPECT_EQ(top->getCabinetSection().getMerger(0).getGain(1), 0.5f);
    // The contents are the same as before, so only the growing count can show that the record was
    // handed over again.
    EXPECT_GT(amp(*ampInstance, 0).records, before);
    expectRecord(amp(*ampInstance, 0).last, recordOf(0), "pan left again");

    // An external cabinet still hands the record of its model.
    ASSERT_TRUE(top->setMetadataValue(PraxelAudioProcessor::typeKey(0), Variant(PraxelAudioProcessor::externalType())).ok);
    // Moving the balance sends the records out again, as checked above, so the next line reads a
    // record that was sent after the type had become external.
    top->setParameterValue(Param::cabsBalance, 0.3f);
    expectRecord(amp(*ampInstance, 0).last, recordOf(0), "external");

    top->setParameterValue(Param::cabsProcessingMode, 0.0f);
    for (int i = 0; i < 2; ++i)
        expectRecord(amp(*ampInstance, i).last, LoadRecord::defaultRecord(), "back to mix");
    // The 0.3 was set during pan mode, where the gains stay at 0.5. It was kept all the same and
    // becomes the gain of path 1 once mix mode is back.
    EXPECT_FLOAT_EQ(top->getCabinetSection().getMerger(1).getGain(1), 0.3f);
}

TEST_F(PraxelDispatchTest, CabinetModelsThatCannotBeLoadedFallBackToTheTransparentOne)
{
    // Pan mode is needed for the amplifier check below: in mix mode channel 0 would be given the
    // default record and never that of cabinet 0.
    top->setParameterValue(Param::cabsProcessingMode, 1.0f);
    // The second name differs from a real one in case alone, so the lookup must be exact. The
    // later entries are a null, a number, a boolean and an array, which are no names at all.
    const Variant values[] = { Variant("No Such Cabinet"), Variant("cabinet a"), Variant(""), Variant(),
                               Variant(42), Variant(true), Variant(Corvane::Array<Variant>()) };
    for (const auto& value : values)
    {
        // Loading a real cabinet at the start of each round makes the fallback a visible change.
        // Without it the transparent record of the round before would let the next value pass even
        // if it did nothing.
        ASSERT_TRUE(top->setMetadataValue(PraxelAudioProcessor::modelKey(0), Variant("Cabinet A")).ok);
        expectRecord(top->getCabinetSection().getLoadRecord(0), recordOf(0), "loaded");
        // Refused by no one: silently the transparent cabinet.
        EXPECT_TRUE(top->setMetadataValue(PraxelAudioProcessor::modelKey(0), value).ok);
        expectRecord(top->getCabinetSection().getLoadRecord(0), PraxelCabinetSection::transparentLoadRecord(), "fallback");
        expectRecord(amp(*ampInstance, 0).last, PraxelCabinetSection::transparentLoadRecord(), "amplifier");
    }
    // A damaged cabinet file in the folder is a load failure, not a crash.
    cabinets.folder.write("Cabinet C.vrwc", std::string("not a zip"));
    // A second manager and processor are built once the damaged file is in the folder. This
    // processor has no amplifier and stays in mix mode, so the record is read from the section
    // itself.
    PraxelCabinetManager another(Corvane::File(String(cabinets.folder.path.c_str())), String("vrwc"));
    PraxelAudioProcessor other(another, 44100.0f);
    EXPECT_TRUE(other.setMetadataValue(PraxelAudioProcessor::modelKey(1), Variant("Cabinet C")).ok);
    expectRecord(other.getCabinetSection().getLoadRecord(1), PraxelCabinetSection::transparentLoadRecord(), "damaged");
}

TEST_F(PraxelDispatchTest, WithoutAmplifierTheCabinetModeChangesOnlyGainsAndRoutines)
{
    top->clearSlot(Praxel::Slot::Amplifier);
    // The instance is out of its slot but still alive, so its count can prove at the end that no
    // record reached it.
    const int before = amp(*ampInstance, 0).records;
    // The balance is the gain of path 1, and path 0 gets the rest: 0.0 gives 1.0 and 0.0. With
    // path 1 silent the merger reports path 0 as its active one.
    top->setParameterValue(Param::cabsBalance, 0.0f);
    EXPECT_EQ(top->getCabinetSection().getMerger(0).getGain(0), 1.0f);
    EXPECT_EQ(top->getCabinetSection().getMerger(0).getGain(1), 0.0f);
    EXPECT_EQ(top->getCabinetSection().getMerger(0).getActiveIndex(), 0);
    // The mode need not be exactly 1: 0.7 already means pan. The balance is still 0.0, yet the
    // gain of path 0 is now the fixed 0.5.
    top->setParameterValue(Param::cabsProcessingMode, 0.7f);
    EXPECT_TRUE(top->getCabinetSection().isPanMode());
    EXPECT_EQ(top->getCabinetSection().getMerger(1).getGain(0), 0.5f);
    EXPECT_EQ(amp(*ampInstance, 0).records, before);
}

TEST_F(PraxelDispatchTest, CabinetTypesSwitchThePathsOnlyForTheirExactValues)
{
    using P = PraxelAudioProcessor;
    // A merger belongs to a channel and has one path per cabinet, whereas getModel and
    // getConvolver take the cabinet first. So pathOf(0, 1) is compared with getModel(1, 0).
    auto pathOf = [&](int channel, int path) { return top->getCabinetSection().getMerger(channel).getProcessor(path); };
    EXPECT_EQ(pathOf(0, 1), &top->getCabinetSection().getModel(1, 0));

    // One type key switches the path of its cabinet in the mergers of both channels.
    ASSERT_TRUE(top->setMetadataValue(P::typeKey(1), Variant(P::externalType())).ok);
    EXPECT_EQ(pathOf(0, 1), &top->getCabinetSection().getConvolver(1, 0));
    EXPECT_EQ(pathOf(1, 1), &top->getCabinetSection().getConvolver(1, 1));
    EXPECT_EQ(pathOf(0, 0), &top->getCabinetSection().getModel(0, 0)); // cabinet 1 untouched

    // Near misses in number, case or a leading space, and values that are no strings. Cabinet 2 is
    // on its convolvers when each arrives, so a value wrongly taken as internal would show as a
    // switch back to the models.
    const Variant ignored[] = { Variant("Cab2TypeInternal"), Variant("cab1typeinternal"), Variant("CAB1TYPEINTERNAL"),
                                Variant(" Cab1TypeInternal"), Variant(0), Variant() };
    for (const auto& value : ignored)
    {
        top->setMetadataValue(P::typeKey(1), value);
        EXPECT_EQ(pathOf(0, 1), &top->getCabinetSection().getConvolver(1, 0));
        EXPECT_EQ(pathOf(1, 1), &top->getCabinetSection().getConvolver(1, 1));
    }
    // The exact value still switches back, so the paths above stayed for the sake of the values
    // and not because they were stuck.
    ASSERT_TRUE(top->setMetadataValue(P::typeKey(1), Variant(P::internalType())).ok);
    EXPECT_EQ(pathOf(1, 1), &top->getCabinetSection().getModel(1, 1));
}

TEST_F(PraxelDispatchTest, ParametersReachBothModelsBothConvolversAndBothEqualisers)
{
    // Cabinet 2 Level: model "Level", convolver input level.
    top->setParameterValue(Param::cabinet2First + 9, 0.8f);
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& model = top->getCabinetSection().getModel(1, ch);
        // The model's parameter is looked up by name, not by a fixed index. If no name matches,
        // the -1 remains and the ASSERT below ends the test before it is used as an index.
        int level = -1;
        for (int i = 0; i < model.getNumParameters(); ++i)
            if (model.getParameterName(i) == String("Level"))
                level = i;
        ASSERT_GE(level, 0);
        EXPECT_FLOAT_EQ(model.getParameterValue(level), 0.8f);
        EXPECT_FLOAT_EQ(model.getParameterRange(level).normalisedToReal(0.0f), -36.0f);
        EXPECT_FLOAT_EQ(top->getCabinetSection().getConvolver(1, ch).getParameterValue(1), 0.8f);
        EXPECT_FLOAT_EQ(top->getCabinetSection().getConvolver(1, ch).getParameterRange(1).normalisedToReal(1.0f), 18.0f);
        // Cabinet 1 must not follow. This relies on its untouched level differing from 0.8.
        EXPECT_NE(top->getCabinetSection().getModel(0, ch).getParameterValue(level), 0.8f);
    }
    // The distance from geqStatus is the equaliser's own parameter index, so + 4 lands on
    // parameter 4 of both equalisers.
    top->setParameterValue(Param::geqStatus + 4, 0.9f);
    EXPECT_FLOAT_EQ(top->getEqualiser(0).getParameterValue(4), 0.9f);
    EXPECT_FLOAT_EQ(top->getEqualiser(1).getParameterValue(4), 0.9f);
}

// Adds nothing to the base fixture and serves to group the switch tests under a suite name of
// their own.
class PraxelSwitchTest : public PraxelDispatchTest
{
};

TEST_F(PraxelSwitchTest, SectionSwitchesForceEachSectionsModules)
{
    auto* stomp = hold(makeStandIn(Model::Comp));
    auto* effect = hold(makeStandIn(Model::Reverb));
    top->setSlotModule(1, stomp);
    top->setSlotModule(11, effect);
    // Reads both processors of a module, so a switch that reached just one of them would fail the
    // comparison.
    auto modeOf = [](const PraxelModule::Instance& i) {
        return std::make_pair(i.getProcessor(0)->getForcedProcessingMode(), i.getProcessor(1)->getForcedProcessingMode());
    };
    const auto process = std::make_pair(int(ProcessingMode::Process), int(ProcessingMode::Process));
    const auto bypass = std::make_pair(int(ProcessingMode::Bypass), int(ProcessingMode::Bypass));

    top->setParameterValue(Param::stompsStatus, 0.0f);
    EXPECT_EQ(modeOf(*stomp), bypass);
    EXPECT_EQ(modeOf(*effect), process);
    // Another switch re-reads them all: the stompboxes stay bypassed.
    top->setParameterValue(Param::cabinetStatus, 0.2f);
    EXPECT_EQ(modeOf(*stomp), bypass);
    EXPECT_EQ(top->getCabinetSection().getMerger(0).getForcedProcessingMode(), ProcessingMode::Bypass);
    EXPECT_EQ(top->getCabinetSection().getMerger(1).getForcedProcessingMode(), ProcessingMode::Bypass);
    // The switches turn between 0.4 and 0.5: 0.2 and 0.4 count as off here, and 0.5 counts as on
    // at the end of the test.
    top->setParameterValue(Param::amplifierStatus, 0.4f);
    EXPECT_EQ(modeOf(*ampInstance), bypass);
    top->setParameterValue(Param::effectsStatus, 0.0f);
    EXPECT_EQ(modeOf(*effect), bypass);

    // A module entering a slot takes its section's switch.
    auto* late = hold(makeStandIn(Model::Chorus));
    top->setSlotModule(15, late);
    EXPECT_EQ(modeOf(*late), bypass);
    top->setParameterValue(Param::effectsStatus, 0.5f);
    EXPECT_EQ(modeOf(*late), process);
}

// Its active routine adds 0.25, so a tail-out (input plus the answer to
// silence) is told apart from a bypass (the input alone).
class TailingProcessor : public StandInProcessor
{
public:
    void processActiveMono(const double* input, double* output, int frames) override
    {
        for (int i = 0; i < frames; ++i)
            output[i] = input[i] + 0.25;
    }
};

TEST_F(PraxelSwitchTest, TailOutFinishesBeforeAForcedBypassButTheAmplifierSwitchesAtOnce)
{
    for (int slot : { 12, static_cast<int>(Praxel::Slot::Amplifier) })
    {
        SCOPED_TRACE(slot);
        auto* p0 = new TailingProcessor();
        top->setSlotModule(slot, hold(std::make_unique<PraxelModule::Instance>(
                                     slot == 12 ? Model::DualDelay : Model::BrelanzaTollanOverdrive,
                                     new RecordingEditor(), p0, new TailingProcessor())));
        p0->setTransition(1000.0f, ProcessingMode::Process, true);
        // The tail-out must be under way before the section is switched off, since the test is
        // about a forced bypass that meets a running tail.
        p0->setProcessingMode(ProcessingMode::TailOut);
        top->setParameterValue(slot == 12 ? Param::effectsStatus : Param::amplifierStatus, 0.0f);
        std::vector<double> in(32, 1.0), out(32);
        p0->processMono(in.data(), out.data(), 32);
        // The input is a constant 1.0. In slot 12 the tail still sounds: 1.0 plus the answer to
        // silence, 0.25, makes 1.25. The amplifier is already bypassed and passes the bare 1.0.
        EXPECT_DOUBLE_EQ(out[31], slot == 12 ? 1.25 : 1.0);
        top->setParameterValue(slot == 12 ? Param::effectsStatus : Param::amplifierStatus, 1.0f);
        top->clearSlot(slot);
    }
    // The second round displaced the fixture's amplifier and then emptied the slot, so it is put
    // back.
    top->setSlotModule(Praxel::Slot::Amplifier, ampInstance);
}

class PraxelImpulseFileTest : public PraxelDispatchTest
{
protected:
    std::string writeResponse(const std::string& name, const std::vector<float>& samples)
    {
        const std::string path = files / name;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its path goes to a convolver.
        std::ofstream(path, std::ios::binary) << AudioFixtures::floatWav(samples, 1, 44100);
        return path;
    }

    Corvane::test::TempFolder files;
};

TEST_F(PraxelImpulseFileTest, PathsAreCheckedByTheConvolverAndNullDropsTheResponse)
{
    using P = PraxelAudioProcessor;
    // A decay from 1.0 down to about 0.0025 at the last sample, exp(-0.02 * 299).
    std::vector<float> response(300);
    for (std::size_t i = 0; i < response.size(); ++i)
        response[i] = std::exp(-0.02f * static_cast<float>(i));
    const std::string good = writeResponse("good.wav", response);
    ASSERT_TRUE(top->setMetadataValue(P::irPathKey(0), Variant(good.c_str())).ok);
    // This is a copy, so it can be compared after each failed attempt below.
    const auto loaded = top->getCabinetSection().getConvolver(0, 0).getLoadedResponse();
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(top->getCabinetSection().getConvolver(0, 1).getLoadedResponse(), loaded);

    // Each bad path fails with the convolver's message; nothing is stored and the response stays.
    const std::string missing = files / "missing.wav";
    // The bad files all end in .wav, so none can be refused for its name alone. Opening a pipe for
    // reading normally waits for a writer, so a check that opened the file before looking at its
    // kind would hang on the fifo.
    std::filesystem::create_directory(files / "folder.wav");
    ::mkfifo((files / "fifo.wav").c_str(), 0600);
    files.write("empty.wav", std::string());
    files.write("text.wav", std::string("RIFF? no, just words in a file"));
    writeResponse("nosamples.wav", {});
    const Variant bad[] = { Variant(missing.c_str()), Variant((files / "folder.wav").c_str()),
                            Variant((files / "fifo.wav").c_str()), Variant((files / "empty.wav").c_str()),
                            Variant((files / "text.wav").c_str()), Variant((files / "nosamples.wav").c_str()),
                            Variant(3.5) };
    for (const auto& value : bad)
    {
        const Corvane::Result result = top->setMetadataValue(P::irPathKey(0), value);
        // Asking the convolver directly gives the expected message, so the test shows that the
        // processor passes it on unchanged.
        const Corvane::Result direct =
            top->getCabinetSection().getConvolver(0, 0).validateMetadataValue(PraxelCabinetSection::Convolver::metadataKey(0), value);
        EXPECT_FALSE(result.ok) << value.getString().toStdString();
        EXPECT_EQ(result.message, direct.message);
        EXPECT_EQ(top->getMetadataValue(P::irPathKey(0)).getString(), String(good.c_str()));
        EXPECT_EQ(top->getCabinetSection().getConvolver(0, 0).getLoadedResponse(), loaded);
    }
    // One message is spelled out in full, because the comparison above would also hold if both
    // sides were equally wrong.
    EXPECT_EQ(top->setMetadataValue(P::irPathKey(0), Variant(missing.c_str())).message,
              String("File: ") + String(missing.c_str()) + String(" does not exist"));

    // Unlike the 3.5 above, a null value is accepted, and it clears the response in both channels
    // of the cabinet.
    ASSERT_TRUE(top->setMetadataValue(P::irPathKey(0), Variant()).ok);
    EXPECT_TRUE(top->getCabinetSection().getConvolver(0, 0).getLoadedResponse().empty());
    EXPECT_TRUE(top->getCabinetSection().getConvolver(0, 1).getLoadedResponse().empty());
    // Cabinet 2 was never touched.
    EXPECT_TRUE(top->getCabinetSection().getConvolver(1, 0).getLoadedResponse().empty());
}
} // namespace
} // namespace AppTest
