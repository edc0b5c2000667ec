#pragma once

// The lines of one laboratory visit in the confirmation detail dialog, grouped by analysis type,
// and the lines ticked there: which lines (a set), their ids in ticking order and the specimen of
// each ticked line (a specimen repeats once per ticked line of it). A line without an id or a
// specimen id counts with the empty text. Ticks are kept by line id, so they outlive a reload.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/lab/lab_bodies.h"
#include "core/lab/specimen.h"

namespace his {

using LabConfirmGroups = std::vector<std::pair<std::string, std::vector<SpecimenDetail>>>;

class LabConfirmSelection {
public:
    // The lines, each put at the end of the group of its `type` ("" for none); groups in the
    // order their type first occurs. The ticks stay.
    void setLines(std::vector<SpecimenDetail> lines);
    void clearLines() { setLines({}); }
    const std::vector<SpecimenDetail>& lines() const { return lines_; }
    const LabConfirmGroups& groups() const { return groups_; }

    const std::set<std::string>& selectedLines() const { return selectedLines_; }
    const std::vector<std::string>& selectedAnalyzeIds() const { return selectedAnalyzeIds_; }
    const std::vector<std::string>& selectedSpecimenIds() const { return selectedSpecimenIds_; }
    bool isTicked(const SpecimenDetail& line) const;
    bool isEmpty() const { return selectedLines_.empty(); }
    // The header box: any line is ticked.
    bool isAnyTicked() const { return !isEmpty(); }
    // A group's box: every line of the group is ticked.
    bool isGroupTicked(std::size_t group) const;

    void setLineTicked(const SpecimenDetail& line, bool ticked);
    void flipLine(const SpecimenDetail& line) { setLineTicked(line, !isTicked(line)); }
    void setGroupTicked(std::size_t group, bool ticked);
    void setAllTicked(bool ticked);

    // The ticked lines with the status to give them.
    CreateBodyConfirmResult body(const std::string& statusId) const;
    // There are lines and every one of them has the status id "$confirmed".
    bool allConfirmed() const;

private:
    std::vector<SpecimenDetail> lines_;
    LabConfirmGroups groups_;
    std::set<std::string> selectedLines_;
    std::vector<std::string> selectedAnalyzeIds_;
    std::vector<std::string> selectedSpecimenIds_;
};

} // namespace his
