#pragma once

#include "framework/programs/ProgramBackwardCompatibilityHandler.h"

namespace Corvane
{
// The handler in place until an application installs its own: version 0, no upgrades.
class DummyProgramBackwardCompatibilityHandler : public ProgramBackwardCompatibilityHandler
{
public:
    DummyProgramBackwardCompatibilityHandler() : ProgramBackwardCompatibilityHandler(0) {}
};
} // namespace Corvane
