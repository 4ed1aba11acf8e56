/*
 * Turns a cabinet design into the named files of its archive. The settings become JSON text, and
 * the modelled responses become mono float WAV files. The grid is computed in full before any of
 * it is encoded, because one gain taken from its loudest sample applies to every cell. Callers can
 * take the entries and write them themselves, or get the finished zip as bytes.
 */
#include "tools/cabinets/generator/CabinetArchiveBuilder.h"

#include "tools/cabinets/generator/CabinetResponseModel.h"
#include "tools/cabinets/generator/WavWriter.h"

#include <cmath>
#include <cstdio>

namespace Corvane::generator
{
namespace
{
std::string number(double v)
{
    char text[40];
    // Nine significant digits are enough to restore any float exactly. Whole values stay short, as
    // in 44100, while 0.025f prints as 0.0250000004.
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

std::vector<float> toFloat(const std::vector<double>& x, double gain)
{
    std::vector<float> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<float>(x[i] * gain);
    return out;
}

struct Cell
{
    int ring, angle, z, w;
};

std::vector<Cell> cellsToWrite(const CabinetDesign& d)
{
    std::vector<Cell> cells;
    for (int z = 0; z < d.distances; ++z)
        for (int w = 0; w < d.micAngles; ++w)
            for (int ring = 0; ring < d.rings; ++ring)
                for (int angle = 0; angle < (ring == 0 ? 1 : d.angles); ++angle)
                    cells.push_back({ ring, angle, z, w });
    return cells;
}
} // namespace

std::string CabinetArchiveBuilder::configJson(const CabinetDesign& d)
{
    static const char* const loadKeys[] = { "R0", "R1", "R2", "R3", "R4", "RP", "RX", "C1", "L1", "L2", "L3" };
    std::string json = "{\n  \"IRs\": {\"nc\": " + std::to_string(d.rings) + ", \"na\": " + std::to_string(d.angles)
                       + ", \"nd\": " + std::to_string(d.distances) + ", \"nr\": " + std::to_string(d.micAngles)
                       + ", \"ns\": " + std::to_string(d.length) + ", \"sr\": " + number(d.sampleRate) + "},\n  \"Load\": {";
    // Keys and values are paired by index, so loadKeys and the design's load array must keep the
    // same order and the same length of 11.
    for (int i = 0; i < 11; ++i)
        json += std::string(i > 0 ? ", " : "") + "\"" + loadKeys[i] + "\": " + number(d.load[static_cast<std::size_t>(i)]);
    json += "},\n  \"Render\": {\"sdd\": " + std::string(d.distanceDelay ? "true" : "false") + ", \"zmin\": " + number(d.zMin)
            + ", \"zmax\": " + number(d.zMax) + ", \"rgl\": " + number(d.ringGainLoss) + ", \"zgl\": " + number(d.zGainLoss)
            + ", \"wgl\": " + number(d.wGainLoss) + ", \"ggv\": " + number(d.gridGain) + "}\n}\n";
    return json;
}

std::string CabinetArchiveBuilder::gridEntryName(int ring, int angle, int z, int w)
{
    char name[64];
    // Zero padding to two digits keeps the fields at fixed positions for values below 100: ring 3,
    // angle 1, z 2, w 0 gives PD_02_AL03_M00.wav.
    std::snprintf(name, sizeof name, "PD_%02d_A%c%02d_M%02d.wav", z, angle == 0 ? 'R' : 'L', ring, w);
    return name;
}

std::vector<ZipEntry> CabinetArchiveBuilder::entries(const CabinetDesign& d)
{
    std::vector<ZipEntry> out;
    const std::string config = configJson(d);
    out.push_back({ "Config.json", std::vector<unsigned char>(config.begin(), config.end()) });
    // The filter is written at its own level, outside the scaling of the grid.
    out.push_back({ "Filter.wav",
                    WavWriter::encodeMonoFloat(toFloat(CabinetResponseModel::filterResponse(d), 1.0),
                                               static_cast<int>(d.sampleRate)) });

    const std::vector<Cell> cells = cellsToWrite(d);
    std::vector<std::vector<double>> responses;
    double peak = 0.0;
    for (const Cell& c : cells)
    {
        responses.push_back(CabinetResponseModel::gridResponse(d, c.ring, c.angle, c.z, c.w));
        for (double v : responses.back())
            peak = std::max(peak, std::abs(v));
    }
    // A single gain keeps the level differences between cells: with a peak of 2.0 every response
    // is multiplied by 0.25. A silent or empty grid has a peak of 0 and keeps a gain of 1, which
    // avoids dividing by zero.
    const double gain = peak > 0.0 ? 0.5 / peak : 1.0;
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        // cells and responses were filled in step, so the same index gives a response and its
        // place in the grid.
        const Cell& c = cells[i];
        out.push_back({ gridEntryName(c.ring, c.angle, c.z, c.w),
                        WavWriter::encodeMonoFloat(toFloat(responses[i], gain), static_cast<int>(d.sampleRate)) });
    }
    return out;
}

std::vector<unsigned char> CabinetArchiveBuilder::build(const CabinetDesign& d)
{
    return ZipWriter::write(entries(d));
}
} // namespace Corvane::generator
