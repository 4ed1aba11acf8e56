#include "app/presets/FavoritePresetStore.h"

#include "app/presets/PresetTextFile.h"
#include "core/values/JSON.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"

using Corvane::juce_ext::fromJuce;
using Corvane::juce_ext::toJuce;

namespace
{
const Corvane::Result unchanged(true, "OK");
}

FavoritePresetStore& FavoritePresetStore::getInstance()
{
    static FavoritePresetStore store(PluginProperties::getFavoritePresetsFile());
    return store;
}

FavoritePresetStore::FavoritePresetStore(const Corvane::File& favoritesFile) : file(favoritesFile)
{
    load();
}

void FavoritePresetStore::load()
{
    entries.clearQuick();
    entries.minimiseStorageOverheads();

    Corvane::String text;
    if (! PresetTextFile::read(file, text).ok)
        return;
    Corvane::Variant root;
    if (! Corvane::JSON::parse(text, root).ok || ! root.isObject())
        return;
    const Corvane::Variant* favorites = Corvane::getMember(root.getObjectMembers(), "Favorites");
    if (favorites == nullptr || ! favorites->isArray())
        return;
    for (const Corvane::Variant& element : favorites->getArrayElements())
    {
        if (! element.isObject())
            continue;
        const Corvane::Variant* bank = Corvane::getMember(element.getObjectMembers(), "Bank");
        const Corvane::Variant* preset = Corvane::getMember(element.getObjectMembers(), "Preset");
        if (bank == nullptr || preset == nullptr || ! bank->isString() || ! preset->isString())
            continue;
        entries.add({toJuce(bank->getStringReference()), toJuce(preset->getStringReference())});
    }
}

bool FavoritePresetStore::isFavorite(const juce::String& bank, const juce::String& preset) const
{
    for (const Entry& entry : entries)
        if (entry.matches(bank, preset))
            return true;
    return false;
}

Corvane::Result FavoritePresetStore::addFavorite(const juce::String& bank, const juce::String& preset)
{
    if (isFavorite(bank, preset))
        return unchanged;
    entries.add({bank, preset});
    return save();
}

Corvane::Result FavoritePresetStore::removeFavorite(const juce::String& bank, const juce::String& preset)
{
    bool removed = false;
    for (int i = entries.size(); --i >= 0;)
        if (entries.getReference(i).matches(bank, preset))
        {
            entries.remove(i);
            removed = true;
        }
    return removed ? save() : unchanged;
}

Corvane::Result FavoritePresetStore::removeBankEntries(const juce::String& bank)
{
    bool removed = false;
    for (int i = entries.size(); --i >= 0;)
        if (entries.getReference(i).bank == bank)
        {
            entries.remove(i);
            removed = true;
        }
    return removed ? save() : unchanged;
}

Corvane::Result FavoritePresetStore::renameBankEntries(const juce::String& oldBank, const juce::String& newBank)
{
    bool changed = false;
    for (Entry& entry : entries)
        if (entry.bank == oldBank)
        {
            entry.bank = newBank;
            changed = true;
        }
    return changed ? save() : unchanged;
}

Corvane::Result FavoritePresetStore::renamePresetEntries(const juce::String& bank, const juce::String& oldPreset,
                                                         const juce::String& newPreset)
{
    bool changed = false;
    for (Entry& entry : entries)
        if (entry.matches(bank, oldPreset))
        {
            entry.preset = newPreset;
            changed = true;
        }
    return changed ? save() : unchanged;
}

Corvane::Result FavoritePresetStore::save()
{
    Corvane::Array<Corvane::Variant> list(entries.size() > 0 ? entries.size() : 1);
    for (const Entry& entry : entries)
    {
        Corvane::Array<Corvane::NamedVariant> pair(2);
        Corvane::setMember(pair, "Bank", Corvane::Variant(fromJuce(entry.bank)));
        Corvane::setMember(pair, "Preset", Corvane::Variant(fromJuce(entry.preset)));
        list.add(Corvane::Variant(pair));
    }
    Corvane::Array<Corvane::NamedVariant> members(1);
    Corvane::setMember(members, "Favorites", Corvane::Variant(list));
    return PresetTextFile::write(file, Corvane::JSON::toString(Corvane::Variant(members)));
}
