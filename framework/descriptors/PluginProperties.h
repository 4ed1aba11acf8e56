#pragma once

#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "framework/descriptors/AudioApplicationDescriptor.h"

// The product's descriptor: its identity and every folder and file name it uses.
// The folders are resolved once per process, on first use.
class PluginProperties : public Corvane::AudioApplicationDescriptor,
                         public Corvane::Singleton<const PluginProperties>,
                         private Corvane::Uncopyable
{
public:
    // The presets folder, whatever folder was set.
    Corvane::File getProgramBanksFolder() const override;

    static const Corvane::File& getPresetsFolder();
    static const Corvane::File& getModelSettingsFolder();
    static const Corvane::File& getBlockPresetsFolder();
    static const Corvane::File& getCabinetsFolder();
    static Corvane::String getCabinetFileExtension();
    static const Corvane::File& getResourceArchiveFolder();
    static Corvane::String getResourceArchiveExtension();
    static const Corvane::File& getResourceArchiveFile();
    static const Corvane::File& getGlobalMidiBindingsFile();
    static Corvane::String getMidiBindingsFileExtension();
    static const Corvane::File& getFavoritePresetsFile();
    // The online manual's address; the JUCE bridge makes a URL of it.
    static const Corvane::String& getUserManualUrl();
    // The update service's address and the download page's, empty (nothing is
    // asked, nothing opened) unless BRELANZA_UPDATE_SERVICE_URL and
    // BRELANZA_DOWNLOAD_URL name them; read afresh on every call.
    static Corvane::String getUpdateServiceUrl();
    static Corvane::String getDownloadUrl();

private:
    friend class Corvane::Singleton<const PluginProperties>;
    PluginProperties();
};
