/*
 * Exercises a whole application object through the hooks that a host, its editor and its own units
 * call. Most tests use the HooksTest fixture and follow a change from its entry, such as a host
 * parameter, a metadata key or a looper event, to the unit, stored program or message it should
 * reach. The construction and teardown tests build their own instances, because the thread, the
 * standalone scope or the bank files must be arranged beforehand. MessageRecorder and FakeEditor
 * from the fixture header stand in for the listeners. State that outlives an instance, such as the
 * presets folder, the default look-and-feel and the editor factory, has to be put back by the test
 * that changes it.
 */
#include "ApplicationFixture.h"

#include "app/declarations/PraxelHostParameters.h"
#include "app/declarations/PraxelPrototypeProgram.h"
#include "app/declarations/PraxelSessionMetadata.h"
#include "framework/programs/JSONProgramBankPersistenceManager.h"
#include "core/values/JSON.h"
#include "ui/lookandfeel/PraxelLookAndFeel.h"
#include "framework/juce_ext/JuceConversions.h"

#include <cmath>
#include <thread>

using namespace AppTest;
using Corvane::String;
using Corvane::Variant;

namespace
{
class HooksTest : public testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so JUCE is running before the
    // application exists and until after it has gone.
    juce::ScopedJuceInitialiser_GUI gui;
    PraxelAudioApplication app;
};
} // namespace

TEST_F(HooksTest, ConstructionLeavesTheDeclaredStart)
{
    EXPECT_EQ(app.getParameters().size(), PraxelHostParameters::numParameters);
    const Corvane::Program prototype = PraxelPrototypeProgram::create();
    for (int i = 0; i < PraxelHostParameters::numParameters; ++i)
        EXPECT_NEAR(hostParameter(app, i).getDefaultValue(), prototype.getParameterValue(i), 1e-6f) << i;

    // One bank, "Varrowen", holding "Balanced Start", current.
    Corvane::ProgramBankAggregator& banks = app.getProgramBankAggregator();
    ASSERT_EQ(banks.getNumBanks(), 1);
    EXPECT_TRUE(banks.getCurrentBank().getName() == String("Varrowen"));
    EXPECT_EQ(banks.getCurrentBank().getNumPrograms(), 1);
    EXPECT_TRUE(currentProgram(app).getName() == String("Balanced Start"));

    // The slots hold the factory program's modules.
    for (int slot = 0; slot < Praxel::Slot::numSlots; ++slot)
    {
        // An occupied slot stores an object in the program's metadata, while an empty one stores
        // something else and has a null instance. The top processor must hold the very same
        // pointer as the controller, not a copy of the module.
        const Variant value = app.getProgramMetadata(Praxel::Slot::getName(slot));
        const PraxelModule::Instance* instance = app.controller.getSlotInstance(slot);
        EXPECT_EQ(value.isObject(), instance != nullptr) << slot;
        EXPECT_EQ(app.topProcessor.getSlotModule(slot), instance) << slot;
    }

    EXPECT_EQ(app.getRoutingMode(), Praxel::Routing::monoToStereo); // "MONO/STEREO"
    EXPECT_TRUE(app.getProgramMetadata("Routing").getString() == String("MONO/STEREO"));
    EXPECT_TRUE(app.getProgramMetadata("Cab1Type").getString() == String("Cab1TypeInternal"));
    EXPECT_TRUE(app.getProgramMetadata("Cab2Type").getString() == String("Cab1TypeInternal"));

    // Metronome off, gates at -90 dB, 5 ms, 10 ms as their stored defaults.
    EXPECT_FLOAT_EQ(app.metronome.getParameterDefaultValue(Corvane::Metronome::statusParameter), 0.0f);
    for (Corvane::NoiseGate* gate : {&app.gateLeft, &app.gateRight})
    {
        EXPECT_FLOAT_EQ(gate->getDefaultProgram().getParameterValue(Corvane::NoiseGate::thresholdParameter), 0.0f);
        // The real values below are read from the live parameters, so the defaults must be put
        // into them first. The stored threshold of 0 then reads as -90 dB.
        gate->resetToDefault();
        EXPECT_NEAR(gate->getParameterRealValue(Corvane::NoiseGate::attackParameter), 5.0f, 1e-4f);
        EXPECT_NEAR(gate->getParameterRealValue(Corvane::NoiseGate::decayParameter), 10.0f, 1e-4f);
        EXPECT_NEAR(gate->getParameterRealValue(Corvane::NoiseGate::thresholdParameter), -90.0f, 1e-4f);
    }
    // This is a release time of 200 ms at 44100 Hz, or 8820 samples, which gives a coefficient of
    // about 1.134e-4.
    const float coefficient = 1.0f - std::exp(-1000.0f / (44100.0f * 200.0f));
    for (const Corvane::PeakDetector<float>* meter :
         {&app.inputMeterLeft, &app.inputMeterRight, &app.outputMeterLeft, &app.outputMeterRight})
    {
        EXPECT_FLOAT_EQ(meter->getReleaseCoefficient(), coefficient);
        EXPECT_FLOAT_EQ(meter->getValue(), 0.0f);
    }
    for (int k = 0; k < PraxelSessionMetadata::numKeys; ++k)
    {
        const Variant expected = PraxelSessionMetadata::getDefault(k);
        const Variant& actual = app.getSessionMetadata(PraxelSessionMetadata::getKey(k));
        // The type is compared on its own first, and a null default has nothing further to
        // compare. The rest are compared through their JSON text, which also covers values that
        // hold other values.
        EXPECT_EQ(actual.getType(), expected.getType()) << PraxelSessionMetadata::getKey(k);
        if (expected.isNull())
            continue;
        EXPECT_TRUE(Corvane::JSON::toString(actual) == Corvane::JSON::toString(expected)) << PraxelSessionMetadata::getKey(k);
    }
    EXPECT_FLOAT_EQ(app.getInputGain(), 2.0f);
    EXPECT_EQ(app.getPlayHead(), nullptr); // a plug-in follows its host
}

