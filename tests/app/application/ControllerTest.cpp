/*
 * Checks that the controller keeps several views of each slot in agreement: its own module
 * instance, the one the top processor runs, the program metadata and the host parameters. Tests
 * place, move, replace and remove modules, or send broadcaster and editor messages, and then
 * compare these views, often through expectSlotsInStep. Replaced and removed modules wait in a
 * pool and are handed out again, so pointer comparisons tell a reused instance from a new one.
 * Most tests empty the slots first, because a new application may start with modules in place. The
 * default settings cache is shared by the whole process and has to be cleared by the test that
 * uses it.
 */
#include "ApplicationFixture.h"

#include "app/declarations/PraxelHostParameters.h"
#include "core/values/JSON.h"
#include "effects/delay/DualDelay.h"
#include "framework/processors/SpecializedAudioProcessorCrossfader.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/editors/PraxelModuleEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

using namespace AppTest;
using Corvane::String;
using Corvane::Variant;
using Slot = Praxel::Slot;

namespace
{
Praxel::Model::Value model(const char* name)
{
    return Praxel::Model::fromName(name);
}

String slotName(int slot)
{
    return Slot::getName(slot);
}

// Keeps the registry's order, so that comparing with a list also checks the sorting.
std::vector<std::string> names(const std::vector<PraxelModule>& registry)
{
    std::vector<std::string> out;
    for (const PraxelModule& entry : registry)
        out.emplace_back(entry.getName().toUTF8());
    return out;
}

Variant parse(const char* json)
{
    Variant value;
    // A failed parse marks the test as failed but does not stop it, and the caller still gets a
    // value back.
    EXPECT_TRUE(Corvane::JSON::parse(json, value).ok) << json;
    return value;
}

// Every slot's metadata names its slot's model (or is null), and every occupied
// slot's host parameters carry its module's values.
void expectSlotsInStep(PraxelAudioApplication& app)
{
    for (int slot = 0; slot < Slot::numSlots; ++slot)
    {
        const PraxelModule::Instance* instance = app.controller.getSlotInstance(slot);
        // Compares pointers, so an empty slot must be null on both sides and an occupied one must
        // be the very same instance.
        EXPECT_EQ(app.topProcessor.getSlotModule(slot), instance) << "slot " << slot;
        const Variant metadata = app.getProgramMetadata(slotName(slot));
        if (instance == nullptr)
        {
            EXPECT_TRUE(metadata.isNull()) << "slot " << slot;
            continue;
        }
        EXPECT_EQ(instance->getSlot(), slot);
        // An assertion in a helper returns from the helper alone; the calling test goes on, now
        // marked as failed.
        ASSERT_TRUE(metadata.isObject()) << "slot " << slot;
        EXPECT_TRUE(Corvane::getMember(metadata.getObjectMembers(), "Model")->getString()
                    == instance->getProcessor(0)->getName());
        // A slot may have more host parameters than its module uses. The Comp has 6 parameters in
        // a pedal slot of 52, so six are compared and the rest are left out.
        const int n = std::min(PraxelController::getSlotParameterCount(slot),
                               instance->getProcessor(0)->getNumParameters());
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ(hostParameter(app, PraxelController::getHostParameterIndex(slot, i)).getValue(),
                            instance->getProcessor(0)->getParameterValue(i))
                << "slot " << slot << " parameter " << i;
    }
}

class ControllerTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    PraxelAudioApplication app;
    // Bound to a member of the application, so it must stay declared after it.
    PraxelController& controller = app.controller;

    // The removed modules go to the pool, so a later setSlotModel may bring one of them back in
    // place of a new instance.
    void emptyAllSlots()
    {
        for (int slot = 0; slot < Slot::numSlots; ++slot)
            controller.removeSlotModule(static_cast<Slot::Value>(slot));
    }
};
} // namespace

TEST_F(ControllerTest, RegistriesAreSortedByNameIgnoringCase)
{
    // The comparator's sort of "Zuza", "Comp", "Scream", "Rattus".
    EXPECT_EQ(names(controller.getRegistry(Slot::Type::Stompbox)),
              (std::vector<std::string> {"Comp", "Rattus", "Scream", "Zuza"}));
    EXPECT_EQ(names(controller.getRegistry(Slot::Type::Amplifier)),
              (std::vector<std::string> {"Brelanza Tollan Overdrive"}));
    EXPECT_TRUE(controller.getRegistry(Slot::Type::Cabinet).empty());
    EXPECT_EQ(names(controller.getRegistry(Slot::Type::Effect)),
              (std::vector<std::string> {"Chorus", "Dual Delay", "Reverb"}));

    EXPECT_EQ(controller.findModuleByName("Dual Delay")->getModel(), model("Dual Delay"));
    // The lookup by name is exact about case, although the registries are sorted without regard to
    // it.
    EXPECT_EQ(controller.findModuleByName("dual delay"), nullptr);
    EXPECT_EQ(controller.findModuleByName(""), nullptr);
    EXPECT_EQ(controller.findModuleByName(String()), nullptr);
    for (int m = 0; m < Praxel::Model::numModels; ++m)
        EXPECT_TRUE(controller.isModelRegistered(Praxel::Model::fromIndex(m)));
    // The lists above hold four pedals, one amplifier and three effects, eight models in all, and
    // index 8 is none of them.
    EXPECT_FALSE(controller.isModelRegistered(Praxel::Model::fromIndex(8)));
}

