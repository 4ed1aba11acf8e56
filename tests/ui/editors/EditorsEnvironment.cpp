/*
 * Prepares the process for the editor tests: a scratch folder tree filled with the image archives,
 * then JUCE, then the default look and feel. GoogleTest runs the set-up before the first test and
 * the teardown after the last.
 */
#include "EditorsFixture.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{
// Every test of this binary reads the build's generated image archives from
// a Resources folder below one scratch root, set before anything resolves
// the product's folders (they are fixed once per process).
class EditorsEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<Corvane::test::TempFolder>();
        setenv("CORVANE_FOLDER_ROOT", root->path.c_str(), 1);
        const std::filesystem::path target =
            std::filesystem::path(root->path) / "data" / "Varrowen" / "Brelanza Tollan OD" / "Resources";
        std::filesystem::create_directories(target);
        for (const auto& entry : std::filesystem::directory_iterator(BRELANZA_GENERATED_RESOURCES_DIR))
            if (entry.is_regular_file() && entry.path().extension() == ".rsc")
            {
                // With an error code the copy does not throw; the assertion reports the file and
                // leaves the set-up early.
                std::error_code error;
                std::filesystem::copy_file(entry.path(), target / entry.path().filename(), error);
                ASSERT_FALSE(error) << entry.path() << ": " << error.message();
            }
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        lookAndFeel = std::make_unique<PraxelLookAndFeelImpl>();
        juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());
    }

    void TearDown() override
    {
        // JUCE keeps only a plain pointer to the default, so it is cleared before the object goes,
        // and JUCE itself shuts down after that.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        lookAndFeel.reset();
        juce.reset();
        root.reset();
    }

private:
    std::unique_ptr<Corvane::test::TempFolder> root;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<PraxelLookAndFeelImpl> lookAndFeel;
};

// Runs before main, which registers the environment in time; GoogleTest takes ownership and
// deletes it.
[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new EditorsEnvironment);
} // namespace
