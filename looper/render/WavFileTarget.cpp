#include "looper/render/WavFileTarget.h"

#include <cmath>
#include <cstdio>

// The writer owns its stream and reports nothing when its header write fails
// at the end; this stream hands everything to the file and remembers failures.
class WavFileTarget::Forwarder : public juce::OutputStream
{
public:
    Forwarder(juce::OutputStream& s, bool& failureFlag) : stream(s), failed(failureFlag) {}

    void flush() override { stream.flush(); }
    bool setPosition(juce::int64 position) override { return check(stream.setPosition(position)); }
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool write(const void* data, size_t size) override { return check(stream.write(data, size)); }

private:
    bool check(bool ok)
    {
        failed = failed || ! ok;
        return ok;
    }

    juce::OutputStream& stream;
    bool& failed;
};

WavFileTarget::WavFileTarget(const juce::File& t, double sampleRate, int bufferSize)
    : target(t), temporary(t, juce::TemporaryFile::useHiddenFile)
{
    if (! std::isfinite(sampleRate) || sampleRate <= 0 || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return;
    file = std::make_unique<juce::FileOutputStream>(temporary.getFile(), bufferSize);
    if (! file->openedOk())
        return;
    auto stream = std::make_unique<Forwarder>(*file, failed);
    juce::WavAudioFormat format;
    writer.reset(format.createWriterFor(stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer != nullptr)
        stream.release();
}

WavFileTarget::~WavFileTarget()
{
    writer.reset();
    file.reset();
    // The temporary goes with the TemporaryFile unless it replaced the target.
}

bool WavFileTarget::write(const float* const* channels, int numFrames)
{
    if (! isOpen())
        return false;
    if (numFrames > 0 && ! writer->writeFromFloatArrays(channels, 2, numFrames))
        failed = true;
    return ! failed;
}

bool WavFileTarget::finish()
{
    if (writer == nullptr || failed)
        return false;
    writer.reset(); // writes the header
    file->flush();  // and to disk
    failed = failed || file->getStatus().failed();
    file.reset();
    finished = ! failed;
    return finished;
}

bool WavFileTarget::replaceTarget()
{
    if (! finished)
        return false;
    return std::rename(temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}