// The comparator answers two separate questions: compare orders by name and equals goes by model.
// A compare of 0 therefore does not mean that two entries are the same model.
TEST(ModelNameComparator, ComparesNamesIgnoringCaseAndEqualsByModel)
{
    const auto& comparator = PraxelModule::ModelNameCaseInsensitiveComparator::getInstance();
    const PraxelModule upper(Praxel::Model::fromIndex(1), Slot::Type::Stompbox, "COMP", nullptr);
    const PraxelModule lower(Praxel::Model::fromIndex(2), Slot::Type::Stompbox, "comp", nullptr);
    // Shares the model of the first entry under another name, so equals must say yes where compare
    // does not give 0.
    const PraxelModule other(Praxel::Model::fromIndex(1), Slot::Type::Stompbox, "Zuza", nullptr);
    EXPECT_EQ(comparator.compare(upper, lower), 0);
    EXPECT_FALSE(comparator.equals(upper, lower));
    EXPECT_TRUE(comparator.equals(upper, other));
    EXPECT_LT(comparator.compare(lower, other), 0);
    EXPECT_GT(comparator.compare(other, upper), 0);
}

// Checks chosen edges against fixed numbers first, then walks over every valid pair to prove that
// both inverse functions lead back and that no host index is used twice.
TEST(HostParameterMaps, ForwardEdgesAndInverseOverEveryValidPair)
{
    struct Case
    {
        int slot, parameter, host;
    };
    // A slot's parameters lie in two blocks. Pedal slot s has 12 at 6 + 12 * s and 40 more at 264
    // + 40 * s: slot 7, parameter 51 is 264 + 280 + 39 = 583. The amplifier has 48 from 102 and 48
    // from 584, and slot 9 has none. These numbers must not shift, since hosts refer to parameters
    // by index.
    const Case cases[] = {{0, 0, 6},      {0, 11, 17},    {0, 12, 264},  {0, 51, 303},  {0, 52, -1},
                          {8, 47, 149},   {8, 48, 584},   {8, 95, 631},  {8, 96, -1},   {17, 11, 245},
                          {17, 51, 951},  {9, 0, -1},     {9, 5, -1},    {-1, 0, -1},   {18, 0, -1},
                          {3, -1, -1},    {10, 0, 150},   {7, 51, 583}};
    for (const Case& c : cases)
        EXPECT_EQ(PraxelController::getHostParameterIndex(c.slot, c.parameter), c.host)
            << "slot " << c.slot << " parameter " << c.parameter;

    std::set<int> covered;
    for (int slot = 0; slot < Slot::numSlots; ++slot)
        for (int i = 0; i < PraxelController::getSlotParameterCount(slot); ++i)
        {
            const int h = PraxelController::getHostParameterIndex(slot, i);
            ASSERT_GE(h, 0);
            EXPECT_EQ(PraxelController::getSlotOfHostParameter(h), slot) << h;
            EXPECT_EQ(PraxelController::getModuleParameterIndex(h), i) << h;
            EXPECT_TRUE(covered.insert(h).second) << "host index " << h << " used twice";
        }
    // Starts two below zero and ends two past the last index, so that values out of range must
    // also give -1 from both functions.
    for (int h = -2; h < PraxelHostParameters::numParameters + 2; ++h)
        if (covered.count(h) == 0)
        {
            EXPECT_EQ(PraxelController::getSlotOfHostParameter(h), -1) << h;
            EXPECT_EQ(PraxelController::getModuleParameterIndex(h), -1) << h;
        }
    // The edges of the gaps: before the first blocks, between 245 and 264, and after 951. They
    // belong to no slot.
    for (int h : {0, 5, 246, 263, 952, 991})
        EXPECT_EQ(covered.count(h), 0u) << h;
}

TEST_F(ControllerTest, DisplayNamesOfHostParameters)
{
    emptyAllSlots();
    controller.setSlotModel(model("Comp"), Slot::Stompbox1);
    EXPECT_TRUE(controller.getParameterDisplayName(-1) == String("-"));
    // Three different texts are in play: "-" for an index that does not exist, "UNUSED" for host
    // parameter 0, and "Unused" for a slot parameter with nothing behind it.
    EXPECT_TRUE(controller.getParameterDisplayName(0) == String("UNUSED"));
    // Host index 7 is 6 + 1, parameter 1 of the first slot. Later tests use the same index for the
    // same parameter.
    EXPECT_TRUE(controller.getParameterDisplayName(7) == String("Comp/Threshold"));
    // Beyond the Comp's parameters, and a slot without a module.
    EXPECT_TRUE(controller.getParameterDisplayName(6 + 11) == String("Unused"));
    EXPECT_TRUE(controller.getParameterDisplayName(18) == String("Unused"));
    EXPECT_TRUE(controller.getParameterDisplayName(263) == String("Output Level"));
}

