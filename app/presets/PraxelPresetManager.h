#pragma once

#include "app/controller/PraxelEditorPeers.h"
#include "app/presets/PraxelPresetDialogs.h"
#include "app/presets/SharedPresetFile.h"
#include "core/Result.h"
#include "core/files/File.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

class PraxelAudioApplication;

namespace Corvane
{
class Program;
class ProgramBank;
class ProgramBankAggregator;
class ProgramBankPersistenceManager;
class ProgramBackwardCompatibilityHandler;
} // namespace Corvane

/** What the main editor acts on presets and banks through: the state of the
    current preset that enables the preset menu's entries, revert, tag editing
    and the process-wide preset clipboard, and the bank menu of the save dialog.

    The current pair is (current bank index, that bank's current program
    index), read afresh at each use. A temporary preset lives in a bank in
    memory but was never stored in its file. Message thread only.

    Its messages are its peer's (PraxelPresetManagerPeer::MessageType). */
class PraxelPresetManager : public PraxelPresetManagerPeer
{
public:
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

    /** Preset change: asks before a never-saved current preset is discarded,
        then runs onContinue; a declined question runs onCancel when set. */
    void evaluatePresetChange(int bank, int preset, std::function<void()> onContinue,
                              std::function<void()> onCancel) const;
    // The preset selector's change: drops unsaved changes of the outgoing
    // preset, or removes it from its bank when it was never saved.
    void changeCurrentPreset(int bank, int preset);
    // The save and rename dialogs' overwrite question; continues at once when
    // the bank holds no preset of that name (ignoring case).
    void evaluateProgramOverwrite(const juce::String& name, int bank, bool inCurrentBank,
                                  std::function<void()> onContinue, std::function<void()> onCancel) const;
    void showPresetAlreadyStoredAlert(const juce::String& name, std::function<void()> onClosed) const;

    // Bank operations; their dialogs finish later.
    void addBank();
    void addBank(const juce::String& bankName, const juce::String& presetName, std::function<void()> retry);
    void removeBank(int bank);
    bool removeBankUnchecked(int bank);
    void renameBank(int bank);
    void showReservedBankNameAlert(const juce::String& bankName, std::function<void()> onClosed) const;
    bool isReservedBankName(const juce::String& bankName) const;

    // Preset operations.
    void addPresetIntoBank(const juce::String& bankName, bool factory);
    // Writes preset (bank, preset) back into its bank file.
    void savePreset(int bank, int preset);
    void saveCurrentPresetWithConfirmDialog(bool factoryGoesToSaveAs);
    void renamePreset(int bank, int preset);
    void removePreset(int bank, int preset);
    void saveCurrentPreset();
    void renameCurrentPreset();
    void removeCurrentPreset();

    // Where the alerts and dialogs go; the product's alert windows until replaced.
    void setDialogs(std::unique_ptr<PraxelPresetDialogs> newDialogs);
    PraxelPresetDialogs& getDialogs() noexcept { return *dialogs; }

    // The file of a bank's name: the name followed by ".bank" in the presets
    // folder, refused when the name cannot be a file name of its own.
    static Corvane::Result getBankFile(const juce::String& bankName, Corvane::File& file);
    // The file of a bank: the one it was read from or last written to,
    // whatever it is called; else the file of its name.
    static Corvane::Result getBankFile(const Corvane::ProgramBank& bank, Corvane::File& file);

    /** Gives each bank file that shares its identity with a file before it in
        the set (a file copied by hand) an identity of its own, in the file and
        in memory. Run when the folder has been read. */
    static void giveCopiesIdentitiesOfTheirOwn(Corvane::ProgramBankAggregator& banks,
                                               Corvane::ProgramBankPersistenceManager& persistence,
                                               Corvane::ProgramBackwardCompatibilityHandler* handler);

    /** Brings in what other instances stored in the bank files since this one
        read them: presets the files hold that the banks lack, and the stored
        values of presets that hold no unsaved change here (the current one
        keeps what it plays). Called when the banks are listed. */
    void refreshBanksFromFiles();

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
    using Action = std::function<void()>;

