#pragma once

// Which labels of an axis to show so that none overlaps another or hangs over the axis's ends:
// every step-th label, counted from the first that fits.

#include <vector>

namespace his {

// One label along its axis: where its centre falls, from the axis's start, and how much room it
// takes along the axis, both in pixels.
struct AxisLabelSpan {
    double centre = 0;
    double extent = 0;
};

// The indices of the labels to show on an axis `length` long: the first label that lies within
// the axis (a pixel of overhang allowed), then every step-th after it, with the smallest step at
// which the shown labels keep `gap` between each other. When no two labels can stand apart, only
// the first that fits shows; when none fits, none.
std::vector<int> shownAxisLabels(const std::vector<AxisLabelSpan>& labels, double length, double gap);

} // namespace his
