#pragma once

namespace Corvane
{
/** Root of every processor. It holds nothing; state-copy operations take it so
    that any processor can be offered another and pick out its own kind. */
class AudioComponent
{
public:
    virtual ~AudioComponent() = default;
};
} // namespace Corvane