TEST(ApplicationConstruction, TheStandaloneProgramInstallsItsPlayHeadInEveryInstance)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The scope must open before the applications are built, because the play head is installed
    // during construction. Without it an instance has none, as the test above checks.
    StandaloneScope standalone;
    PraxelAudioApplication first;
    PraxelAudioApplication second;
    auto* head = &Corvane::juce_ext::AudioApplication::StandaloneBasicAudioPlayHead::getInstance();
    EXPECT_EQ(first.getPlayHead(), head);
    EXPECT_EQ(second.getPlayHead(), head);
}

TEST(ApplicationConstruction, EveryInstanceMakesTheProductsLookAndFeelTheDefault)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::LookAndFeel_V4 other;
    {
        // The block ends the lives of both applications before the default look-and-feel is
        // cleared.
        PraxelAudioApplication first;
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &PraxelLookAndFeel::getInstance());
        // Replacing the default between the two constructions shows that the second instance sets
        // it again and does not rely on the first having done so.
        juce::LookAndFeel::setDefaultLookAndFeel(&other);
        PraxelAudioApplication second;
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &PraxelLookAndFeel::getInstance());
    }
    // Hands the choice back to JUCE, so that no later test starts with a default set here.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

// A VST3 host on Linux builds the instance before it attaches its run loop,
// so JUCE's message thread is then one of the plug-in's own and setting the
// default waits for it; the editor comes later, on the host's thread. It
// must paint with the product's look-and-feel even if that wait has not ended.
TEST(ApplicationConstruction, AnInstanceBuiltOffTheMessageThreadPaintsItsEditorWithItsLookAndFeel)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::LookAndFeel_V4 other;
    // Starting from a foreign default keeps the checks below from passing on a setting left behind
    // by an earlier instance.
    juce::LookAndFeel::setDefaultLookAndFeel(&other);
    std::unique_ptr<PraxelAudioApplication> app;
    // The join blocks this thread, which is the message thread, so nothing is dispatched while the
    // constructor runs. A constructor that waited without limit for the message thread would hang
    // here.
    std::thread([&app] { app = std::make_unique<PraxelAudioApplication>(); }).join();
    ASSERT_NE(app, nullptr);
    {
        // The editor refers to the application, so the block destroys it before app.reset() runs.
        const std::unique_ptr<juce::AudioProcessorEditor> editor(app->createEditor());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &PraxelLookAndFeel::getInstance());
        EXPECT_EQ(&editor->getLookAndFeel(), &PraxelLookAndFeel::getInstance());
    }
    // The default is cleared after the application has gone and while the local look-and-feel
    // still exists, so JUCE is not left with a pointer to a dead object.
    app.reset();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(ApplicationConstruction, TwoInstancesBuiltOnTwoThreadsAtOnce)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<PraxelAudioApplication> made[2];
    std::thread builders[2];
    // Each thread writes its own element of the array, and the index is captured by value because
    // the loop changes it while the threads run.
    for (int i = 0; i < 2; ++i)
        builders[i] = std::thread([&made, i] { made[i] = std::make_unique<PraxelAudioApplication>(); });
    // Joining makes the finished objects visible to this thread, so the array may be read from
    // here on.
    for (auto& builder : builders)
        builder.join();
    for (auto& app : made)
    {
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->getParameters().size(), PraxelHostParameters::numParameters);
        EXPECT_TRUE(currentProgram(*app).getName() == String("Balanced Start"));
    }
    // The instances go in the reverse of their array order, one while the other is still alive, so
    // the first to go must not take down anything they share.
    made[1].reset();
    made[0].reset();
}

