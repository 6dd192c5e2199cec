#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tessaly {

// A source of uniformly distributed random numbers for the in-place shuffle.
using ShuffleRandom = std::function<std::uint32_t()>;

// The C library's generator, seeded with the current time on its first use in the process.
ShuffleRandom processShuffleRandom();

// Shuffles in place: for each position i, exchanges the element with one at i or after it,
// chosen by random() mod (count - i). An empty array is left alone.
template <class T> void shuffle(std::vector<T>& items, const ShuffleRandom& random = processShuffleRandom())
{
    const std::size_t count = items.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t j = i + static_cast<std::size_t>(random()) % (count - i);
        if (j != i)
            std::swap(items[i], items[j]);
    }
}

} // namespace tessaly
