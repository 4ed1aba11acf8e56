/*
 * Checks that the model table and everything built from it agree. For each row the test compares
 * the descriptor, the controller's registries, the module factory, the processors, the editor and
 * the selector picture with what the row says. Sets that live across the loop collect classes and
 * pictures, so two rows that share one are caught at the second. Indices just outside the table
 * must then yield nothing.
 */
#include "EditorsFixture.h"

#include "app/controller/PraxelController.h"
#include "app/factories/PraxelModelFactories.h"
#include "app/factories/PraxelModelProcessors.h"
#include "framework/processors/SpecializedAudioProcessorCrossfader.h"
#include "ui/catalogue/PraxelModelTable.h"
#include "ui/images/ImageHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <typeindex>

namespace
{
using Praxel::ModelTable;
using Processor = PraxelModuleProcessors::Processor;

// The model class a module processor runs: a crossfader's engines for the
// crossfaded models.
std::type_index modelClassOf(Processor& processor)
{
    // The crossfader is only a wrapper, so its own type would not tell which engine it runs; the
    // active engine's type does.
    if (auto* crossfader = dynamic_cast<Corvane::SpecializedAudioProcessorCrossfader<double>*>(&processor))
    {
        // Through a reference to a polymorphic base, typeid gives the class of the actual object
        // rather than the declared one.
        const Processor& engine = crossfader->getActiveProcessor();
        return typeid(engine);
    }
    return typeid(processor);
}

// A picture's pixels as one text, so that two pictures compare by content.
std::string pixelsOf(const juce::Image& image)
{
    std::string pixels;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    // Copied line by line, since a line in memory may be longer than its pixels: 5 pixels of 4
    // bytes give 20 bytes, and any padding after them stays out of the comparison.
    for (int y = 0; y < data.height; ++y)
        pixels.append(reinterpret_cast<const char*>(data.getLinePointer(y)),
                      static_cast<std::size_t>(data.width * data.pixelStride));
    return pixels;
}

// A model added as a row of the table reaches every reader of it with its own
// parts: the catalogue's descriptor, the registry of its slot kind, its own
// processors and editor, and its own pictures in an archive named after it.
TEST(ModelTable, EveryRowGetsItsOwnProcessorsEditorAndPictures)
{
    const PraxelController controller;
    std::set<std::type_index> processorClasses, editorClasses;
    std::set<std::string> selectorPictures;
    for (const ModelTable::Row& row : ModelTable::rows)
    {
        SCOPED_TRACE(row.name);
        const Praxel::Model::Descriptor* descriptor = Praxel::Model::getDescriptor(row.value);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->getName(), juce::String::fromUTF8(row.name));
        // Equality, not a bit test: the model must fit its row's slot kind and no other.
        EXPECT_EQ(descriptor->getSlotMask().getBits(), Praxel::Slot::Type::getSlotMaskBit(row.slotType));
        EXPECT_EQ(descriptor->requiresOversampling(), row.oversampling);

        // Counts over the registries of all slot types, so a model listed twice, or under a second
        // type as well, fails just as a missing one does.
        int registered = 0;
        for (int type = 0; type < Praxel::Slot::Type::numTypes; ++type)
            for (const PraxelModule& entry : controller.getRegistry(type))
                if (entry.getModel() == row.value)
                {
                    ++registered;
                    EXPECT_EQ(type, row.slotType);
                    EXPECT_EQ(entry.getName().toStdString(), row.name);
                }
        EXPECT_EQ(registered, 1);

        const PraxelModule::Factory factory = PraxelModelFactories::getFactory(row.value);
        ASSERT_TRUE(static_cast<bool>(factory));
        std::unique_ptr<PraxelModule::Instance> instance(factory(Corvane::String(row.name)));
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->getModel(), row.value);
        const std::type_index processorClass = modelClassOf(*instance->getProcessor(0));
        EXPECT_EQ(modelClassOf(*instance->getProcessor(1)), processorClass);
        // The insert reports false when an earlier row already brought the same class.
        EXPECT_TRUE(processorClasses.insert(processorClass).second) << "another model's processors";
        EXPECT_EQ(instance->getProcessor(0)->getProgram().getModel().toStdString(), row.name);

        const PraxelModuleEditor* editor = instance->getEditor();
        ASSERT_NE(editor, nullptr);
        const std::type_index editorClass = typeid(*editor);
        EXPECT_NE(editorClass, std::type_index(typeid(PraxelModuleEditor))) << "the bare base editor";
        EXPECT_TRUE(editorClasses.insert(editorClass).second) << "another model's editor";

        // The second way to get processors, without an editor or module instance, must lead to the
        // same class as the factory.
        const PraxelModuleProcessors bare = PraxelModelProcessors::create(row.value, Corvane::String(row.name));
        ASSERT_NE(bare.first, nullptr);
        EXPECT_EQ(modelClassOf(*bare.first), processorClass) << "the preset generator's steps differ";

        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(BRELANZA_GENERATED_RESOURCES_DIR)
                                                     / (std::string(row.archiveName()) + ".rsc")));
        // The descriptor's picture must match the one looked up by file name and model, and must
        // differ from that of every earlier row.
        const juce::Image selector = descriptor->getSelectorImageFactory()();
        ASSERT_TRUE(selector.isValid());
        EXPECT_EQ(pixelsOf(selector), pixelsOf(ImageHelper::getModelImage("Selector.png", row.value)));
        EXPECT_TRUE(selectorPictures.insert(pixelsOf(selector)).second) << "another model's picture";
    }
    // Valid indices run from 0 to numModels - 1, so numModels is the first one past the end and -1
    // the last one before the start.
    EXPECT_EQ(Praxel::Model::getDescriptor(Praxel::Model::fromIndex(ModelTable::numModels)), nullptr);
    EXPECT_FALSE(static_cast<bool>(PraxelModelFactories::getFactory(Praxel::Model::fromIndex(ModelTable::numModels))));
    EXPECT_EQ(PraxelModelProcessors::create(Praxel::Model::fromIndex(-1), "Zuza").first, nullptr);
}
} // namespace
