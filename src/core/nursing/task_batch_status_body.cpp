/*
 * Prepares one change object per task when constructed and joins them into a single JSON object on
 * request.
 */
#include "core/nursing/task_batch_status_body.h"

namespace his {

TaskBatchStatusBody::TaskBatchStatusBody(const std::vector<std::string>& taskIds, const std::string& status,
                                         const std::string& note) {
    changes_.reserve(taskIds.size());
    for (const std::string& id : taskIds) {
        Json change = Json::object();
        change[kTaskStatusEntry] = status;
        change["note"] = note;
        changes_.emplace_back(id, std::move(change));
    }
}

Json TaskBatchStatusBody::toJson() const {
    // Starting from an object makes an empty task list give {} and not null.
    Json out = Json::object();
    for (const auto& [id, change] : changes_) out[id] = change;
    return out;
}

} // namespace his
