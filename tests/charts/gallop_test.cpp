#include "charts/gallop.h"

#include <gtest/gtest.h>

#include <vector>

namespace smartcar {
namespace {

// Every partition point of a short range, searched from every place: the same as
// std::partition_point, forward, backward and from a guess.
TEST(Gallop, FindsThePartitionPointFromAnywhere) {
    for (int size = 1; size <= 40; ++size) {
        std::vector<int> values(static_cast<std::size_t>(size));
        for (int split = 0; split <= size; ++split) {
            for (int i = 0; i < size; ++i)
                values[static_cast<std::size_t>(i)] = i < split ? 0 : 1;
            const auto below = [](int v) { return v == 0; };
            const auto want = std::partition_point(values.begin(), values.end(), below);
            EXPECT_EQ(GallopForward(values.begin(), values.end(), below), want);
            EXPECT_EQ(GallopBackward(values.begin(), values.end(), below), want);
            for (int guess = 0; guess < size; ++guess)
                EXPECT_EQ(GallopFrom(values.begin(), values.end(), values.begin() + guess, below),
                          want)
                    << "size " << size << " split " << split << " guess " << guess;
        }
    }
}

}  // namespace
}  // namespace smartcar
