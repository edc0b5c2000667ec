#pragma once

// A search body as it crossed the wire, written as one line that tests compare: the terms of a
// group "key op value @obj" joined by " AND ", groups by " OR ", then " #count" and the sort.

#include <string>

#include "core/base/json.h"
#include "core/base/json_text.h"

namespace his::test {

inline std::string filterLine(const Json& body) {
    std::string line;
    for (const Json& group : body.at("filter")) {
        if (!line.empty()) line += " OR ";
        std::string terms;
        for (const Json& t : group) {
            if (!terms.empty()) terms += " AND ";
            terms += t.at("key").get<std::string>() + " " + t.at("operation").get<std::string>() + " " + textForm(t.at("value"));
            if (t.contains("obj") && t.at("obj").is_string()) terms += " @" + t.at("obj").get<std::string>();
        }
        line += terms;
    }
    line += " #" + std::to_string(body.at("range").at("count").get<int>());
    if (body.contains("sort"))
        for (const Json& s : body.at("sort"))
            line += " sort " + s.at("name").get<std::string>() + (s.at("ascending").get<bool>() ? " asc" : " desc");
    return line;
}

} // namespace his::test
