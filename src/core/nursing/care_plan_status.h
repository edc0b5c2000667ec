#pragma once

// The status words of care plans, their activities and tasks, their labels and colours, shared
// by every care-plan screen.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "core/base/string_extensions.h"
#include "core/base/wire_enum.h"

namespace his {

enum class CarePlanStatus { Unknown, Draft, Active, OnHold, Completed };
HIS_WIRE_ENUM(CarePlanStatus, {CarePlanStatus::Draft, "DRAFT"}, {CarePlanStatus::Active, "ACTIVE"},
              {CarePlanStatus::OnHold, "ON_HOLD"}, {CarePlanStatus::Completed, "COMPLETED"});

enum class CarePlanActivityStatus { Unknown, Draft, Active, OnHold };
HIS_WIRE_ENUM(CarePlanActivityStatus, {CarePlanActivityStatus::Draft, "DRAFT"},
              {CarePlanActivityStatus::Active, "ACTIVE"}, {CarePlanActivityStatus::OnHold, "ON_HOLD"});

// The words the task status dialog sends; the server may answer with any other.
enum class CarePlanTaskStatus { Unknown, NotStarted, InProgress, Completed, Cancelled };
HIS_WIRE_ENUM(CarePlanTaskStatus, {CarePlanTaskStatus::NotStarted, "not-started"},
              {CarePlanTaskStatus::InProgress, "in-progress"}, {CarePlanTaskStatus::Completed, "completed"},
              {CarePlanTaskStatus::Cancelled, "cancelled"});

// The path words of an activity's status calls.
enum class CarePlanActivityChange { Unknown, Active, Complete, OnHold, EnteredInError, Revoke };
HIS_WIRE_ENUM(CarePlanActivityChange, {CarePlanActivityChange::Active, "active"},
              {CarePlanActivityChange::Complete, "complete"}, {CarePlanActivityChange::OnHold, "on-hold"},
              {CarePlanActivityChange::EnteredInError, "entered-in-error"}, {CarePlanActivityChange::Revoke, "revoke"});

// The word as a translation key: its first letter upper case, the rest lower case, "-" as "_"
// ("ON_HOLD" gives "On_hold", "not-started" "Not_started"); "" for "".
std::string statusKey(std::string_view word);

// The keys statusKey gives for the words the care-plan screens meet.
inline constexpr std::array kCarePlanStatusTextKeys = {
    "Draft",  "Active",   "On_hold",     "Completed", "Cancelled", "Entered_in_error", "In_progress", "Not_started",
    "Nursing", "Laboratory", "Radiology", "Surgery",  "Emergency", "Outpatient",       "Ipd",
    "Drug",   "Procedure", "Medication"};

// The shown label of a word: the translation of its key when the key is a known one, else the
// key as it stands.
QString statusLabel(const std::optional<std::string>& word);
// The same for a key already made: its translation when it is a known one, else the key.
QString statusKeyLabel(const std::string& key);

// The colour of a plan, activity or task status in carePlanStatusColor, by the lower-cased word;
// nothing for none or a word the table lacks (each screen has its own fallback).
std::optional<Argb> carePlanStatusColorOf(const std::optional<std::string>& word);

} // namespace his
