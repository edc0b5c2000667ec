#pragma once

// Stands in for the radiology result view of one study until radiology builds it: names the
// study.

#include <QLabel>

#include "core/radiology/radiology_records.h"

namespace his {

class RadResult : public QLabel {
    Q_OBJECT
public:
    explicit RadResult(RadiologyStudy study, QWidget* parent = nullptr);
    const RadiologyStudy& study() const { return study_; }

private:
    RadiologyStudy study_;
};

} // namespace his