    void broadcast(int type);
    // Dialog answers: acted on only while this manager and the editor the
    // dialog was shown over still exist.
    PraxelPresetDialogs::Answer whileEditorExists(std::function<void(int)> action) const;
    PraxelPresetDialogs::Answer whileAlive(std::function<void(int)> action) const;
    void showError(const juce::String& text, Action retry) const;
    static juce::String withPresetsFolder(const char* text);
    void evaluateProgramIsTemporary(const Corvane::Program& program, Action onContinue, Action onCancel) const;
    void evaluateProgramIsUnsaved(const Corvane::Program& program, Action onContinue, Action onCancel) const;
    void changeTo(int bank, int preset);
    void renameBankTo(const juce::String& oldName, const juce::String& newName, int bank);
    void storePresetInto(const juce::String& bankName, const juce::String& presetName, const juce::String& preselect,
                         bool factory);
    void renamePresetTo(int bank, const Corvane::Program& kept, const juce::String& newName);
    void deletePresetFromBank(int bank, const juce::String& presetName);
    void deleteOnlyPreset(int bank, const juce::String& presetName);
    void removeFromMemory(int bank, int preset);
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
        stopped,
        // The bank's file is gone or holds another bank now: nothing was written.
        gone
    };
    FileUpdate updateBankFile(int bank, const std::function<bool(Corvane::ProgramBank& fileCopy)>& change,
                              Corvane::Result& why);
    // The bank file read into a copy of the in-memory bank, with the file's
    // identity only; a failure when an existing file does not read back or
    // comes from a later release.
    Corvane::Result readBankFile(const Corvane::ProgramBank& bank, const Corvane::File& file,
                                 Corvane::ProgramBank& copy);
    // Writes a bank, making the folder first, unless another program replaced
    // or removed the file since it was read (whenRead).
    Corvane::Result saveBankFile(const Corvane::File& file, const Corvane::ProgramBank& bank,
                                 const SharedPresetFile::Stamp& whenRead);
    Corvane::Result storeIfMissing(Corvane::ProgramBank& bank, const Corvane::File& file);
    /** A bank is gone when the file it came from (or was written to) is no
        longer there, or holds another bank now: another instance or program
        deleted, renamed or replaced it, and writing it would bring it back or
        overwrite the other. Each bank file carries an identity in its
        metadata, made with the bank and kept by every write, that tells two
        banks of one name apart; a file of an earlier release has none until
        it is next written. */
    static bool hasLostItsFile(const Corvane::ProgramBank& bank, const Corvane::File& file);
    // Whether the bank read from its file is another bank than the one in memory.
    static bool holdsAnotherBank(const Corvane::ProgramBank& bank, const Corvane::ProgramBank& fromFile,
                                 const Corvane::File& file);
    // The identity a copy of a bank of that identity is given in that file.
    static juce::String identityOfCopy(const juce::String& identity, const Corvane::File& file);
    static juce::String bankGoneText(const juce::String& bankName);
    static const Corvane::String& identityKey();
    static juce::String identityOf(const Corvane::ProgramBank& bank);
    // The given identity, else the bank's own, else a new one.
    static void giveIdentity(Corvane::ProgramBank& bank, juce::String identity = {});
    // Says the bank is gone and offers the "Save Preset in new Bank" dialog.
    void offerNewBank(const juce::String& bankName);
    // What every instance locks around a change of the bank files.
    static Corvane::File getBankFilesLock();
    bool isFileOfABank(const Corvane::File& file, const Corvane::ProgramBank* except) const;
    // The file for a bank of that name: the name's own, unless another bank
    // than except came from that file.
    Corvane::Result getNewBankFile(const juce::String& bankName, Corvane::File& file,
                                   const Corvane::ProgramBank* except = nullptr) const;
    // The error text: what failed, why, and the presets folder.
    static juce::String failureText(const char* headline, const Corvane::Result& why);

    std::unique_ptr<PraxelPresetDialogs> dialogs;
    // The bank files as they were when last brought in, by path.
    std::map<juce::String, SharedPresetFile::Stamp> refreshedFiles;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PraxelPresetManager)
};
