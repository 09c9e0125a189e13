#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The median of timings taken in a benchmark loop, so that a goal's figure and its floor
// come from the same run and a stray slow pass does not move them.
inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
