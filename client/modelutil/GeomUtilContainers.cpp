/*
 * Sorts an int array in place by a caller's comparison, partitioning around a pivot; a range of
 * one item or none is left as it is.
 */
#include "modelutil/GeomUtil.h"

#include <utility>

int SwapInts(int* a, int i, int j) {
    std::swap(a[i], a[j]);
    return 1;
}

int QuickSortInts(int* a, int (*cmp)(int, int), int lo, int hi) {
    // The smaller side recursively, the larger by iteration: the depth stays logarithmic.
    while (lo < hi) {
        // Taking the middle item as pivot splits input that is already in order evenly.
        SwapInts(a, lo, lo + (hi - lo) / 2);
        int last = lo;
        for (int i = lo + 1; i <= hi; ++i) {
            if (cmp(a[lo], a[i]) < 0) SwapInts(a, ++last, i);
        }
        // The pivot lands in its final place, so neither side includes it again.
        SwapInts(a, lo, last);
        if (last - lo < hi - last) {
            QuickSortInts(a, cmp, lo, last - 1);
            lo = last + 1;
        } else {
            QuickSortInts(a, cmp, last + 1, hi);
            hi = last - 1;
        }
    }
    return 1;
}
