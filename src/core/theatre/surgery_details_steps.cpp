/*
 * Each function here is a pure read of one Surgery: nothing is stored or changed, so results must
 * be asked for again after a time or the status changes. A pressed button goes through
 * timeEntryOf, and the entry it yields picks the dialog title, the proposed time and the check of
 * the entered value. That check ends in correctionEndsBeforeStart, so new entries and later
 * corrections follow one rule.
 */
#include "core/theatre/surgery_details_steps.h"

namespace his {
namespace {
namespace HIS_LOCAL {

bool isActive(const Surgery& surgery) { return surgery.status == "CONFIRMED" || surgery.status == "IN_PROGRESS"; }

} // namespace HIS_LOCAL
} // namespace

std::vector<SurgeryDetailsAction> surgeryDetailsActions(const Surgery& s) {
    using A = SurgeryDetailsAction;
    std::vector<A> actions;
    // Kept outside the status test, so a "COMPLETED" surgery with both times still offers the
    // transfer.
    if (s.actualStartDateTime && s.actualEndDateTime) actions.push_back(A::transferWard);
    if (HIS_LOCAL::isActive(s)) {
        if (!s.anesthesiaStartDateTime) actions.push_back(A::startAnesthesia);
        // With only the anaesthesia start recorded, a "CONFIRMED" surgery gets startSurgery,
        // changePlan and history; once the actual start is recorded too, it gets endAnesthesia and
        // history.
        if (s.anesthesiaStartDateTime && !s.actualStartDateTime) actions.push_back(A::startSurgery);
        if (s.actualStartDateTime && !s.anesthesiaEndDateTime) actions.push_back(A::endAnesthesia);
        if (s.anesthesiaEndDateTime) actions.push_back(A::endSurgery);
    }
    if (!s.actualStartDateTime) actions.push_back(A::changePlan);
    actions.push_back(A::history);
    return actions;
}

const char* surgeryDetailsActionKey(SurgeryDetailsAction action) {
    switch (action) {
    case SurgeryDetailsAction::transferWard: return "Transfer_ward";
    case SurgeryDetailsAction::startAnesthesia: return "Start_anesthesia";
    case SurgeryDetailsAction::startSurgery: return "Start_surgery";
    case SurgeryDetailsAction::endAnesthesia: return "End_anesthesia";
    case SurgeryDetailsAction::endSurgery: return "End_surgery";
    case SurgeryDetailsAction::changePlan: return "Change_plan";
    case SurgeryDetailsAction::history: return "History";
    }
    return "";
}

std::optional<SurgeryTimeEntry> timeEntryOf(SurgeryDetailsAction action) {
    switch (action) {
    case SurgeryDetailsAction::startAnesthesia: return SurgeryTimeEntry{false, true};
    case SurgeryDetailsAction::startSurgery: return SurgeryTimeEntry{false, false};
    case SurgeryDetailsAction::endAnesthesia: return SurgeryTimeEntry{true, true};
    case SurgeryDetailsAction::endSurgery: return SurgeryTimeEntry{true, false};
    default: return std::nullopt;
    }
}

std::optional<DateTime> proposedEntryTime(const Surgery& surgery, const SurgeryTimeEntry& entry) {
    // A start of 09:00 with 90 planned minutes proposes 10:30. The minutes are widened before the
    // multiplication, so it cannot overflow int.
    if (!entry.end || !surgery.actualStartDateTime) return std::nullopt;
    return surgery.actualStartDateTime->addSeconds(static_cast<std::int64_t>(surgery.durationMin.value_or(0)) * 60);
}

bool entryEndsBeforeStart(const Surgery& surgery, const SurgeryTimeEntry& entry, const DateTime& value) {
    if (!entry.end) return false;
    return correctionEndsBeforeStart(surgery, entry.anesthesia ? "anesthesiaEnd" : "actualEnd", value);
}

const char* timeEntryTitleKey(const SurgeryTimeEntry& entry) {
    return entry.end ? "Surgery_end_time" : "Surgery_start_time";
}

// Also true while the start itself is missing, not just between start and end.
bool surgeryCounterRunning(const Surgery& s) { return !(s.actualStartDateTime && s.actualEndDateTime); }

bool anesthesiaCounterRunning(const Surgery& s) { return !(s.anesthesiaStartDateTime && s.anesthesiaEndDateTime); }

std::optional<DateTime> recordedTime(const Surgery& s, const std::string& kind) {
    if (kind == "actualStart") return s.actualStartDateTime;
    if (kind == "actualEnd") return s.actualEndDateTime;
    if (kind == "anesthesiaStart") return s.anesthesiaStartDateTime;
    if (kind == "anesthesiaEnd") return s.anesthesiaEndDateTime;
    return std::nullopt;
}

bool correctionEndsBeforeStart(const Surgery& s, const std::string& kind, const DateTime& value) {
    // An end equal to the start passes, and with no recorded start no end is refused.
    if (kind == "actualEnd") return s.actualStartDateTime && value < *s.actualStartDateTime;
    if (kind == "anesthesiaEnd") return s.anesthesiaStartDateTime && value < *s.anesthesiaStartDateTime;
    return false;
}

} // namespace his
