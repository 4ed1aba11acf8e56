/*
 * Builds a cabinet archive as a list of entries in memory, lets a test edit, blank or remove some
 * of them, and then zips the list and opens it without touching the disk. Edits have to come
 * before openInMemory, which works on bytes written at that moment.
 */
#pragma once

#include "core/containers/HeapBlock.h"
#include "core/zip/ZipFile.h"
#include "tools/cabinets/generator/CabinetArchiveBuilder.h"
#include "tools/cabinets/generator/ZipWriter.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CabinetTest
{
using Corvane::generator::ZipEntry;

inline std::vector<ZipEntry> fixtureEntries()
{
    return Corvane::generator::CabinetArchiveBuilder::entries(Corvane::generator::CabinetDesign::testFixture());
}

// Returns the first match, or null. The pointer goes into the vector, so it is no longer valid
// once entries are added or removed.
inline ZipEntry* findEntry(std::vector<ZipEntry>& entries, const std::string& name)
{
    for (auto& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

inline void setText(ZipEntry& entry, const std::string& text)
{
    entry.data.assign(text.begin(), text.end());
}

// Replaces one piece of "Config.json"; the piece must be there.
inline bool editConfig(std::vector<ZipEntry>& entries, const std::string& from, const std::string& to)
{
    ZipEntry* config = findEntry(entries, "Config.json");
    std::string text(config->data.begin(), config->data.end());
    // Only the first occurrence is replaced; false means the text was left unchanged, so callers
    // should check it.
    const auto at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    setText(*config, text);
    return true;
}

inline void removeEntry(std::vector<ZipEntry>& entries, const std::string& name)
{
    std::erase_if(entries, [&](const ZipEntry& e) { return e.name == name; });
}

inline Corvane::HeapBlock<unsigned char> toBlock(const std::vector<unsigned char>& bytes)
{
    Corvane::HeapBlock<unsigned char> block(static_cast<Corvane::int64>(bytes.size()));
    // An empty vector may have a null data pointer, which memcpy does not allow even for zero
    // bytes.
    if (! bytes.empty())
        std::memcpy(block.getData(), bytes.data(), bytes.size());
    return block;
}

inline std::unique_ptr<Corvane::ZipFile> openInMemory(const std::vector<ZipEntry>& entries)
{
    return std::make_unique<Corvane::ZipFile>(toBlock(Corvane::generator::ZipWriter::write(entries)));
}

// The samples a generated WAV entry holds (32-bit float after a 44-byte header).
inline std::vector<float> wavSamples(const ZipEntry& entry)
{
    // An entry of 60 bytes gives (60 - 44) / 4 = 4 samples. The entry has to hold at least the
    // header, since the subtraction is unsigned.
    std::vector<float> samples((entry.data.size() - 44) / 4);
    std::memcpy(samples.data(), entry.data.data() + 44, samples.size() * 4);
    return samples;
}
} // namespace CabinetTest
