#pragma once

#include "core/files/File.h"
#include "framework/descriptors/ApplicationDescriptor.h"

namespace Corvane
{
// The descriptor of an audio application: channel counts and where its bank files live.
class AudioApplicationDescriptor : public ApplicationDescriptor
{
public:
    AudioApplicationDescriptor();
    ~AudioApplicationDescriptor() override;

    virtual int32 getNumInputChannels() const { return numInputChannels; }
    virtual int32 getNumOutputChannels() const { return numOutputChannels; }
    virtual int32 getExtraValue() const { return extraValue; }
    // The set folder when it exists as a folder, else "${documents}/<company>/<name>/Banks".
    virtual File getProgramBanksFolder() const;
    virtual const String& getProgramBankFileExtension() const { return programBankFileExtension; }
    virtual void setNumInputChannels(int32 n) { numInputChannels = n; }
    virtual void setNumOutputChannels(int32 n) { numOutputChannels = n; }
    virtual void setExtraValue(int32 value) { extraValue = value; }
    virtual void setProgramBanksFolder(const File& folder) { programBanksFolder = folder; }
    virtual void setProgramBankFileExtension(const String& extension) { programBankFileExtension = extension; }

private:
    const File& getDefaultProgramBanksFolder() const;

    int32 numInputChannels = 2;
    int32 numOutputChannels = 2;
    int32 extraValue = 0;
    File programBanksFolder;
    String programBankFileExtension;
};
} // namespace Corvane
