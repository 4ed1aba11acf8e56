#pragma once

namespace Corvane
{

/** The work that a Thread runs. */
class Runnable
{
public:
    virtual ~Runnable() = default;
    virtual void run() = 0;
};

} // namespace Corvane
