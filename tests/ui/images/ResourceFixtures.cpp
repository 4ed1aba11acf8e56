/*
 * Builds the scratch folder and image archives that the image tests read, and keeps JUCE running
 * while they do. GoogleTest calls SetUp before the first test and TearDown after the last. SetUp
 * points the environment variable at the scratch root, writes the archives and then starts JUCE;
 * TearDown undoes this in reverse.
 */
#include "ui/images/ResourceFixtures.h"

#include "support/TempFolder.h"
#include "tools/cabinets/generator/ResourceArchiveBuilder.h"
#include "ui/catalogue/PraxelModel.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using Corvane::generator::ResourceArchiveBuilder;
using Corvane::generator::ZipEntry;
using Corvane::generator::ZipWriter;

namespace
{
class ResourceFixtureEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<Corvane::test::TempFolder>();
        setenv("CORVANE_FOLDER_ROOT", root->path.c_str(), 1);
        folder = root->path + "/data/Varrowen/Brelanza Tollan OD/Resources";
        std::filesystem::create_directories(folder);

        const auto png = [](int width, int height, unsigned seed) { return ResourceArchiveBuilder::picture(width, height, seed); };
        // The bytes of Broken.png spell plain text, so the entry can be found but not decoded.
        write("Brelanza Tollan OD", {{"KnobDefault.png", png(12, 12, 2)}, {"Broken.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'}}});
        for (int model = 0; model < Praxel::Model::numModels; ++model)
        {
            std::vector<ZipEntry> entries;
            if (model != Praxel::Model::Chorus)
                entries.push_back({"Selector.png", png(UiTest::fixtureSelectorWidth(model), 20, 10u + static_cast<unsigned>(model))});
            else
                entries.push_back({"Knob.png", png(8, 8, 5)});
            if (model == Praxel::Model::DualDelay)
                entries.push_back({"Background.png", png(30, 10, 99)});
            const auto* descriptor = Praxel::Model::getDescriptor(Praxel::Model::fromIndex(model));
            write(descriptor->getName().toStdString(), entries);
        }
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        // JUCE goes first, while the folder it may still use exists.
        juce.reset();
        root.reset();
    }

    void write(const std::string& archive, const std::vector<ZipEntry>& entries)
    {
        const auto bytes = ZipWriter::write(entries);
        // A failure here leaves only this function, so SetUp carries on with the next archive.
        ASSERT_FALSE(bytes.empty());
        Corvane::test::writeBytes(folder + "/" + archive + ".rsc", std::string(bytes.begin(), bytes.end()));
    }

    // Static, so that resourceFixtureFolder can read the path without holding the environment
    // object.
    static std::unique_ptr<Corvane::test::TempFolder> root;
    static std::string folder;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

std::unique_ptr<Corvane::test::TempFolder> ResourceFixtureEnvironment::root;
std::string ResourceFixtureEnvironment::folder;

// Registration happens during static initialisation, before main runs the tests. GoogleTest takes
// ownership and deletes the object, so nothing here may.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new ResourceFixtureEnvironment);
} // namespace

namespace UiTest
{
std::string resourceFixtureFolder()
{
    // Empty until SetUp has run.
    return ResourceFixtureEnvironment::folder;
}

int fixtureSelectorWidth(int model)
{
    // Distinct for each model: model 3 gives 23.
    return 20 + model;
}
} // namespace UiTest
