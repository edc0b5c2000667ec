/*
 * Keeps the print panel's ticks as a list of id and value pairs, searched from the front, so that
 * the ids to print come out in the order the entries were made. set stores any id it is given; the
 * check for confirmed lines is in toggle and in the count that allShownTicked compares with.
 */
#include "core/lab/lab_print_ticks.h"

#include <algorithm>

namespace his {

bool LabPrintTicks::isConfirmed(const SpecimenDetail& line) {
    return line.status && line.status->id && fromWire<SpecimenStatus>(*line.status->id) == SpecimenStatus::Confirmed;
}

void LabPrintTicks::set(const std::string& lineId, bool ticked) {
    const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == lineId; });
    if (entry != entries_.end()) {
        entry->second = ticked;
    } else {
        entries_.emplace_back(lineId, ticked);
    }
}

bool LabPrintTicks::isTicked(const std::string& lineId) const {
    const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == lineId; });
    return entry != entries_.end() && entry->second;
}

void LabPrintTicks::toggle(const std::vector<SpecimenDetail>& lines) {
    // The flag does not follow single ticks: after each line was ticked through set it is still
    // false, and the next toggle ticks instead of clearing.
    allTicked_ = !allTicked_;
    for (const SpecimenDetail& line : lines) {
        if (!isConfirmed(line)) continue;
        const std::string id = line.id.value_or("");
        if (allTicked_) {
            set(id, true);
        } else {
            // The entry goes away instead of turning false, so a line ticked again later moves to
            // the end of the print order.
            entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == id; }),
                           entries_.end());
        }
    }
}

bool LabPrintTicks::allShownTicked(const std::vector<SpecimenDetail>& lines) const {
    const auto confirmed = std::count_if(lines.begin(), lines.end(), [](const SpecimenDetail& l) { return isConfirmed(l); });
    // Only the numbers are compared: 3 ticks match 3 confirmed lines, and no ticks match no
    // confirmed lines.
    return tickedCount() == int(confirmed);
}

std::vector<std::string> LabPrintTicks::idsToPrint() const {
    std::vector<std::string> ids;
    for (const auto& [id, ticked] : entries_)
        if (ticked) ids.push_back(id);
    return ids;
}

int LabPrintTicks::tickedCount() const {
    return int(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e.second; }));
}

void LabPrintTicks::clear() {
    entries_.clear();
    allTicked_ = false;
}

} // namespace his
