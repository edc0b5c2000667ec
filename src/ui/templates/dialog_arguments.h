#pragma once

// Reading the JSON arguments a dialog opener sends: a value of the wrong kind is taken as absent.

#include <optional>
#include <string>

#include "core/base/json.h"
#include "core/store/app_enums.h"

namespace his {

// The object's member; none when absent or not an object.
const Json* dialogArgument(const Json& arguments, const char* key);
// A text member; none when absent or not text.
std::optional<std::string> dialogArgumentText(const Json& arguments, const char* key);
// A true/false member; none when absent or not a boolean.
std::optional<bool> dialogArgumentFlag(const Json& arguments, const char* key);
// The mode of "mode", else of "dialogType" ("view", "create", "edit", with or without the enum's
// prefix); create when neither reads.
DialogType dialogArgumentMode(const Json& arguments);
// The visit's kind of care: "encounterType", else "emrType"; empty when neither is text.
std::string dialogArgumentEncounterType(const Json& arguments);

} // namespace his
