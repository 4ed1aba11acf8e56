/*
 * Builds a speaker cabinet from a zip archive, or a neutral one from constants. The build is a
 * fixed sequence: the JSON config gives the grid's shape, the load record and the render values,
 * then the WAV entries fill the grid, and a last check decides whether it is complete. Each step
 * relies on the checks before it, and the first failure puts its message in status and ends the
 * build. Decoded audio files are kept in the cabinet, because the sample pointers handed to the
 * grid come from them.
 */
#include "cabinet/archive/PraxelCabinet.h"

#include "cabinet/archive/CabinetConfigReader.h"
#include "core/streams/MemoryOutputStream.h"
#include "core/values/JSON.h"

#include <climits>
#include <cstring>
#include <sstream>
#include <string>

using namespace Corvane;

namespace
{
const char* const configName = "Config.json";
const char* const filterName = "Filter.wav";

// Grid entry names carry their cell at fixed byte positions.
constexpr int64 minGridNameBytes = 14;

// Two characters read the way a text stream extracts an int: white space
// skipped, an optional sign, digits up to the first other character; no
// digits give 0.
int32 readTwoDigits(const char* bytes)
{
    // Reads exactly two bytes, so the caller must know both exist. "07" gives 7, "3_" gives 3,
    // "x1" gives 0 and "-1" gives -1.
    std::istringstream stream(std::string(bytes, 2));
    int value = 0;
    if (! (stream >> value))
        value = 0;
    return value;
}

bool extractWhole(ZipFile& archive, int index, uint64 maximumBytes, HeapBlock<unsigned char>& block, int64& size)
{
    MemoryOutputStream stream(block);
    const Result extracted = archive.extractEntry(index, stream, maximumBytes);
    // Taken from what was written to the stream, and set even when the extraction failed.
    size = stream.getPosition();
    return extracted.ok;
}
} // namespace

// The order is a contract: loadRecord[i] holds the value of loadKeys[i]. The constants of the
// transparent cabinet follow it too, so its 14382 at index 5 belongs to "RP".
const char* const PraxelCabinet::loadKeys[loadRecordSize] = { "R0", "R1", "R2", "R3", "R4", "RP",
                                                              "RX", "C1", "L1", "L2", "L3" };

PraxelCabinet::PraxelCabinet(ZipFile& archive) : status(true, "Not initialized")
{
    build(archive);
}

PraxelCabinet::PraxelCabinet() : status(true, "Transparent Cabinet")
{
    // The first sample is 1 and the other 63 are zero. Static storage keeps the array valid for as
    // long as a grid might refer to it.
    static const float unitImpulse[64] = { 1.0f };
    // All 16 cells get the same impulse, so the response does not depend on the cell chosen.
    grid = std::make_unique<RadialIRGrid>(2, 2, 2, 2, 64, 44100.0f);
    for (int32 r = 0; r < 2; ++r)
        for (int32 a = 0; a < 2; ++a)
            for (int32 z = 0; z < 2; ++z)
                for (int32 w = 0; w < 2; ++w)
                    grid->setIR(unitImpulse, r, a, z, w);
    const double transparentLoad[loadRecordSize] = { 0, 4, 0.001, 0.001, 0.001, 14382, 0.0105, 1e-12, 1e-12, 1e-12, 1e-12 };
    // A byte copy, so both arrays must keep the same element type and count.
    std::memcpy(loadRecord, transparentLoad, sizeof loadRecord);
}

PraxelCabinet::~PraxelCabinet() = default;

PraxelCabinet* PraxelCabinet::getTransparentCabinet()
{
    // Built on the first call, once even if threads race for it. Callers share this one object and
    // must not delete it.
    static PraxelCabinet transparent;
    return &transparent;
}

bool PraxelCabinet::fail(const String& message)
{
    // Does not stop the build by itself: the caller has to return right after it.
    status = Result(false, message, 0);
    return false;
}

