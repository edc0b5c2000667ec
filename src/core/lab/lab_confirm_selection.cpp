/*
 * Keeps the lines of the confirmation dialog in type groups and turns the ticks into the body that
 * confirms them. setLines rebuilds the groups and leaves the ticks alone; a group or select-all
 * change goes through setLineTicked line by line, so the set and the two id lists change together.
 * body copies both lists, while allConfirmed looks at the loaded lines and not at the ticks.
 */
#include "core/lab/lab_confirm_selection.h"

#include <algorithm>

namespace his {

void LabConfirmSelection::setLines(std::vector<SpecimenDetail> lines) {
    lines_ = std::move(lines);
    groups_.clear();
    for (const SpecimenDetail& line : lines_) {
        const std::string type = line.type.value_or("");
        auto group = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.first == type; });
        // insert may move the groups in memory, so the iterator it returns replaces the old one.
        if (group == groups_.end()) group = groups_.insert(groups_.end(), {type, {}});
        group->second.push_back(line);
    }
}

bool LabConfirmSelection::isTicked(const SpecimenDetail& line) const {
    return selectedLines_.count(line.id.value_or("")) > 0;
}

bool LabConfirmSelection::isGroupTicked(std::size_t group) const {
    // all_of is true for no lines, so an empty group is ruled out first.
    if (group >= groups_.size() || groups_[group].second.empty()) return false;
    const auto& lines = groups_[group].second;
    return std::all_of(lines.begin(), lines.end(), [this](const SpecimenDetail& line) { return isTicked(line); });
}

void LabConfirmSelection::setLineTicked(const SpecimenDetail& line, bool ticked) {
    const std::string id = line.id.value_or("");
    const std::string specimenId = line.specimenId.value_or("");
    if (ticked) {
        // A line already ticked stops here, so its id and specimen are not listed twice.
        if (!selectedLines_.insert(id).second) return;
        selectedAnalyzeIds_.push_back(id);
        selectedSpecimenIds_.push_back(specimenId);
        return;
    }
    if (selectedLines_.erase(id) == 0) return;
    std::erase(selectedAnalyzeIds_, id);
    // Two ticked lines of specimen "7" list it twice; unticking one removes one "7" and leaves the
    // other.
    const auto one = std::find(selectedSpecimenIds_.begin(), selectedSpecimenIds_.end(), specimenId);
    if (one != selectedSpecimenIds_.end()) selectedSpecimenIds_.erase(one);
}

void LabConfirmSelection::setGroupTicked(std::size_t group, bool ticked) {
    if (group >= groups_.size()) return;
    for (const SpecimenDetail& line : groups_[group].second) setLineTicked(line, ticked);
}

void LabConfirmSelection::setAllTicked(bool ticked) {
    for (const SpecimenDetail& line : lines_) setLineTicked(line, ticked);
}

CreateBodyConfirmResult LabConfirmSelection::body(const std::string& statusId) const {
    CreateBodyConfirmResult body;
    body.analyzeIds = selectedAnalyzeIds_;
    body.specimenIds = selectedSpecimenIds_;
    body.statusId = statusId;
    return body;
}

bool LabConfirmSelection::allConfirmed() const {
    return !lines_.empty() && std::all_of(lines_.begin(), lines_.end(), [](const SpecimenDetail& line) {
        return fromWire<SpecimenStatus>(line.status ? line.status->id.value_or("") : "") == SpecimenStatus::Confirmed;
    });
}

} // namespace his