TEST(ApplicationConstruction, BanksOfOneNameAndBrokenFiles)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder = Corvane::juce_ext::toJuce(PluginProperties::getPresetsFolder());
    ASSERT_TRUE(folder.createDirectory());
    // Two files holding the bank "Rigs", and one that is not a bank at all.
    {
        // The prototype gives the bank the parameter layout that its programs follow. The same
        // bank is saved under two file names, which creates the clash.
        const Corvane::Program prototype = PraxelPrototypeProgram::create();
        const Corvane::ProgramBank rigs("Rigs", prototype, &PluginProperties::getInstance());
        Corvane::JSONProgramBankPersistenceManager files;
        ASSERT_TRUE(files.save(Corvane::juce_ext::fromJuce(folder.getChildFile("A.bank")), rigs).ok);
        ASSERT_TRUE(files.save(Corvane::juce_ext::fromJuce(folder.getChildFile("B.bank")), rigs).ok);
    }
    // This text is not valid JSON. The load has to report the file and carry on with the others.
    folder.getChildFile("C.bank").replaceWithText("{ broken");
    {
        PraxelAudioApplication app;
        const Corvane::Result& loaded = app.getProgramBanksLoadResult();
        const juce::String message = Corvane::juce_ext::toJuce(loaded.message);
        // Both files stay reachable behind the factory bank: the second bank
        // goes by its file's name.
        ASSERT_EQ(app.getProgramBankAggregator().getNumBanks(), 3);
        EXPECT_EQ(app.getProgramBankAggregator().getBank(1).getName(), Corvane::String("Rigs"));
        EXPECT_EQ(app.getProgramBankAggregator().getBank(2).getName(), Corvane::String("B"));
        // B.bank is named because its bank had to take another name, and C.bank because it could
        // not be read. A.bank loaded as it stands, so it must not appear.
        EXPECT_TRUE(message.contains("B.bank")) << message;
        EXPECT_TRUE(message.contains("C.bank")) << message;
        EXPECT_FALSE(message.contains("A.bank")) << message;
        EXPECT_TRUE(app.getProgramBankAggregator().getCurrentBank().hasCurrentProgram());
    }
    // The folder serves the whole test executable. Banks left in it would be loaded by the next
    // application and break tests that count on a single bank.
    folder.deleteRecursively();
}

// Every preset costs a copy of the 992-parameter prototype, however little its
// file says: a small file of empty presets is refused for the memory it would
// take, by name, and the program starts with what fits.
TEST(ApplicationConstruction, BankFilesOfManyEmptyPresetsAreRefusedForTheirMemory)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder = Corvane::juce_ext::toJuce(PluginProperties::getPresetsFolder());
    ASSERT_TRUE(folder.createDirectory());
    // The files carry the product's own name, so that they are not turned away as belonging to
    // another application before the memory check is reached.
    const juce::String application = Corvane::juce_ext::toJuce(PluginProperties::getInstance().getDisplayName());
    for (int file = 0; file < 2; ++file)
    {
        juce::String text = "{\"Name\":\"Many" + juce::String(file) + "\",\"Application\":{\"Name\":\"" + application
                          + "\"},\"Programs\":[";
        // The number of presets is exactly the permitted maximum, so the count alone is no reason
        // to refuse the file. Each entry is just a name, as in {"Name":"p0"},{"Name":"p1"}.
        for (int i = 0; i < Corvane::ProgramBank::maximumPrograms; ++i)
            text << (i > 0 ? ",{\"Name\":\"p" : "{\"Name\":\"p") << i << "\"}";
        text << "]}";
        ASSERT_TRUE(folder.getChildFile("Many" + juce::String(file) + ".bank").replaceWithText(text));
    }
    {
        // A normal bank beside the two large ones shows that refusing a file does not stop the
        // others from loading.
        const Corvane::Program prototype = PraxelPrototypeProgram::create();
        const Corvane::ProgramBank rigs("Rigs", prototype, &PluginProperties::getInstance());
        Corvane::JSONProgramBankPersistenceManager files;
        ASSERT_TRUE(files.save(Corvane::juce_ext::fromJuce(folder.getChildFile("Rigs.bank")), rigs).ok);
    }
    {
        PraxelAudioApplication app;
        const juce::String message = Corvane::juce_ext::toJuce(app.getProgramBanksLoadResult().message);
        const auto& banks = app.getProgramBankAggregator();
        EXPECT_EQ(banks.getNumBanks(), 2) << "the factory bank and Rigs";
        EXPECT_GE(banks.indexOfBank("Rigs"), 0);
        // Each refused file must be listed with its own reason, so a single message for both would
        // not be enough.
        for (const char* name : { "Many0.bank", "Many1.bank" })
            EXPECT_TRUE(message.contains(juce::String(name) + ": The bank's presets need ")) << message;
        EXPECT_TRUE(app.getProgramBankAggregator().getCurrentBank().hasCurrentProgram());
    }
    folder.deleteRecursively();
}

