#pragma once

#include <optional>
#include <string>

#include <QUrl>

#include "core/base/json.h"
#include "core/base/request_type.h"

namespace his {

// A write that failed for want of a network, kept in the "failedRequests" box for a resend.
struct FailedRequest {
    std::string method;
    QUrl url;
    std::optional<Json> body;  // as sent, marker included
    int retryCount = 0;
    RequestType requestType = RequestType::patientCreate;
    std::string id;  // creation time in milliseconds since the epoch; the key in the box

    // A new record: retry count 0 and an id from the clock, unique within this process.
    static FailedRequest create(std::string method, QUrl url, Json body, RequestType type);
    // Fails when the body has no known request type.
    static FailedRequest fromJson(const Json& json);
    Json toJson() const;

    // For a patient registration the last and first name; "" otherwise.
    std::string title() const;
    // The same request against the given server: its path below the server and its query.
    QUrl resendUrl(const QUrl& server) const;
};

} // namespace his