// Choosing the model a slot already has acts as a reset: the instance stays, while its values and
// the host parameters return to the defaults.
TEST_F(ControllerTest, SameModelReloadsDefaultsAndKeepsTheInstance)
{
    emptyAllSlots();
    PraxelModule::Instance* comp = controller.setSlotModel(model("Comp"), Slot::Stompbox2);
    ASSERT_NE(comp, nullptr);
    // Moves the value away from its default, without which the reset could not be seen.
    comp->getProcessor(0)->setParameterValue(1, 0.9f);
    EXPECT_EQ(controller.setSlotModel(model("Comp"), Slot::Stompbox2), comp);
    EXPECT_FLOAT_EQ(comp->getProcessor(0)->getParameterValue(1), comp->getProcessor(0)->getParameterDefaultValue(1));
    EXPECT_FLOAT_EQ(hostParameter(app, PraxelController::getHostParameterIndex(Slot::Stompbox2, 1)).getValue(),
                    comp->getProcessor(0)->getParameterDefaultValue(1));
}

TEST_F(ControllerTest, ReplacedModulesWaitInThePoolAndComeBackWithDefaults)
{
    // Right after construction the pool is empty.
    ASSERT_EQ(controller.getNumPooledInstances(), 0);
    PraxelModule::Instance* comp = controller.setSlotModel(model("Comp"), Slot::Stompbox2);
    ASSERT_NE(comp, nullptr);
    // Both processors are changed, because coming back from the pool has to reset each of them.
    comp->getProcessor(0)->setParameterValue(1, 0.9f);
    comp->getProcessor(1)->setParameterValue(1, 0.9f);
    PraxelModule::Instance* scream = controller.setSlotModel(model("Scream"), Slot::Stompbox2);
    ASSERT_NE(scream, nullptr);
    // Slot -1 marks an instance that is in no slot.
    EXPECT_EQ(comp->getSlot(), -1);
    EXPECT_EQ(controller.setSlotModel(model("Comp"), Slot::Stompbox2), comp);
    EXPECT_EQ(comp->getSlot(), Slot::Stompbox2);
    EXPECT_EQ(scream->getSlot(), -1);
    for (int p = 0; p < 2; ++p)
        EXPECT_FLOAT_EQ(comp->getProcessor(p)->getParameterValue(1), comp->getProcessor(p)->getParameterDefaultValue(1));
    // The pool is searched, not counted, since placing the Comp may also have sent there whatever
    // the slot held after construction.
    bool screamPooled = false;
    for (int i = 0; i < controller.getNumPooledInstances(); ++i)
    {
        ASSERT_NE(controller.getPooledInstance(i), nullptr);
        screamPooled = screamPooled || controller.getPooledInstance(i) == scream;
    }
    EXPECT_TRUE(screamPooled);
    expectSlotsInStep(app);
}

namespace
{
// Engines holding delay lines in both instances of each of a Dual Delay's processors.
int delayEnginesHoldingLines(const PraxelModule::Instance& instance)
{
    int held = 0;
    for (int p = 0; p < 2; ++p)
    {
        // The cast to a reference throws std::bad_cast when the processor is of another type, so
        // both helpers may be called with a Dual Delay only.
        const auto& pair = dynamic_cast<const Corvane::SpecializedAudioProcessorCrossfader<double>&>(
            *instance.getProcessor(p));
        // Looks at the standby processor as well as the active one. With two processors, two sides
        // and two engines each, the count can reach eight, and a pooled module must bring it to
        // zero.
        for (const auto* processor : {&pair.getActiveProcessor(), &pair.getStandbyProcessor()})
        {
            const auto& delay = dynamic_cast<const Corvane::DualDelay&>(*processor);
            held += (delay.getEngineDual().holdsLines() ? 1 : 0) + (delay.getEngineSingle().holdsLines() ? 1 : 0);
        }
    }
    return held;
}

// Asks for less than the count above: just the engine now playing in each active processor must
// hold its lines. The standby side and the other engine may be without.
bool heardDelayEnginesHoldLines(const PraxelModule::Instance& instance)
{
    for (int p = 0; p < 2; ++p)
    {
        const auto& pair = dynamic_cast<const Corvane::SpecializedAudioProcessorCrossfader<double>&>(
            *instance.getProcessor(p));
        if (!dynamic_cast<const Corvane::DualDelay&>(pair.getActiveProcessor()).getActiveEngine()->holdsLines())
            return false;
    }
    return true;
}
} // namespace

