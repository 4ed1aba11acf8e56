/*
 * Loads an impulse response from disk and keeps it at the file's own rate. load checks the file
 * step by step and stores it only when the last check has passed. renderAt makes a version for a
 * given processing rate from those kept samples and passes it through normalise, so a new rate
 * starts from the original data again.
 */
#include "cabinet/ir/UserImpulseResponse.h"

#include "core/audio/AudioFile.h"
#include "core/audio/Resample.h"
#include "core/files/File.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace Corvane
{
namespace
{
// Only plain files are read: opening a pipe or a device would block or never end.
bool isRegularFile(const String& path)
{
    // stat follows symbolic links, so a link to a regular file is accepted.
    struct stat info;
    const char* text = path.toUTF8();
    return text != nullptr && ::stat(text, &info) == 0 && S_ISREG(info.st_mode);
}

Result fileFailure(const String& path, const char* what)
{
    return Result(false, String("File: ") + path + what, 0);
}
} // namespace

Result UserImpulseResponse::load(const String& filePath)
{
    const File file(filePath);
    if (! file.exists())
        return fileFailure(filePath, " does not exist");
    if (! isRegularFile(filePath))
        return fileFailure(filePath, " is not a valid audio format");

    AudioFile reader;
    if (reader.load(filePath.toUTF8(), 0, maximumFrames, 0) != 0)
        return fileFailure(filePath, " is not a valid audio format");
    const int frames = reader.getNumSamples();
    if (reader.getNumChannels() < 1 || frames < 1)
        return fileFailure(filePath, " is empty");
    const int rate = reader.getSampleRate();
    if (rate < minimumSampleRate || rate > maximumSampleRate)
        return fileFailure(filePath, " has an unsupported sample rate");

    const float* first = reader.getChannelData(0, false);
    if (first == nullptr)
        return fileFailure(filePath, " is not a valid audio format");
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        // Checked before the peak is taken: std::max would keep the old peak when compared with a
        // NaN, and the bad sample would go unnoticed.
        if (! std::isfinite(first[i]))
            return fileFailure(filePath, " holds invalid samples");
        peak = std::max(peak, std::fabs(first[i]));
    }
    // Below this the file is silence or rounding noise; normalising it would
    // blow the noise up to full level or overflow.
    if (peak < silencePeak)
        return fileFailure(filePath, " is silent");

    // The members are written only from here on, so each failure above leaves the earlier response
    // in place.
    samples.assign(first, first + frames);
    sampleRate = rate;
    path = filePath;
    return Result(true, "OK", 0);
}

// The product is cut to a whole number and one sample is added: 1000 samples from 44100 to 48000
// Hz give 1088 + 1 = 1089.
int UserImpulseResponse::resampledLength(int count, int fileRate, float processingRate) noexcept
{
    const float ratio = processingRate / static_cast<float>(fileRate);
    return static_cast<int>(static_cast<float>(count) * ratio) + 1;
}

std::vector<float> UserImpulseResponse::renderAt(float processingRate) const
{
    if (samples.empty() || sampleRate <= 0)
        return {};
    const int count = static_cast<int>(samples.size());
    std::vector<float> out;
    if (sampleRate == static_cast<int>(processingRate))
    {
        out = samples;
    }
    else
    {
        out.assign(static_cast<std::size_t>(resampledLength(count, sampleRate, processingRate)), 0.0f);
        if (! resample(samples.data(), count, out.data(), static_cast<int>(out.size()), static_cast<float>(sampleRate),
                       processingRate).ok)
            return {};
    }
    // Scaled after resampling, because a different number of samples changes the magnitude sum.
    if (! normalise(out.data(), static_cast<int>(out.size())))
        return {};
    return out;
}

// For 0.5, -1, 0.5 the sum is 2 and the largest sample comes first, so the scale is 2 and the
// result 1, -2, 1. For -1, 0.5, 0.5 the smallest comes first, so the scale is -2 and the result 2,
// -1, -1. Strict comparisons keep the earliest of equal extremes.
bool UserImpulseResponse::normalise(float* x, int count) noexcept
{
    if (count <= 0)
        return false;
    int largest = 0;
    int smallest = 0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        if (x[i] > x[largest])
            largest = i;
        if (x[i] < x[smallest])
            smallest = i;
        sum += std::fabs(double(x[i]));
    }
    // In double the reciprocal of a tiny sum stays finite where float overflows.
    if (! (sum > 0.0) || ! std::isfinite(sum))
        return false;
    const double scale = (smallest < largest ? -4.0 : 4.0) / sum;
    if (! std::isfinite(scale))
        return false;
    for (int i = 0; i < count; ++i)
        x[i] = static_cast<float>(double(x[i]) * scale);
    return true;
}

} // namespace Corvane
