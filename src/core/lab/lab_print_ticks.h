#pragma once

// The ticks of the result print panel: line id → ticked, in the order the entries were made. A
// line counts as ticked only while its entry is true; only confirmed lines take a tick.

#include <string>
#include <utility>
#include <vector>

#include "core/lab/specimen.h"

namespace his {

class LabPrintTicks {
public:
    // Whether a line's status id is "$confirmed".
    static bool isConfirmed(const SpecimenDetail& line);

    // Stores the value for the line id; an entry already made keeps its place.
    void set(const std::string& lineId, bool ticked);
    bool isTicked(const std::string& lineId) const;
    // Flips the select-all flag; then ticks every confirmed line, or removes their entries.
    void toggle(const std::vector<SpecimenDetail>& lines);
    // The select-all box: ticked when the ticked lines are as many as the confirmed lines.
    bool allShownTicked(const std::vector<SpecimenDetail>& lines) const;
    // The ids of the ticked lines, in the order their entries were made.
    std::vector<std::string> idsToPrint() const;
    int tickedCount() const;
    bool allTicked() const { return allTicked_; }
    // No entries, the flag false.
    void clear();

private:
    std::vector<std::pair<std::string, bool>> entries_;
    bool allTicked_ = false;
};

} // namespace his
