#pragma once

// The result entry's header card of one specimen: the first ordered, collected, analysed and
// confirmed steps, picked once, and its three columns of labels and values.

#include <array>
#include <optional>
#include <vector>

#include "core/lab/specimen.h"
#include "core/lab/sample_reception.h"

namespace his {

struct ExaminationSteps {
    std::optional<LabSpecimenProcess> ordered;
    std::optional<LabSpecimenProcess> collected;
    std::optional<LabSpecimenProcess> analyzed;
    std::optional<LabSpecimenProcess> confirmed;

    // The first step of each type in the specimen's list; absent where there is none.
    static ExaminationSteps of(const Specimen& specimen);
};

// Each label is translated and followed by " :"; a missing value is "".
using ExaminationColumns = std::array<std::vector<SpecimenHeaderItem>, 3>;
ExaminationColumns examinationDetailColumns(const Specimen& specimen, const ExaminationSteps& steps);

} // namespace his
