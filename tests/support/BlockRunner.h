#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Corvane::test
{
/** Runs x through process(in, out, n) in blocks of at most block samples, the
    last one shorter, and returns the output. */
template <typename T, typename Process>
std::vector<T> processInBlocks(const std::vector<T>& x, int block, Process&& process)
{
    std::vector<T> y(x.size());
    const auto step = static_cast<std::size_t>(block);
    for (std::size_t done = 0; done < x.size(); done += step)
        process(x.data() + done, y.data() + done, static_cast<int>(std::min(step, x.size() - done)));
    return y;
}
} // namespace Corvane::test
