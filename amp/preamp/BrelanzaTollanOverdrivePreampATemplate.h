#pragma once

#include "amp/preamp/PreampCircuitElement.h"

namespace Corvane
{
/** Circuit of one channel-0 sub-circuit: a gain triode, its coupling and gain network
    (treble-bright cap, boost divider, drive pot), and the next triode as its load. */
struct BrelanzaTollanOverdrivePreampATemplate
{
    static constexpr int numComponents = 24;
    static constexpr int numCapacitors = 9;
    static constexpr bool hasBleed = false;
    static constexpr int supply1 = 0;
    static constexpr int supply2 = 15;

    enum Position
    {
        VS1, R1, R2, C3, C4, C5, C6, R7, R8, R9, R10, R11, R12, R13, C14,
        VS2, R16, R17, C18, C19, C20, R21, C22, R23
    };

    static constexpr PreampCircuitElement elements[] = {
        { R1, false, kPreampSupply1, 0 }, { R2, false, 1, kPreampGround }, { C3, true, 0, kPreampGround },
        { C4, true, kPreampInput, 0 },    { C5, true, 1, kPreampGround },  { C6, true, 0, 2 },
        { R7, false, 0, 2 },              { R8, false, 2, kPreampGround }, { R9, false, 2, 3 },
        { R10, false, 3, 4 },             { R11, false, 4, kPreampGround }, { R12, false, 4, 5 },
        { R13, false, 5, kPreampGround }, { C14, true, 3, 4 },             { R16, false, kPreampSupply2, 6 },
        { R17, false, 7, kPreampGround }, { C18, true, 6, kPreampGround }, { C19, true, 5, 6 },
        { C20, true, 7, 8 },              { R21, false, 8, kPreampGround }, { C22, true, 6, 9 },
        { R23, false, 9, kPreampGround },
    };
};
} // namespace Corvane
