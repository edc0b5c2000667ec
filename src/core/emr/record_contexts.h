#pragma once

// What the record screen hands down to the views inside it, one plain value per kind, each
// installed with ContextScope<T>. A value's change rule says when its dependants rebuild.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/emr/emr_type.h"
#include "core/emr/encounter.h"
#include "core/patient/patient.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/store/app_enums.h"

namespace his {

// The open record's identity, from the record screen's inputs.
struct RecordContext {
    bool hideProfileCard = false;
    std::string visitId;
    std::string patientId;
    EMRType emrType = EMRType::outpatient;
    bool emd = false;
    std::optional<std::string> emergencyCaseId;

    // Every rebuild of the screen reaches the dependants.
    static bool changesDependants(const RecordContext&, const RecordContext&) { return true; }
};

// What the order table hands to its sections.
struct OrderTableContext {
    std::string visitId;
    std::string patientId;
    bool readOnly = false;  // no order is created or deleted from the table
    std::optional<Patient> patient;
    std::optional<std::string> parentId;
    std::string type;  // the record kind in upper case
    bool emd = false;
    std::optional<std::string> specialityId;
    std::vector<std::string> visitIds;  // further visits whose orders are shown
    std::optional<Episode> episode;
    std::optional<std::string> episodeId;  // given: the table offers the follow-up examination

    static bool changesDependants(const OrderTableContext& before, const OrderTableContext& after) {
        return before.visitId != after.visitId || before.patientId != after.patientId;
    }
};

// What the template forms of a record share.
struct TemplateFormContext {
    using TemplateValues = std::function<void(const std::string& templateId, const Json& values)>;
    DialogType mode = DialogType::create;
    std::string visitId;  // the record the templates save into
    bool readOnly = false;
    bool expanded = true;  // the record explorer's expand-all flag; the panels fold with it
    TemplateValues onTemplateChanged;
    TemplateValues onTemplateSaved;
    std::function<void()> onFormChanged;
    // A template's saved fill was loaded: {"template", "values", "templateElement", "inputs"}.
    std::function<void(const Json& filledTemplate)> onResultLoaded;

    static bool changesDependants(const TemplateFormContext& before, const TemplateFormContext& after) {
        return before.visitId != after.visitId || before.readOnly != after.readOnly ||
               before.expanded != after.expanded;
    }
};

// The maps of a filled template: inputs by abbreviation, current values by path, stored value
// maps by template id (the last one current), elements by template id.
struct TemplateMapsContext {
    std::optional<Json> inputs;
    std::optional<Json> values;
    std::optional<Json> templateResults;
    std::optional<Json> elements;

    static bool changesDependants(const TemplateMapsContext&, const TemplateMapsContext&) { return true; }
};

} // namespace his
