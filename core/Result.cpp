#include "core/Result.h"

#include <cerrno>
#include <cstring>

namespace Corvane
{
namespace
{
// strerror_r comes in two flavours; both fill or point at the text.
[[maybe_unused]] const char* errorText(int result, const char* buffer) { return result == 0 ? buffer : ""; }
[[maybe_unused]] const char* errorText(const char* result, const char*) { return result != nullptr ? result : ""; }
} // namespace

Result Result::fromLastError()
{
    const int error = errno;
    if (error == 0)
        return Result(true, "OK", 0);
    char buffer[256] = {};
    return Result(false, String(errorText(strerror_r(error, buffer, sizeof(buffer) - 1), buffer)), 0);
}
} // namespace Corvane
