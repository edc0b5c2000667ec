/*
 * Tries steps 1, 2, 3 and so on from the first label that fits, and takes the first step at which
 * each kept label clears the one kept before it.
 */
#include "core/app/chart/axis_label_step.h"

#include <cmath>

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr double kOverhang = 1;

bool within(const AxisLabelSpan& label, double length) {
    return label.centre - label.extent / 2 >= -kOverhang && label.centre + label.extent / 2 <= length + kOverhang;
}

bool apart(const AxisLabelSpan& a, const AxisLabelSpan& b, double gap) {
    return std::abs(b.centre - a.centre) >= (a.extent + b.extent) / 2 + gap;
}

} // namespace HIS_LOCAL
} // namespace

std::vector<int> shownAxisLabels(const std::vector<AxisLabelSpan>& labels, double length, double gap) {
    const int count = static_cast<int>(labels.size());
    int first = 0;
    while (first < count && !HIS_LOCAL::within(labels[static_cast<std::size_t>(first)], length)) ++first;
    if (first == count) return {};
    // With centres 20, 50, 80, extents 40, gap 5 and length 100, step 1 puts 30 between centres
    // where 45 is needed; step 2 puts 60, so indices 0 and 2 show.
    for (int step = 1; first + step < count; ++step) {
        std::vector<int> shown{first};
        bool fits = true;
        for (int i = first + step; i < count && fits; i += step) {
            const AxisLabelSpan& label = labels[static_cast<std::size_t>(i)];
            // A label over an end is skipped without failing the step.
            if (!HIS_LOCAL::within(label, length)) continue;
            fits = HIS_LOCAL::apart(labels[static_cast<std::size_t>(shown.back())], label, gap);
            shown.push_back(i);
        }
        if (fits) return shown;
    }
    return {first};
}

} // namespace his
