/*
 * Keeps an in-memory list of favourite pairs in step with a shared JSON file. Queries go through
 * refresh(), which loads again only when the file's stamp differs from readStamp. The add, remove
 * and rename methods each hand update() a lambda that edits the list and returns whether it
 * changed anything; update() runs it between a fresh load() and write(). entries and readStamp
 * belong together: the stamp tells which state of the file the list was read from or written to.
 */
#include "app/presets/FavoritePresetStore.h"

#include "app/presets/PresetTextFile.h"
#include "core/values/JSON.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"

using Corvane::juce_ext::fromJuce;
using Corvane::juce_ext::toJuce;

namespace
{
// The answer when a change found nothing to do: success, although nothing was written.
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

void FavoritePresetStore::readInto(const Corvane::File& file, juce::Array<Entry>& list)
{
    // Cleared before the read, so a file that cannot be read, does not parse or has no "Favorites"
    // array gives an empty list, not the former one.
    list.clearQuick();
    Corvane::String text;
    if (! PresetTextFile::read(file, text).ok)
        return;
    Corvane::Variant root;
    if (! Corvane::JSON::parse(text, root).ok || ! root.isObject())
        return;
    const Corvane::Variant* favorites = Corvane::getMember(root.getObjectMembers(), "Favorites");
    if (favorites == nullptr || ! favorites->isArray())
        return;
    // An element that is no object, or lacks either string, is passed over and the rest keep their
    // order: [{"Bank":"A","Preset":"x"},{"Bank":"A"},5] gives the one entry (A, x).
    for (const Corvane::Variant& element : favorites->getArrayElements())
    {
        if (! element.isObject())
            continue;
        const Corvane::Variant* bank = Corvane::getMember(element.getObjectMembers(), "Bank");
        const Corvane::Variant* preset = Corvane::getMember(element.getObjectMembers(), "Preset");
        if (bank == nullptr || preset == nullptr || ! bank->isString() || ! preset->isString())
            continue;
        list.add({toJuce(bank->getStringReference()), toJuce(preset->getStringReference())});
    }
}

void FavoritePresetStore::load()
{
    // The stamp first: a change made while reading shows at the next query.
    readStamp = SharedPresetFile::Stamp::of(file);
    readInto(file, entries);
    entries.minimiseStorageOverheads();
}

void FavoritePresetStore::refresh() const
{
    // load() is not const, but this must run inside const queries; the two members load() alters
    // are mutable for that reason.
    if (! (SharedPresetFile::Stamp::of(file) == readStamp))
        const_cast<FavoritePresetStore*>(this)->load();
}

bool FavoritePresetStore::isFavorite(const juce::String& bank, const juce::String& preset) const
{
    refresh();
    for (const Entry& entry : entries)
        if (entry.matches(bank, preset))
            return true;
    return false;
}

Corvane::Result FavoritePresetStore::update(const Change& change)
{
    // Held until the function returns, so the read, the change and the write form one step for
    // other holders of the lock.
    const SharedPresetFile::Lock lock(file);
    if (! lock.isHeld())
    {
        // Without the lock the change reaches the list in memory only, and the caller gets the
        // lock's failure whatever the change returned.
        change(entries);
        return lock.getResult();
    }
    // Also renews readStamp, which write() compares with the file before replacing it.
    load();
    if (! change(entries))
        return unchanged;
    return write(entries);
}

Corvane::Result FavoritePresetStore::write(const juce::Array<Entry>& list)
{
    // Another program may have replaced or removed the file since it was read.
    const Corvane::Result replaceable = SharedPresetFile::checkReplaceable(file, readStamp);
    if (! replaceable.ok)
        return replaceable;
    Corvane::Array<Corvane::Variant> elements(list.size() > 0 ? list.size() : 1);
    for (const Entry& entry : list)
    {
        Corvane::Array<Corvane::NamedVariant> pair(2);
        Corvane::setMember(pair, "Bank", Corvane::Variant(fromJuce(entry.bank)));
        Corvane::setMember(pair, "Preset", Corvane::Variant(fromJuce(entry.preset)));
        elements.add(Corvane::Variant(pair));
    }
    Corvane::Array<Corvane::NamedVariant> members(1);
    Corvane::setMember(members, "Favorites", Corvane::Variant(elements));
    const Corvane::Result written = PresetTextFile::write(file, Corvane::JSON::toString(Corvane::Variant(members)));
    // Without the new stamp the next query would take this write for a foreign change and load
    // again. After a failed write the old stamp stays, so an unchanged file does not make
    // refresh() drop the change in memory.
    if (written.ok)
        readStamp = SharedPresetFile::Stamp::of(file);
    return written;
}

Corvane::Result FavoritePresetStore::addFavorite(const juce::String& bank, const juce::String& preset)
{
    return update([&](juce::Array<Entry>& list) {
        for (const Entry& entry : list)
            if (entry.matches(bank, preset))
                return false;
        list.add({bank, preset});
        return true;
    });
}

Corvane::Result FavoritePresetStore::removeFavorite(const juce::String& bank, const juce::String& preset)
{
    return update([&](juce::Array<Entry>& list) {
        bool removed = false;
        // Runs backwards because remove() shifts the later entries down: with matches at 1 and 2
        // of three, i goes 2, 1, 0 and misses none. It does not stop at the first match, since a
        // pair may be listed twice.
        for (int i = list.size(); --i >= 0;)
            if (list.getReference(i).matches(bank, preset))
            {
                list.remove(i);
                removed = true;
            }
        return removed;
    });
}

Corvane::Result FavoritePresetStore::removeBankEntries(const juce::String& bank)
{
    return update([&](juce::Array<Entry>& list) {
        bool removed = false;
        for (int i = list.size(); --i >= 0;)
            if (list.getReference(i).bank == bank)
            {
                list.remove(i);
                removed = true;
            }
        return removed;
    });
}

Corvane::Result FavoritePresetStore::renameBankEntries(const juce::String& oldBank, const juce::String& newBank)
{
    return update([&](juce::Array<Entry>& list) {
        bool changed = false;
        for (Entry& entry : list)
            if (entry.bank == oldBank)
            {
                entry.bank = newBank;
                changed = true;
            }
        return changed;
    });
}

Corvane::Result FavoritePresetStore::renamePresetEntries(const juce::String& bank, const juce::String& oldPreset,
                                                         const juce::String& newPreset)
{
    return update([&](juce::Array<Entry>& list) {
        bool changed = false;
        for (Entry& entry : list)
            if (entry.matches(bank, oldPreset))
            {
                entry.preset = newPreset;
                changed = true;
            }
        return changed;
    });
}

Corvane::Result FavoritePresetStore::save()
{
    const SharedPresetFile::Lock lock(file);
    if (! lock.isHeld())
        return lock.getResult();
    // Taken just before the write, so the check in write() is made against the file as it is now,
    // not as it was when the list was read.
    readStamp = SharedPresetFile::Stamp::of(file);
    return write(entries);
}
