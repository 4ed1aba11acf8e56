#pragma once

#include "app/controller/PraxelEditorPeers.h"
#include "app/presets/PraxelPresetDialogs.h"
#include "core/Result.h"
#include "core/files/File.h"
#include "core/messages/MessageListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PraxelAudioApplication;

namespace Corvane
{
class Program;
class ProgramBank;
class ProgramBankPersistenceManager;
class ProgramBackwardCompatibilityHandler;
} // namespace Corvane

/** What the main editor acts on presets and banks through: the state of the
    current preset that enables the preset menu's entries, revert, tag editing
    and the process-wide preset clipboard, and the bank menu of the save dialog.

    The current pair is (current bank index, that bank's current program
    index), read afresh at each use. A temporary preset lives in a bank in
    memory but was never stored in its file. Message thread only.

    Its messages (sender "PraxelPresetManager", no payload) are the types
    below; 13 goes out first thing in the destructor. */
class PraxelPresetManager : public PraxelPresetManagerPeer, public Corvane::MessageListener
{
public:
    enum MessageType
    {
        addingBankMessage = 0,
        addingPresetMessage = 1,
        savingCurrentPresetMessage = 2,
        bankCreatedMessage = 3,
        bankRenamedMessage = 4,
        bankRemovedMessage = 5,
        presetAddedMessage = 6,
        presetRenamedMessage = 7,
        presetRemovedMessage = 8,
        presetSavedMessage = 9,
        presetRevertedMessage = 10,
        tagsEditorOpenedMessage = 11,
        destroyingMessage = PraxelPresetManagerPeer::destroyingMessage
    };

    // Ids of the save dialog's bank menu.
    static constexpr int createBankItemId = 2000000;
    static constexpr int firstBankItemId = 1000000;

    PraxelPresetManager(PraxelAudioApplication& application, Corvane::ProgramBankPersistenceManager* persistenceManager,
                        Corvane::ProgramBackwardCompatibilityHandler* compatibilityHandler);
    ~PraxelPresetManager() override;

    PraxelPresetManager(const PraxelPresetManager&) = delete;
    PraxelPresetManager& operator=(const PraxelPresetManager&) = delete;

    // Queries on the current preset; false (or empty) while there is none.
    bool isCurrentPresetTemporary() const;
    bool isCurrentPresetReadOnly() const;
    bool isCurrentBankReadOnly() const;
    bool isCurrentPresetModified() const;
    juce::String getCurrentBankName() const;
    juce::String getCurrentPresetName() const;
    bool canModifyCurrentPreset() const;
    bool canCopyCurrentPreset() const { return true; }
    bool canEditCurrentPresetTags() const;
    bool canRevertCurrentPreset() const { return isCurrentPresetModified(); }
    static bool hasClipboardPreset();
    bool canFavoriteCurrentPreset() const;
    bool isCurrentPresetFavorite() const;

    // Operations; bank and preset are indices into the application's banks.
    void revertPreset(int bank, int preset);
    void revertCurrentPreset();
    void editCurrentPresetTags();
    void copyPresetToClipboard(int bank, int preset);
    void copyCurrentPresetToClipboard();
    void pastePresetFromClipboard(int bank, int preset, bool save);
    void pasteClipboardIntoCurrentPreset(bool save);
    void buildBankChoiceMenu(juce::PopupMenu& menu) const;

    // Writes preset (bank, preset) back into its bank file.
    void savePreset(int bank, int preset);
    void saveCurrentPreset();

    // Where the alerts and dialogs go; the product's alert windows until replaced.
    void setDialogs(std::unique_ptr<PraxelPresetDialogs> newDialogs);
    PraxelPresetDialogs& getDialogs() noexcept { return *dialogs; }

    // The file of a bank: its name followed by ".bank" in the presets folder,
    // refused when the name cannot be a file name of its own.
    static Corvane::Result getBankFile(const juce::String& bankName, Corvane::File& file);

    void onMessage(Corvane::MessageBroadcaster*, const Corvane::Message&) override {}

    // The clipboard's program, or null; shared by every preset manager of the process.
    static const Corvane::Program* getClipboardPreset();
    // For tests that need a process whose clipboard is still empty.
    static void clearClipboard();

    PraxelAudioApplication& application;
    Corvane::ProgramBankPersistenceManager* persistenceManager;
    Corvane::ProgramBackwardCompatibilityHandler* compatibilityHandler;
    bool warnOnUnsavedChanges = false;
    juce::StringArray reservedBankNames;
    std::function<void(int bank, int preset)> onEditPresetTags;

private:
    void broadcast(int type);
    // The current pair, or false when there is no current preset.
    bool getCurrentPair(int& bank, int& preset) const;
    const Corvane::Program* getCurrentPreset() const;
    const Corvane::ProgramBank* getCurrentBank() const;
    Corvane::Program* findPreset(int bank, int preset) const;
    bool isCurrentPair(int bank, int preset) const;

    /** Re-reads bank b's file into a copy of the bank, applies change to the
        copy and writes the copy back, so presets another instance stored in
        the file survive. A change that returns false stops the update. */
    enum class FileUpdate
    {
        written,
        failed,
        stopped
    };
    FileUpdate updateBankFile(int bank, const std::function<bool(Corvane::ProgramBank& fileCopy)>& change);
    static juce::String withPresetsFolder(const char* text);

    std::unique_ptr<PraxelPresetDialogs> dialogs;
};
