#pragma once

#include "core/containers/HashMap.h"
#include "core/text/String.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace Corvane
{
// Visits every entry of a hash map in its iteration (bucket) order as fn(key, value).
// The visitor may change values but not add or remove keys.
template <typename K, typename V, typename H, typename Fn>
void forEachEntry(HashMap<K, V, H>& map, Fn&& fn)
{
    for (auto& entry : map)
        fn(entry.key, entry.value);
}

template <typename K, typename V, typename H, typename Fn>
void forEachEntry(const HashMap<K, V, H>& map, Fn&& fn)
{
    for (const auto& entry : map)
        fn(static_cast<const K&>(entry.key), static_cast<const V&>(entry.value));
}
namespace detail
{
inline bool keyBefore(const String& a, const String& b) noexcept
{
    return std::strcmp(a.isNull() ? "" : a.toUTF8(), b.isNull() ? "" : b.toUTF8()) < 0;
}

template <typename K>
    requires std::is_arithmetic_v<K>
bool keyBefore(K a, K b) noexcept
{
    return a < b;
}
} // namespace detail

// Visits every entry in ascending key order (the bytes of text keys) as
// fn(key, value): what is written from a map must not depend on its buckets,
// so that an unchanged file saves byte for byte the same.
template <typename K, typename V, typename H, typename Fn>
void forEachEntryInKeyOrder(const HashMap<K, V, H>& map, Fn&& fn)
{
    std::vector<std::pair<const K*, const V*>> entries;
    entries.reserve(static_cast<std::size_t>(map.size()));
    for (const auto& entry : map)
        entries.emplace_back(&entry.key, &entry.value);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return detail::keyBefore(*a.first, *b.first); });
    for (const auto& [key, value] : entries)
        fn(*key, *value);
}
} // namespace Corvane
