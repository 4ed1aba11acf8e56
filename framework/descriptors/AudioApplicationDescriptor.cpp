/*
 * Sets the initial bank file extension and chooses the folder that holds bank files, falling back
 * to a process-wide default.
 */
#include "framework/descriptors/AudioApplicationDescriptor.h"

namespace Corvane
{
AudioApplicationDescriptor::AudioApplicationDescriptor() : programBankFileExtension("json") {}

AudioApplicationDescriptor::~AudioApplicationDescriptor() = default;

File AudioApplicationDescriptor::getProgramBanksFolder() const
{
    // Checked on every call, so a set folder that disappears later gives way to the default.
    if (programBanksFolder.isDirectory())
        return programBanksFolder;
    return getDefaultProgramBanksFolder();
}

// Built once per process, from the first descriptor that asks.
const File& AudioApplicationDescriptor::getDefaultProgramBanksFolder() const
{
    static const File folder(String("${documents}/") + getCompany() + "/" + getName() + "/Banks");
    return folder;
}
} // namespace Corvane
