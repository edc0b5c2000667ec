/*
 * Ties the login records to the text keys they go by outside the program. For each record,
 * describe hands a Schema pairs of key and member pointer, and HIS_RECORD_DEFAULTS follows for the
 * same type. LoggedUser and ResourceAccess hold other records of this group, which bring their own
 * describe.
 */
#include "core/app/auth_records.h"

#include "core/base/schema.h"

namespace his {

void LoginResponse::describe(Schema<LoginResponse>& s) {
    using T = LoginResponse;
    // The keys belong to the exchanged data: renaming a member leaves that data as it is, changing
    // a key does not.
    s.field("scope", &T::scope)
        .field("access_token", &T::accessToken)
        .field("refresh_token", &T::refreshToken)
        .field("expires_in", &T::expiresIn)
        .field("refresh_expires_in", &T::refreshExpiresIn)
        .field("token_type", &T::tokenType)
        .field("session_state", &T::sessionState);
}
HIS_RECORD_DEFAULTS(LoginResponse)

void RealmAccess::describe(Schema<RealmAccess>& s) { s.field("roles", &RealmAccess::roles); }
HIS_RECORD_DEFAULTS(RealmAccess)

void ResourceAccess::describe(Schema<ResourceAccess>& s) { s.field("account", &ResourceAccess::account); }
HIS_RECORD_DEFAULTS(ResourceAccess)

void LoggedUser::describe(Schema<LoggedUser>& s) {
    using T = LoggedUser;
    // Key spelling is not uniform (allowed-origins, realm_access, practitionerId), so the keys are
    // written out rather than derived from the member names.
    s.field("exp", &T::exp)
        .field("iat", &T::iat)
        .field("jti", &T::jti)
        .field("iss", &T::iss)
        .field("aud", &T::aud)
        .field("sub", &T::sub)
        .field("typ", &T::typ)
        .field("azp", &T::azp)
        .field("session_state", &T::sessionState)
        .field("acr", &T::acr)
        .field("allowed-origins", &T::allowedOrigins)
        .field("realm_access", &T::realmAccess)
        .field("resource_access", &T::resourceAccess)
        .field("scope", &T::scope)
        .field("sid", &T::sid)
        .field("email_verified", &T::emailVerified)
        .field("name", &T::name)
        .field("preferred_username", &T::preferredUsername)
        .field("given_name", &T::givenName)
        .field("family_name", &T::familyName)
        .field("practitionerId", &T::practitionerId);
}
HIS_RECORD_DEFAULTS(LoggedUser)

void LoggedUserInfo::describe(Schema<LoggedUserInfo>& s) {
    using T = LoggedUserInfo;
    // The roles are optional here, so a missing list stays distinct from an empty one, unlike in
    // RealmAccess.
    s.field("userId", &T::userId)
        .field("username", &T::username)
        .field("organization", &T::organization)
        .field("roles", &T::roles);
}
HIS_RECORD_DEFAULTS(LoggedUserInfo)

} // namespace his
