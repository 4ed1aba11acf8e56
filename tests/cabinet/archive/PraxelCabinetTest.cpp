/*
 * Checks how a cabinet archive becomes a grid of impulse responses, a load record and a status.
 * The archive tests take generated entries, edit them where a case needs it, pack them into a ZIP
 * and build a PraxelCabinet from that; the status is read straight after construction, with no
 * separate load call. A failed load can still leave a grid behind, so the status decides whether a
 * cabinet is usable, not the grid pointer. The last test covers the built-in transparent cabinet,
 * which needs no archive.
 */
#include "cabinet/archive/PraxelCabinet.h"

#include "cabinet/support/CabinetFixtures.h"
#include "tools/cabinets/generator/WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace CabinetTest;
using Corvane::generator::CabinetArchiveBuilder;
using Corvane::generator::CabinetDesign;
using Corvane::generator::WavWriter;

namespace
{

std::unique_ptr<PraxelCabinet> load(const std::vector<ZipEntry>& entries)
{
    auto zip = openInMemory(entries);
    return std::make_unique<PraxelCabinet>(*zip);
}

// Only the sample count matters to the length cases: the fixture grid wants 128 samples, so 127 is
// too short while 400 is accepted.
std::vector<unsigned char> floatWav(int numSamples)
{
    return WavWriter::encodeMonoFloat(std::vector<float>(static_cast<std::size_t>(numSamples), 0.25f), 44100);
}
} // namespace

TEST(PraxelCabinet, GeneratedArchiveFillsEveryCellFromItsNamedFile)
{
    auto entries = fixtureEntries();
    const CabinetDesign design = CabinetDesign::testFixture();
    auto cabinet = load(entries);

    ASSERT_TRUE(cabinet->getStatus().ok) << cabinet->getStatus().message.toStdString();
    // The text still reads "Not initialized" after a successful load, so success has to be taken
    // from ok and not from the message.
    EXPECT_EQ(cabinet->getStatus().message, Corvane::String("Not initialized"));
    const Corvane::RadialIRGrid* grid = cabinet->getGrid();
    // The lines below dereference the grid, so a null pointer has to end the test here.
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ringCount, design.rings);
    EXPECT_EQ(grid->angleCount, design.angles);
    EXPECT_EQ(grid->zCount, design.distances);
    EXPECT_EQ(grid->wCount, design.micAngles);
    EXPECT_EQ(grid->length, design.length);
    EXPECT_FLOAT_EQ(grid->sampleRate, 44100.0f);

    for (int r = 0; r < design.rings; ++r)
        for (int a = 0; a < design.angles; ++a)
            for (int z = 0; z < design.distances; ++z)
                for (int w = 0; w < design.micAngles; ++w)
                {
                    // Ring 0 is one point: every angle plays its one file.
                    const auto name = CabinetArchiveBuilder::gridEntryName(r, r == 0 ? 0 : a, z, w);
                    const std::vector<float> expected = wavSamples(*findEntry(entries, name));
                    const float* cell = grid->getIR(grid->getCellIndex(r, a, z, w));
                    ASSERT_NE(cell, nullptr) << name;
                    // The comparison is exact, so loading may neither scale nor resample a
                    // response. The gains checked further down stay separate fields of the grid.
                    for (int i = 0; i < design.length; ++i)
                        ASSERT_EQ(cell[i], expected[static_cast<std::size_t>(i)]) << name << " sample " << i;
                }

    const std::vector<float> filter = wavSamples(*findEntry(entries, "Filter.wav"));
    ASSERT_NE(grid->filterIR, nullptr);
    // The first and last samples together catch a filter that was shifted or cut short on loading.
    EXPECT_EQ(grid->filterIR[0], filter[0]);
    EXPECT_EQ(grid->filterIR[design.length - 1], filter.back());

    // loadKeys and the load record share one index order, so the key printed on a failure names
    // the value that differs.
    for (int i = 0; i < PraxelCabinet::loadRecordSize; ++i)
        EXPECT_DOUBLE_EQ(cabinet->getLoadRecord()[i], design.load[static_cast<std::size_t>(i)]) << PraxelCabinet::loadKeys[i];
    EXPECT_EQ(grid->sdd, design.distanceDelay);
    EXPECT_FLOAT_EQ(grid->zmin, design.zMin);
    EXPECT_FLOAT_EQ(grid->zmax, design.zMax);
    EXPECT_FLOAT_EQ(grid->rgl, design.ringGainLoss);
    EXPECT_FLOAT_EQ(grid->zgl, design.zGainLoss);
    EXPECT_FLOAT_EQ(grid->wgl, design.wGainLoss);
    EXPECT_FLOAT_EQ(grid->ggv, design.gridGain);
}

