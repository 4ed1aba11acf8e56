/*
 * Checks the module instance, which joins an editor and two processors, and the catalogue entry
 * that makes such instances by name. The editor and processors used here record what reaches them,
 * so the tests can read back slot changes, bound components and the order of deletion. An instance
 * owns the objects it is given: tests create them with plain new and leave their deletion to it.
 */
#include "app/support/StandInModules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AppTest
{
namespace
{
class PraxelModuleTest : public ::testing::Test
{
protected:
    // JUCE's message manager has to run before editors are made, so this member spans the whole
    // test.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(PraxelModuleTest, NewInstanceIsInNoSlotWithItsEditorBoundToBothProcessors)
{
    auto* editor = new RecordingEditor();
    auto* p0 = new StandInProcessor();
    auto* p1 = new StandInProcessor();
    PraxelModule::Instance instance(Praxel::Model::Comp, editor, p0, p1);

    EXPECT_EQ(instance.getSlot(), -1);
    EXPECT_EQ(instance.getModel(), Praxel::Model::Comp);
    EXPECT_EQ(instance.getProcessor(0), p0);
    EXPECT_EQ(instance.getProcessor(1), p1);
    // Only indices 0 and 1 hold a processor; 2 and -1 give null instead of reading out of range.
    EXPECT_EQ(instance.getProcessor(2), nullptr);
    EXPECT_EQ(instance.getProcessor(-1), nullptr);
    EXPECT_EQ(instance.getEditor(), editor);
    EXPECT_EQ(editor->getModuleInstance(), &instance);
    EXPECT_EQ(editor->getBindingMode(), Corvane::juce_ext::AudioProcessorEditor::BindingMode::Components);
    EXPECT_EQ(editor->getNumBoundComponents(), 2);
    EXPECT_TRUE(editor->slots.empty());
}

TEST_F(PraxelModuleTest, SetSlotTellsTheEditorEveryTimeEvenForTheSameSlot)
{
    auto instance = makeStandIn(Praxel::Model::Reverb);
    // The cast holds only while makeStandIn supplies a RecordingEditor.
    auto& editor = *static_cast<RecordingEditor*>(instance->getEditor());
    instance->setSlot(12);
    instance->setSlot(12);
    instance->setSlot(-1);
    EXPECT_EQ(instance->getSlot(), -1);
    EXPECT_EQ(editor.slots, (std::vector<int> { 12, 12, -1 }));
}

TEST_F(PraxelModuleTest, OversamplingComesFromTheCatalogue)
{
    const struct
    {
        // Models 0 to 4 are oversampled, 5 to 8 are not, and the out-of-range index -1 must give
        // false too.
        int model;
        bool oversampled;
    } rows[] = { { 0, true }, { 1, true }, { 2, true }, { 3, true }, { 4, true },
                 { 5, false }, { 6, false }, { 7, false }, { 8, false }, { -1, false } };
    for (const auto& row : rows)
    {
        auto instance = makeStandIn(Praxel::Model::fromIndex(row.model));
        EXPECT_EQ(instance->requiresOversampling(), row.oversampled) << "model " << row.model;
    }
}

TEST_F(PraxelModuleTest, DeletionDeletesTheProcessorsInOrderThenTheEditor)
{
    std::vector<std::string> order;
    auto* editor = new RecordingEditor();
    auto* p0 = new StandInProcessor();
    auto* p1 = new StandInProcessor();
    // The callbacks capture locals by reference, so order has to outlive the instance; the delete
    // below runs them before the comparison.
    editor->onDestroyed = [&] { order.push_back("editor"); };
    p0->onDestroyed = [&] {
        order.push_back("processor 0");
        // The editor no longer holds the processors while they go.
        EXPECT_EQ(editor->getNumBoundComponents(), 0);
    };
    p1->onDestroyed = [&] { order.push_back("processor 1"); };
    delete new PraxelModule::Instance(Praxel::Model::Scream, editor, p0, p1);
    EXPECT_EQ(order, (std::vector<std::string> { "processor 0", "processor 1", "editor" }));
}

TEST_F(PraxelModuleTest, EntryMakesInstancesThroughItsFactoryUnderItsName)
{
    std::vector<Corvane::String> names;
    PraxelModule entry(Praxel::Model::DualDelay, Praxel::Slot::Type::Effect, "Dual Delay",
                       [&](const Corvane::String& name) {
                           names.push_back(name);
                           // The factory hands over a raw pointer, which createInstance passes on
                           // to the caller to own.
                           return makeStandIn(Praxel::Model::DualDelay).release();
                       });
    EXPECT_EQ(entry.getModel(), Praxel::Model::DualDelay);
    EXPECT_EQ(entry.getSlotType(), Praxel::Slot::Type::Effect);
    EXPECT_EQ(entry.getName(), Corvane::String("Dual Delay"));

    std::unique_ptr<PraxelModule::Instance> made(entry.createInstance());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getModel(), Praxel::Model::DualDelay);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], Corvane::String("Dual Delay"));

    // Without a factory an entry still constructs, and createInstance answers null.
    const PraxelModule empty(Praxel::Model::Zuza, Praxel::Slot::Type::Stompbox, "Zuza", nullptr);
    EXPECT_EQ(empty.createInstance(), nullptr);
}
} // namespace
} // namespace AppTest
