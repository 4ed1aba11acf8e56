#pragma once

#include "tools/cabinets/generator/ZipWriter.h"

#include <string>
#include <vector>

namespace Corvane::generator
{
// Builds the image archives of the user interface: one named after the
// product with its general pictures, one per model with its "Selector.png".
// The pictures are plain synthetic placeholders drawn here.
class ResourceArchiveBuilder
{
public:
    // Archive names without the ".rsc" extension.
    static std::string productArchiveName();
    static std::vector<std::string> modelArchiveNames();

    static std::vector<ZipEntry> productEntries();
    static std::vector<ZipEntry> modelEntries(const std::string& modelName);

    // A small picture: a vertical gradient with a lighter disc, coloured from
    // the seed.
    static std::vector<unsigned char> picture(int width, int height, unsigned seed);
};
} // namespace Corvane::generator
