#pragma once

#include "core/misc/IntTypes.h"
#include "core/text/String.h"

namespace Corvane
{
// The outcome of an operation that can fail: a plain value, copied freely.
// Success carries "OK"; a failure carries an English message for the user
// ("KO" when there is nothing more to say). A chain of steps stops at the
// first failure and hands it up unchanged.
class Result
{
public:
    Result(bool ok, const String& message, int32 code = 0) : ok(ok), code(code), message(message) {}

    // The calling thread's last system error (errno): success with "OK" when
    // it is 0, else a failure with the system's text for it.
    static Result fromLastError();

    bool ok;
    int32 code;
    String message;
};
} // namespace Corvane
