// The product's folders below a scratch root for the whole program, with the
// build's generated product archive in its Resources folder, so the
// sub-editors show the pictures the product ships.
#include "support/TempFolder.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
class CabinetResources : public testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<Corvane::test::TempFolder>();
        setenv("CORVANE_FOLDER_ROOT", root->path.c_str(), 1);
        const std::filesystem::path folder = root->path + "/data/Varrowen/Brelanza Tollan OD/Resources";
        std::filesystem::create_directories(folder);
        const char* archive = "Brelanza Tollan OD.rsc";
        std::filesystem::copy_file(std::filesystem::path(BRELANZA_GENERATED_RESOURCES_DIR) / archive, folder / archive);
        // Decoded pictures live in JUCE's image cache, which must outlast every test.
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        juce.reset();
        root.reset();
    }

private:
    std::unique_ptr<Corvane::test::TempFolder> root;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new CabinetResources);
} // namespace