TEST_F(HooksTest, ParameterHooks)
{
    struct GateCase
    {
        float value;
        float status;
    };
    // Zero switches the gate off and anything above it switches it on, which the case just above
    // the end, 0.01, pins down. The threshold is passed on in either case, and to both channels.
    for (const GateCase& c : {GateCase {0.0f, 0.0f}, GateCase {0.01f, 1.0f}, GateCase {0.5f, 1.0f}})
    {
        hostParameter(app, PraxelHostParameters::noiseGateThresholdParameter).setValueNotifyingHost(c.value);
        for (Corvane::NoiseGate* gate : {&app.gateLeft, &app.gateRight})
        {
            EXPECT_FLOAT_EQ(gate->getParameterValue(Corvane::NoiseGate::statusParameter), c.status) << c.value;
            EXPECT_FLOAT_EQ(gate->getParameterValue(Corvane::NoiseGate::thresholdParameter), c.value);
        }
    }

    struct LevelCase
    {
        float value;
        float gain;
    };
    // The middle of the range is 0 dB and the ends are 24 dB below and above it, so the gains are
    // 1, about 0.063 and about 15.85. The tolerance scales with the gain to treat the three alike.
    for (const LevelCase& c : {LevelCase {0.5f, 1.0f}, LevelCase {0.0f, std::pow(10.0f, -24.0f / 20.0f)},
                               LevelCase {1.0f, std::pow(10.0f, 24.0f / 20.0f)}})
    {
        hostParameter(app, PraxelHostParameters::outputLevelParameter).setValueNotifyingHost(c.value);
        EXPECT_NEAR(app.getOutputGain(), c.gain, 1e-5f * c.gain) << c.value;
    }

    // A bound index reaches the top processor's parameter.
    int bound = -1;
    // Searching for the first bound index keeps the test independent of which parameters the
    // binder happens to cover. The assertion after it stops the test if none is bound.
    for (int i = 0; i < PraxelHostParameters::numParameters && bound < 0; ++i)
        if (app.parameterBinder.isBound(i))
            bound = i;
    ASSERT_GE(bound, 0);
    hostParameter(app, bound).setValueNotifyingHost(0.375f);
    EXPECT_NEAR(app.topProcessor.getParameterValue(app.parameterBinder.getBoundIndex(bound)), 0.375f, 1e-6f);

    // "UNUSED" moves nothing; its value is still stored.
    hostParameter(app, PraxelHostParameters::unusedParameter).setValueNotifyingHost(0.25f);
    // The stored value is read back at index 0, so this check relies on unusedParameter having
    // that index.
    EXPECT_FLOAT_EQ(currentProgram(app).getParameterValue(0), 0.25f);
}

TEST_F(HooksTest, ParameterMessagesComeBeforeTheValueIsStoredAndOnlyForChanges)
{
    // Reads the program's stored value from inside the callback, which is the one moment that
    // tells whether the message comes before or after the store.
    struct Probe : Corvane::MessageListener
    {
        explicit Probe(PraxelAudioApplication& a) : app(a) {}
        void onMessage(Corvane::MessageBroadcaster*, const Corvane::Message& message) override
        {
            if (message.type != PraxelAudioApplication::parameterMessage)
                return;
            ++count;
            storedAtMessage = currentProgram(app).getParameterValue(263);
        }
        PraxelAudioApplication& app;
        int count = 0;
        float storedAtMessage = -1.0f;
    } probe(app);
    app.getBroadcaster().addListener(&probe);
    ASSERT_TRUE(app.isParameterBroadcastEnabled());
    const float before = currentProgram(app).getParameterValue(263);
    // The target must differ from the present value, or no message would be sent. A value of 0.5
    // moves to 0.75, and one of 0.8 moves to 0.25.
    const float target = before > 0.5f ? 0.25f : 0.75f;
    hostParameter(app, 263).setValueNotifyingHost(target);
    EXPECT_EQ(probe.count, 1);
    EXPECT_FLOAT_EQ(probe.storedAtMessage, before);
    EXPECT_FLOAT_EQ(currentProgram(app).getParameterValue(263), target);

    // The same value again: no message, but the hook still runs.
    app.outputGain.store(123.0f);
    app.parameterValueChanged(263, target);
    EXPECT_EQ(probe.count, 1);
    EXPECT_NE(app.getOutputGain(), 123.0f);
    // The probe is a local and dies before the fixture's application, so it has to leave the
    // listener list first.
    app.getBroadcaster().removeListener(&probe);
}

