#pragma once

#include <cstdint>

namespace Corvane
{

/** One synchronous notification: what happened, who says so, and the sender's data.
    The payload points into the sender's memory and is valid only during the dispatch. */
struct Message
{
    std::int32_t type = 0;
    const char* sender = nullptr;
    const void* payload = nullptr;
};

} // namespace Corvane
