/*
 * Maps a code point to its lower-case form by binary search in a table that is built entirely at
 * compile time. The compact runs are first counted to fix the array size, then expanded into one
 * upper/lower pair per code point. A static assertion checks the order that the search depends on.
 * At run time nothing is written, so lookups from several threads need no lock.
 */
#include "core/text/LowerCaseTable.h"

#include <algorithm>
#include <array>

namespace Corvane
{
namespace
{
// A stretch of code points, both ends included, that share the same distance to their lower-case
// form. With everySecond the code points in between are skipped, as where upper and lower case
// alternate: 0x0100 maps to 0x0101, 0x0102 to 0x0103.
struct Run
{
    uint32 first;
    uint32 last;
    int32 offset;
    bool everySecond; // only every other code point of the run, starting with first
};

// Runs of the table, in code-point order.
constexpr Run runs[] = {
    { 0x0041, 0x005A, 32, false }, { 0x00C0, 0x00D6, 32, false }, { 0x00D8, 0x00DE, 32, false },
    { 0x0100, 0x012E, 1, true }, { 0x0130, 0x0130, 0x0069 - 0x0130, false }, { 0x0132, 0x0136, 1, true },
    { 0x0139, 0x0147, 1, true }, { 0x014A, 0x0176, 1, true }, { 0x0178, 0x0178, 0x00FF - 0x0178, false },
    { 0x0179, 0x017D, 1, true }, { 0x0181, 0x0181, 0x0253 - 0x0181, false }, { 0x0182, 0x0184, 1, true },
    { 0x0186, 0x0186, 0x0254 - 0x0186, false }, { 0x0187, 0x0187, 1, false },
    { 0x018A, 0x018A, 0x0257 - 0x018A, false }, { 0x018B, 0x018B, 1, false },
    { 0x018E, 0x018E, 0x0258 - 0x018E, false }, { 0x018F, 0x018F, 0x0259 - 0x018F, false },
    { 0x0190, 0x0190, 0x025B - 0x0190, false }, { 0x0191, 0x0191, 1, false },
    { 0x0193, 0x0193, 0x0260 - 0x0193, false }, { 0x0194, 0x0194, 0x0263 - 0x0194, false },
    { 0x0196, 0x0196, 0x0269 - 0x0196, false }, { 0x0197, 0x0197, 0x0268 - 0x0197, false },
    { 0x0198, 0x0198, 1, false }, { 0x019C, 0x019C, 0x026F - 0x019C, false },
    { 0x019D, 0x019D, 0x0272 - 0x019D, false }, { 0x019F, 0x019F, 0x0275 - 0x019F, false },
    { 0x01A0, 0x01A4, 1, true }, { 0x01A7, 0x01A7, 1, false }, { 0x01A9, 0x01A9, 0x0283 - 0x01A9, false },
    { 0x01AC, 0x01AC, 1, false }, { 0x01AE, 0x01AE, 0x0288 - 0x01AE, false }, { 0x01AF, 0x01AF, 1, false },
    { 0x01B1, 0x01B1, 0x028A - 0x01B1, false }, { 0x01B2, 0x01B2, 0x028B - 0x01B2, false },
    { 0x01B3, 0x01B5, 1, true }, { 0x01B7, 0x01B7, 0x0292 - 0x01B7, false }, { 0x01B8, 0x01B8, 1, false },
    { 0x01BC, 0x01BC, 1, false }, { 0x01C4, 0x01C4, 2, false }, { 0x01C5, 0x01C5, 1, false },
    { 0x01C7, 0x01C7, 2, false }, { 0x01C8, 0x01C8, 1, false }, { 0x01CA, 0x01CA, 2, false },
    { 0x01CB, 0x01DB, 1, true }, { 0x01DE, 0x01EE, 1, true }, { 0x01F1, 0x01F1, 2, false },
    { 0x01F4, 0x01F4, 1, false }, { 0x01FA, 0x0216, 1, true }, { 0x0386, 0x0386, 0x03AC - 0x0386, false },
    { 0x0388, 0x038A, 37, false }, { 0x038C, 0x038C, 0x03CC - 0x038C, false }, { 0x038E, 0x038F, 63, false },
    { 0x0391, 0x03A1, 32, false }, { 0x03A3, 0x03AB, 32, false }, { 0x03E2, 0x03EE, 1, true },
    { 0x0401, 0x040C, 80, false }, { 0x040E, 0x040F, 80, false }, { 0x0410, 0x042F, 32, false },
    { 0x0460, 0x0480, 1, true }, { 0x0490, 0x04BE, 1, true }, { 0x04C1, 0x04C3, 1, true },
    { 0x04C7, 0x04C7, 1, false }, { 0x04CB, 0x04CB, 1, false }, { 0x04D0, 0x04EA, 1, true },
    { 0x04EE, 0x04F4, 1, true }, { 0x04F8, 0x04F8, 1, false }, { 0x0531, 0x0556, 48, false },
    { 0x10A0, 0x10C5, 48, false }, { 0x1E00, 0x1E94, 1, true }, { 0x1EA0, 0x1EF8, 1, true },
    { 0x1F08, 0x1F0F, -8, false }, { 0x1F18, 0x1F1D, -8, false }, { 0x1F28, 0x1F2F, -8, false },
    { 0x1F38, 0x1F3F, -8, false }, { 0x1F48, 0x1F4D, -8, false }, { 0x1F59, 0x1F5F, -8, true },
    { 0x1F68, 0x1F6F, -8, false }, { 0x1F88, 0x1F8F, -8, false }, { 0x1F98, 0x1F9F, -8, false },
    { 0x1FA8, 0x1FAF, -8, false }, { 0x1FB8, 0x1FB9, -8, false }, { 0x1FD8, 0x1FD9, -8, false },
    { 0x1FE8, 0x1FE9, -8, false }, { 0x24B6, 0x24CF, 26, false }, { 0xFF21, 0xFF3A, 32, false },
};

// Has to count exactly what the loop in buildTable produces, since the result sizes the array. For
// 0x0100 to 0x012E with everySecond that is 46 / 2 + 1 = 24 entries.
constexpr int32 countEntries()
{
    int32 n = 0;
    for (const Run& r : runs)
        n += static_cast<int32>(r.everySecond ? (r.last - r.first) / 2 + 1 : r.last - r.first + 1);
    return n;
}

constexpr int32 numEntries = countEntries();

struct Entry
{
    uint32 upper;
    uint32 lower;
};

// Expands the runs in their listed order. A count that is too small would make the constant
// evaluation index past the array and fail to compile; one too large would leave zero entries at
// the end, which isAscending rejects.
constexpr std::array<Entry, numEntries> buildTable()
{
    std::array<Entry, numEntries> table {};
    int32 n = 0;
    for (const Run& r : runs)
        for (uint32 c = r.first; c <= r.last; c += r.everySecond ? 2 : 1)
            table[static_cast<std::size_t>(n++)] = { c, static_cast<uint32>(static_cast<int32>(c) + r.offset) };
    return table;
}

constexpr auto table = buildTable();

// Demands strictly rising keys, so a duplicate or overlapping run is caught as well as a misplaced
// one. Without this order lower_bound could miss entries that are present.
constexpr bool isAscending()
{
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i - 1].upper >= table[i].upper)
            return false;
    return true;
}

static_assert(isAscending(), "the runs must be listed in code-point order");
} // namespace

uint32 LowerCaseTable::toLower(uint32 codePoint) noexcept
{
    // ASCII is answered without a search.
    if (codePoint < 0x80)
        return codePoint >= 'A' && codePoint <= 'Z' ? codePoint + 32 : codePoint;
    // Finds the first entry whose key is not below the code point, which may belong to a later
    // one. For 0x0101 the search lands on 0x0102, the keys differ, and 0x0101 comes back
    // unchanged.
    const auto* found = std::lower_bound(table.begin(), table.end(), codePoint,
                                         [](const Entry& e, uint32 c) { return e.upper < c; });
    return found != table.end() && found->upper == codePoint ? found->lower : codePoint;
}

int32 LowerCaseTable::size() noexcept
{
    return numEntries;
}
} // namespace Corvane