TEST(PraxelCabinet, ShippedCabinetsBuild)
{
    for (const CabinetDesign& design : { CabinetDesign::tollanDynamic(), CabinetDesign::tollanRibbon() })
    {
        auto cabinet = load(CabinetArchiveBuilder::entries(design));
        EXPECT_TRUE(cabinet->getStatus().ok) << design.name << ": " << cabinet->getStatus().message.toStdString();
        // Free-air resonance of the load's parallel branch near 95 Hz.
        const double* load = cabinet->getLoadRecord();
        // This is 1 / (2 pi sqrt(LC)) with the product taken from entries 7 and 9. For 95 Hz that
        // product has to be about 2.81e-6, and the tolerance below admits 94 to 96 Hz.
        const double resonance = 1.0 / (2.0 * 3.14159265358979 * std::sqrt(load[7] * load[9]));
        EXPECT_NEAR(resonance, 95.0, 1.0) << design.name;
    }
}

TEST(PraxelCabinet, GeneratorIsReproducible)
{
    const CabinetDesign design = CabinetDesign::testFixture();
    // Two builds must match byte for byte, so anything that varies between calls, such as the
    // current time in a ZIP header, would break this.
    EXPECT_EQ(CabinetArchiveBuilder::build(design), CabinetArchiveBuilder::build(design));
}

// Load values are read more leniently than the grid counts: a missing or quoted load number
// becomes 0 and the cabinet still loads, whereas a quoted count is an error in the broken-archive
// cases.
TEST(PraxelCabinet, AcceptedVariations)
{
    struct Case
    {
        const char* what;
        std::function<void(std::vector<ZipEntry>&)> change;
        std::function<void(const PraxelCabinet&)> check;
    };
    // An ASSERT inside one of these lambdas leaves only the lambda. If an edit reports false, the
    // failure is recorded, but the loop goes on to load that case unedited.
    const std::vector<Case> cases = {
        { "Load without RX",
          [](auto& e) { ASSERT_TRUE(editConfig(e, "\"RX\": 0.0105, ", "")); },
          [](const PraxelCabinet& c) { EXPECT_EQ(c.getLoadRecord()[6], 0.0); } },
        { "Load value written as text reads 0",
          [](auto& e) { ASSERT_TRUE(editConfig(e, "\"R0\": 32", "\"R0\": \"32\"")); },
          [](const PraxelCabinet& c) { EXPECT_EQ(c.getLoadRecord()[0], 0.0); } },
        { "sr as a real",
          [](auto& e) { ASSERT_TRUE(editConfig(e, "\"sr\": 44100", "\"sr\": 48000.0")); },
          [](const PraxelCabinet& c) { EXPECT_EQ(c.getGrid()->sampleRate, 48000.0f); } },
        { "sr as an integer",
          [](auto& e) { ASSERT_TRUE(editConfig(e, "\"sr\": 44100", "\"sr\": 48000")); },
          [](const PraxelCabinet& c) { EXPECT_EQ(c.getGrid()->sampleRate, 48000.0f); } },
        { "sdd missing reads false",
          [](auto& e) { ASSERT_TRUE(editConfig(e, "\"sdd\": true, ", "")); },
          [](const PraxelCabinet& c) { EXPECT_FALSE(c.getGrid()->sdd); } },
        { "names of other case are not grid or filter entries",
          [](auto& e) {
              // The single byte 'x' is neither audio nor JSON. Had one of these names been taken
              // for a real entry, decoding it would fail, so an ok status shows that they were
              // passed over.
              e.push_back({ "pD_00_AR00_M00.wav", { 'x' } });
              e.push_back({ "PD_00_AR00_M00.WAV", { 'x' } });
              e.push_back({ "Filter.WAV", { 'x' } });
              e.push_back({ "sub/Config.json", { 'x' } });
          },
          [](const PraxelCabinet& c) { EXPECT_TRUE(c.getStatus().ok); } },
        { "angle letter C is angle 0 and a later file replaces a cell",
          [](auto& e) {
              // The name reads as distance 1, angle letter C, ring 2, microphone angle 1, which is
              // cell (2, 0, 1, 1) in the check below. The entry is appended so that it comes after
              // the file that first filled that cell.
              e.push_back({ "PD_01_AC02_M01.wav", WavWriter::encodeMonoFloat(std::vector<float>(128, 0.125f), 44100) });
          },
          [](const PraxelCabinet& c) {
              const auto* g = c.getGrid();
              EXPECT_EQ(g->getIR(g->getCellIndex(2, 0, 1, 1))[5], 0.125f);
              // The neighbouring angle must keep its own response: a C file outside ring 0 fills
              // one cell and does not spread over the ring.
              EXPECT_NE(g->getIR(g->getCellIndex(2, 1, 1, 1))[5], 0.125f);
          } },
        { "a response longer than the grid length",
          [](auto& e) { findEntry(e, "PD_00_AL01_M00.wav")->data = floatWav(400); },
          [](const PraxelCabinet& c) { EXPECT_TRUE(c.getStatus().ok); } },
    };
    for (const Case& test : cases)
    {
        auto entries = fixtureEntries();
        test.change(entries);
        auto cabinet = load(entries);
        // This has to be an ASSERT: the checks use getGrid() without testing for null, and some
        // failures leave no grid.
        ASSERT_TRUE(cabinet->getStatus().ok) << test.what << ": " << cabinet->getStatus().message.toStdString();
        test.check(*cabinet);
    }
}

