#pragma once

#include "app/modules/PraxelModule.h"
#include "core/Result.h"
#include "core/containers/Array.h"
#include "core/messages/MessageListener.h"
#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "framework/programs/Program.h"
#include "ui/catalogue/PraxelModel.h"
#include "ui/catalogue/PraxelSlot.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class PraxelAudioApplication;
class PraxelAudioProcessor;
class PraxelMainEditorPeer;
class PraxelPresetManagerPeer;

/** Decides which model runs in each of the 18 slots: the model registries, the
    instance of each slot and a pool of instances that left their slots. Keeps
    every slot's module, its block of host parameters, the top processor's slot
    and the slot's entry in the current program in step.

    Slot operations run on the thread that calls them (the message thread, or
    the host's thread for a restored state, or the constructing thread). The top
    processor returns from a slot change only once no block can still be inside
    an instance that left, so an instance is pooled, reloaded or reused only
    after that. */
class PraxelController : public Corvane::MessageListener
{
public:
    using Instance = PraxelModule::Instance;

    /** Each model's default settings once read from or written to its ".default"
        file, shared by every controller of the process. */
    class DefaultModelSettingsCache : public Corvane::Singleton<DefaultModelSettingsCache>,
                                      private Corvane::Uncopyable
    {
    public:
        std::optional<Corvane::Program> find(Praxel::Model::Value model) const;
        void put(Praxel::Model::Value model, const Corvane::Program& program);
        // For tests that need a process without saved defaults.
        void clear();

    private:
        friend class Corvane::Singleton<DefaultModelSettingsCache>;
        DefaultModelSettingsCache() = default;

        // Instances may be built on several host threads at once.
        mutable std::mutex lock;
        std::map<int, Corvane::Program> programs;
    };

    // Host parameters a slot's module may use: 52, 96 (amplifier) or 0 (cabinet, invalid).
    static int getSlotParameterCount(int slot) noexcept;

    PraxelController();
    ~PraxelController() override;

    PraxelController(const PraxelController&) = delete;
    PraxelController& operator=(const PraxelController&) = delete;

    // Connection.
    void setApplication(PraxelAudioApplication* application);
    void setProcessor(PraxelAudioProcessor* processor);
    void setEditor(PraxelMainEditorPeer* editor);
    void setPresetManager(PraxelPresetManagerPeer* presetManager);
    PraxelMainEditorPeer* getEditor() const noexcept { return editor; }
    PraxelPresetManagerPeer* getPresetManager() const noexcept { return presetManager; }

    // Registries.
    void registerModels();
    void registerModel(Praxel::Model::Value model, int slotType, PraxelModule::Factory factory);
    bool isModelRegistered(Praxel::Model::Value model) const;
    const PraxelModule* findModuleByName(const Corvane::String& name) const;
    const PraxelModule* findModule(Praxel::Model::Value model) const;
    const std::vector<PraxelModule>& getRegistry(int slotType) const;

    // Slots. Each returns the slot's instance, or null when nothing changed.
    Instance* setSlotModel(Praxel::Model::Value model, Praxel::Slot::Value slot,
                           const Corvane::Program* program = nullptr);
    Instance* setSlotModuleFromProgram(const Corvane::Program& program, Praxel::Slot::Value slot);
    Instance* setSlotModule(const PraxelModule& entry, Praxel::Slot::Value slot, const Corvane::Program* program);
    void resetSlotToDefaultSettings(Praxel::Slot::Value slot);
    void removeSlotModule(Praxel::Slot::Value slot);
    void moveSlotModule(Praxel::Slot::Value from, Praxel::Slot::Value to);
    void publishSlotParameters(int slot, const Instance* instance);
    Instance* acquireModuleInstance(Praxel::Model::Value model);
    void loadSlotsFromProgram();
    void writeSlotsToProgramMetadata();
    Instance* getSlotInstance(int slot) const;
    int getNumPooledInstances() const noexcept { return static_cast<int>(sparePool.size()); }
    // Message thread, now and then: the slots' idle parts give back their storage.
    void releaseIdleStorage();
    Instance* getPooledInstance(int index) const;
    static bool isSlotName(const Corvane::String& text);

    // Model default settings.
    void loadModelDefaultSettings(Instance& instance);
    void resetToBuiltInDefaults(Instance& instance);
    Corvane::Result saveSlotSettingsAsDefault(Praxel::Slot::Value slot);

    /** Block presets: the modules of a section's first slots (stompboxes 1 to
        4, effects 1 to 3) as one ".block" file in the section's folder. A name
        is one file name of that folder; any other is refused, saying why. */
    Corvane::Result saveBlockPreset(Praxel::Slot::Type::Value section, const Corvane::String& name);
    bool blockPresetExists(Praxel::Slot::Type::Value section, const Corvane::String& name) const;
    Corvane::Result loadBlockPreset(Praxel::Slot::Type::Value section, const Corvane::String& name);
    Corvane::Result deleteBlockPreset(Praxel::Slot::Type::Value section, const Corvane::String& name);
    Corvane::Result renameBlockPreset(Praxel::Slot::Type::Value section, const Corvane::String& oldName,
                                      const Corvane::String& newName, bool overwrite);
    Corvane::Array<Corvane::String> getBlockPresetNames(Praxel::Slot::Type::Value section) const;
    Corvane::Array<Praxel::Model::Value> getBlockPresetModels(Praxel::Slot::Type::Value section,
                                                              const Corvane::String& name) const;

    // Host parameter maps.
    static int getHostParameterIndex(int slot, int moduleParameter) noexcept;
    static int getModuleParameterIndex(int hostIndex) noexcept;
    static int getSlotOfHostParameter(int hostIndex) noexcept;
    Corvane::String getParameterDisplayName(int hostIndex) const;

    /** True on the thread that is copying a module's values into the host
        parameters right now: those changes are the controller's own and must
        not come back to it as parameter messages. */
    static bool isPublishingOnThisThread() noexcept;

    void onMessage(Corvane::MessageBroadcaster* sender, const Corvane::Message& message) override;

private:
    void onApplicationMessage(const Corvane::Message& message);
    void onModuleEditorMessage(Corvane::MessageBroadcaster* sender, const Corvane::Message& message);
    void applyHostParameterToModule(int hostIndex, float value);
    void writeSlotMetadata(int slot);
    void clearSlotMetadata(int slot);
    void poolSlotInstance(int slot);
    void addToPool(std::unique_ptr<Instance> leaving);
    void placeInSlot(int slot, std::unique_ptr<Instance> incoming);
    void attachModuleEditor(Instance& instance);
    void markProgramModified();
    void postPresetSelectorRefresh();
    static void loadIntoProcessors(Instance& instance, const Corvane::Program& program, bool byName);
    static void resetProcessors(Instance& instance);

    PraxelAudioApplication* application = nullptr;
    PraxelMainEditorPeer* editor = nullptr;
    PraxelAudioProcessor* processor = nullptr;
    PraxelPresetManagerPeer* presetManager = nullptr;
    std::array<std::vector<PraxelModule>, Praxel::Slot::Type::numTypes> registries;
    std::array<std::unique_ptr<Instance>, Praxel::Slot::numSlots> slots;
    std::vector<std::unique_ptr<Instance>> sparePool;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PraxelController)
};
