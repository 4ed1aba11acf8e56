#pragma once

#include "tools/cabinets/generator/CabinetDesign.h"
#include "tools/cabinets/generator/ZipWriter.h"

#include <string>
#include <vector>

namespace Corvane::generator
{
// Lays a cabinet design out as a cabinet archive: "Config.json",
// "Filter.wav" and one grid file per cell. Ring 0 is one point whatever the
// angle, so it gets one file per Z and W.
class CabinetArchiveBuilder
{
public:
    static std::string configJson(const CabinetDesign& design);

    // "PD_zz_A?rr_Mww.wav": Z at bytes 3-4, the angle letter at byte 7 ("R"
    // for angle 0, "L" for angle 1), the ring at 8-9 and W at 12-13.
    static std::string gridEntryName(int ring, int angle, int z, int w);

    // Config, filter and grid entries, in that order; the grid is scaled so
    // that its loudest response peaks at 0.5.
    static std::vector<ZipEntry> entries(const CabinetDesign& design);

    static std::vector<unsigned char> build(const CabinetDesign& design);
};
} // namespace Corvane::generator
