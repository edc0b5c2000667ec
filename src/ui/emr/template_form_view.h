#pragma once

// The openEHR template form that a multi-template form holds one of per template, and the
// archetype template form of the templates column. The forms themselves come from the templates
// area, which installs their makers; without a maker no form is made (null).

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QFrame>

#include "core/base/json.h"
#include "core/store/app_enums.h"

namespace his {

class TemplateFormView : public QFrame {
    Q_OBJECT
public:
    explicit TemplateFormView(QWidget* parent = nullptr) : QFrame(parent) {}
    // Saves what was entered; true when the save succeeded. A successful save also tells
    // `saved` with the values it sent.
    virtual QCoro::Task<bool> save() = 0;

signals:
    // The value map after each change of what was entered: node path → value for an openEHR
    // template form, archetype id → (element code → value) for an archetype template form. A
    // record's panel keeps the last one to save it when the panel goes away unsaved.
    void valuesChanged(const Json& values);
    void saved(const Json& values);
};

struct TemplateFormArgs {
    Json templateRecord;
    std::string patientId;
    std::string visitId;
    bool showButtons = true;  // false where the opener saves every form at once
    bool showLibrary = true;  // the template library picker
    // None: the mode of the record's template forms around the form (view when read-only).
    std::optional<DialogType> mode;
    std::optional<Json> initialValues;  // shown instead of the saved fill when not empty
    Json inputs = Json::object();           // abbreviation -> input description
    Json templateResults = Json::object();  // template id -> stored value maps
    std::optional<Json> templateElement;    // the element tree; none: read with the template
    // A saved fill was loaded ("template", "values", "templateElement", "inputs"); none: told to
    // the record's template forms around the form.
    std::function<void(const Json& filledTemplate)> onResultLoaded;
    // The template's tree was walked: the first node of each abbreviation, by abbreviation.
    std::function<void(const Json& nodeByAbv)> onTemplateLoaded;
};

using TemplateFormMaker = std::function<TemplateFormView*(const TemplateFormArgs& args, QWidget* parent)>;

void installTemplateFormMaker(TemplateFormMaker maker);
TemplateFormView* makeTemplateForm(const TemplateFormArgs& args, QWidget* parent);

// The archetype template form of the templates column: the template whole, where the form saves
// into, and what runs after each successful save.
struct ArchTypeTemplateFormArgs {
    std::string templateId;
    Json templateRecord;
    std::string patientId;
    std::string visitId;
    bool asDialog = false;
    std::string emrType;  // the record kind in upper case
    std::function<void()> onSaved;
};

using ArchTypeTemplateFormMaker = std::function<TemplateFormView*(const ArchTypeTemplateFormArgs& args, QWidget* parent)>;

// The templates area installs the form; without a maker no form is made (null).
void installArchTypeTemplateFormMaker(ArchTypeTemplateFormMaker maker);
TemplateFormView* makeArchTypeTemplateForm(const ArchTypeTemplateFormArgs& args, QWidget* parent);

} // namespace his
