/*
 * Draws placeholder pictures and pairs them with file names as entries for a zip archive. The
 * entry methods choose sizes and seeds, and picture paints the pixels and hands them to PngWriter.
 * The output depends on the arguments alone, so the same model name gives the same bytes each
 * time.
 */
#include "tools/cabinets/generator/ResourceArchiveBuilder.h"

#include "tools/cabinets/generator/PngWriter.h"
#include "ui/catalogue/PraxelModelTable.h"

#include <cstdint>

namespace Corvane::generator
{
std::string ResourceArchiveBuilder::productArchiveName()
{
    return "Brelanza Tollan OD";
}

std::vector<std::string> ResourceArchiveBuilder::modelArchiveNames()
{
    std::vector<std::string> names;
    for (const Praxel::ModelTable::Row& row : Praxel::ModelTable::rows)
        names.emplace_back(row.archiveName());
    return names;
}

std::vector<unsigned char> ResourceArchiveBuilder::picture(int width, int height, unsigned seed)
{
    // Each base lies in 40..199. The shade takes off at most 30 and the disc adds 50, so channels
    // stay within 10..249 and the casts below never wrap. Seed 1 gives 113, 191 and 79.
    const auto r0 = static_cast<int>((seed * 73u) % 160u) + 40;
    const auto g0 = static_cast<int>((seed * 151u) % 160u) + 40;
    const auto b0 = static_cast<int>((seed * 199u) % 160u) + 40;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const int cx = width / 2, cy = height / 2, radius = (width < height ? width : height) / 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // A picture one row high has no gradient; the check avoids dividing by zero.
            const int shade = height > 1 ? 60 * y / (height - 1) : 0;
            const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
            const int lift = disc ? 50 : 0;
            auto* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
            p[0] = static_cast<std::uint8_t>(r0 - shade / 2 + lift);
            p[1] = static_cast<std::uint8_t>(g0 - shade / 2 + lift);
            p[2] = static_cast<std::uint8_t>(b0 - shade / 2 + lift);
            p[3] = 255;
        }
    return PngWriter::encodeRGBA(rgba, width, height);
}

std::vector<ZipEntry> ResourceArchiveBuilder::productEntries()
{
    return { { "Background.png", picture(160, 90, 1) }, { "KnobDefault.png", picture(64, 64, 2) } };
}

std::vector<ZipEntry> ResourceArchiveBuilder::modelEntries(const std::string& modelName)
{
    unsigned seed = 3;
    // Unsigned overflow wraps by definition, so long names are fine, and the cast gives the same
    // seed whether char is signed or not. "ab" gives (3 * 31 + 97) * 31 + 98 = 5988.
    for (char c : modelName)
        seed = seed * 31u + static_cast<unsigned char>(c);
    return { { "Selector.png", picture(80, 80, seed) } };
}
} // namespace Corvane::generator