// A module waiting in the pool is run by no block: a Dual Delay gives back its
// lines there, whichever way it left its slot, and has its playing engines'
// lines again once placed, before a block can reach it, playing as a new one.
TEST_F(ControllerTest, PooledDualDelaysHoldNoLinesUntilPlacedAgain)
{
    emptyAllSlots();
    // The two instances leave their slots in different ways, one replaced by a Reverb and one
    // removed, since each way has to give the lines back.
    PraxelModule::Instance* replaced = controller.setSlotModel(model("Dual Delay"), Slot::Effect1);
    PraxelModule::Instance* removed = controller.setSlotModel(model("Dual Delay"), Slot::Effect2);
    ASSERT_NE(replaced, nullptr);
    ASSERT_NE(removed, nullptr);
    ASSERT_NE(replaced, removed);
    EXPECT_TRUE(heardDelayEnginesHoldLines(*replaced));
    EXPECT_TRUE(heardDelayEnginesHoldLines(*removed));

    ASSERT_NE(controller.setSlotModel(model("Reverb"), Slot::Effect1), nullptr);
    controller.removeSlotModule(Slot::Effect2);
    for (const PraxelModule::Instance* pooled : {replaced, removed})
    {
        EXPECT_EQ(pooled->getSlot(), -1);
        EXPECT_EQ(delayEnginesHoldingLines(*pooled), 0) << (pooled == replaced ? "replaced" : "removed");
    }

    // Both come back from the pool; the third is made new.
    PraxelModule::Instance* placed = controller.setSlotModel(model("Dual Delay"), Slot::Effect1);
    PraxelModule::Instance* other = controller.setSlotModel(model("Dual Delay"), Slot::Effect2);
    PraxelModule::Instance* made = controller.setSlotModel(model("Dual Delay"), Slot::Effect3);
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(made, nullptr);
    // Which of the two comes back first is left open; it matters only that both are reused before
    // a new one is made.
    EXPECT_TRUE((placed == replaced && other == removed) || (placed == removed && other == replaced));
    EXPECT_NE(made, replaced);
    EXPECT_NE(made, removed);
    for (const PraxelModule::Instance* instance : {placed, other})
        EXPECT_TRUE(heardDelayEnginesHoldLines(*instance));

    // Past the default delay of about a second, so that the repeats are compared too.
    std::vector<double> in(64), placedL(64), placedR(64), madeL(64), madeR(64);
    double wet = 0.0;
    // 96000 samples in all. The first 20 blocks, 1280 samples, carry a sine and the rest are
    // silent, so whatever is heard later comes from the delay lines.
    for (int b = 0; b < 1500; ++b)
    {
        for (int i = 0; i < 64; ++i)
            in[static_cast<std::size_t>(i)] = b < 20 ? 0.5 * std::sin(0.03 * (64 * b + i)) : 0.0;
        for (int p = 0; p < 2; ++p)
        {
            placed->getProcessor(p)->processStereo(in.data(), in.data(), placedL.data(), placedR.data(), 64);
            made->getProcessor(p)->processStereo(in.data(), in.data(), madeL.data(), madeR.data(), 64);
            // Compares bits, not values, with the newly made instance as the reference. Anything
            // left over from the module's time before the pool would show as a difference.
            ASSERT_EQ(std::memcmp(placedL.data(), madeL.data(), 64 * sizeof(double)), 0) << "block " << b;
            ASSERT_EQ(std::memcmp(placedR.data(), madeR.data(), 64 * sizeof(double)), 0) << "block " << b;
            // Takes the peak after the input has stopped. Without it the comparison could pass on
            // two silent outputs.
            if (b >= 20)
                for (const double y : placedL)
                    wet = std::max(wet, std::abs(y));
        }
    }
    EXPECT_GT(wet, 0.01);
    expectSlotsInStep(app);
}

// A refused request returns null and must leave the slot's present module, the metadata and the
// host parameters as they were.
TEST_F(ControllerTest, UnknownModelsAndWrongSectionsChangeNothing)
{
    emptyAllSlots();
    PraxelModule::Instance* comp = controller.setSlotModel(model("Comp"), Slot::Stompbox1);
    EXPECT_EQ(controller.setSlotModel(Praxel::Model::fromIndex(8), Slot::Stompbox1), nullptr);
    // The same refusal by the other entry point: a program whose model name is in no registry.
    Corvane::Program notAModel("Default", 0, "Nope", String());
    EXPECT_EQ(controller.setSlotModuleFromProgram(notAModel, Slot::Stompbox1), nullptr);
    // A pedal never goes into the amplifier or the cabinet slot.
    EXPECT_EQ(controller.setSlotModel(model("Comp"), Slot::Amplifier), nullptr);
    EXPECT_EQ(controller.setSlotModel(model("Comp"), Slot::Cabinet), nullptr);
    EXPECT_EQ(controller.setSlotModel(model("Reverb"), Slot::Stompbox3), nullptr);
    // After five refused requests the Comp is still the same instance in its slot.
    EXPECT_EQ(controller.getSlotInstance(Slot::Stompbox1), comp);
    EXPECT_EQ(controller.getSlotInstance(Slot::Amplifier), nullptr);
    EXPECT_EQ(controller.getSlotInstance(Slot::Cabinet), nullptr);
    expectSlotsInStep(app);
}