TEST(PraxelCabinet, BrokenArchivesFailWithTheirMessage)
{
    struct Case
    {
        const char* what;
        std::function<void(std::vector<ZipEntry>&)> change;
        const char* message;
        // Tells how far loading got. Errors in the form of the config or its counts come before
        // the grid is created; counts out of range, a bad length or rate, and faulty audio entries
        // are found afterwards, when the pointer is already set.
        bool gridExists;
    };
    auto config = [](const char* from, const char* to) {
        // The returned lambda outlives this call, so it has to copy the two pointers. They point
        // to string literals, which last as long as the program.
        return [=](std::vector<ZipEntry>& e) { ASSERT_TRUE(editConfig(e, from, to)) << from; };
    };
    const std::vector<Case> cases = {
        { "no config", [](auto& e) { removeEntry(e, "Config.json"); },
          "Error retrieving Cabinet config file, content may be corrupted", false },
        { "empty config", [](auto& e) { setText(*findEntry(e, "Config.json"), ""); }, "Error parsing Cabinet config file", false },
        { "blank config", [](auto& e) { setText(*findEntry(e, "Config.json"), " \n\t "); }, "Error parsing Cabinet config file", false },
        { "array root", [](auto& e) { setText(*findEntry(e, "Config.json"), "[1, 2]"); }, "Error parsing Cabinet config file", false },
        { "not JSON", [](auto& e) { setText(*findEntry(e, "Config.json"), "{\"IRs\": "); }, "Error parsing Cabinet config file", false },
        { "no Render", config(",\n  \"Render\"", ",\n  \"Other\""), "Cabinet config file is missing mandatory data", false },
        { "IRs not an object", config("\"IRs\": {", "\"IRs\": [], \"x\": {"), "Cabinet config file is missing mandatory data", false },
        { "one ring", config("\"nc\": 3", "\"nc\": 1"), "Cabinet grid size is invalid", true },
        { "negative ring count", config("\"nc\": 3", "\"nc\": -3"), "Cabinet grid size is invalid", true },
        { "no angles", config("\"na\": 2", "\"na\": 0"), "Cabinet grid size is invalid", true },
        { "one distance", config("\"nd\": 2", "\"nd\": 1"), "Cabinet grid size is invalid", true },
        { "huge microphone angle count", config("\"nr\": 2", "\"nr\": 100000"), "Cabinet grid size is invalid", true },
        { "too many cells", [](auto& e) {
              // Each count is moderate by itself, but the product is 64 * 64 * 64 * 64 =
              // 16,777,216 cells, so the limit has to apply to the whole grid as well.
              ASSERT_TRUE(editConfig(e, "\"nc\": 3, \"na\": 2, \"nd\": 2, \"nr\": 2", "\"nc\": 64, \"na\": 64, \"nd\": 64, \"nr\": 64"));
          },
          "Cabinet grid size is invalid", true },
        { "count missing", config("\"nr\": 2, ", ""), "Cabinet grid size is invalid", true },
        { "count as a real", config("\"nc\": 3", "\"nc\": 3.5"), "Cabinet config file has an invalid value for \"nc\"", false },
        { "count as text", config("\"nd\": 2", "\"nd\": \"2\""), "Cabinet config file has an invalid value for \"nd\"", false },
        { "length 0", config("\"ns\": 128", "\"ns\": 0"), "Cabinet IR length is invalid", true },
        { "rate 0", config("\"sr\": 44100", "\"sr\": 0"), "Cabinet IR sample rate is invalid", true },
        { "negative rate", config("\"sr\": 44100", "\"sr\": -44100"), "Cabinet IR sample rate is invalid", true },
        { "rate as text", config("\"sr\": 44100", "\"sr\": \"44100\""), "Cabinet IR sample rate is invalid", true },
        { "sdd as text", config("\"sdd\": true", "\"sdd\": \"yes\""), "Cabinet config file has an invalid value for \"sdd\"", true },
        { "grid name too short", [](auto& e) { e.push_back({ "P1.wav", floatWav(128) }); },
          "Cabinet IR name does not give a cell of the grid: P1.wav", true },
        { "ring index outside", [](auto& e) { e.push_back({ "PD_00_AR07_M00.wav", floatWav(128) }); },
          "Cabinet IR name does not give a cell of the grid: PD_00_AR07_M00.wav", true },
        { "negative Z index", [](auto& e) { e.push_back({ "PD_-1_AR01_M00.wav", floatWav(128) }); },
          "Cabinet IR name does not give a cell of the grid: PD_-1_AR01_M00.wav", true },
        { "W index outside", [](auto& e) { e.push_back({ "PD_00_AR01_M02.wav", floatWav(128) }); },
          "Cabinet IR name does not give a cell of the grid: PD_00_AR01_M02.wav", true },
        { "angle 1 of a one-angle grid", [](auto& e) {
              // With one angle only index 0 is valid. The fixture still contains its files for
              // letter L, which stands for angle 1, and the first of them ends the load.
              ASSERT_TRUE(editConfig(e, "\"na\": 2", "\"na\": 1"));
          },
          "Cabinet IR name does not give a cell of the grid: PD_00_AL01_M00.wav", true },
        { "empty cell", [](auto& e) { removeEntry(e, "PD_01_AL02_M00.wav"); }, "Cabinet file lacks IRs for part of the grid", true },
        { "short response", [](auto& e) { findEntry(e, "PD_01_AR01_M01.wav")->data = floatWav(127); },
          "Cabinet IR is shorter than the cabinet's IR length: PD_01_AR01_M01.wav", true },
        { "short filter", [](auto& e) { findEntry(e, "Filter.wav")->data = floatWav(10); },
          "Filter.wav IR is shorter than the cabinet's IR length", true },
        { "filter not audio", [](auto& e) { setText(*findEntry(e, "Filter.wav"), "not a wave file at all"); },
          "Error loading Filter.wav IR, data may be corrupted", true },
        { "response not audio", [](auto& e) { setText(*findEntry(e, "PD_00_AR00_M00.wav"), "RIFF"); },
          "Error loading IR, data may be corrupted", true },
        // Blanks and zeros deflate to almost nothing: small archives that inflate far past any real entry.
        { "config inflating past its limit", [](auto& e) {
              ZipEntry* config = findEntry(e, "Config.json");
              // The blanks follow the complete JSON text, where a parser would accept them. The
              // entry is therefore refused for its size alone, one byte past the limit, and with
              // the reading message instead of the parsing one.
              config->data.resize(PraxelCabinet::maximumConfigBytes + 1, ' ');
          },
          "Error reading cabinet file", false },
        { "response inflating past the longest", [](auto& e) {
              // The original WAV data stays intact at the front, so again only the size is wrong.
              // The message speaks of extracting, which tells this case apart from "response not
              // audio", where decoding fails.
              findEntry(e, "PD_00_AR00_M00.wav")->data.resize(PraxelCabinet::maximumResponseBytes + 1, 0);
          },
          "Error extracting IR, data may be corrupted", true },
        { "filter inflating past the longest", [](auto& e) {
              findEntry(e, "Filter.wav")->data.resize(PraxelCabinet::maximumResponseBytes + 1, 0);
          },
          "Error extracting Filter.wav IR, data may be corrupted", true },
    };
    for (const Case& test : cases)
    {
        auto entries = fixtureEntries();
        test.change(entries);
        auto cabinet = load(entries);
        // EXPECT lets the remaining cases run after a failure, and none of these three checks
        // dereferences the grid.
        EXPECT_FALSE(cabinet->getStatus().ok) << test.what;
        EXPECT_EQ(cabinet->getStatus().message.toStdString(), test.message) << test.what;
        EXPECT_EQ(cabinet->getGrid() != nullptr, test.gridExists) << test.what;
    }
}

