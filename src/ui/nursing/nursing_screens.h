#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The nurse station's screens: the patient lists ("NursingPatientsScreen"), the workspace of one
// stay ("NursingScreen"), the simpler nursing record view ("NursingEmrScreen"), the duty roster
// ("DutyRosterScreen") and the nursing problem plans ("NursingNotesDataScreen"); they register the
// area's dialogs too.
void registerNursingScreens(ScreenRegistry& screens);
// The add-shift form ("AddShift").
void registerNursingDialogs(DialogRegistry& dialogs);

} // namespace his
