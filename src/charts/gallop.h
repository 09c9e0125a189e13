#pragma once

#include <algorithm>
#include <iterator>

namespace smartcar {

// std::partition_point for a partition point expected near `first` (or, below, near
// `last`): steps of 1, 2, 4 … out from there, then a binary search in the last step. A
// pixel column of a long line ends near where it starts, and a search over the whole line
// would touch memory far away at every column.
template <typename It, typename Pred>
It GallopForward(It first, It last, Pred pred) {
    typename std::iterator_traits<It>::difference_type step = 1;
    It low = first;
    while (step < last - first && pred(first[step - 1])) {
        low = first + step;
        step *= 2;
    }
    return std::partition_point(low, first + std::min(step, last - first), pred);
}

template <typename It, typename Pred>
It GallopBackward(It first, It last, Pred pred) {
    typename std::iterator_traits<It>::difference_type step = 1;
    It high = last;
    while (step < last - first && !pred(last[-step])) {
        high = last - step;
        step *= 2;
    }
    return std::partition_point(last - std::min(step, last - first), high, pred);
}

// The same for a partition point expected near `guess` (first <= guess < last): a column of
// a long line holds about as many points as the column beside it, so the search starts
// where that many points away would end it.
template <typename It, typename Pred>
It GallopFrom(It first, It last, It guess, Pred pred) {
    if (pred(*guess))
        return GallopForward(guess + 1, last, pred);
    return GallopBackward(first, guess, pred);
}

}  // namespace smartcar
