#pragma once

// The two application icons, compiled in from a source the artwork tool
// generates. Resources are named after their file with "." as "_".
namespace AppIconData
{
constexpr int namedResourceListSize = 2;

// Parallel tables in the same order: the resources' names and their source file names.
extern const char* const namedResourceList[namedResourceListSize];
extern const char* const originalFilenames[namedResourceListSize];

// The resource's bytes, found by the hash of its name; null and size 0 for any other name.
const char* getNamedResource(const char* resourceName, int& dataSizeInBytes);
} // namespace AppIconData
