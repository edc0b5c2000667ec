#pragma once

// Small workstation values that several areas read: the direct-payment switch, the request id
// of card-terminal calls, the stored login's practitioner and the organization's logo for
// printed documents.

#include <optional>
#include <string>

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

namespace his::Helper {

// DIRECT_PAY of the environment file: true when absent, else only for the exact text "true".
// Throws EnvNotInitializedError before the file is loaded.
bool isPayDirect();

// The stored tenant (the text "null" without one) + "/" + the milliseconds since the epoch.
std::string terminalPosRequestId();

// The "practitionerId" of the stored login claims; nothing without a stored login, when it is
// not a map or when the id is not a non-empty text.
std::optional<std::string> loggedInPractitionerId();

// The logged-in organization's logo address: its image path when that contains "http", else
// BASE_URL + "/file/file/" + the path; nothing without an organization or an image path.
std::optional<QUrl> companyLogoUrl();

// The logo's bytes, fetched directly (no session headers); nothing when there is no logo or it
// cannot be fetched.
QCoro::Task<std::optional<QByteArray>> getCompanyLogo();

// A file's bytes by a plain GET outside the request pipeline (no token, no tenant header, not
// logged): the body of a 200 reply that has one, nothing otherwise.
QCoro::Task<std::optional<QByteArray>> fetchFileDirectly(QUrl url);

} // namespace his::Helper
