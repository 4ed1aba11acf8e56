// Writes the shipped resources into one folder laid out like the product's
// "Resources": the image archives at its top, the cabinets in "Cabinet".
// With --cabinets-only the image archives are left to the artwork tool.
#include "tools/cabinets/generator/CabinetArchiveBuilder.h"
#include "tools/cabinets/generator/ResourceArchiveBuilder.h"

#include <cstdio>
#include <filesystem>

using namespace Corvane::generator;

namespace
{
bool writeArchive(const std::vector<ZipEntry>& entries, const std::filesystem::path& path)
{
    const auto bytes = ZipWriter::write(entries);
    if (bytes.empty() || ! ZipWriter::writeToFile(bytes, path.string()))
    {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    const bool cabinetsOnly = argc == 3 && std::string(argv[1]) == "--cabinets-only";
    if (argc != 2 && ! cabinetsOnly)
    {
        std::fprintf(stderr, "usage: %s [--cabinets-only] <resources folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root(argv[argc - 1]);
    std::error_code error;
    std::filesystem::create_directories(root / "Cabinet", error);
    if (error)
    {
        std::fprintf(stderr, "cannot create %s\n", (root / "Cabinet").string().c_str());
        return 1;
    }

    bool ok = true;
    for (const CabinetDesign& design : { CabinetDesign::tollanDynamic(), CabinetDesign::tollanRibbon() })
        ok = writeArchive(CabinetArchiveBuilder::entries(design), root / "Cabinet" / (design.name + ".vrwc")) && ok;
    if (cabinetsOnly)
        return ok ? 0 : 1;
    ok = writeArchive(ResourceArchiveBuilder::productEntries(), root / (ResourceArchiveBuilder::productArchiveName() + ".rsc")) && ok;
    for (const std::string& model : ResourceArchiveBuilder::modelArchiveNames())
        ok = writeArchive(ResourceArchiveBuilder::modelEntries(model), root / (model + ".rsc")) && ok;
    return ok ? 0 : 1;
}