void PraxelCabinet::build(ZipFile& archive)
{
    const ZipFile::Entry* configEntry = archive.getEntry(String(configName));
    if (configEntry == nullptr)
    {
        fail("Error retrieving Cabinet config file, content may be corrupted");
        return;
    }

    HeapBlock<unsigned char> configBytes;
    int64 configSize = 0;
    if (! extractWhole(archive, configEntry->index, maximumConfigBytes, configBytes, configSize))
    {
        fail("Error reading cabinet file");
        return;
    }

    Variant root;
    const String text(reinterpret_cast<const char*>(configBytes.getData()), 0, configSize);
    if (! JSON::parse(text, root).ok || ! root.isObject())
    {
        fail("Error parsing Cabinet config file");
        return;
    }
    const Array<NamedVariant>& members = root.getObjectMembers();
    // Must come before the lookups below, which dereference what getMember returns.
    if (! hasMember(members, "IRs") || ! hasMember(members, "Load") || ! hasMember(members, "Render"))
    {
        fail("Cabinet config file is missing mandatory data");
        return;
    }
    const Variant& irs = *getMember(members, "IRs");
    const Variant& load = *getMember(members, "Load");
    const Variant& render = *getMember(members, "Render");
    if (! irs.isObject() || ! load.isObject() || ! render.isObject())
    {
        fail("Cabinet config file is missing mandatory data");
        return;
    }

    CabinetConfigReader irsReader(irs.getObjectMembers());
    const int32 nc = irsReader.readInteger("nc");
    const int32 na = irsReader.readInteger("na");
    const int32 nd = irsReader.readInteger("nd");
    const int32 nr = irsReader.readInteger("nr");
    const int32 ns = irsReader.readInteger("ns");
    const auto sr = static_cast<float>(irsReader.readNumber("sr"));
    // Checked before the grid is made, so a mistyped size is reported by its key. A missing size
    // arrives as 0 and is left to validateShape.
    if (! irsReader.getResult().ok)
    {
        fail(irsReader.getResult().message);
        return;
    }
    grid = std::make_unique<RadialIRGrid>(nc, na, nd, nr, ns, sr);
    // The shape has to be accepted before any response is decoded, since the loop below uses the
    // grid's cells and length.
    const Result shape = grid->validateShape();
    if (! shape.ok)
    {
        fail(shape.message);
        return;
    }

    CabinetConfigReader loadReader(load.getObjectMembers());
    for (int i = 0; i < loadRecordSize; ++i)
        loadRecord[i] = loadReader.readNumber(loadKeys[i]);

    CabinetConfigReader renderReader(render.getObjectMembers());
    const bool sdd = renderReader.readBool("sdd");
    const auto zmin = static_cast<float>(renderReader.readNumber("zmin"));
    const auto zmax = static_cast<float>(renderReader.readNumber("zmax"));
    const auto rgl = static_cast<float>(renderReader.readNumber("rgl"));
    const auto zgl = static_cast<float>(renderReader.readNumber("zgl"));
    const auto wgl = static_cast<float>(renderReader.readNumber("wgl"));
    const auto ggv = static_cast<float>(renderReader.readNumber("ggv"));
    // If both readers failed, the load reader's message is reported, as it comes first.
    for (const CabinetConfigReader* reader : { &loadReader, &renderReader })
        if (! reader->getResult().ok)
        {
            fail(reader->getResult().message);
            return;
        }

    // Entries may come in any order. Names that match neither branch, such as the config itself,
    // are passed over.
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const ZipFile::Entry* entry = archive.getEntry(i);
        const String& name = entry->name;
        if (name == String(filterName))
        {
            const float* samples = decodeResponse(archive, i, "Error extracting Filter.wav IR, data may be corrupted",
                                                  "Error loading Filter.wav IR, data may be corrupted",
                                                  "Filter.wav IR is shorter than the cabinet's IR length");
            if (samples == nullptr)
                return;
            grid->filterIR = samples;
        }
        else if (name.startsWith(String("P"), 0) && name.endsWith(String(".wav")))
        {
            const char* bytes = name.toUTF8();
            // The last read covers bytes 12 and 13, hence the minimum of 14. A shorter name gets
            // -1 everywhere instead of being read past its end. For example, "P__03__L02__01.wav"
            // gives z 3, angle 1, ring 2 and w 1; an R or C at byte 7 would give angle 0.
            const bool longEnough = name.getSizeInBytes(false) >= minGridNameBytes;
            const int32 z = longEnough ? readTwoDigits(bytes + 3) : -1;
            const int32 angle = longEnough ? (bytes[7] == 'R' || bytes[7] == 'C' ? 0 : 1) : -1;
            const int32 ring = longEnough ? readTwoDigits(bytes + 8) : -1;
            const int32 w = longEnough ? readTwoDigits(bytes + 12) : -1;
            // Ring 0 is checked with angle 0 whatever the letter says.
            if (! grid->containsCell(ring, ring == 0 ? 0 : angle, z, w))
            {
                fail("Cabinet IR name does not give a cell of the grid: " + name);
                return;
            }
            const float* samples = decodeResponse(archive, i, "Error extracting IR, data may be corrupted",
                                                  "Error loading IR, data may be corrupted",
                                                  "Cabinet IR is shorter than the cabinet's IR length: " + name);
            if (samples == nullptr)
                return;
            grid->setIR(samples, ring, angle, z, w);
        }
    }

    // Only after the whole archive has been walked can a missing response be told from one still
    // to come.
    const Result complete = grid->validate();
    if (! complete.ok)
    {
        fail(complete.message);
        return;
    }
    // Render values are stored last, so a grid that failed a check never receives them.
    grid->sdd = sdd;
    grid->zmin = zmin;
    grid->zmax = zmax;
    grid->rgl = rgl;
    grid->zgl = zgl;
    grid->wgl = wgl;
    grid->ggv = ggv;
}

const float* PraxelCabinet::decodeResponse(ZipFile& archive, int entryIndex, const char* extractError,
                                           const char* decodeError, const String& shortError)
{
    // The compressed entry's bytes are needed only until the file is decoded; the samples returned
    // belong to the AudioFile, and the caller must not free them.
    HeapBlock<unsigned char> bytes;
    int64 size = 0;
    if (! extractWhole(archive, entryIndex, maximumResponseBytes, bytes, size))
    {
        fail(extractError);
        return nullptr;
    }
    auto* file = new AudioFile();
    // Stored before loading, so the early returns below do not lose the pointer.
    files.add(file);
    // The bytes actually extracted, whatever the directory declares.
    if (size > static_cast<int64>(UINT_MAX)
        || file->loadFromMemory(reinterpret_cast<const char*>(bytes.getData()), static_cast<unsigned>(size), 0, 0, 0) != 0)
    {
        // Also reached when the size does not fit an unsigned. That is tested before the cast,
        // which would turn 4294967296 into 0.
        fail(decodeError);
        return nullptr;
    }
    const float* samples = file->getChannelData(0, false);
    // Only the first channel is used, and it may be longer than needed: with a grid length of 64,
    // 100 samples pass and 63 are refused.
    if (samples == nullptr || file->getNumSamples() < grid->length)
    {
        fail(shortError);
        return nullptr;
    }
    return samples;
}
