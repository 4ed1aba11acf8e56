#pragma once

namespace Corvane
{
/** The note values that tempo-synced effects lock to, as fractions of a whole
    note (four beats), with the labels the editors show. */
struct TempoDivisions
{
    static constexpr int count = 21;

    static constexpr float fractions[count] = {
        1.0f / 48.0f, 1.0f / 32.0f, 3.0f / 64.0f, 1.0f / 24.0f, 1.0f / 16.0f, 3.0f / 32.0f, 1.0f / 12.0f,
        1.0f / 8.0f,  3.0f / 16.0f, 1.0f / 6.0f,  1.0f / 4.0f,  3.0f / 8.0f,  1.0f / 3.0f,  1.0f / 2.0f,
        3.0f / 4.0f,  2.0f / 3.0f,  1.0f,         3.0f / 2.0f,  4.0f / 3.0f,  2.0f,         3.0f};

    static constexpr const char* labels[count] = {"1/32 T", "1/32", "1/32 D", "1/16 T", "1/16", "1/16 D", "1/8 T",
                                                  "1/8",    "1/8 D", "1/4 T",  "1/4",    "1/4 D", "1/2 T",  "1/2",
                                                  "1/2 D",  "1 T",   "1",      "1 D",    "2 T",   "2",      "2 D"};

    /** The division a normalised control value selects; 1.0 selects the last. */
    static int indexFor(float normalised) noexcept
    {
        int index = static_cast<int>(static_cast<float>(count) * normalised);
        if (index >= count)
            index = count - 1;
        return index < 0 ? 0 : index;
    }
};
} // namespace Corvane
