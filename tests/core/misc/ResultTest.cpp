/*
 * Checks that copies of a Result share one message buffer and that fromLastError turns errno into
 * a Result.
 */
#include "core/Result.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace Corvane
{
namespace
{
TEST(Result, CopiesShareTheMessageText)
{
    const Result failure(false, "Not a valid JSON root.", 0);
    const Result copy(failure);
    Result assigned(true, "OK");
    assigned = failure;
    EXPECT_FALSE(copy.ok);
    EXPECT_EQ(copy.code, 0);
    // Comparing pointers, not text, proves the sharing.
    EXPECT_EQ(copy.message.toUTF8(), failure.message.toUTF8());
    EXPECT_EQ(assigned.message.toUTF8(), failure.message.toUTF8());
    // Self-assignment must not release the text before taking it again.
    const auto& sameResult = assigned;
    assigned = sameResult;
    EXPECT_STREQ(assigned.message.toUTF8(), "Not a valid JSON root.");
}

TEST(Result, LastSystemError)
{
    errno = 0;
    const Result none = Result::fromLastError();
    EXPECT_TRUE(none.ok);
    EXPECT_STREQ(none.message.toUTF8(), "OK");

    errno = ENOENT;
    const Result missing = Result::fromLastError();
    EXPECT_FALSE(missing.ok);
    // The errno value does not reach code; only ok and the message show the failure.
    EXPECT_EQ(missing.code, 0);
    EXPECT_FALSE(missing.message.isNullOrEmpty());
    EXPECT_FALSE(missing.message == String("OK"));
}
} // namespace
} // namespace Corvane
