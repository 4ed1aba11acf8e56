#pragma once

// JSON texts that nest deeper than the readers of outside text allow, some
// hiding their brackets from a count that knows only double-quoted strings.
// Each is an object that begins with the members given, which make it a
// usable document of its kind apart from the nesting.

#include <string>
#include <vector>

namespace Corvane::test
{
struct HostileJSON
{
    const char* name;
    std::string text;
};

// members, then one more member nested so that the whole has the given depth
// (the root counting as 1) and closes properly.
inline std::string nestedJSON(const std::string& members, int depth)
{
    std::string text = "{" + members + "\"deep\": ";
    for (int i = 1; i < depth; ++i)
        text += i % 2 == 0 ? "{\"a\": " : "[";
    text += "1";
    for (int i = depth - 1; i >= 1; --i)
        text += i % 2 == 0 ? "}" : "]";
    return text + "}";
}

// members: a list of members, each followed by a comma.
inline std::vector<HostileJSON> hostileJSON(const std::string& members)
{
    const std::string brackets(60000, '[');
    const std::string open = "{" + members;
    return {
        { "a single-quoted string hiding a double quote", open + "\"a\": '\"', \"b\": " + brackets },
        { "an escaped double quote, then a single quote", open + "\"a\": \"\\\"'\", \"b\": " + brackets },
        { "an escaped single quote in single quotes", open + "\"a\": '\\'\"', \"b\": " + brackets },
        { "an escaped backslash before the closing quote", open + "\"a\": \"\\\\\", \"b\": " + brackets },
        { "60,000 plain levels", open + "\"b\": " + brackets },
        { "257 plain levels", nestedJSON(members, 257) },
    };
}
} // namespace Corvane::test