TEST_F(HooksTest, HostChangesFromAnotherThreadReachTheModuleWhilePublishing)
{
    PraxelModule::Instance* comp = app.controller.setSlotModel(Praxel::Model::fromName("Comp"), Praxel::Slot::Stompbox1);
    ASSERT_NE(comp, nullptr);
    const float before = comp->getProcessor(0)->getParameterValue(1);
    // If the module already had this value, the host's write would be no change and the test would
    // prove nothing.
    ASSERT_NE(before, 0.4375f);
    MessageRecorder recorder(app);
    // While the controller publishes the amplifier on this thread, a host thread automates the Comp.
    std::atomic<bool> go { false };
    // The host thread is started early and spins until the trigger releases it, so that its write
    // falls inside the publishing and not before it.
    std::thread host([&] {
        while (! go.load())
            std::this_thread::yield();
        hostParameter(app, 7).setValueNotifyingHost(0.4375f);
    });
    // Hooks into the first parameter the controller publishes. From within that callback it lets
    // the host thread run and waits for it to finish, which places the host's change in the middle
    // of the publishing every time.
    struct Trigger : juce::AudioProcessorParameter::Listener
    {
        Trigger(std::atomic<bool>& g, std::thread& h) : go(g), host(h) {}
        void parameterValueChanged(int, float) override
        {
            // A second join on the same thread would throw, so later changes of the parameter are
            // ignored.
            if (! fired)
            {
                fired = true;
                go.store(true);
                host.join();
            }
        }
        void parameterGestureChanged(int, bool) override {}
        std::atomic<bool>& go;
        std::thread& host;
        bool fired = false;
    } trigger(go, host);
    const int ampFirst = PraxelController::getHostParameterIndex(Praxel::Slot::Amplifier, 0);
    hostParameter(app, ampFirst).addListener(&trigger);
    // Filling the slot and publishing may already have sent messages, so the checks below work
    // with the difference from this count.
    const int messagesBefore = recorder.count(PraxelAudioApplication::parameterMessage);
    app.controller.publishSlotParameters(Praxel::Slot::Amplifier, app.controller.getSlotInstance(Praxel::Slot::Amplifier));
    hostParameter(app, ampFirst).removeListener(&trigger);
    if (host.joinable())
        host.join();
    ASSERT_TRUE(trigger.fired);
    // The publisher's changes sent no message, nor did the host's on its thread.
    EXPECT_EQ(recorder.count(PraxelAudioApplication::parameterMessage), messagesBefore);
    // The host's value must not have reached the module yet: its thread leaves the change pending,
    // and the message thread delivers it.
    EXPECT_FLOAT_EQ(comp->getProcessor(0)->getParameterValue(1), before);
    // The message thread sends the host's change and it reaches both processors.
    app.handlePendingMidiEvents();
    EXPECT_EQ(recorder.count(PraxelAudioApplication::parameterMessage), messagesBefore + 1);
    ASSERT_FALSE(recorder.parameters.empty());
    // Host parameter 7 is the one behind parameter 1 of the module in Stompbox1, which the two
    // reads below confirm.
    EXPECT_EQ(recorder.parameters.back().index, 7);
    for (int p = 0; p < 2; ++p)
        EXPECT_FLOAT_EQ(comp->getProcessor(p)->getParameterValue(1), 0.4375f);
}

TEST_F(HooksTest, ProgramMetadataValidation)
{
    struct Case
    {
        const char* key;
        Variant value;
        const char* failure; // null: accepted
    };
    // Numbers are accepted as integer or double, but infinity and NaN are refused with the same
    // message as text. The boolean keys do not take 1 for true.
    const Case unlocked[] = {
        {"Preset BPM", Variant(140.0), nullptr},
        {"Preset BPM", Variant(90), nullptr},
        {"Preset BPM", Variant("fast"), "PresetBPM metadata value must be a numeric value"},
        {"Preset BPM", Variant(std::numeric_limits<double>::infinity()), "PresetBPM metadata value must be a numeric value"},
        {"Preset BPM", Variant(std::nan("")), "PresetBPM metadata value must be a numeric value"},
        {"Cab1Model", Variant(true), "Cab1Model metadata value must be a string or null"},
        {"Cab2Model", Variant(3), "Cab2Model metadata value must be a string or null"},
        {"CabsLinkHPF", Variant(1), "CabsLinkHPF metadata value must be a boolean value"},
        {"CabsLinkRoom", Variant("yes"), "CabsLinkRoom metadata value must be a boolean value"},
        {"CabsLinkAngle", Variant(true), nullptr},
        {"Metafields", Variant(3), nullptr},
        {"Routing", Variant("STEREO"), nullptr},
    };
    for (const Case& c : unlocked)
    {
        const Corvane::Result result = app.setProgramMetadata(c.key, c.value);
        EXPECT_EQ(result.ok, c.failure == nullptr) << c.key;
        if (c.failure != nullptr)
        {
            EXPECT_TRUE(result.message == String(c.failure)) << c.key << ": " << result.message.toUTF8();
        }
    }

    // The locks are set after the table above has run, because they would turn its accepted tempo
    // and routing cases into refusals.
    ASSERT_TRUE(app.setSessionMetadata("RoutingLocked", Variant("STEREO")).ok);
    ASSERT_TRUE(app.setSessionMetadata("TempoLocked", Variant(100.0)).ok);
    const Corvane::Result routing = app.setProgramMetadata("Routing", Variant("MONO"));
    EXPECT_FALSE(routing.ok);
    EXPECT_TRUE(routing.message == String("Routing locked"));
    const Corvane::Result tempo = app.setProgramMetadata("Preset BPM", Variant(120.0));
    EXPECT_FALSE(tempo.ok);
    EXPECT_TRUE(tempo.message == String("Tempo locked"));

    // A preset that says "MONO" keeps the locked STEREO after a reload.
    app.getProgramBankAggregator().getCurrentBank().getCurrentProgram().setMetadataValue("Routing", Variant("MONO"));
    app.reloadCurrentProgram();
    EXPECT_EQ(app.getRoutingMode(), Praxel::Routing::stereo);
}

