#pragma once

#include "core/Result.h"
#include "core/files/File.h"

#include <juce_core/juce_core.h>

/** The presets the user marked as favourites, as (bank name, preset name)
    pairs matched letter case included, kept in order in memory and in one JSON
    file that every instance of the product shares. The file is read when the
    store is made and rewritten whole after each change; a call that changes
    nothing leaves it alone. Message thread only.

    The changes return the save's Result: the list in memory keeps the change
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
    Corvane::Result save();

    // Reads the file again, dropping the list in memory.
    void load();

    const juce::Array<Entry>& getEntries() const noexcept { return entries; }
    const Corvane::File& getFile() const noexcept { return file; }

private:
    Corvane::File file;
    juce::Array<Entry> entries;
};
