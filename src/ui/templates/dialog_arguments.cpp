/*
 * Looks members up in the JSON object a dialog opener sends and turns them into typed values, each
 * step passing absence on as null or nullopt, so a default is chosen only in the two functions at
 * the end.
 */
#include "ui/templates/dialog_arguments.h"

#include <string_view>

namespace his {
namespace {
namespace HIS_LOCAL {

std::optional<DialogType> modeOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    for (DialogType type : {DialogType::view, DialogType::create, DialogType::edit}) {
        const std::string_view name = enumText(type);
        // Both the full enum text and the part after its dot match: a text of "X.edit" is matched
        // by "X.edit" and by "edit". Without a dot, find gives npos, npos + 1 wraps to 0 and the
        // whole name is compared.
        if (*text == name || *text == name.substr(name.find('.') + 1)) return type;
    }
    return std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

const Json* dialogArgument(const Json& arguments, const char* key) {
    if (!arguments.is_object()) return nullptr;
    const auto it = arguments.find(key);
    return it == arguments.end() ? nullptr : &*it;
}

std::optional<std::string> dialogArgumentText(const Json& arguments, const char* key) {
    const Json* value = dialogArgument(arguments, key);
    return value && value->is_string() ? std::optional<std::string>(value->get<std::string>()) : std::nullopt;
}

std::optional<bool> dialogArgumentFlag(const Json& arguments, const char* key) {
    const Json* value = dialogArgument(arguments, key);
    return value && value->is_boolean() ? std::optional<bool>(value->get<bool>()) : std::nullopt;
}

DialogType dialogArgumentMode(const Json& arguments) {
    // A "mode" that is present but names no known type falls through to "dialogType" too.
    return HIS_LOCAL::modeOf(dialogArgumentText(arguments, "mode"))
        .value_or(HIS_LOCAL::modeOf(dialogArgumentText(arguments, "dialogType")).value_or(DialogType::create));
}

std::string dialogArgumentEncounterType(const Json& arguments) {
    return dialogArgumentText(arguments, "encounterType").value_or(dialogArgumentText(arguments, "emrType").value_or(""));
}

} // namespace his
