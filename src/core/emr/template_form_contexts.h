#pragma once

// What a template form hands down to the views inside it: the form's mode and ids, read by the
// nested views, and, around every input, the input's node, path and label. Each is installed
// with ContextScope<T>; every replacement reaches the dependants.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/json.h"
#include "core/store/app_enums.h"
#include "core/templates/template_records.h"

namespace his {

// The form's mode and ids, above a template's content.
struct FormTemplateDialogInheritedWidget {
    DialogType dialogType = DialogType::create;
    bool isDialog = false;
    std::string patientId;
    std::string visitId;
    std::string templateName;
    Json inputs = Json::object();           // abbreviation -> input description
    Json templateResults = Json::object();  // template id -> stored value maps
    Json elements = Json::object();         // template id -> element tree

    static bool changesDependants(const FormTemplateDialogInheritedWidget&, const FormTemplateDialogInheritedWidget&) {
        return true;
    }
};

// How an input's label is drawn, from its node.
struct TemplateLabelStyle {
    bool bold = false;
    bool italic = false;
    std::optional<std::uint32_t> color;  // ARGB
};

// One input's place in the tree, around the data-value input of a leaf.
struct FormTemplateInheritedWidget {
    std::string label;  // in the interface language
    TemplateLabelStyle style;
    bool enabled = true;    // false in view mode
    bool required = false;  // the node's parent requires an occurrence
    int position = 0;       // the tile's place in its list
    std::optional<TemplateInput> input;
    TemplateNode node;
    std::string path;

    static bool changesDependants(const FormTemplateInheritedWidget&, const FormTemplateInheritedWidget&) { return true; }
};

} // namespace his
