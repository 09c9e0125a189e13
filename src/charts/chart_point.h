/*
 * A plain pair of doubles, equal when both members compare equal.
 */
#pragma once

namespace smartcar {

struct ChartPoint {
    double x;
    double y;
    bool operator==(const ChartPoint&) const = default;
};

}  // namespace smartcar
