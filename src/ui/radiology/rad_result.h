#pragma once

// The structured results recorded for a study's visit, read-only: one framed archetype form per
// archetype of the visit's results, its label drawn over the frame's top border. The archetype
// forms come from the templates area, which installs their maker; without one no form is made.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/radiology/radiology_records.h"
#include "core/templates/archetype_records.h"

class QVBoxLayout;

namespace his {

// What the result view hands the archetype form of one archetype, shown in view mode without
// buttons and with a save that does nothing.
struct RadResultFormArgs {
    ArchType archType;
    std::string archetypeId;
    std::string patientId;
    std::string visitId;
};
using RadResultFormMaker = std::function<QWidget*(const RadResultFormArgs& args, QWidget* parent)>;
// Gives back the maker installed before.
RadResultFormMaker installRadResultFormMaker(RadResultFormMaker maker);

class RadResult : public QWidget {
    Q_OBJECT
public:
    explicit RadResult(RadiologyStudy study, QWidget* parent = nullptr);

    const RadiologyStudy& study() const { return study_; }
    // Searches again only when the new study has another id; the latest search applies.
    void setStudy(RadiologyStudy study);

    bool isBusy() const { return busy_; }
    const std::vector<ArcheTypeResult>& results() const { return results_; }
    const std::vector<ArchType>& archetypes() const { return archetypes_; }
    // The framed forms shown, in the order of the archetypes read.
    QList<QWidget*> frames() const;

    QCoro::Task<void> getResult();

signals:
    void settled();

private:
    // The order's visit id and the study's patient id; nothing when either is missing.
    std::optional<std::pair<std::string, std::string>> placement() const;
    void render();

    RadiologyStudy study_;
    bool busy_ = false;
    std::vector<ArcheTypeResult> results_;
    std::vector<ArchType> archetypes_;
    std::uint64_t generation_ = 0;
    QVBoxLayout* layout_;
};

} // namespace his