TEST_F(ControllerTest, MovesFillTheNearestGapOnControllerAndTopProcessorAlike)
{
    emptyAllSlots();
    auto* a = controller.setSlotModel(model("Comp"), Slot::Stompbox1);
    auto* b = controller.setSlotModel(model("Zuza"), Slot::Stompbox2);
    auto* c = controller.setSlotModel(model("Scream"), Slot::Stompbox4);
    // Before the move the slots hold a, b, nothing, c. The module in the target slot steps back
    // into the nearest gap, the third slot, so b is not disturbed and the result is nothing, b, c,
    // a.
    controller.moveSlotModule(Slot::Stompbox1, Slot::Stompbox4);
    EXPECT_EQ(controller.getSlotInstance(0), nullptr);
    EXPECT_EQ(controller.getSlotInstance(1), b);
    EXPECT_EQ(controller.getSlotInstance(2), c);
    EXPECT_EQ(controller.getSlotInstance(3), a);
    expectSlotsInStep(app);

    auto* d = controller.setSlotModel(model("Rattus"), Slot::Stompbox1);
    // All four slots are now taken, so the nearest gap is the one the moved module leaves. Going
    // from d, b, c, a, everything shifts by one and the order becomes a, d, b, c.
    controller.moveSlotModule(Slot::Stompbox4, Slot::Stompbox1);
    EXPECT_EQ(controller.getSlotInstance(0), a);
    EXPECT_EQ(controller.getSlotInstance(1), d);
    EXPECT_EQ(controller.getSlotInstance(2), b);
    EXPECT_EQ(controller.getSlotInstance(3), c);
    expectSlotsInStep(app);

    // Across sections or from an empty slot: nothing moves.
    controller.moveSlotModule(Slot::Stompbox1, Slot::Effect1);
    controller.moveSlotModule(Slot::Stompbox8, Slot::Stompbox1);
    EXPECT_EQ(controller.getSlotInstance(0), a);
    EXPECT_EQ(controller.getSlotInstance(Slot::Effect1), nullptr);
    expectSlotsInStep(app);
}

TEST_F(ControllerTest, RemovingKeepsHostValuesAndWritesNull)
{
    emptyAllSlots();
    auto* comp = controller.setSlotModel(model("Comp"), Slot::Stompbox1);
    comp->getProcessor(0)->setParameterValue(1, 0.25f);
    // Brings 0.25 into the host parameter first, so a removal that reset the host's values would
    // be noticed.
    controller.publishSlotParameters(Slot::Stompbox1, comp);
    controller.removeSlotModule(Slot::Stompbox1);
    EXPECT_EQ(controller.getSlotInstance(Slot::Stompbox1), nullptr);
    EXPECT_EQ(app.topProcessor.getSlotModule(Slot::Stompbox1), nullptr);
    EXPECT_FLOAT_EQ(hostParameter(app, 7).getValue(), 0.25f);
    EXPECT_TRUE(app.getProgramMetadata(slotName(Slot::Stompbox1)).isNull());
}

TEST_F(ControllerTest, PublishingWritesTheModulesCountAndMarksOnlyItsThread)
{
    emptyAllSlots();
    auto* comp = controller.setSlotModel(model("Comp"), Slot::Stompbox1);
    auto* amp = controller.setSlotModel(model("Brelanza Tollan Overdrive"), Slot::Amplifier);
    ASSERT_NE(amp, nullptr);

    // Count the host writes and look at the mark from inside them.
    struct Watch : juce::AudioProcessorParameter::Listener
    {
        // Called from inside each host write, the one moment at which the publishing mark can be
        // seen from outside. The short-lived thread asks the same question and must get no, so the
        // mark has to be kept per thread.
        void parameterValueChanged(int, float) override
        {
            ++writes;
            marked = marked && PraxelController::isPublishingOnThisThread();
            std::thread other([this] { otherMarked = otherMarked || PraxelController::isPublishingOnThisThread(); });
            other.join();
        }
        void parameterGestureChanged(int, bool) override {}
        int writes = 0;
        // Starts true and is combined with and, so a single unmarked write clears it for good. The
        // flag for the other thread works the opposite way round.
        bool marked = true;
        bool otherMarked = false;
    } watch;
    // Added after the modules are placed, so host writes made while placing them are not counted.
    for (auto* parameter : app.getParameters())
        parameter->addListener(&watch);

    controller.publishSlotParameters(Slot::Stompbox1, comp);
    // One write per module parameter, 6 for the Comp, and not one for each of the 52 host
    // parameters of the slot.
    EXPECT_EQ(watch.writes, comp->getProcessor(0)->getNumParameters());
    EXPECT_EQ(watch.writes, 6);
    watch.writes = 0;
    controller.publishSlotParameters(Slot::Amplifier, amp);
    EXPECT_EQ(watch.writes, std::min(96, amp->getProcessor(0)->getNumParameters()));
    EXPECT_EQ(watch.writes, 21);
    watch.writes = 0;
    // The cabinet slot has no host parameters, so nothing is written even when a module is passed
    // in.
    controller.publishSlotParameters(Slot::Cabinet, comp);
    EXPECT_EQ(watch.writes, 0);
    EXPECT_TRUE(watch.marked);
    EXPECT_FALSE(watch.otherMarked);
    EXPECT_FALSE(PraxelController::isPublishingOnThisThread());
    // The listener is local and the application outlives it, so it has to be taken off every
    // parameter here.
    for (auto* parameter : app.getParameters())
        parameter->removeListener(&watch);
}

