#pragma once

#include "cabinet/grid/RadialIRGrid.h"
#include "core/Result.h"
#include "core/audio/AudioFile.h"
#include "core/containers/OwnedPointersArray.h"
#include "core/misc/Uncopyable.h"
#include "core/zip/ZipFile.h"

#include <memory>

// One internal cabinet: the impulse-response grid that the cabinet model
// plays, built from a cabinet archive, and the eleven values of the
// loudspeaker load that the amplifier's power stage drives. Built once and
// never changed; a failed build keeps its failure in getStatus() and must not
// be played.
class PraxelCabinet : private Corvane::Uncopyable
{
public:
    static constexpr int loadRecordSize = 11;
    // The most bytes an entry is inflated to: a config is a few kilobytes; a
    // response is at most the grid's longest, two channels of 32-bit samples,
    // with room for its header chunks.
    static constexpr Corvane::uint64 maximumConfigBytes = 4u << 20;
    static constexpr Corvane::uint64 maximumResponseBytes = Corvane::uint64(Corvane::RadialIRGrid::maxLength) * 8u + (64u << 10);
    // The "Load" keys, in the order of the load record.
    static const char* const loadKeys[loadRecordSize];

    explicit PraxelCabinet(Corvane::ZipFile& archive);
    virtual ~PraxelCabinet();

    // The built-in cabinet of unit impulses that stands in for a missing
    // one; made on first use, never deleted by callers.
    static PraxelCabinet* getTransparentCabinet();

    const Corvane::Result& getStatus() const noexcept { return status; }
    // Null when the build stopped before the grid existed.
    const Corvane::RadialIRGrid* getGrid() const noexcept { return grid.get(); }
    const double* getLoadRecord() const noexcept { return loadRecord; }
    int getNumFiles() const noexcept { return files.size(); }

private:
    PraxelCabinet();

    void build(Corvane::ZipFile& archive);
    bool fail(const Corvane::String& message);
    // Decodes one response file from its extracted bytes into `files`; null
    // when it cannot be decoded or holds fewer samples than the grid needs.
    const float* decodeResponse(Corvane::ZipFile& archive, int entryIndex, const char* extractError,
                                const char* decodeError, const Corvane::String& shortError);

    Corvane::OwnedPointersArray<Corvane::AudioFile> files;
    double loadRecord[loadRecordSize] {};
    std::unique_ptr<Corvane::RadialIRGrid> grid;
    Corvane::Result status;
};
