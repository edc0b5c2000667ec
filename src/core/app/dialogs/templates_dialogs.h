#pragma once

// The clinical template forms (ui/templates registers them).
// Each key is declared here only; openers and the registration use it.

#include <string>

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::templates_dialogs {

// A clinical template form.
inline constexpr DialogKey<Json, Json> kFormTemplate{"FormTemplateDialog"};
// An openEHR template form.
inline constexpr DialogKey<Json, Json> kTemplateForm{"OpenEhrTemplateForm"};
// An archetype form.
inline constexpr DialogKey<Json, Json> kArchTypeForm{"ArchTypeWidget"};
// An archetype template form.
inline constexpr DialogKey<Json, Json> kArchTypeTemplateForm{"ArchtypeTemplateWidget"};
// The review of systems.
inline constexpr DialogKey<Json, Json> kReviewSystems{"OeReviewSystems"};
// The nursing note.
inline constexpr DialogKey<Json, Json> kNursingNote{"OeNursingNote"};
// A nursing plan chosen for the note.
inline constexpr DialogKey<Json, Json> kChoosePlan{"ChoosePlanDialog"};
// The body measurements.
inline constexpr DialogKey<Json, Json> kBodyMeasurement{"OeBodyMeasurement"};
// The openEHR query builder.
inline constexpr DialogKey<Json, Json> kQueryBuilder{"OpenEhrQueryBuilderDialog"};

// The arguments of a new form of a template in a visit, as a modal dialog with the library and
// the buttons, that a press outside does not close.
inline Json createFormArguments(const std::string& patientId, const std::string& visitId, const std::string& templateId) {
    Json arguments = Json::object();
    arguments["mode"] = "create";
    arguments["isDialog"] = true;
    arguments["showLibrary"] = true;
    arguments["showButtons"] = true;
    arguments["barrierDismissible"] = false;
    arguments["patientId"] = patientId;
    arguments["visitId"] = visitId;
    arguments["templateId"] = templateId;
    return arguments;
}

} // namespace his::templates_dialogs
