#pragma once

// The values of the task setup dialog: for whom, on which day, how urgent and what. The priority
// travels as its code, whatever language shows it.

#include <optional>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/directory/practitioner.h"
#include "core/nursing/nursing_records.h"

namespace his {

struct TaskPriorityChoice {
    const char* code;      // what is sent
    const char* labelKey;  // what is shown, translated
};
// "HIGH", "MEDIUM", "LOW", in the dialog's order.
const std::vector<TaskPriorityChoice>& taskPriorityChoices();
inline constexpr const char* kDefaultTaskPriority = "LOW";

class SetupTaskState {
public:
    // Today, priority "LOW", nobody and no description.
    SetupTaskState();

    const std::optional<Practitioner>& practitioner() const { return practitioner_; }
    const std::optional<DateTime>& date() const { return date_; }
    const std::string& priority() const { return priority_; }
    const std::string& description() const { return description_; }

    void choosePractitioner(std::optional<Practitioner> practitioner) { practitioner_ = std::move(practitioner); }
    void chooseDate(std::optional<DateTime> date) { date_ = date; }
    // A code of taskPriorityChoices(); any other text is ignored.
    void choosePriority(const std::string& code);
    void setDescription(std::string text) { description_ = std::move(text); }

    // "Please_fill_all_fields" while a practitioner (with an id), the date or the description
    // (blank counts as missing) is missing; null when the task can be sent.
    const char* refusal() const;
    // The task to create: no id, not voided, no status.
    NursingTask task() const;

private:
    std::optional<Practitioner> practitioner_;
    std::optional<DateTime> date_;
    std::string priority_ = kDefaultTaskPriority;
    std::string description_;
};

} // namespace his
