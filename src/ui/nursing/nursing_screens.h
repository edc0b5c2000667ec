#pragma once

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The nurse station's screens: the patient lists ("NursingPatientsScreen"), the workspace of one
// stay ("NursingScreen"), the simpler nursing record view ("NursingEmrScreen") and the duty
// roster ("DutyRosterScreen"); they register the area's dialogs too.
void registerNursingScreens(ScreenRegistry& screens);
// The add-shift form ("AddShift").
void registerNursingDialogs(DialogRegistry& dialogs);

} // namespace his
