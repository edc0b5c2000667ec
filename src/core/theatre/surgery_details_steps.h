#pragma once

// What the working page of one surgery offers, read from its status and its four recorded times:
// the buttons of its action row, the counters that run, the time a time entry proposes and the
// corrections refused on the workstation.

#include <optional>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/theatre/theatre_records.h"

namespace his {

enum class SurgeryDetailsAction { transferWard, startAnesthesia, startSurgery, endAnesthesia, endSurgery, changePlan, history };

// The buttons in display order. The four time buttons only for a "CONFIRMED" or "IN_PROGRESS"
// surgery, each once its previous step is recorded; "Change_plan" until the surgery started.
std::vector<SurgeryDetailsAction> surgeryDetailsActions(const Surgery& surgery);
// The label key of a button.
const char* surgeryDetailsActionKey(SurgeryDetailsAction action);

// A time entry: the start or end of the anaesthesia or of the surgery itself.
struct SurgeryTimeEntry {
    bool end = false;
    bool anesthesia = false;
};
// The entry a time button asks for; nothing for the other buttons.
std::optional<SurgeryTimeEntry> timeEntryOf(SurgeryDetailsAction action);
// The dialog's first value: for an end, the actual start plus the planned minutes (none counting
// 0), for the anaesthesia end as well; nothing otherwise (the dialog shows now).
std::optional<DateTime> proposedEntryTime(const Surgery& surgery, const SurgeryTimeEntry& entry);
// An end entered before its recorded start (the surgery's, or the anaesthesia's).
bool entryEndsBeforeStart(const Surgery& surgery, const SurgeryTimeEntry& entry, const DateTime& value);
// "Surgery_start_time" or "Surgery_end_time".
const char* timeEntryTitleKey(const SurgeryTimeEntry& entry);

// The counters run until both of their times are recorded.
bool surgeryCounterRunning(const Surgery& surgery);
bool anesthesiaCounterRunning(const Surgery& surgery);

// A correction of one recorded time ("actualStart", "actualEnd", "anesthesiaStart",
// "anesthesiaEnd"): the time it shows, and whether a new value is refused here because an end
// would come before its start. Starts are never compared with the ends.
std::optional<DateTime> recordedTime(const Surgery& surgery, const std::string& kind);
bool correctionEndsBeforeStart(const Surgery& surgery, const std::string& kind, const DateTime& value);

} // namespace his
