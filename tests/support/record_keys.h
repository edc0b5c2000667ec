#pragma once

#include <string>
#include <vector>

#include "core/base/json.h"

namespace his::test {

// The ten audit keys a record writes first, the two joined users after them when asked, then
// the record's own keys.
inline std::vector<std::string> auditKeysThen(std::vector<std::string> own, bool users = false) {
    std::vector<std::string> keys{"id",   "dateCreated", "creatorUserId",     "dateChanged", "modifierUserId",
                                  "uuid", "dateVoided",  "invalidatorUserId", "voidReason",  "voided"};
    if (users) keys.insert(keys.end(), {"creatorUser", "modifierUser"});
    keys.insert(keys.end(), own.begin(), own.end());
    return keys;
}

// The text of a record that carries the "id" and "voided" its reader needs, then `rest` (keys
// written as in an object, without braces).
inline std::string withIdAndVoided(const std::string& rest) {
    return std::string(R"({"id":"r1","voided":false)") + (rest.empty() ? "" : ",") + rest + "}";
}

// The keys of a JSON object, in order.
inline std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

} // namespace his::test
