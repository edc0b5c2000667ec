#pragma once

#include <optional>
#include <string>

#include <QString>

namespace his {

struct ResponseMeta;

// The server's message when it sent a non-empty one, else `fallback`.
inline QString messageOr(const std::optional<std::string>& message, const QString& fallback) {
    return message && !message->empty() ? QString::fromStdString(*message) : fallback;
}

// What a failed write tells the user: that it was kept for a resend when the workstation was
// offline, else the server's message or `fallback`.
QString writeFailureText(const ResponseMeta& reply, const QString& fallback = {});

} // namespace his
