/*
 * Builds a metronome bar apart from the engine: decode turns a click image into floats, and
 * referenceBar lays a click at each beat's start over silence.
 */
#include "LooperTestSupport.h"

#include "dsp/metronome/ClickSounds.h"

namespace LooperTest
{
namespace
{
std::vector<float> decode(const Corvane::uint8* image)
{
    std::vector<float> out(Corvane::ClickSounds::numFrames);
    for (int i = 0; i < Corvane::ClickSounds::numFrames; ++i)
    {
        const auto lo = image[44 + 2 * i];
        const auto hi = image[44 + 2 * i + 1];
        // The low byte comes first; bytes 00 80 join to 0x8000, which is -32768 as signed 16 bits
        // and -1.0 after the division.
        const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
        out[static_cast<std::size_t>(i)] = static_cast<float>(v) / 32768.0f;
    }
    return out;
}
} // namespace

std::vector<float> referenceBar(int numerator, int beatLength)
{
    const auto accent = decode(Corvane::ClickSounds::getAccentImage());
    const auto normal = decode(Corvane::ClickSounds::getNormalImage());
    std::vector<float> bar(static_cast<std::size_t>(numerator * beatLength), 0.0f);
    for (int k = 0; k < numerator; ++k)
    {
        const auto& click = k == 0 ? accent : normal;
        // A click longer than a beat is cut there, which also keeps the last one inside the bar.
        for (int i = 0; i < static_cast<int>(click.size()) && i < beatLength; ++i)
            bar[static_cast<std::size_t>(k * beatLength + i)] = click[static_cast<std::size_t>(i)];
    }
    return bar;
}
} // namespace LooperTest
