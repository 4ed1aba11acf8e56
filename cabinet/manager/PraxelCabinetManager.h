#pragma once

#include "cabinet/archive/PraxelCabinet.h"
#include "core/Result.h"
#include "core/containers/Array.h"
#include "core/containers/OwnedPointersArray.h"
#include "core/files/File.h"
#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "core/text/String.h"
#include "core/threads/CriticalSection.h"

#include <atomic>
#include <memory>

// The process-wide catalogue of internal cabinets: the cabinet files of the
// shared cabinet folder, sorted by name, each read and built the first time
// it is asked for and kept until exit. A missing or failed cabinet is
// replaced by the transparent one wherever a cabinet is handed out.
class PraxelCabinetManager : public Corvane::Singleton<PraxelCabinetManager>, private Corvane::Uncopyable
{
public:
    // Load states; the cabinet view reads them.
    enum State
    {
        notLoaded = 0,
        loading = 1,
        loaded = 2,
        unreadable = 3,
        invalid = 4
    };

    // A folder that holds cabinet files with one extension (without dot).
    struct CabinetSource
    {
        Corvane::File folder;
        Corvane::String extension;
    };

    // One cabinet file found by the scan.
    struct CabinetReference
    {
        CabinetSource* source = nullptr;
        // The file name without its extension: the cabinet's name.
        Corvane::String name;

        bool operator==(const CabinetReference& other) const noexcept { return name == other.name; }

        // Byte order of the names: "Zulu" sorts before "alpha".
        class NameComparator : public Corvane::AbstractComparator<CabinetReference>
        {
        public:
            static const NameComparator& getInstance();
            int compare(const CabinetReference& a, const CabinetReference& b) const override;
            bool equals(const CabinetReference& a, const CabinetReference& b) const override;
        };
    };

    // The catalogue of the product's cabinet folder.
    static PraxelCabinetManager& getInstance();

    // A catalogue of another folder (tests, tools).
    PraxelCabinetManager(const Corvane::File& folder, const Corvane::String& extension);
    virtual ~PraxelCabinetManager();

    int getNumCabinets() const noexcept { return references.size(); }
    const Corvane::String& getName(int index) const { return references[index].name; }
    // One of State; read without a lock.
    int getState(int index) const noexcept { return states[static_cast<std::size_t>(index)].load(std::memory_order_acquire); }

    // Exact, case-sensitive; never true for an empty name.
    bool contains(const Corvane::String& name) const;
    int indexOf(const Corvane::String& name) const;

    // Reads and builds the cabinet once; later calls answer from its state.
    // "KO" for an index out of range, an unreadable file and a cabinet that
    // failed before; the cabinet's own failure the first time it fails.
    Corvane::Result loadCabinet(int index);
    // Never null: the transparent cabinet stands in for a missing or failed one.
    PraxelCabinet* getCabinet(int index);
    PraxelCabinet* getDefaultCabinet() const { return PraxelCabinet::getTransparentCabinet(); }

    // The next or previous index, wrapping round, whose cabinet has not
    // failed (loading each candidate first when load is set); -1 when none.
    int getNextCabinetIndex(int current, bool load);
    int getPreviousCabinetIndex(int current, bool load);

private:
    friend class Corvane::Singleton<PraxelCabinetManager>;
    PraxelCabinetManager();

    void scan();
    bool hasFailed(int index) const { return getState(index) == unreadable || getState(index) == invalid; }

    Corvane::Array<CabinetReference> references;
    Corvane::OwnedPointersArray<PraxelCabinet> cabinets;
    Corvane::OwnedPointersArray<Corvane::CriticalSection> cabinetLocks;
    Corvane::OwnedPointersArray<CabinetSource> sources;
    std::unique_ptr<std::atomic<int>[]> states;
};
