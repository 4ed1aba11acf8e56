#pragma once

#include "core/Result.h"
#include "app/presets/SharedPresetFile.h"
#include "core/files/File.h"

#include <functional>

#include <juce_core/juce_core.h>

/** The presets the user marked as favourites, as (bank name, preset name)
    pairs matched letter case included, kept in order in memory and in one JSON
    file that every instance of the product shares. Message thread only.

    Each change takes the file's lock, reads what is on disk (another instance
    may have changed it), applies itself to that and writes the result, so no
    instance loses another's favourites; a change that changes nothing leaves
    the file alone. The list follows the file: a query reads it again when it
    changed since it was last read.

    The changes return the write's Result: the list in memory keeps the change
    even when the file could not be written. */
class FavoritePresetStore
{
public:
    struct Entry
    {
        juce::String bank;
        juce::String preset;

        bool matches(const juce::String& bankName, const juce::String& presetName) const
        {
            return bank == bankName && preset == presetName;
        }
    };

    // The process's store, over the product's favourites file, loaded on first use.
    static FavoritePresetStore& getInstance();

    // Empty, then loaded from the file.
    explicit FavoritePresetStore(const Corvane::File& file);

    FavoritePresetStore(const FavoritePresetStore&) = delete;
    FavoritePresetStore& operator=(const FavoritePresetStore&) = delete;

    bool isFavorite(const juce::String& bank, const juce::String& preset) const;
    bool contains(const Entry& entry) const { return isFavorite(entry.bank, entry.preset); }

    Corvane::Result addFavorite(const juce::String& bank, const juce::String& preset);
    Corvane::Result removeFavorite(const juce::String& bank, const juce::String& preset);
    Corvane::Result removeBankEntries(const juce::String& bank);
    Corvane::Result renameBankEntries(const juce::String& oldBank, const juce::String& newBank);
    Corvane::Result renamePresetEntries(const juce::String& bank, const juce::String& oldPreset,
                                        const juce::String& newPreset);
    // Writes the list in memory as it stands.
    Corvane::Result save();

    // Reads the file again, dropping the list in memory.
    void load();
    // Reads the file again when it changed since it was last read.
    void refresh() const;

    const juce::Array<Entry>& getEntries() const
    {
        refresh();
        return entries;
    }
    const Corvane::File& getFile() const noexcept { return file; }

private:
    using Change = std::function<bool(juce::Array<Entry>& list)>;
    // Under the lock: the list on disk, changed; written when change says it changed.
    Corvane::Result update(const Change& change);
    static void readInto(const Corvane::File& file, juce::Array<Entry>& list);
    Corvane::Result write(const juce::Array<Entry>& list);

    Corvane::File file;
    mutable juce::Array<Entry> entries;
    mutable SharedPresetFile::Stamp readStamp;
};