TEST_F(HooksTest, SessionMetadataValidationAndEffects)
{
    struct Refusal
    {
        const char* key;
        Variant value;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Besides values of the wrong type, the table holds infinities and NaN, which are numbers by
    // type but would spoil a gain or a shift if they were let through.
    for (const Refusal& c : {Refusal {"MetronomeLevel", Variant("loud")}, Refusal {"InputLevel", Variant(infinity)},
                             Refusal {"InputLevel", Variant(std::nan(""))}, Refusal {"TunerSensitivity", Variant(-infinity)},
                             Refusal {"MetronomeLevel", Variant(infinity)}, Refusal {"TransposerShift", Variant(infinity)},
                             Refusal {"TempoLocked", Variant(infinity)}, Refusal {"MetronomeSignature", Variant("x/y")}})
    {
        // A copy is needed, since the comparison afterwards must be with the value from before the
        // call and not with whatever is stored by then.
        const Variant before = app.getSessionMetadata(c.key);
        EXPECT_FALSE(app.setSessionMetadata(c.key, c.value).ok) << c.key;
        EXPECT_TRUE(Corvane::JSON::toString(app.getSessionMetadata(c.key)) == Corvane::JSON::toString(before)) << c.key;
    }
    EXPECT_TRUE(app.setSessionMetadata("MetronomeLevel", Variant("loud")).message == String("KO"));
    EXPECT_TRUE(std::isfinite(app.getInputGain()));

    ASSERT_TRUE(app.setSessionMetadata("InputLevel", Variant(0.5)).ok);
    EXPECT_FLOAT_EQ(app.getInputGain(), 2.0f);
    // A level of 100 is accepted but limited in its effect: the gain stops 12 dB above the base of
    // 2, at about 7.96. In the same way the metronome level of 1.7 below acts as 1.
    ASSERT_TRUE(app.setSessionMetadata("InputLevel", Variant(100.0)).ok);
    EXPECT_NEAR(app.getInputGain(), 2.0f * std::pow(10.0f, 12.0f / 20.0f), 1e-4f);
    ASSERT_TRUE(app.setSessionMetadata("MetronomeLevel", Variant(1.7)).ok);
    EXPECT_FLOAT_EQ(app.metronome.getParameterValue(Corvane::Metronome::levelParameter), 1.0f);

    // The key is accepted in a plug-in too, but the metronome stays off there.
    ASSERT_TRUE(app.setSessionMetadata("MetronomeStatus", Variant(true)).ok);
    EXPECT_FLOAT_EQ(app.metronome.getParameterValue(Corvane::Metronome::statusParameter), 0.0f); // a plug-in
    {
        StandaloneScope standalone;
        // The key is set a second time because entering the standalone scope does not by itself
        // pass the stored status on to the metronome.
        ASSERT_TRUE(app.setSessionMetadata("MetronomeStatus", Variant(true)).ok);
        EXPECT_FLOAT_EQ(app.metronome.getParameterValue(Corvane::Metronome::statusParameter), 1.0f);
    }

    // True puts the transposer at the output, so the output unit goes on and the input unit stays
    // off.
    ASSERT_TRUE(app.setSessionMetadata("TransposerPosition", Variant(true)).ok);
    EXPECT_FLOAT_EQ(app.outputTransposer.getParameterValue(Corvane::Transposer::statusParameter), 1.0f);
    EXPECT_FLOAT_EQ(app.inputTransposer.getParameterValue(Corvane::Transposer::statusParameter), 0.0f);
    // Not a bool: nothing changes.
    ASSERT_TRUE(app.setSessionMetadata("TransposerPosition", Variant(0)).ok);
    EXPECT_FLOAT_EQ(app.outputTransposer.getParameterValue(Corvane::Transposer::statusParameter), 1.0f);

    // One key feeds two units, since the metronome and the looper have to count the same bar.
    ASSERT_TRUE(app.setSessionMetadata("MetronomeSignature", Variant("7/8")).ok);
    EXPECT_EQ(app.metronome.getNumerator(), 7);
    EXPECT_EQ(app.metronome.getDenominator(), 8);
    EXPECT_EQ(app.looper.getNumerator(), 7);
    EXPECT_EQ(app.looper.getDenominator(), 8);

    // A routing lock that is not text changes nothing.
    const int mode = app.getRoutingMode();
    ASSERT_TRUE(app.setSessionMetadata("RoutingLocked", Variant(3)).ok);
    EXPECT_EQ(app.getRoutingMode(), mode);
}

TEST_F(HooksTest, LooperEvents)
{
    ASSERT_TRUE(app.setProgramMetadata("Preset BPM", Variant(120.0)).ok);
    // Setting the tempo above may have left an undo step. Clearing the history makes sure that the
    // step found below comes from the looper's event.
    app.getUndoRedoHandler().clear();
    app.looper.setTempo(133.0f);
    app.looper.setTimeSignature(3, 4);
    // The event is handed over directly, so the test needs no message loop. The handler reads the
    // new tempo and time signature from the looper itself, which is why they are set first.
    app.actionListenerCallback(VorloAudioProcessor::tempoChangedEvent);
    EXPECT_DOUBLE_EQ(app.getProgramMetadata("Preset BPM").toDouble(), 133.0);
    EXPECT_TRUE(app.getUndoRedoHandler().canUndo());
    EXPECT_TRUE(app.getSessionMetadata("MetronomeSignature").getString() == String("3/4"));

    // Locked: the program keeps its tempo and the looper goes back to the locked one.
    ASSERT_TRUE(app.setSessionMetadata("TempoLocked", Variant(100.0)).ok);
    // With the tempo locked the flow is reversed: the looper's 150 is dropped and the locked 100
    // is written back to it, while the program keeps 133.
    app.looper.setTempo(150.0f);
    app.actionListenerCallback(VorloAudioProcessor::tempoChangedEvent);
    EXPECT_DOUBLE_EQ(app.getProgramMetadata("Preset BPM").toDouble(), 133.0);
    EXPECT_FLOAT_EQ(app.looper.getTempo(), 100.0f);

    const juce::File project = juce::File::createTempFile(".vrp");
    // Saving gives the looper a project file, which is the path the next event must record in the
    // session metadata.
    ASSERT_TRUE(app.looper.saveProject(project).wasOk());
    app.actionListenerCallback(VorloAudioProcessor::projectLoadEndedEvent);
    EXPECT_TRUE(Corvane::juce_ext::toJuce(app.getSessionMetadata("LooperProjectFilePath").getString())
                == project.getFullPathName());
    // With the file deleted, the same event must now clear the recorded path. The takes folder
    // lies outside the project file and has to be removed separately.
    project.deleteFile();
    VorloAudioProcessor::getTakesFolder(project).deleteRecursively();
    app.actionListenerCallback(VorloAudioProcessor::projectLoadEndedEvent);
    EXPECT_TRUE(app.getSessionMetadata("LooperProjectFilePath").getString().isNullOrEmpty());
}

TEST_F(HooksTest, NotificationsAroundStateAndBanks)
{
    MessageRecorder recorder(app);
    juce::MemoryBlock state;
    app.getStateInformation(state);
    EXPECT_EQ(recorder.count(PraxelAudioApplication::beforeStateSaveMessage), 1);
    EXPECT_EQ(recorder.count(PraxelAudioApplication::stateProvidedMessage), 0);
    // Emptying the list lets the counts after loading start from zero. Messages sent while the
    // state was being saved would otherwise be counted as well.
    recorder.types.clear();
    app.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(recorder.count(PraxelAudioApplication::programReloadedMessage), 1);
    EXPECT_EQ(recorder.count(PraxelAudioApplication::stateProvidedMessage), 1);

    recorder.types.clear();
    // Loading the banks again from the same folder must announce itself once as a whole, however
    // many files are read.
    app.loadProgramBanks(PluginProperties::getPresetsFolder(), ".bank", "Varrowen", PraxelPrototypeProgram::create(), true);
    EXPECT_EQ(recorder.count(PraxelAudioApplication::banksLoadedMessage), 1);
}

TEST_F(HooksTest, ThePreparedRatesAndSizesReachEveryUnit)
{
    // The recorder is attached before preparing, because the order of the messages is part of what
    // is checked below.
    MessageRecorder recorder(app);
    app.setPlayConfigDetails(2, 2, 48000.0, 256);
    app.prepareToPlay(48000.0, 256);
    for (Corvane::AudioProcessor* unit : std::initializer_list<Corvane::AudioProcessor*> {
             &app.tuner, &app.metronome, &app.gateLeft, &app.gateRight, &app.inputTransposer, &app.outputTransposer,
             &app.topProcessor})
    {
        EXPECT_FLOAT_EQ(unit->getSampleRate(), 48000.0f);
        EXPECT_EQ(unit->getBlockSize(), 256);
    }
    EXPECT_FLOAT_EQ(app.looper.getSampleRate(), 48000.0f);
    EXPECT_EQ(app.looper.getMaximumBlockSize(), 256);
    // The meters' release of 200 ms is 9600 samples at 48 kHz, so the coefficient must have been
    // worked out again for the new rate.
    EXPECT_FLOAT_EQ(app.inputMeterLeft.getReleaseCoefficient(), 1.0f - std::exp(-1.0f / 9600.0f));
    // Preparing starts from silence too.
    EXPECT_EQ(recorder.types, (std::vector<int> {PraxelAudioApplication::sampleRateMessage,
                                                 PraxelAudioApplication::blockSizeMessage,
                                                 PraxelAudioApplication::resetMessage}));

    // A block size of zero or less is not taken over, and every unit keeps the 256 it was prepared
    // with.
    for (int size : {0, -1})
    {
        app.prepareToPlay(48000.0, size);
        EXPECT_EQ(app.tuner.getBlockSize(), 256);
        EXPECT_EQ(app.topProcessor.getBlockSize(), 256);
        EXPECT_EQ(app.looper.getMaximumBlockSize(), 256);
        EXPECT_EQ(app.getPreparedBlockSize(), 256);
    }
}

TEST_F(HooksTest, ResetClearsMetersAndPeakButNotTheLooper)
{
    app.setPlayConfigDetails(2, 2, 44100.0, 64);
    app.prepareToPlay(44100.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    for (int i = 0; i < 64; ++i)
        buffer.setSample(0, i, 0.5f);
    // The looper's position moves only while it plays, and a position of zero would make the last
    // check of this test meaningless.
    app.looper.setTransportState(VorloAudioProcessor::play);
    app.processBlock(buffer, midi);
    // The peak must be above zero before the reset, or finding it at zero afterwards would show
    // nothing.
    EXPECT_GT(app.inputPeakHolder.getValue(), 0.0f);
    const int position = app.looper.getPlayHeadPosition();
    EXPECT_GT(position, 0);
    // Attached after the processing, so that preparing the application, which sends a reset
    // message of its own, is not counted.
    MessageRecorder recorder(app);
    app.resetApplication();
    EXPECT_EQ(recorder.count(PraxelAudioApplication::resetMessage), 1);
    EXPECT_FLOAT_EQ(app.inputPeakHolder.getValue(), 0.0f);
    for (const Corvane::PeakDetector<float>* meter :
         {&app.inputMeterLeft, &app.inputMeterRight, &app.outputMeterLeft, &app.outputMeterRight})
        EXPECT_FLOAT_EQ(meter->getValue(), 0.0f);
    EXPECT_EQ(app.looper.getPlayHeadPosition(), position);
}

TEST_F(HooksTest, CloseWarningFollowsTheLoopersUnsavedContent)
{
    EXPECT_TRUE(app.getCloseWarningText().isEmpty());
    // A short finished take is enough to count as unsaved content. The test keeps the pointer
    // because removing the take later needs the same one.
    auto take = AudioTake::finishedAt(std::make_shared<AudioTake::Audio>(2, 10), 0);
    app.looper.getTrack(0).addTake(take, false);
    EXPECT_EQ(app.getCloseWarningText(),
              juce::String("Your Looper/Multitrack Recorder project has unsaved settings that will be lost if you don't "
                           "save them.\n\nAre you sure you want to quit the application?"));
    // Taking the take away again must silence the warning, so it depends on what the looper holds
    // now and not on whether it was ever changed.
    app.looper.getTrack(0).removeTake(take.get(), false);
    EXPECT_TRUE(app.getCloseWarningText().isEmpty());
}

TEST_F(HooksTest, EditorsAreHandedToTheControllerBeforeTheyAreReturned)
{
    {
        // With no factory set the application still supplies an editor. It is destroyed at the end
        // of this block, before the next one is made.
        std::unique_ptr<juce::AudioProcessorEditor> generic(app.createEditor());
        EXPECT_NE(generic, nullptr);
        EXPECT_TRUE(app.hasEditor());
    }
    FakeEditor fake;
    // The factory passes back two things: the editor for the host as its result, and the peer for
    // the controller through the reference. The check inside shows that the controller has no
    // editor until the factory returns.
    PraxelAudioApplication::setEditorFactory([&fake](PraxelAudioApplication& owner, PraxelMainEditorPeer*& peer) {
        peer = &fake;
        EXPECT_EQ(owner.controller.getEditor(), nullptr);
        return new juce::GenericAudioProcessorEditor(owner);
    });
    std::unique_ptr<juce::AudioProcessorEditor> editor(app.createEditor());
    // The factory is static and its lambda refers to the local fake. Left in place, it would be
    // called with a dead object by the next test that opens an editor.
    PraxelAudioApplication::setEditorFactory(nullptr);
    EXPECT_EQ(app.controller.getEditor(), &fake);
    EXPECT_EQ(app.controller.getPresetManager(), &fake.presetManager);
    // Handing over the editor also starts its timer with an interval of 30 and refreshes its views
    // once.
    EXPECT_EQ(fake.timerInterval, 30);
    EXPECT_EQ(fake.viewRefreshes, 1);
    // The controller holds a plain pointer to the fake, which dies before the application does.
    // The announcement makes the controller drop the pointer in time.
    fake.announceEnd();
    EXPECT_EQ(app.controller.getEditor(), nullptr);
}

// Builds and destroys the application 200 times, with one module in a slot and another in the
// pool, so that both kinds of ownership are released in each life. A fault in the order of
// destruction or in state shared between lives has many chances to appear.
TEST(ApplicationTeardown, RepeatedLivesWithFilledSlotsAndPooledInstances)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        auto app = std::make_unique<PraxelAudioApplication>();
        app->controller.setSlotModel(Praxel::Model::fromName("Scream"), Praxel::Slot::Stompbox1);
        app->controller.setSlotModel(Praxel::Model::fromName("Reverb"), Praxel::Slot::Effect3);
        // Removing the module keeps its instance in the pool for reuse, so the application is
        // destroyed while the pool is not empty.
        app->controller.removeSlotModule(Praxel::Slot::Effect3);
        EXPECT_GT(app->controller.getNumPooledInstances(), 0);
    }
}
