#pragma once

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>

// The product's resources folder points at a copy of the build's generated
// archives, set before anything resolves the product's folders; JUCE is up
// for the whole run. Every benchmark of this binary that needs pictures calls
// setup first.
namespace BenchResources
{
struct Setup
{
    Setup()
    {
        const auto root = std::filesystem::temp_directory_path() / "brelanza-ui-bench";
        const auto resources = root / "data/Varrowen/Brelanza Tollan OD/Resources";
        std::filesystem::create_directories(resources);
        for (const auto& file : std::filesystem::directory_iterator(BRELANZA_GENERATED_RESOURCES_DIR))
            if (file.path().extension() == ".rsc")
                std::filesystem::copy_file(file.path(), resources / file.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
        setenv("CORVANE_FOLDER_ROOT", root.c_str(), 1);
    }
    juce::ScopedJuceInitialiser_GUI juce;
};

inline Setup& setup()
{
    static Setup instance;
    return instance;
}
} // namespace BenchResources
