/*
 * Turns a patient id into a JSON map and back; a map whose id is missing or not text reads as
 * nothing.
 */
#include "core/app/dialog_key.h"

namespace his {

Json PatientIdArgs::write() const {
    Json json = Json::object();
    json["patientId"] = patientId;
    return json;
}

std::optional<PatientIdArgs> PatientIdArgs::read(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto it = json.find("patientId");
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return PatientIdArgs{it->get<std::string>()};
}

} // namespace his