TEST(PraxelCabinet, DamagedEntryFailsExtraction)
{
    for (const char* name : { "Filter.wav", "PD_00_AR01_M00.wav", "Config.json" })
    {
        auto entries = fixtureEntries();
        ZipEntry* victim = findEntry(entries, name);
        // Stored entries keep their bytes as they are. Deflated data would not contain the marker
        // in readable form, and the search below could not find it.
        victim->stored = true;
        // A marker that occurs once in the archive, so that the damage hits
        // this entry's data and its checksum no longer matches.
        const std::string marker = "DAMAGE-ME-PLEASE";
        // The marker goes in before the archive is written, so the recorded checksum covers it and
        // the entry is intact until the byte is flipped.
        victim->data.insert(victim->data.end(), marker.begin(), marker.end());
        auto bytes = Corvane::generator::ZipWriter::write(entries);
        auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
        // Flipping bit 0x20 turns the marker's first letter from D (0x44) into d (0x64). No length
        // or offset changes, so within the ZIP only the checksum gives the damage away.
        ASSERT_NE(at, bytes.end());
        *at ^= 0x20;
        Corvane::ZipFile zip(toBlock(bytes));
        PraxelCabinet cabinet(zip);
        EXPECT_FALSE(cabinet.getStatus().ok) << name;
        // The marker also makes the config invalid JSON. Expecting the reading message for it
        // shows that the checksum is tested before the text is parsed.
        const std::string expected = std::string(name) == "Filter.wav" ? "Error extracting Filter.wav IR, data may be corrupted"
                                     : std::string(name) == "Config.json" ? "Error reading cabinet file"
                                                                         : "Error extracting IR, data may be corrupted";
        EXPECT_EQ(cabinet.getStatus().message.toStdString(), expected) << name;
    }
}

