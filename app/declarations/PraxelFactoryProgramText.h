#pragma once

// The text of app/declarations/BalancedStart.json, embedded by the build.
namespace PraxelFactoryProgramText
{
extern const char data[];
extern const int size;
} // namespace PraxelFactoryProgramText
