#pragma once

namespace his {

class ScreenRegistry;

// The nurse station's screens: the patient lists ("NursingPatientsScreen"), the workspace of one
// stay ("NursingScreen") and the simpler nursing record view ("NursingEmrScreen").
void registerNursingScreens(ScreenRegistry& screens);

} // namespace his
