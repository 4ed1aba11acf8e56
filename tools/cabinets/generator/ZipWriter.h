#pragma once

#include <string>
#include <vector>

namespace Corvane::generator
{
// One file to be stored in an archive.
struct ZipEntry
{
    std::string name;
    std::vector<unsigned char> data;
    // Stored entries keep their bytes visible in the archive, which lets a
    // test damage them on purpose.
    bool stored = false;
};

// Writes zip archives whose bytes depend on the entries alone: fixed time
// stamps and the entries' order, so that generated data is reproducible.
class ZipWriter
{
public:
    // Empty when libzip fails.
    static std::vector<unsigned char> write(const std::vector<ZipEntry>& entries);
    static bool writeToFile(const std::vector<unsigned char>& bytes, const std::string& path);
};
} // namespace Corvane::generator
