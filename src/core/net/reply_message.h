#pragma once

#include <optional>
#include <string>

#include <QString>

namespace his {

// The server's message when it sent a non-empty one, else `fallback`.
inline QString messageOr(const std::optional<std::string>& message, const QString& fallback) {
    return message && !message->empty() ? QString::fromStdString(*message) : fallback;
}

} // namespace his
