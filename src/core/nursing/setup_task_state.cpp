/*
 * Holds the values of a new nursing task while they are being chosen and turns them into the
 * record to create. The setters work in any order; ask refusal() before task(), which copies
 * whatever is there and checks nothing.
 */
#include "core/nursing/setup_task_state.h"

#include <algorithm>
#include <cstring>

#include <QString>

#include "core/base/clock.h"

namespace his {

const std::vector<TaskPriorityChoice>& taskPriorityChoices() {
    static const std::vector<TaskPriorityChoice> choices{{"HIGH", "High"}, {"MEDIUM", "Medium"}, {"LOW", "Low"}};
    return choices;
}

SetupTaskState::SetupTaskState() : date_(Clock::now().startOfDay()) {}

void SetupTaskState::choosePriority(const std::string& code) {
    const auto& choices = taskPriorityChoices();
    if (std::any_of(choices.begin(), choices.end(), [&](const TaskPriorityChoice& c) { return code == c.code; }))
        priority_ = code;
}

const char* SetupTaskState::refusal() const {
    const bool hasPractitioner = practitioner_ && practitioner_->id && !practitioner_->id->empty();
    // Trimming serves this test alone: task() passes on the text as typed, outer blanks included.
    const bool hasDescription = !QString::fromStdString(description_).trimmed().isEmpty();
    if (!hasPractitioner || !date_ || !hasDescription) return "Please_fill_all_fields";
    return nullptr;
}

NursingTask SetupTaskState::task() const {
    NursingTask task;
    task.id = "";
    task.voided = false;
    task.date = date_;
    if (practitioner_) task.practitionerId = practitioner_->id;
    task.description = description_;
    task.priority = priority_;
    return task;
}

} // namespace his