// Writes different values into one slot of the program and loads each. Anything that is not an
// object naming a known model must leave the slot empty.
TEST_F(ControllerTest, LoadingSlotsFromProgramValues)
{
    FakeEditor editor;
    controller.setEditor(&editor);
    Variant compProgram(Variant::Type::Object);
    emptyAllSlots();
    auto* comp = controller.setSlotModel(model("Comp"), Slot::Stompbox1);
    // Takes the text from a live module, so the case uses the format that the modules write
    // themselves.
    comp->getProcessor(0)->getProgram().toJSON(compProgram);
    const String compText = Corvane::JSON::toString(compProgram);
    emptyAllSlots();

    struct Case
    {
        const char* label;
        Variant value;
        const char* expectedModel; // null: the slot ends empty
    };
    std::vector<Case> cases;
    cases.push_back({"null", Variant(), nullptr});
    cases.push_back({"number", Variant(3), nullptr});
    cases.push_back({"text", Variant("x"), nullptr});
    cases.push_back({"empty object", Variant(Variant::Type::Object), nullptr});
    cases.push_back({"model not text", parse("{\"Model\": 5}"), nullptr});
    cases.push_back({"model not known", parse("{\"Model\": \"Nope\"}"), nullptr});
    cases.push_back({"a Comp program", parse(compText.toUTF8()), "Comp"});
    cases.push_back({"another model", parse("{\"Model\": \"Zuza\", \"Name\": \"Default\", \"Parameters\": []}"), "Zuza"});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Write the value straight into the program: loading must not write metadata itself.
        app.getProgramBankAggregator().getCurrentBank().getCurrentProgram().setMetadataValue(slotName(Slot::Stompbox3),
                                                                                              c.value);
        // Loading a program is not an edit: whether an undo is possible must be the same before
        // and after.
        const int undoBefore = app.getUndoRedoHandler().canUndo() ? 1 : 0;
        editor.viewRefreshes = 0;
        controller.loadSlotsFromProgram();
        // The view is refreshed once for the whole load, not once for each slot.
        EXPECT_EQ(editor.viewRefreshes, 1);
        EXPECT_EQ(app.getUndoRedoHandler().canUndo() ? 1 : 0, undoBefore);
        const PraxelModule::Instance* instance = controller.getSlotInstance(Slot::Stompbox3);
        EXPECT_EQ(app.topProcessor.getSlotModule(Slot::Stompbox3), instance);
        if (c.expectedModel == nullptr)
            EXPECT_EQ(instance, nullptr);
        else
        {
            ASSERT_NE(instance, nullptr);
            EXPECT_TRUE(instance->getProcessor(0)->getName() == String(c.expectedModel));
        }
    }
    // The fake editor is local and goes before the fixture's controller, which must let go of it
    // first.
    controller.setEditor(nullptr);
}

TEST_F(ControllerTest, SameModelFromProgramLoadsByNameAndRefusesLockedParameters)
{
    emptyAllSlots();
    auto* comp = controller.setSlotModel(model("Comp"), Slot::Stompbox1);
    const String threshold = comp->getProcessor(0)->getParameterName(1);
    const String first = comp->getProcessor(0)->getParameterName(0);
    // Locks the parameter on both processors, since a program is loaded into each of them.
    comp->getProcessor(0)->addParameterFlags(0, Corvane::ParametricComponent::Flag::Locked);
    comp->getProcessor(1)->addParameterFlags(0, Corvane::ParametricComponent::Flag::Locked);
    const float lockedBefore = comp->getProcessor(0)->getParameterValue(0);
    // The value for the locked parameter is picked from the other half of the range, 0.1 or 0.9,
    // so a load that ignored the lock could not go unnoticed. The last entry names a parameter
    // that the Comp does not have and must be skipped.
    const std::string json = std::string("{\"Model\": \"Comp\", \"Name\": \"Default\", \"Parameters\": [{\"")
                             + first.toUTF8() + "\": " + (lockedBefore > 0.5f ? "0.1" : "0.9") + "}, {\""
                             + threshold.toUTF8() + "\": 0.125}, {\"Undeclared\": 0.5}]}";
    app.getProgramBankAggregator().getCurrentBank().getCurrentProgram().setMetadataValue(slotName(Slot::Stompbox1),
                                                                                          parse(json.c_str()));
    controller.loadSlotsFromProgram();
    // The program names the model already in the slot, so the instance is kept and takes the new
    // values.
    EXPECT_EQ(controller.getSlotInstance(Slot::Stompbox1), comp);
    for (int p = 0; p < 2; ++p)
    {
        EXPECT_FLOAT_EQ(comp->getProcessor(p)->getParameterValue(1), 0.125f);
        EXPECT_FLOAT_EQ(comp->getProcessor(p)->getParameterValue(0), lockedBefore);
    }
    EXPECT_FLOAT_EQ(hostParameter(app, 7).getValue(), 0.125f);
}

TEST_F(ControllerTest, WritingSlotsGivesEachModulesProgramAndNullForTheCabinet)
{
    // The slots are not emptied here: the modules present after construction are what gets
    // written.
    controller.writeSlotsToProgramMetadata();
    EXPECT_TRUE(app.getProgramMetadata("Cabinet").isNull());
    for (int slot = 0; slot < Slot::numSlots; ++slot)
    {
        const PraxelModule::Instance* instance = controller.getSlotInstance(slot);
        const Variant written = app.getProgramMetadata(slotName(slot));
        if (instance == nullptr)
        {
            EXPECT_TRUE(written.isNull()) << slot;
            continue;
        }
        // Processor 0 speaks for the module. Comparing the JSON text covers names, values and
        // their order together.
        Variant expected(Variant::Type::Object);
        instance->getProcessor(0)->getProgram().toJSON(expected);
        EXPECT_TRUE(Corvane::JSON::toString(written) == Corvane::JSON::toString(expected)) << slot;
    }
}

