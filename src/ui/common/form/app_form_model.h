#pragma once

// The description of a data-driven form: rows of cells, each naming its kind, its label and the
// key of its value. Written with designated initializers, in the order the fields are declared:
//
//     AppFormModel{.url = "BASE_URL/radiology/rad_service",
//                  .rows = {AppFormRow{{
//                      {.flex = 2, .type = AppFormColumnType::text, .label = tr("Name"), .key = "name",
//                       .required = true},
//                      {.type = AppFormColumnType::checkbox, .label = tr("Pregnant"), .key = "isPregnant"},
//                  }}}}

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>

#include "core/app/form/form_condition.h"
#include "core/app/form/form_values.h"
#include "core/base/value_label_items.h"
#include "ui/common/text_controller.h"

class QWidget;

namespace his {

enum class AppFormColumnType {
    text,          // AppFormField; the text
    dropdown,      // AppDropdown over `options`; the option's value code, or null
    date,          // AppDatePicker; a date-time at midnight
    time,          // AppTimePicker; a date-time
    appSwitch,     // label and AppSwitch; a flag
    autoComplete,  // AppAutoCompleteAsync over `search`; the chosen record's "id", or the item's value
    checkbox,      // label and AppCheckbox; a flag
    dateTime,      // AppFullDatePicker; a date-time
    radio,         // AppRadioGroup without options; the chosen text
    spacer,        // an empty cell
    widget,        // what `builder` makes; no value
};

// The suggestions of a search cell for the typed text; `values` is the form's live map.
using AppFormSearch = std::function<QCoro::Task<std::vector<AutocompleteItem>>(QString text, const FormValues& values)>;

struct AppFormColumn {
    int flex = 1;  // share of the row's width
    AppFormColumnType type = AppFormColumnType::text;
    QString label;    // already translated
    std::string key;  // where the value lives; dots are levels of nested records ("bed.code")
    QString hintText;
    std::vector<DropdownItem> options;
    bool required = false;
    std::optional<bool> enabled;  // none: editable
    int maxLines = 1;
    std::optional<int> maxLength;
    InputFormatters inputFormatters;
    std::optional<FormCondition> condition;  // none: always shown
    // A second key that receives the whole chosen record of a search cell ("bed" for "bed.code").
    std::optional<std::string> objectKey;
    AppFormSearch search;
    std::function<QWidget*(const QString& value, const QString& typed)> itemBuilder;
    // The content of a widget cell, made once from the form's live map.
    std::function<QWidget*(const FormValues& values)> builder;
};

struct AppFormRow {
    std::vector<AppFormColumn> columns;
};

struct AppFormModel {
    // The endpoint template of the save; only with one does the form show its buttons and save.
    std::optional<std::string> url;
    std::vector<AppFormRow> rows;
    // The form stands in a dialog: Cancel closes it, a save closes it with true.
    bool isDialog = false;
};

} // namespace his
