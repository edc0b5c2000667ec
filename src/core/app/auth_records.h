#pragma once

// The records of the login: the token reply, the token's claims and the user information, plus
// the records the general server areas answer with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"
#include "core/directory/organization.h"
#include "core/base/json_record.h"

namespace his {

struct LoginResponse : BaseBody {
    HIS_RECORD(LoginResponse, BaseBody)
    std::optional<std::string> scope;
    std::optional<std::string> accessToken;
    std::optional<std::string> refreshToken;
    std::optional<double> expiresIn;
    std::optional<double> refreshExpiresIn;
    std::optional<std::string> tokenType;
    std::optional<std::string> sessionState;
};

struct RealmAccess : BaseBody {
    HIS_RECORD(RealmAccess, BaseBody)
    std::vector<std::string> roles;
};

struct ResourceAccess : BaseBody {
    HIS_RECORD(ResourceAccess, BaseBody)
    std::optional<RealmAccess> account;
};

// The claims of the access token plus the practitioner id.
struct LoggedUser : BaseBody {
    HIS_RECORD(LoggedUser, BaseBody)
    std::optional<std::int64_t> exp;
    std::optional<std::int64_t> iat;
    std::optional<std::string> jti, iss, aud, sub, typ, azp, sessionState, acr;
    std::vector<std::string> allowedOrigins;
    std::optional<RealmAccess> realmAccess;
    std::optional<ResourceAccess> resourceAccess;
    std::optional<std::string> scope, sid;
    std::optional<bool> emailVerified;
    std::optional<std::string> name, preferredUsername, givenName, familyName;
    std::optional<std::string> practitionerId;
};

struct LoggedUserInfo : BaseBody {
    HIS_RECORD(LoggedUserInfo, BaseBody)
    std::optional<std::string> userId;
    std::optional<std::string> username;
    std::optional<Organization> organization;
    std::optional<std::vector<std::string>> roles;
};

} // namespace his