TEST_F(ControllerTest, HostChangesReachModulesUnlessLocked)
{
    emptyAllSlots();
    auto* comp = controller.setSlotModel(model("Comp"), Slot::Stompbox1);
    // One host change must reach both processors of the module, because the host parameter stands
    // for the pair.
    hostParameter(app, 7).setValueNotifyingHost(0.3f);
    for (int p = 0; p < 2; ++p)
        EXPECT_FLOAT_EQ(comp->getProcessor(p)->getParameterValue(1), 0.3f);

    for (int p = 0; p < 2; ++p)
        comp->getProcessor(p)->addParameterFlags(1, Corvane::ParametricComponent::Flag::Locked);
    // The host's own parameter may move, but the locked module parameter must stay at 0.3.
    hostParameter(app, 7).setValueNotifyingHost(0.7f);
    for (int p = 0; p < 2; ++p)
        EXPECT_FLOAT_EQ(comp->getProcessor(p)->getParameterValue(1), 0.3f);

    // Indices outside the blocks, beyond the module, and odd payloads are ignored.
    for (int index : {0, 5, 246, 263, 17, 952, -1, 5000})
    {
        // Index 17 is parameter 11 of the first slot, beyond the Comp's six. The others lie
        // outside the blocks, and -1 and 5000 outside the range, so using them without a check
        // would read past the end of something.
        const PraxelAudioApplication::ParameterMessage payload {index, 0.5f};
        app.getBroadcaster().sendMessage({PraxelAudioApplication::parameterMessage, PraxelAudioApplication::senderName,
                                          &payload});
    }
    app.getBroadcaster().sendMessage({PraxelAudioApplication::parameterMessage, PraxelAudioApplication::senderName, nullptr});
    EXPECT_FLOAT_EQ(comp->getProcessor(0)->getParameterValue(1), 0.3f);
}

TEST_F(ControllerTest, MetronomeToggleMessageFlipsTheSessionValue)
{
    // Measured against the starting value, whatever it is, and toggled twice so that both
    // directions are covered.
    const bool before = app.getSessionMetadata("MetronomeStatus").getBool();
    app.getBroadcaster().sendMessage({PraxelAudioApplication::metronomeToggleMessage, PraxelAudioApplication::senderName,
                                      nullptr});
    EXPECT_EQ(app.getSessionMetadata("MetronomeStatus").getBool(), ! before);
    app.getBroadcaster().sendMessage({PraxelAudioApplication::metronomeToggleMessage, PraxelAudioApplication::senderName,
                                      nullptr});
    EXPECT_EQ(app.getSessionMetadata("MetronomeStatus").getBool(), before);
}

TEST_F(ControllerTest, EditorMessagesAndTheForgettingOfSenders)
{
    FakeEditor editor;
    controller.setEditor(&editor);
    controller.setPresetManager(&editor.presetManager);
    // Attaching the editor refreshes its view once, and attaching the preset manager adds no
    // second refresh.
    EXPECT_EQ(editor.viewRefreshes, 1);

    app.getBroadcaster().sendMessage({PraxelAudioApplication::tunerToggleMessage, PraxelAudioApplication::senderName, nullptr});
    EXPECT_EQ(editor.tunerToggles, 1);

    // Banks loaded: the refresh runs later, on the message thread.
    app.getBroadcaster().sendMessage({PraxelAudioApplication::banksLoadedMessage, PraxelAudioApplication::senderName, nullptr});
    // Nothing may happen inside the call itself. The refresh comes when the message queue is run,
    // which the next line does.
    EXPECT_EQ(editor.selectorRefreshes, 0);
    dispatchPendingMessages();
    EXPECT_EQ(editor.selectorRefreshes, 1);

    editor.announceEnd();
    // One announcement makes the controller drop both pointers, so messages sent afterwards must
    // leave the counters at 1.
    EXPECT_EQ(controller.getEditor(), nullptr);
    EXPECT_EQ(controller.getPresetManager(), nullptr);
    app.getBroadcaster().sendMessage({PraxelAudioApplication::tunerToggleMessage, PraxelAudioApplication::senderName, nullptr});
    app.getBroadcaster().sendMessage({PraxelAudioApplication::banksLoadedMessage, PraxelAudioApplication::senderName, nullptr});
    dispatchPendingMessages();
    EXPECT_EQ(editor.tunerToggles, 1);
    EXPECT_EQ(editor.selectorRefreshes, 1);
}

TEST(ControllerLifetime, APostedRefreshOutlivedByNothing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Declared outside the block so that it outlives the application. A late call would still find
    // a valid editor and raise its counter, which makes the failure visible.
    auto editor = std::make_unique<FakeEditor>();
    {
        PraxelAudioApplication app;
        app.controller.setEditor(editor.get());
        app.getBroadcaster().sendMessage({PraxelAudioApplication::banksLoadedMessage, PraxelAudioApplication::senderName,
                                          nullptr});
    }
    // The application and its controller are gone before the call runs.
    dispatchPendingMessages();
    EXPECT_EQ(editor->selectorRefreshes, 0);
}

