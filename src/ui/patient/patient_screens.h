#pragma once

namespace his {

class ScreenRegistry;
class DialogRegistry;

// The patient registry's screens and the dialogs it offers to other areas by name:
// "QuickRegistrationDrawer" ({"dismissible": bool}; answers the created patient's map) and
// "GetInfoFromHurDialog" ({"nationalityId", "civilId"}; answers the downloaded patient's map) and
// "CreateProfileDrawer" ({"body": starting values}; answers the last created patient's map) and
// the patient card's black-list dialogs, "PatientBlackListReasonsDialog" and "BlackListReasonInput"
// ({"patientId"}; the latter answers the saved reason).
void registerPatientScreens(ScreenRegistry& screens);
void registerPatientDialogs(DialogRegistry& dialogs);

} // namespace his
