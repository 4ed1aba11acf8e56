#pragma once

#include "core/containers/HashMap.h"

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
} // namespace Corvane
