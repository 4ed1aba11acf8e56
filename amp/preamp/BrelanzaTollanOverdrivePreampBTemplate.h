#pragma once

#include "amp/preamp/PreampCircuitElement.h"

namespace Corvane
{
/** Circuit of one channel-1 sub-circuit: a gain triode, its coupling and gain network with
    the overdrive pot and the bleed injection, and the next triode as its load. */
struct BrelanzaTollanOverdrivePreampBTemplate
{
    static constexpr int numComponents = 26;
    static constexpr int numCapacitors = 11;
    static constexpr bool hasBleed = true;
    static constexpr int supply1 = 0;
    static constexpr int supply2 = 17;

    enum Position
    {
        VS1, R1, R2, C3, C4, C5, C6, R7, R8, R9, R10, R11, R12, R13, C14, C15, C16,
        VS2, R18, R19, C20, C21, C22, R23, C24, R25
    };

    static constexpr PreampCircuitElement elements[] = {
        { R1, false, kPreampSupply1, 0 }, { R2, false, 1, kPreampGround },  { C3, true, 0, kPreampGround },
        { C4, true, kPreampInput, 0 },    { C5, true, 1, kPreampGround },   { C6, true, 0, 2 },
        { R7, false, 0, 2 },              { R8, false, 2, kPreampGround },  { R9, false, 2, 3 },
        { R10, false, 3, 4 },             { R11, false, 4, kPreampGround }, { R12, false, kPreampBleed, 4 },
        { R13, false, 4, 5 },             { C14, true, 2, 3 },              { C15, true, 3, 4 },
        { C16, true, kPreampBleed, 4 },   { R18, false, kPreampSupply2, 6 }, { R19, false, 7, kPreampGround },
        { C20, true, 6, kPreampGround },  { C21, true, 5, 6 },              { C22, true, 7, 8 },
        { R23, false, 8, kPreampGround }, { C24, true, 6, 9 },              { R25, false, 9, kPreampGround },
    };
};
} // namespace Corvane
