#pragma once

#include <cstddef>

namespace Corvane
{

/** The memory a reader of outside text may spend on what it builds from one
    document. A few bytes of text can cost a hundred in values, so a reader
    reckons each value's cost before it makes it and refuses the document once
    the budget would be passed: peak memory then stays within the budget
    whatever the text holds. */
class DocumentBudget
{
public:
    explicit DocumentBudget(std::size_t bytes) noexcept : left(bytes) {}

    /** False, and nothing left, once the bytes would pass what is left. */
    bool spend(std::size_t bytes) noexcept
    {
        if (bytes > left)
        {
            left = 0;
            return false;
        }
        left -= bytes;
        return true;
    }

    /** The refusal every reader gives, so that callers and users see one text. */
    static constexpr const char* refusal = "The document needs more memory than a document may take.";

private:
    std::size_t left;
};

} // namespace Corvane
