#pragma once

#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace Corvane::test
{
// Points the product's folders at a scratch root whose Resources folder holds
// copies of the build's generated image archives, so that what a test builds
// shows its real pictures. Call it before anything resolves the product's
// folders: they are fixed once per process. False when a copy failed.
inline bool useGeneratedResources(const TempFolder& root, const std::filesystem::path& generated)
{
    setenv("CORVANE_FOLDER_ROOT", root.path.c_str(), 1);
    const auto target = std::filesystem::path(root.path) / "data" / "Varrowen" / "Brelanza Tollan OD" / "Resources";
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (error)
        return false;
    for (const auto& entry : std::filesystem::directory_iterator(generated, error))
        if (entry.is_regular_file() && entry.path().extension() == ".rsc")
        {
            std::filesystem::copy_file(entry.path(), target / entry.path().filename(), error);
            if (error)
                return false;
        }
    return ! error;
}
} // namespace Corvane::test