TEST(PraxelCabinet, FailedDecodeKeepsTheFilesDecodedSoFar)
{
    auto entries = fixtureEntries();
    // Entries: config, filter, then the grid; damage the third grid file.
    setText(entries[4], "FORM but not really");
    auto cabinet = load(entries);
    EXPECT_EQ(cabinet->getStatus().message.toStdString(), "Error loading IR, data may be corrupted");
    // Index 4 has four entries ahead of it, the config, the filter and two grid files, and the
    // count must match them although the load failed.
    EXPECT_EQ(cabinet->getNumFiles(), 4);
}

TEST(PraxelCabinet, TransparentCabinetIsUnitImpulsesAndOneObject)
{
    PraxelCabinet* transparent = PraxelCabinet::getTransparentCabinet();
    // Both calls must give the same address: the cabinet is one shared object, so a change made
    // through one pointer would show for all its users.
    EXPECT_EQ(transparent, PraxelCabinet::getTransparentCabinet());
    EXPECT_TRUE(transparent->getStatus().ok);
    EXPECT_EQ(transparent->getStatus().message, Corvane::String("Transparent Cabinet"));
    const Corvane::RadialIRGrid* grid = transparent->getGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->validate().ok);
    // The loop below indexes 16 cells directly, so a different count has to stop the test first.
    ASSERT_EQ(grid->getNumCells(), 16);
    EXPECT_EQ(grid->length, 64);
    // A missing filter is legal in a valid grid, so code that uses filterIR has to allow for null.
    EXPECT_EQ(grid->filterIR, nullptr);
    EXPECT_FALSE(grid->sdd);
    // Convolving with a 1 at sample 0 followed by zeros returns the input unchanged, which is what
    // makes each cell transparent.
    for (int cell = 0; cell < 16; ++cell)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(grid->getIR(cell)[i], i == 0 ? 1.0f : 0.0f);
    // Same order as loadKeys; RX, for example, is entry 6. With 1e-12 in entries 7 and 9, the
    // resonance formula used for the shipped cabinets gives about 1.6e11 Hz, far above the audio
    // range.
    const double load[] = { 0, 4, 0.001, 0.001, 0.001, 14382, 0.0105, 1e-12, 1e-12, 1e-12, 1e-12 };
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(transparent->getLoadRecord()[i], load[i]);
}
