#pragma once

// The body of a batch status change of care-plan tasks: each task's id mapped to its new status
// and a note. The care-plan workspace, the details screen, the task list and the order tables all
// build it here.

#include <string>
#include <utility>
#include <vector>

#include "core/base/json.h"

namespace his {

// The name of the entry that carries the new status in each task's object. The server's
// expected name is still to be confirmed; this is the repository's documented shape.
inline constexpr const char* kTaskStatusEntry = "status";

class TaskBatchStatusBody {
public:
    // Each of the tasks, in order, to the same status and note.
    TaskBatchStatusBody(const std::vector<std::string>& taskIds, const std::string& status, const std::string& note);

    bool empty() const { return changes_.empty(); }
    // {"<task id>": {"status": ..., "note": ...}, ...}; a task named twice keeps its first place.
    Json toJson() const;

private:
    std::vector<std::pair<std::string, Json>> changes_;
};

} // namespace his
