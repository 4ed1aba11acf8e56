/*
 * Fills the inherited descriptor with the product's identity and resolves its files and folders.
 * Each path is built by productChild under one of two locations shared by all users, then kept in
 * a function-local static, so callers get a reference to the same object every time. The two
 * service addresses are instead looked up in the environment on each call.
 */
#include "framework/descriptors/PluginProperties.h"

#include <cstdlib>

using Corvane::File;
using Corvane::String;

namespace
{
// Special locations: the documents shared by all users, and application data
// shared by all users.
constexpr int sharedDocuments = File::commonDocumentsDirectory;
constexpr int commonApplicationData = File::commonApplicationDataDirectory;

const char* const productFolder = "Varrowen/Brelanza Tollan OD";

// For example, sharedDocuments with "Presets" gives Varrowen/Brelanza Tollan OD/Presets under the
// shared documents.
File productChild(int location, const char* relativePath)
{
    return File::getSpecialLocation(location).getChildFile(String(productFolder) + "/" + relativePath);
}

// The environment's value of a setting, else the built-in one.
String setting(const char* variable, const char* builtIn)
{
    const char* value = std::getenv(variable);
    // Only an unset variable yields the built-in value; one set to empty text yields an empty
    // string.
    return String(value != nullptr ? value : builtIn);
}

// Packs the first character into the highest byte: "TLOD" becomes 0x544C4F44. The text must have
// at least four characters.
int32_t fourCharacterCode(const char* text)
{
    // Going through unsigned char keeps a character above 0x7F from sign-extending over the other
    // bytes.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24)
                                | (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16)
                                | (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8)
                                | static_cast<uint32_t>(static_cast<unsigned char>(text[3])));
}
} // namespace

PluginProperties::PluginProperties()
{
    setCode(fourCharacterCode("TLOD"));
    setName("Brelanza Tollan OD");
    setShortName("TollanOD");
    setDescription("Brelanza Tollan OD");
    setCompany("Varrowen");
    setWebsite("https://varrowen.example.com");
    setVersion("1.0.0");
    setBuildNumber("1");
    setReleaseVersion("1.0.0");
    setNumInputChannels(2);
    setNumOutputChannels(2);
    setExtraValue(0);
    setNumParameters(992);
}

File PluginProperties::getProgramBanksFolder() const
{
    // Bypasses the base class's directory check, so the result may name a folder that does not
    // exist.
    return getPresetsFolder();
}

const File& PluginProperties::getPresetsFolder()
{
    static const File folder(productChild(sharedDocuments, "Presets"));
    return folder;
}

const File& PluginProperties::getModelSettingsFolder()
{
    static const File folder(productChild(sharedDocuments, "Settings/Models"));
    return folder;
}

const File& PluginProperties::getBlockPresetsFolder()
{
    static const File folder(productChild(sharedDocuments, "Settings/Blocks"));
    return folder;
}

const File& PluginProperties::getCabinetsFolder()
{
    static const File folder(productChild(commonApplicationData, "Resources/Cabinet"));
    return folder;
}

String PluginProperties::getCabinetFileExtension()
{
    return "vrwc";
}

const File& PluginProperties::getResourceArchiveFolder()
{
    static const File folder(productChild(commonApplicationData, "Resources"));
    return folder;
}

String PluginProperties::getResourceArchiveExtension()
{
    return "rsc";
}

const File& PluginProperties::getResourceArchiveFile()
{
    // The dot belongs to the name here because the extension is returned without one, giving
    // "Brelanza Tollan OD.rsc".
    static const File file(getResourceArchiveFolder().getChildFile(String("Brelanza Tollan OD.") + getResourceArchiveExtension()));
    return file;
}

const File& PluginProperties::getGlobalMidiBindingsFile()
{
    // Sits inside the presets folder; its ending is written out and must match
    // getMidiBindingsFileExtension.
    static const File file(productChild(sharedDocuments, "Presets/GlobalMidiBindings.vrwmb"));
    return file;
}

String PluginProperties::getMidiBindingsFileExtension()
{
    return "vrwmb";
}

const File& PluginProperties::getFavoritePresetsFile()
{
    static const File file(productChild(sharedDocuments, "Presets/FavoritePresets.ahf"));
    return file;
}

const String& PluginProperties::getUserManualUrl()
{
    static const String url("https://varrowen.example.com/brelanza-tollan-od/manual");
    return url;
}

String PluginProperties::getUpdateServiceUrl()
{
    return setting("BRELANZA_UPDATE_SERVICE_URL", "");
}

String PluginProperties::getDownloadUrl()
{
    return setting("BRELANZA_DOWNLOAD_URL", "");
}
