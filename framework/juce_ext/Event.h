#pragma once

#include "core/text/String.h"

namespace Corvane
{
// A named application event, handed to an application's handleEvent.
class Event
{
public:
    explicit Event(const String& name) : name(name) {}
    const String& getName() const noexcept { return name; }

private:
    String name;
};
} // namespace Corvane
