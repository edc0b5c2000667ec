#pragma once

// The reply of the patient's template results with one allergy per entry (name and criticality)
// and one active red flag per flag, as the clinical record stores them.

#include <string>
#include <utility>
#include <vector>

#include "core/base/json.h"
#include "core/emr/encounter_repo.h"

namespace his::test {

inline std::string summaryReply(const std::vector<std::pair<std::string, std::string>>& allergies,
                                const std::vector<std::string>& flags, const std::string& allergyId = kAllergyTemplateId) {
    Json allergy = Json::object();
    for (std::size_t i = 0; i < allergies.size(); ++i) {
        const std::string group = "do27/do31:" + std::to_string(i) + "/do83";
        allergy[group + "/do86/do90"] = allergies[i].first;
        allergy[group + "/do110/do111|value"] = allergies[i].second;
        allergy[group + "/do135/do138"] = "Rash";
    }
    Json flag = Json::object();
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::string group = ":" + std::to_string(i) + "/dp16";
        flag["dp6" + group + "/dp30/dp33"] = flags[i];
        flag["dp6" + group + "/dp17/dp21|value"] = "Active";
    }
    Json reply = Json::object();
    reply[allergyId] = Json::array({allergy});
    reply[kRedFlagTemplateId] = Json::array({flag});
    return reply.dump();
}

} // namespace his::test
