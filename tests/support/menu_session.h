#pragma once

// A stored session whose user-role menu the stub answers: the whole window then starts signed
// in, with `items` (the JSON list of the menu's entries) in its sidebar.

#include <string>

#include "core/base/json.h"
#include "core/store/shared_pref.h"
#include "support/stub_server.h"

namespace his::test {

inline void signInWithMenu(SharedPref& prefs, StubServer& stub, const std::string& items) {
    prefs.setToken("token-1");
    prefs.setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
    stub.on("POST", "/main/practitioner-user-role-menu/get", StubReply::json(R"({"item":)" + items + "}"));
}

} // namespace his::test
