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
    // JUCE's list of objects deleted at shutdown is a static made by the first
    // such object. Made here, before the initialiser below, it outlives the
    // initialiser, whose destructor walks it at exit; made later (by the first
    // editor) it would be gone by then.
    struct ShutdownListFirst
    {
        ShutdownListFirst()
        {
            struct Probe : juce::DeletedAtShutdown
            {
            };
            delete new Probe();
        }
    };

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
    ShutdownListFirst shutdownListFirst;
    juce::ScopedJuceInitialiser_GUI juce;
};

inline Setup& setup()
{
    static Setup instance;
    return instance;
}
} // namespace BenchResources
