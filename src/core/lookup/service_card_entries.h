#pragma once

// What the service card adds for a catalogue laboratory test outside the package picker: its test
// definition read, a pathology test's request form filled first.

#include <optional>
#include <string>

#include <QCoroTask>

#include "core/base/json.h"
#include "core/reception/lc_added_service.h"
#include "core/store/app_enums.h"

class QObject;

namespace his {

namespace ServiceCardEntries {

// The pathology request archetype (opened as templates_dialogs::kArchTypeForm).
inline constexpr const char* kPathologyArchetype = "685a7d5bd590854ab881a070";
inline constexpr const char* kPathologyType = "PATOLOGY";

// Where the card stands: the patient, its visit and the ordering area.
struct Place {
    std::string patientId;
    std::optional<std::string> visitId;
    std::optional<std::string> fromBaseType;
};

// The form's arguments for one service, in create or view mode.
Json pathologyFormArguments(DialogType mode, const Place& place, const std::string& serviceId);

// Whether the service is a test definition of a pathology test.
bool isPathology(const Service& service);

// The definition's map with the catalogue service's values (those it has) laid over it.
Json laidOverDefinition(const Json& definition, const Json& service);

// The entry: the definition read (an empty one when the read fails), for a pathology test the
// request form opened from `opener`; none when that form closes with nothing or false, or when
// the opener is gone. Quantity 1, {"urgent": the area is "EMERGENCY", "scheduledDate": now}.
QCoro::Task<std::optional<LcAddedService>> laboratoryEntry(Service service, Place place, QObject* opener);

} // namespace ServiceCardEntries

} // namespace his