TEST_F(ControllerTest, ModuleEditorMessages)
{
    emptyAllSlots();
    auto* comp = controller.setSlotModel(model("Comp"), Slot::Stompbox1);
    auto* scream = controller.setSlotModel(model("Scream"), Slot::Stompbox2);
    controller.removeSlotModule(Slot::Stompbox2); // its editor now belongs to a pooled instance
    Corvane::Program& program = app.getProgramBankAggregator().getCurrentBank().getCurrentProgram();
    // Clears the modified mark, so that isModified afterwards tells what the editor's message did.
    program.markAsSaved();

    const PraxelModuleEditor::ParameterMessage change {1, 0.625f};
    comp->getEditor()->sendMessage({PraxelModuleEditor::parameterChangedMessage, PraxelModuleEditor::senderName, &change});
    EXPECT_FLOAT_EQ(hostParameter(app, 7).getValue(), 0.625f);
    EXPECT_TRUE(program.isModified());

    program.markAsSaved();
    // Index 19 is parameter 1 of the second slot, the place the Scream has just left. Its old
    // editor must write neither there nor to the Comp's parameter at 7.
    const float before = hostParameter(app, 6 + 12 + 1).getValue();
    scream->getEditor()->sendMessage({PraxelModuleEditor::parameterChangedMessage, PraxelModuleEditor::senderName, &change});
    EXPECT_FLOAT_EQ(hostParameter(app, 6 + 12 + 1).getValue(), before);
    EXPECT_FLOAT_EQ(hostParameter(app, 7).getValue(), 0.625f);
    // The program counts as modified even though the sender sits in the pool and no host parameter
    // moved.
    EXPECT_TRUE(program.isModified());

    // A learn request of a pooled editor starts nothing.
    const PraxelModuleEditor::MidiLearnMessage learn {1, 0.0f, 1.0f, Variant(), false};
    scream->getEditor()->sendMessage({PraxelModuleEditor::presetMidiLearnMessage, PraxelModuleEditor::senderName, &learn});
    EXPECT_FALSE(app.isMidiLearning());
    comp->getEditor()->sendMessage({PraxelModuleEditor::presetMidiLearnMessage, PraxelModuleEditor::senderName, &learn});
    EXPECT_TRUE(app.isMidiLearning());
    // Ends the learn that was started on purpose, so none is armed when the fixture is taken down.
    app.cancelMidiLearn();
}

TEST_F(ControllerTest, DefaultSettingsFromTheCacheAndTheirFile)
{
    // The cache is one object for the whole process, so settings remembered by earlier tests would
    // otherwise decide the values here.
    PraxelController::DefaultModelSettingsCache::getInstance().clear();
    emptyAllSlots();
    auto* comp = controller.setSlotModel(model("Comp"), Slot::Stompbox1);
    EXPECT_TRUE(controller.saveSlotSettingsAsDefault(Slot::Stompbox5).ok); // empty slot: nothing written
    comp->getProcessor(0)->setParameterValue(1, 0.8f);
    ASSERT_TRUE(controller.saveSlotSettingsAsDefault(Slot::Stompbox1).ok);

    const Corvane::File file = PluginProperties::getModelSettingsFolder().getChildFile("Comp.default");
    ASSERT_TRUE(file.existsAsFile());
    const juce::String text = Corvane::juce_ext::toJuce(file).loadFileAsString();
    // The search includes the quotation marks, so it matches a whole JSON name and not a part of a
    // longer one.
    EXPECT_FALSE(text.contains("\"Attack\"")) << text;
    EXPECT_FALSE(text.contains("\"Release\"")) << text;

    // Cached: a deleted file changes nothing for this process.
    file.deleteFile();
    auto* second = controller.setSlotModel(model("Comp"), Slot::Stompbox2);
    // The Comp in the first slot is still in use, so the second slot gets an instance of its own.
    // Its 0.8 can therefore come only from the saved defaults, and both processors must have it.
    ASSERT_NE(second, comp);
    EXPECT_FLOAT_EQ(second->getProcessor(0)->getParameterValue(1), 0.8f);
    EXPECT_FLOAT_EQ(second->getProcessor(1)->getParameterValue(1), 0.8f);

    // An unreadable file gives the built-in defaults and is looked for again.
    PraxelController::DefaultModelSettingsCache::getInstance().clear();
    Corvane::juce_ext::toJuce(file).replaceWithText("{ not json");
    // With the cache empty, the reset has to turn to the file, which is now not valid JSON.
    controller.resetSlotToDefaultSettings(Slot::Stompbox2);
    EXPECT_FLOAT_EQ(second->getProcessor(0)->getParameterValue(1), second->getProcessor(0)->getParameterDefaultValue(1));
    // A failed read must not be stored. If it were, a file repaired later would be ignored until
    // the process ended.
    EXPECT_FALSE(PraxelController::DefaultModelSettingsCache::getInstance().find(model("Comp")).has_value());
    // Removes the broken file, so that tests run afterwards do not find it in the settings folder.
    file.deleteFile();
}
