#pragma once

namespace his {

class ScreenRegistry;

// The nurse station's screens: the patient lists ("NursingPatientsScreen"), the workspace of one
// stay ("NursingScreen"), the simpler nursing record view ("NursingEmrScreen") and the nursing
// problem plans ("NursingNotesDataScreen").
void registerNursingScreens(ScreenRegistry& screens);

} // namespace his
