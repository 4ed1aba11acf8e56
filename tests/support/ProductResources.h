#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace Corvane::test
{
// Copies the build's generated resources to where the product reads them
// when its folders are re-rooted at root (CORVANE_FOLDER_ROOT).
inline std::error_code copyProductResources(const std::string& root, const std::string& generatedResources)
{
    const std::filesystem::path target =
        std::filesystem::path(root) / "data" / "Varrowen" / "Brelanza Tollan OD" / "Resources";
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (! error)
        std::filesystem::copy(generatedResources, target, std::filesystem::copy_options::recursive, error);
    return error;
}

// Points this process's folders at root and copies the resources there.
// Folders resolve once per process: call it before anything resolves one.
inline std::error_code installProductResources(const std::string& root, const std::string& generatedResources)
{
    setenv("CORVANE_FOLDER_ROOT", root.c_str(), 1);
    return copyProductResources(root, generatedResources);
}
} // namespace Corvane::test
